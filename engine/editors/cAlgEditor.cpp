#include "cAlgEditor.h"

#include "codegen/cMethodGen.h"
#include "codegen/diagramWalks.h"
#include "documents/cAlgDocument.h"
#include "properties/cExpEditor.h"
#include "properties/cTypeEditor.h"
#include "properties/cTypeSelector.h"
#include "properties/cVarEditor.h"
#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

using Category = vpl::cAlgItem::Category;

// The type popup lists the categories in their order, from "Вход"; a group without one shows the first.
int categoryRow(Category category)
{
    // With Input as the first listed category, Input gives row 0 and the category numbered one
    // above it gives row 1. None also gives 0, so the row alone cannot tell None from Input.
    return category == Category::None ? 0 : int(category) - int(Category::Input);
}

// The way back from categoryRow, except that None does not survive the round trip: it is shown as
// row 0, and row 0 reads back as Input.
Category categoryAtRow(int row)
{
    // Both ends are checked before the cast, so a row of -1, which a Qt combo box reports when
    // nothing is chosen, or a row past Global becomes None and not a number outside the enum.
    const int number = row + int(Category::Input);
    return row >= 0 && number <= int(Category::Global) ? Category(number) : Category::None;
}

// True when the item is still part of the model's tree. The pointer is only
// compared, never followed, until it has been found.
bool modelHolds(QStandardItemModel* model, const QStandardItem* item)
{
    // The visitor returns false on a match, which stops the walk and makes visitElements return
    // false; the negation turns that into "found". A null item is answered without a walk.
    return item && !visitElements(model->invisibleRootItem(), [item](const QStandardItem* element) {
        return element != item;
    });
}

// The popup's element when it is still in the model; the pending slot is emptied either way.
QStandardItem* takePending(QStandardItem*& pending, QStandardItemModel* model)
{
    // The slot is emptied before the search, so a commit whose element has gone still leaves the
    // editor ready for the next activation.
    QStandardItem* item = std::exchange(pending, nullptr);
    return modelHolds(model, item) ? item : nullptr;
}

// A variable's text in its panel: its name, the C identifier beside it when that differs, type and value.
QString variableLabel(const QString& name, const QString& identifier, const QString& type, const QVariant& initial)
{
    // With name x, type int and value 5 the label is "x тип int = 5". If the C identifier is x_2
    // it becomes "x (x_2) тип int = 5", and without a value the " = 5" part falls away. The final
    // arg call fills its three places in one pass, so a "%1" typed into a name is not replaced by
    // a later argument.
    const bool hasValue = initial.isValid() && !initial.isNull();
    const QString valuePart = hasValue ? QStringLiteral(" = %1").arg(initial.toString()) : QString();
    const QString shown = identifier.isEmpty() || identifier == name ? name : QStringLiteral("%1 (%2)").arg(name, identifier);
    return QCoreApplication::translate("vpl::cAlgModel", "%1 тип %2%3").arg(shown, type, valuePart);
}

void centreInParent(QWidget* popup)
{
    QWidget* parent = popup->parentWidget();
    if (!parent)
        return;
    // Never larger than the page it covers: a clipped popup hides its own fields, a shrunk one
    // scrolls them.
    const QSize room = parent->size();
    if (popup->width() > room.width() || popup->height() > room.height())
        popup->resize(popup->size().boundedTo(room));
    popup->move(qMax(0, parent->width() / 2 - popup->width() / 2), qMax(0, parent->height() / 2 - popup->height() / 2));
}

} // namespace

