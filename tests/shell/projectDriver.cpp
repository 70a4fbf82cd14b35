/*
 * Operates the main window's widgets and models from code, so that projects can be built and
 * dialogs answered without a person. Tree helpers find a section and press its button, after which
 * the editor in front is handed to the diagram helpers. Those find the lowest free gap in a
 * branch, insert an element there and commit its text through the editor's own popup. Modal
 * windows block the caller, so they are handled from a timer that passes them to a callback.
 * Lookups that fail mostly give null or false, which callers can test.
 */
#include "projectDriver.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "properties/cExpEditor.h"
#include "shell/cMainWindow.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "properties/cTypeEditor.h"
#include "properties/cTypeSelector.h"
#include "properties/cVarEditor.h"

#include "browser/cNewProjectDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItem>
#include <QtTest>

namespace driver {

cProjectModel* model(cMainWindow* window)
{
    return window->findChild<cProjectModel*>();
}

cProjectView* view(cMainWindow* window)
{
    return window->findChild<cProjectView*>();
}

// Walks column 0 only and tests a child before going into its subtree. The start item itself is
// not tested, and a null start gives null, so lookups can be chained.
QStandardItem* descendantOfKind(QStandardItem* start, int kind)
{
    if (!start)
        return nullptr;
    for (int row = 0; row < start->rowCount(); ++row) {
        QStandardItem* child = start->child(row, 0);
        if (!child)
            continue;
        if (child->type() == kind)
            return child;
        if (QStandardItem* found = descendantOfKind(child, kind))
            return found;
    }
    return nullptr;
}

QStandardItem* pressAdd(cMainWindow* window, QStandardItem* section)
{
    cProjectView* tree = view(window);
    // The button is a widget set on column 1 of the section's own row, so the index is moved there
    // from the item's column.
    const QModelIndex cell = section->index().sibling(section->row(), 1);
    auto* button = qobject_cast<QAbstractButton*>(tree->indexWidget(cell));
    if (!button)
        return nullptr;
    const int before = section->rowCount();
    button->click();
    // A click that adds no row, or more than one, counts as failure. Otherwise the new item sits
    // at the old count: with two rows before, it is child(2).
    if (section->rowCount() != before + 1)
        return nullptr;
    return section->child(before, 0);
}

cAlgEditor* currentAlgEditor(cMainWindow* window)
{
    auto* stack = qobject_cast<QStackedWidget*>(window->centralWidget());
    return stack ? qobject_cast<cAlgEditor*>(stack->currentWidget()) : nullptr;
}

void rename(cAlgEditor* editor, const QString& name)
{
    auto* edit = editor->findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
    edit->selectAll();
    // Deleting the selection by key press counts as a user edit. Calling setText() would not emit
    // textEdited().
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Cyrillic arrives as committed input-method text, as from a real keyboard layout.
    QInputMethodEvent typing;
    typing.setCommitString(name);
    QCoreApplication::sendEvent(edit, &typing);
}

void setExpression(cAlgEditor* editor, QStandardItem* element, const QString& name, const QString& code)
{
    // Activating the element must come first, since it ties the popup to that element. The OK slot
    // is then called directly, which commits the value without a mouse click.
    editor->algItemActivated(element);
    auto* popup = editor->findChild<cExpEditor*>();
    ExpressionValue value;
    value.name = name;
    value.code = code;
    popup->setValue(value);
    popup->okBtnPressed();
}

namespace {

// Counts only the BRANCH cells in row 0 below the entry item, skipping other kinds. With cells
// BRANCH, other, BRANCH, index 1 gives the third cell. The counter moves only on a branch because
// && stops earlier for the rest. An index out of range gives null.
QStandardItem* branchItem(vpl::cAlgModel* diagram, int branch)
{
    QStandardItem* entry = diagram->item(0, 0);
    int seen = 0;
    for (int c = 0; entry && c < entry->columnCount(); ++c) {
        QStandardItem* child = entry->child(0, c);
        if (child && child->type() == vpl::BRANCH && seen++ == branch)
            return child;
    }
    return nullptr;
}

// Searches from the bottom up, so a new element lands after those already there. A null owner
// starts the loop at -1 and gives null.
QStandardItem* lowestGap(QStandardItem* owner, int column)
{
    for (int r = owner ? owner->rowCount() - 1 : -1; r >= 0; --r) {
        QStandardItem* cell = owner->child(r, column);
        if (cell && cell->type() == vpl::GAP)
            return cell;
    }
    return nullptr;
}

QStandardItem* groupOf(vpl::cAlgModel* panel, int category)
{
    // The loop ends when branchItem() runs out of branches and returns null, so no count is
    // needed.
    for (int b = 0; QStandardItem* group = branchItem(panel, b); ++b) {
        if (group->data(vpl::CategoryRole).toInt() == category)
            return group;
    }
    return nullptr;
}

} // namespace

QStandardItem* appendActionIn(cAlgEditor* editor, QStandardItem* owner, int column, const QString& name,
                              const QString& code)
{
    // For a branch the column is 0; for a fork it picks the side. The popup is opened only when
    // the model really made an action.
    QStandardItem* action = editor->algorithmModel()->insertAction(lowestGap(owner, column));
    if (action)
        setExpression(editor, action, name, code);
    return action;
}

QStandardItem* appendAction(cAlgEditor* editor, int branch, const QString& name, const QString& code)
{
    return appendActionIn(editor, branchItem(editor->algorithmModel(), branch), 0, name, code);
}

QStandardItem* appendFork(cAlgEditor* editor, int branch, const QString& name, const QString& condition)
{
    vpl::cAlgModel* diagram = editor->algorithmModel();
    QStandardItem* fork = diagram->insertFork(lowestGap(branchItem(diagram, branch), 0));
    if (fork)
        setExpression(editor, fork, name, condition);
    return fork;
}

QStandardItem* appendLoop(cAlgEditor* editor, int branch, const QString& name, const QString& condition)
{
    vpl::cAlgModel* diagram = editor->algorithmModel();
    QStandardItem* loop = diagram->insertLoop(lowestGap(branchItem(diagram, branch), 0));
    if (loop)
        setExpression(editor, loop, name, condition);
    return loop;
}

QStandardItem* addBranch(cAlgEditor* editor)
{
    vpl::cAlgModel* diagram = editor->algorithmModel();
    const int count = diagram->branchNames().size();
    // The new branch goes after the one at count - 1, because indexes start at 0.
    return diagram->addBranch(branchItem(diagram, count - 1));
}

void setBranchTarget(cAlgEditor* editor, int branch, const QString& target)
{
    QStandardItem* owner = branchItem(editor->algorithmModel(), branch);
    // Looks for the lowest address cell, the one that ends the branch. Without such a cell nothing
    // changes and nothing is reported.
    for (int r = owner ? owner->rowCount() - 1 : -1; r >= 0; --r) {
        QStandardItem* cell = owner->child(r, 0);
        if (cell && cell->type() == vpl::ADDRESS) {
            cell->setText(target);
            return;
        }
    }
}

QStandardItem* addVariable(cAlgEditor* editor, int category, const QString& name, const QString& type,
                           const QVariant& initialValue)
{
    // The parameters panel has a diagram model of its own, which has to be created before it can
    // be asked for.
    if (!editor->parametersCreated())
        editor->createPropAlg();
    vpl::cAlgModel* panel = editor->parametersModel();
    QStandardItem* group = groupOf(panel, category);
    if (!group) {
        const int count = panel->branchNames().size();
        // A new group is simply another branch of the panel, and has no category until the popup
        // below sets it.
        group = panel->addBranch(branchItem(panel, count - 1));
        if (!group)
            return nullptr;
        editor->algItemActivatedProp(group);
        auto* typePopup = editor->findChild<cTypeEditor*>();
        // The popup takes a position counted from 0 while categories count from 1, so category 4
        // is passed as 3.
        typePopup->setValue(vpl::categoryLabel(category), category - 1);
        typePopup->okBtnPressed();
    }
    // The panel uses the same model class as the algorithm, so a variable is inserted as an action
    // at the end of its group.
    QStandardItem* variable = panel->insertAction(lowestGap(group, 0));
    if (!variable)
        return nullptr;
    editor->algItemActivatedProp(variable);
    auto* varPopup = editor->findChild<cVarEditor*>();
    VarValue value;
    value.name = name;
    value.type = type;
    value.initialValue = initialValue;
    varPopup->setValue(value);
    varPopup->okBtnPressed();
    return variable;
}

void setReturnType(cAlgEditor* editor, const QString& shortType)
{
    editor->findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->setType(shortType);
}

// A modal dialog runs its own event loop and holds up the code that opened it. The timer still
// fires inside that loop, so create the handler before the action that opens the dialog.
ModalHandler::ModalHandler(std::function<bool(QWidget*)> h)
    : handler(std::move(h))
    , timer(new QTimer(this))
{
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, &ModalHandler::poll);
    timer->start();
}

