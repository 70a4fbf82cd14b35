/*
 * Builds a popup for one variable and moves its data between a VarValue and the fields. The owner
 * calls setValue(), shows the popup and reads value() on commit(). Two parts follow the input
 * while it is edited: the C identifier under the name, through the source the owner supplies, and
 * the enumeration row, through the selected type.
 */
#include "cVarEditor.h"

#include "cTypeSelector.h"
#include "popupFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

cVarEditor::cVarEditor(QWidget* parent)
    : QWidget(parent)
{
    QWidget* frame = createPopupFrame(this, QStringLiteral("varEditor"));
    // This is the outer layout that createPopupFrame() has just put on the popup, so the call must
    // come after it. It must also stay above the next declaration, whose local name hides the
    // member function.
    layout()->setAlignment(Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setAlignment(Qt::AlignVCenter);
    layout->setSpacing(10);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(5);
    nameRow->addWidget(new QLabel(tr("Имя:"), frame));
    nameEdit = new QLineEdit(frame);
    setFocusProxy(nameEdit);
    nameRow->addWidget(nameEdit, 1);
    layout->addLayout(nameRow);
    // textEdited fires for typing but not for setText(), so setValue() leaves the identifier line
    // as it was and the owner sets it with setCName(). Without a source the line does not change;
    // calling an empty std::function would throw.
    connect(nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (cNameSource)
            setCName(cNameSource(text));
    });
    cNameLabel = new QLabel(frame);
    cNameLabel->setObjectName(QStringLiteral("varCName"));
    cNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cNameLabel->hide();
    layout->addWidget(cNameLabel);
    // The type has a row of its own: beside the name it squeezed both in a page of default size.
    typeSelector = new cTypeSelector(frame);
    layout->addWidget(typeSelector, 0, Qt::AlignLeft);

    // Needs typeSelector to exist already, since valueRows() looks for the combo box inside it.
    layout->addLayout(valueRows(frame));

    layout->addSpacing(20);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(15);
    buttonRow->addStretch(3);
    auto* okButton = new QPushButton(QStringLiteral("Готово"), frame);
    okButton->setObjectName(QStringLiteral("varBtn"));
    connect(okButton, &QPushButton::clicked, this, &cVarEditor::okBtnPressed);
    buttonRow->addWidget(okButton, 1);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), frame);
    cancelButton->setObjectName(QStringLiteral("varBtn"));
    connect(cancelButton, &QPushButton::clicked, this, &cVarEditor::cancelBtnPressed);
    closeOnEscape(this, cancelButton);
    buttonRow->addWidget(cancelButton, 1);
    buttonRow->addStretch(3);
    layout->addLayout(buttonRow);
    // This and the next call look up the fields that exist now; a field added below them would get
    // neither Return nor Tab handling.
    acceptOnReturn(this, okButton);
    tabBetweenFields(this);

    setAutoFillBackground(true);
    hide();
}

// Initial value, enumeration and comment, labels on the left.
QGridLayout* cVarEditor::valueRows(QWidget* frame)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    grid->setAlignment(Qt::AlignCenter);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;

    grid->addWidget(new QLabel(tr("Начальное значение:"), frame), 0, 0, labelAlignment);
    auto* valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(0);
    valueEdit = new QLineEdit(frame);
    valueRow->addWidget(valueEdit);
    // Value assistant and enumeration values are not offered yet; the buttons only hold their place.
    auto* valueAssistant = new QToolButton(frame);
    valueAssistant->setText(QStringLiteral("..."));
    valueRow->addWidget(valueAssistant);
    grid->addLayout(valueRow, 0, 1);

    enumLabel = new QLabel(tr("Перечисление:"), frame);
    grid->addWidget(enumLabel, 1, 0, labelAlignment);
    enumButton = new QPushButton(tr("ИСТИНА/ЛОЖЬ"), frame);
    enumButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    grid->addWidget(enumButton, 1, 1, Qt::AlignVCenter);
    // The values of a logical type; other types have none to show.
    if (auto* combo = typeSelector->findChild<QComboBox*>())
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &cVarEditor::showEnumeration);

    grid->addWidget(new QLabel(tr("Комментарий:"), frame), 2, 0, labelAlignment);
    commentEdit = new QLineEdit(frame);
    // A column span of -1 reaches to the last column, so the comment field also takes the extra
    // column given its minimum width below.
    grid->addWidget(commentEdit, 2, 1, 1, -1, Qt::AlignVCenter);
    // Room for a longer comment, but not so much that a page of default size beside a tree
    // showing its names whole squeezes the labels.
    grid->setColumnMinimumWidth(2, 80);
    return grid;
}

VarValue cVarEditor::value() const
{
    VarValue result;
    result.name = nameEdit->text();
    result.type = typeSelector->currentType();
    const QString initial = valueEdit->text();
    // An empty field leaves the QVariant invalid, which stands for no initial value. Otherwise the
    // result holds a string, whatever type setValue() was given: a number 5 comes back as "5".
    if (!initial.isEmpty())
        result.initialValue = initial;
    result.comment = commentEdit->text();
    return result;
}

void cVarEditor::setValue(const VarValue& value)
{
    nameEdit->setText(value.name);
    typeSelector->setType(value.type);
    // The combo box signals only a change of index, so the row is also brought up to date here for
    // a type that was already selected.
    showEnumeration();
    valueEdit->setText(value.initialValue.isValid() ? value.initialValue.toString() : QString());
    commentEdit->setText(value.comment);
}

// Called by the owner and on each edit of the name when a source is set; an identifier that
// becomes empty hides the line again.
void cVarEditor::setCName(const QString& identifier)
{
    cNameLabel->setText(tr("Имя в C: %1").arg(identifier));
    cNameLabel->setVisible(!identifier.isEmpty());
}

void cVarEditor::showEnumeration()
{
    // The label is compared literally and must match the catalogue's spelling for the row to
    // appear.
    const bool logical = typeSelector->currentType() == QStringLiteral("ЛОГ(2)");
    enumLabel->setVisible(logical);
    enumButton->setVisible(logical);
}

void cVarEditor::okBtnPressed()
{
    // Closed before the signal, while the fields still hold what value() returns to the owner's
    // slot.
    hide();
    emit commit();
}

void cVarEditor::cancelBtnPressed()
{
    // The fields are not reset: the edited text stays in them until the next setValue().
    hide();
    emit cancel();
}