cAlgEditor::cAlgEditor(cAlgDocument* document, QWidget* parent)
    : cEditor(document, parent)
    , algDoc(document)
    , mainModel(document->algorithmModel())
    , paramModel(document->parametersModel())
{
    setObjectName(QStringLiteral("algEditor"));
    auto* layout = new QVBoxLayout(this);
    // The diagram begins right of the folded panel's tab, which would cover its left edge.
    layout->setContentsMargins(foldedPanelWidth(), 0, 0, 0);

    buildMainDiagram();
    layout->addWidget(mainView);
    setPropertyWidget(buildParametersDiagram());

    typeSelector = new cTypeSelector(propertyContainerInt);
    // The variable popup has a selector of its own; this one is the return type.
    typeSelector->setObjectName(QStringLiteral("returnTypeSelector"));
    addPropertyRowWidget(typeSelector, 1);

    buildPopups();

    paramButton = new QPushButton(tr("Задать параметры"), paramView);
    paramButton->setObjectName(QStringLiteral("createPropAlgBtn"));
    paramButton->move(20, 20);
    connect(paramButton, &QPushButton::clicked, this, &cAlgEditor::createPropAlg);

    setPropertyContainerCollapsed(true);
    raisePropertyContainer();
    // The panel's first layout pass may come late; fit the button again then.
    QTimer::singleShot(300, this, &cAlgEditor::updateBtnGeometry);
    connect(this, &cEditor::propertyContainerVisibilityChanged, this,
            &cAlgEditor::propertyContainerVisibilityChangedSlot);
    paramButton->show();
    updateBtnGeometry();

    if (isProgram())
        paramContainer->hide();

    followDocument();
    showDocumentState();
}

cAlgEditor::~cAlgEditor()
{
    // The document may outlive this view.
    mainModel->disconnect(this);
    paramModel->disconnect(this);
    algDoc->disconnect(this);
    if (QItemSelectionModel* selection = mainView->selectionModel())
        selection->disconnect(this);
    algDoc->setCurrentElement(QModelIndex());
}

bool cAlgEditor::isProgram() const
{
    return algDoc->kind() == cAlgDocument::Kind::Program;
}

bool cAlgEditor::isClass() const
{
    return algDoc->kind() == cAlgDocument::Kind::Class;
}

bool cAlgEditor::isTypeEnabled() const
{
    return algDoc->isTypeEnabled();
}

bool cAlgEditor::parametersCreated() const
{
    return algDoc->parametersCreated();
}

void cAlgEditor::buildMainDiagram()
{
    mainView = new vpl::cAlgView(this);
    mainDelegate = new vpl::cAlgDelegate(this);
    mainView->setAlgModel(mainModel);
    mainView->setAlgDelegate(mainDelegate);
    connect(mainView, &vpl::cAlgView::doubleClickedItem, this, &cAlgEditor::algItemActivated);
    mainView->installEventFilter(this);
    // A copied fragment's C names the variables as this item's panel declares them.
    mainView->setFragmentText([this](const vpl::cAlgModel& fragment) {
        cMethodGen generator;
        return generator.functionBody(&fragment, algDoc ? algDoc->parametersModel() : nullptr);
    });

    // A popup never outlives the element it edits.
    connect(mainModel, &vpl::cAlgModel::itemAboutToBeRemoved, this, [this](const QStandardItem* item) {
        // Removal of some other element leaves the popup open. Only addresses are compared here,
        // and takePending searches the tree again on commit.
        if (pendingItem && item == pendingItem)
            dropPendingItem();
    });
    connect(mainModel, &vpl::cAlgModel::closeEverything, this, &cAlgEditor::dropPendingItem);
    // A reset invalidates the items without naming them one by one, so the pending pointer has to
    // go beforehand.
    connect(mainModel, &QAbstractItemModel::modelAboutToBeReset, this, &cAlgEditor::dropPendingItem);
}

QWidget* cAlgEditor::buildParametersDiagram()
{
    paramContainer = new QWidget(this);
    paramContainer->setObjectName(QStringLiteral("algEditorPropertiesContainer"));
    auto* layout = new QVBoxLayout(paramContainer);
    layout->setContentsMargins(0, 10, 0, 0);

    paramView = new vpl::cAlgView(paramContainer);
    paramDelegate = new vpl::cAlgDelegate(paramContainer);
    paramView->setAlgModel(paramModel);
    paramView->setAlgDelegate(paramDelegate);
    connect(paramView, &vpl::cAlgView::doubleClickedItem, this, &cAlgEditor::algItemActivatedProp);
    layout->addWidget(paramView);
    paramView->installEventFilter(this);

    // The same rule as for the main diagram, with its own slot: an expression popup and a
    // parameter popup can be pending at the same time.
    connect(paramModel, &vpl::cAlgModel::itemAboutToBeRemoved, this, [this](const QStandardItem* item) {
        if (pendingParamItem && item == pendingParamItem)
            dropPendingParamItem();
    });
    connect(paramModel, &vpl::cAlgModel::closeEverything, this, &cAlgEditor::dropPendingParamItem);
    connect(paramModel, &QAbstractItemModel::modelAboutToBeReset, this, &cAlgEditor::dropPendingParamItem);
    return paramContainer;
}