ModalHandler::~ModalHandler() = default;

void ModalHandler::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == last)
        return;
    // Remembered before the handler runs, so a window it declined is not offered again at the next
    // tick while it stays in front.
    last = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        messages.append(box->windowTitle() + QLatin1Char('|') + box->text());
    // Counts windows offered to the handler, including those for which it returned false.
    ++handled;
    // After a true result polling stops for good, so a later modal window needs a new
    // ModalHandler.
    if (handler(modal))
        timer->stop();
}

bool acceptFileDialog(QWidget* modal, const QString& fileName)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog)
        return false;
    // selectFile() changes the folder, but leaves the name field alone once it has focus, and
    // focus comes with activation, whenever the window system gets to it. So type the name as
    // the user would.
    dialog->selectFile(fileName);
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameEdit)
        return false;
    nameEdit->setText(QFileInfo(fileName).fileName());
    // accept() is what the dialog's own button does; it checks the typed name first.
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->isVisible()) {
        // Fail the case now rather than leave a modal dialog open until the time-out.
        qWarning("The file dialog refused %s in %s", qPrintable(fileName),
                 qPrintable(dialog->directory().absolutePath()));
        dialog->reject();
    }
    // Also true after a refusal, since the dialog was the expected one and has been closed. The
    // warning is the sign that the name was not accepted.
    return true;
}

bool rejectDialog(QWidget* modal)
{
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog)
        return false;
    // Queued so that the handler returns to poll() before the dialog closes and its event loop
    // ends. The same holds for the queued clicks below.
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    return true;
}

bool answerMessageBox(QWidget* modal, int standardButton)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box)
        return false;
    // Gives null when the box does not offer that button; the false result then lets the handler
    // leave the box unanswered.
    QAbstractButton* button = box->button(QMessageBox::StandardButton(standardButton));
    if (!button)
        return false;
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    return true;
}

bool fillNewProjectDialog(QWidget* modal, const QString& name, const QStringList& platforms, bool library)
{
    auto* dialog = qobject_cast<cNewProjectDialog*>(modal);
    if (!dialog)
        return false;
    const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
    for (QRadioButton* radio : radios) {
        if (radio->text() == (library ? QStringLiteral("Библиотека") : QStringLiteral("Проект")))
            radio->click();
    }
    auto* list = dialog->findChild<QListWidget*>();
    for (int row = 0; list && row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // Sets both states, so a platform the dialog had ticked beforehand is cleared unless it
        // was asked for.
        item->setCheckState(platforms.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    auto* edit = dialog->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QInputMethodEvent typing;
    typing.setCommitString(name);
    QCoreApplication::sendEvent(edit, &typing);
    // The button is found by its text, after all fields are filled. Without an "OK" button the
    // result is false and the dialog stays open.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK")) {
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

} // namespace driver