void cAlgEditor::buildPopups()
{
    // Over the page, not inside the diagram view: the sliding panel's tab must not lie on it.
    expressionEditor = new cExpEditor(this);
    connect(expressionEditor, &cExpEditor::commit, this, &cAlgEditor::commitExpression);
    connect(expressionEditor, &cExpEditor::cancel, this, &cAlgEditor::dropPendingItem);

    // The parameter popups cover the whole page: the parameters view is only as wide as its panel.
    variableEditor = new cVarEditor(this);
    connect(variableEditor, &cVarEditor::commit, this, &cAlgEditor::commitExpressionProp);
    connect(variableEditor, &cVarEditor::cancel, this, &cAlgEditor::cancelExpressionProp);

    typeEditor = new cTypeEditor(this, isClass());
    connect(typeEditor, &cTypeEditor::commit, this, &cAlgEditor::commitType);
    connect(typeEditor, &cTypeEditor::cancel, this, &cAlgEditor::cancelExpressionProp);

    // A popup opened with Enter is closed with Enter or Escape: the diagram has the keys again.
    const auto giveBackFocus = [](QWidget* view) { return [view] { view->setFocus(Qt::PopupFocusReason); }; };
    connect(expressionEditor, &cExpEditor::commit, mainView, giveBackFocus(mainView));
    connect(expressionEditor, &cExpEditor::cancel, mainView, giveBackFocus(mainView));
    connect(variableEditor, &cVarEditor::commit, paramView, giveBackFocus(paramView));
    connect(variableEditor, &cVarEditor::cancel, paramView, giveBackFocus(paramView));
    connect(typeEditor, &cTypeEditor::commit, paramView, giveBackFocus(paramView));
    connect(typeEditor, &cTypeEditor::cancel, paramView, giveBackFocus(paramView));
}

void cAlgEditor::followDocument()
{
    if (auto* combo = typeSelector->findChild<QComboBox*>()) {
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this] { algDoc->setReturnType(typeSelector->currentType()); });
    }
    connect(algDoc, &cAlgDocument::returnTypeChanged, this, &cAlgEditor::showDocumentState);
    connect(algDoc, &cAlgDocument::parametersCreatedChanged, this, &cAlgEditor::showDocumentState);
    connect(algDoc, &cAlgDocument::restored, this, &cAlgEditor::showDocumentState);
    algDoc->setCurrentElement(mainView->currentIndex());
    connect(mainView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { algDoc->setCurrentElement(current); });
    connect(algDoc, &cAlgDocument::currentElementRestored, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // Not setCurrentIndex: with Ctrl held for Ctrl+Z it would toggle, leaving a trail selected.
        if (QItemSelectionModel* selection = mainView->selectionModel())
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        mainView->scrollTo(index);
    });
}

// The panel shows what the document holds: its type, and the button while there are no parameters.
void cAlgEditor::showDocumentState()
{
    {
        // Without the blocker, setting the type would look like a user's choice and be written
        // back to the document through setReturnType.
        const QSignalBlocker blocker(typeSelector->findChild<QComboBox*>());
        typeSelector->setType(algDoc->returnType());
    }
    // A program has no return type to choose.
    typeSelector->setVisible(algDoc->isTypeEnabled() && !isProgram());
    paramButton->setVisible(!algDoc->parametersCreated() && !isProgram());
    updateBtnGeometry();
}

void cAlgEditor::setAlgName(QString id, QString name)
{
    Q_UNUSED(id)
    // Programmatic: a user's rename is a step made through the name field.
    algDoc->setName(name);
}

void cAlgEditor::setTypeEnabled(bool en)
{
    algDoc->setTypeEnabled(en);
    showDocumentState();
}

void cAlgEditor::setParamBtnText(QString text)
{
    paramButton->setText(text);
}

void cAlgEditor::showCentred(QWidget* popup)
{
    // The size must be settled before centring, which computes the position from it.
    popup->adjustSize();
    popup->show();
    popup->raise();
    centreInParent(popup);
    // Opened from the keyboard as often as by a click: typing goes into its first field at once.
    popup->setFocus(Qt::PopupFocusReason);
}

// Opens the expression popup for an element of the main diagram. Activating a second element while
// the popup is open moves the slot to that element and refills the fields, dropping uncommitted
// text; the parameters side ignores a second activation instead.
void cAlgEditor::algItemActivated(const QStandardItem* item)
{
    if (!item || item->model() != mainModel)
        return;
    // The view hands over a const item; going through its index yields the same item from the
    // model in a form that can be edited.
    pendingItem = mainModel->itemFromIndex(item->index());

    ExpressionValue value;
    value.name = pendingItem->data(vpl::NameRole).toString();
    value.freeCode = pendingItem->data(vpl::FreeCodeRole).toBool();
    value.code = pendingItem->data(vpl::CodeRole).toString();
    expressionEditor->setValue(value);
    showCentred(expressionEditor);
}

// Writes the popup's fields to the pending element as one step. A case named Start with code 3 is
// shown as "Start (3)"; without a name it shows "3". Other elements show the name when there is
// one and the code otherwise.
void cAlgEditor::commitExpression()
{
    QStandardItem* item = takePending(pendingItem, mainModel);
    if (!item)
        return;

    const ExpressionValue value = expressionEditor->value();
    const vpl::cAlgModel::Step step(mainModel, tr("изменение выражения"));
    // A named case shows its value too: the value is what selects it.
    if (item->type() == vpl::CASE && !value.name.isEmpty() && !value.code.trimmed().isEmpty())
        item->setText(QStringLiteral("%1 (%2)").arg(value.name, value.code.trimmed()));
    else
        item->setText(value.name.isEmpty() ? value.code : value.name);
    // The visible text cannot be split back into its parts, so they are kept in roles of their
    // own, from which algItemActivated fills the popup next time.
    item->setData(value.name, vpl::NameRole);
    item->setData(value.freeCode, vpl::FreeCodeRole);
    item->setData(value.code, vpl::CodeRole);
}

void cAlgEditor::algItemActivatedProp(const QStandardItem* item)
{
    if (pendingParamItem || !item || item->model() != paramModel)
        return;
    pendingParamItem = paramModel->itemFromIndex(item->index());

    switch (pendingParamItem->type()) {
    case vpl::ACTION: {
        VarValue value;
        value.name = pendingParamItem->data(vpl::NameRole).toString();
        value.type = pendingParamItem->data(vpl::TypeRole).toString();
        value.initialValue = pendingParamItem->data(vpl::ValueRole);
        value.comment = pendingParamItem->data(vpl::VarNoteRole).toString();
        variableEditor->setValue(value);
        variableEditor->setCName(panelIdentifiers(paramModel, isClass()).value(pendingParamItem));
        const QPersistentModelIndex edited(pendingParamItem->index());
        variableEditor->setCNameSource([this, edited](const QString& name) {
            const QStandardItem* item = paramModel->itemFromIndex(edited);
            return item ? panelIdentifiers(paramModel, isClass(), {{item, name}}).value(item) : QString();
        });
        showCentred(variableEditor);
        break;
    }
    case vpl::BRANCH: {
        typeEditor->setValue(pendingParamItem->text(), categoryRow(vpl::cAlgItem::categoryOf(pendingParamItem)));
        showCentred(typeEditor);
        break;
    }
    default:
        pendingParamItem = nullptr;
        break;
    }
}

void cAlgEditor::commitExpressionProp()
{
    QStandardItem* item = takePending(pendingParamItem, paramModel);
    if (!item)
        return;

    const VarValue value = variableEditor->value();
    const vpl::cAlgModel::Step step(paramModel, tr("изменение переменной"));
    item->setData(value.name, vpl::NameRole);
    item->setData(value.type, vpl::TypeRole);
    item->setData(value.initialValue, vpl::ValueRole);
    item->setData(value.comment, vpl::VarNoteRole);
    // A new name can change the identifiers of the variables it now shares a name with.
    const QHash<const QStandardItem*, QString> ids = panelIdentifiers(paramModel, isClass());
    item->setText(variableLabel(value.name, ids.value(item), value.type, value.initialValue));
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        auto* other = const_cast<QStandardItem*>(it.key());
        const QString label = variableLabel(other->data(vpl::NameRole).toString(), it.value(),
                                            other->data(vpl::TypeRole).toString(), other->data(vpl::ValueRole));
        if (other != item && !other->data(vpl::NameRole).isNull() && other->text() != label)
            other->setText(label);
    }
}

void cAlgEditor::cancelExpressionProp()
{
    pendingParamItem = nullptr;
}

// Writes a group's name and category as one step. A group still carrying the label of its old
// category is relabelled, while one the user called "Sizes" keeps that name whatever category is
// chosen.
void cAlgEditor::commitType()
{
    QStandardItem* item = takePending(pendingParamItem, paramModel);
    if (!item)
        return;

    const TypeValue value = typeEditor->value();
    const Category category = categoryAtRow(value.index);
    // A group still called after its old category takes the new one's name.
    const Category oldCategory = vpl::cAlgItem::categoryOf(item);
    QString name = value.name;
    // The comparison needs the category from before the edit, so it is read before CategoryRole is
    // overwritten. With no valid row the category is None and the typed name stands, even if
    // blank.
    if (category != Category::None
        && (name.trimmed().isEmpty() || (category != oldCategory && name == vpl::categoryLabel(oldCategory))))
        name = vpl::categoryLabel(category);
    const vpl::cAlgModel::Step step(paramModel, tr("изменение группы"));
    item->setText(name);
    item->setToolTip(name);
    item->setData(int(category), vpl::CategoryRole);
}

void cAlgEditor::createPropAlg()
{
    // The button is not hidden here: that follows from parametersCreatedChanged, which
    // followDocument ties to showDocumentState.
    algDoc->createParameters();
}

void cAlgEditor::updateBtnGeometry()
{
    // The button sits at x = 20, so taking 40 off the width leaves equal margins: in a view 300
    // wide it is 260 wide and ends at 280.
    paramButton->resize(paramView->width() - 40, paramButton->sizeHint().height());
}

void cAlgEditor::propModelCleared()
{
    showDocumentState();
}

void cAlgEditor::propertyContainerVisibilityChangedSlot(bool isVisible)
{
    if (isVisible)
        updateBtnGeometry();
}

// Serves both cancelling and the loss of the element. The null check is needed because
// buildMainDiagram connects the model's signals here before buildPopups has made the popup.
void cAlgEditor::dropPendingItem()
{
    pendingItem = nullptr;
    if (expressionEditor)
        expressionEditor->hide();
}

// Hides both popups without asking which is open, as they share the slot. Its signals are also
// connected before the popups exist.
void cAlgEditor::dropPendingParamItem()
{
    pendingParamItem = nullptr;
    if (variableEditor)
        variableEditor->hide();
    if (typeEditor)
        typeEditor->hide();
}

// Keeps the button and open popups fitted when a diagram view changes size. It consumes nothing
// itself: the event goes on to the base class, whose answer is returned.
bool cAlgEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The parameters view changes size with the sliding panel, not with the editor.
    if (event->type() == QEvent::Resize && paramButton) {
        if (watched == paramView) {
            updateBtnGeometry();
            for (QWidget* popup : {static_cast<QWidget*>(variableEditor), static_cast<QWidget*>(typeEditor)}) {
                if (popup->isVisible())
                    centreInParent(popup);
            }
        } else if (watched == mainView && expressionEditor->isVisible()) {
            // This popup is a child of mainView, so it is that view's size, not the editor's, that
            // decides where the centre is.
            centreInParent(expressionEditor);
        }
    }
    return cEditor::eventFilter(watched, event);
}

// The variable and group popups are centred in the editor itself, so they must follow its size
// even when neither diagram view is resized.
void cAlgEditor::resizeEvent(QResizeEvent* event)
{
    cEditor::resizeEvent(event);
    for (QWidget* popup : {static_cast<QWidget*>(expressionEditor), static_cast<QWidget*>(variableEditor),
                           static_cast<QWidget*>(typeEditor)}) {
        if (popup->isVisible() && popup->parentWidget())
            centreInParent(popup);
    }
    updateBtnGeometry();
}

FunctionSource cAlgEditor::functionSource() const
{
    return algDoc->functionSource();
}
