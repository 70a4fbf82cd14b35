/*
 * Drives the algorithm editor widget with simulated mouse and key events and compares the
 * resulting diagram items, saved XML, generated C and undo history with expected values. A test
 * builds a document, then an editor on it, opens an element's popup, commits or cancels it, and
 * reads the result back from the model's item roles or from the document. The static helpers find
 * the two diagram views and the gaps where elements are inserted. Order matters: the editor is
 * shown before positions are measured, and the parameters diagram is created before variables are
 * added. Tests share no members, but the application style sheet and the held keys are global, so
 * a test that changes them puts them back.
 */
#include "editors/cAlgEditor.h"

#include "codegen/cMethodGen.h"
#include "documents/cAlgDocument.h"
#include "vpl/cAddAction.h"
#include "vpl/cDeleteAction.h"
#include "properties/cExpEditor.h"
#include "properties/cTypeEditor.h"
#include "properties/cTypeSelector.h"
#include "properties/cVarEditor.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

// Lets the kind travel inside a QVariant, which the data tables need: addColumn and QFETCH below
// use cAlgDocument::Kind as a column type.
Q_DECLARE_METATYPE(cAlgDocument::Kind)

// The algorithm editor: popups over both diagrams, the parameters diagram on demand,
// the project-file round trip and the generated function head.
class tst_algeditor : public QObject
{
    Q_OBJECT

private:
    // An editor shown at a fixed size, past its start-up timers.
    static void showEditor(cAlgEditor& editor)
    {
        // resizeRecentresPopup relies on this width of 1000 in its last check, so change both
        // together.
        editor.resize(1000, 700);
        editor.show();
        // A failed QVERIFY returns from this helper, not from the test that called it; the test is
        // marked failed but its next statements still run.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The settings panel slides after the window appears, so positions measured before this
        // wait could still be moving.
        QTest::qWait(350);
    }
    // Unfolds the settings panel and polls until its left edge has reached 0, because presses on
    // the parameters view need the panel at rest. The tests call it after showEditor, when the
    // window is already exposed.
    static void openPanel(cAlgEditor& editor)
    {
        editor.setPropertyContainerCollapsed(false);
        QWidget* panel = editor.findChild<QWidget*>(QStringLiteral("propertyContainer"));
        QTRY_COMPARE(panel->x(), 0);
    }
    // Limiting the search to direct children keeps out the parameters view, which is of the same
    // class but lies deeper, inside the settings container.
    static vpl::cAlgView* mainView(cAlgEditor& e) { return e.findChild<vpl::cAlgView*>(QString(), Qt::FindDirectChildrenOnly); }
    static vpl::cAlgView* paramView(cAlgEditor& e)
    {
        // Starting from the container instead of the editor means the main diagram's view cannot
        // be the one found.
        return e.findChild<QWidget*>(QStringLiteral("algEditorPropertiesContainer"))->findChild<vpl::cAlgView*>();
    }
    // Matches the exact visible caption, so a changed button text in a popup breaks the tests that
    // press it. The callers pass the result on without a null check.
    static QPushButton* button(QWidget* popup, const QString& text)
    {
        for (QPushButton* b : popup->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // The first gap of branch b (0-based among the branches) of a diagram.
    static QStandardItem* gapOfBranch(vpl::cAlgModel* model, int b)
    {
        // Branches sit in row 0 under the entry item, at the even columns: b = 0 reads column 0
        // and b = 1 reads column 2. The gap is the branch's first child. Inserting changes the
        // rows, so callers ask for the gap again before each insertion instead of keeping the
        // pointer.
        QStandardItem* entry = model->item(0, 0);
        QStandardItem* branch = entry ? entry->child(0, 2 * b) : nullptr;
        return branch ? branch->child(0, 0) : nullptr;
    }
    // Double-clicks the middle of an element the way a user would, so the whole path from view to
    // editor to popup is exercised. True means that the events were sent, not that a popup opened.
    static bool doublePress(vpl::cAlgView* view, const QStandardItem* item)
    {
        const QRect r = view->visualRect(item->index());
        // An item the view gives no rectangle has no point to press; the caller's QVERIFY then
        // reports it.
        if (r.isNull())
            return false;
        // visualRect is in viewport coordinates, so the event has to go to the viewport and not to
        // the view around it.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        return true;
    }
    // Checks that the popup is visible and stands in the middle of its parent.
    static void expectCentred(QWidget* popup)
    {
        QVERIFY(popup->isVisible());
        QWidget* parent = popup->parentWidget();
        // The two halves are divided separately, and the rounding matters: with a parent 1000 wide
        // and a popup 401 wide this gives 500 - 200 = 300, whereas (1000 - 401) / 2 would give
        // 299.
        QCOMPARE(popup->pos(), QPoint(parent->width() / 2 - popup->width() / 2, parent->height() / 2 - popup->height() / 2));
    }
    // A variable added to the first group of the parameters diagram, with its data set.
    static QStandardItem* addVariable(cAlgEditor& editor, const QString& name, const QString& type, const QVariant& value)
    {
        // createPropAlg must have been called, since the gap is looked up in the parameters
        // diagram it creates. The new variable goes into the first gap, so it stands ahead of
        // those added earlier.
        vpl::cAlgModel* model = editor.parametersModel();
        QStandardItem* variable = model->insertAction(gapOfBranch(model, 0));
        // A failed insertion is handed back as null, so a caller can check it.
        if (variable) {
            variable->setData(name, vpl::NameRole);
            variable->setData(type, vpl::TypeRole);
            variable->setData(value, vpl::ValueRole);
        }
        return variable;
    }
    // Saves the editor's document under a fresh root element and returns that element. The tree
    // belongs to the caller's QDomDocument, which must stay in scope as long as the element is
    // read. The same root tag is used for functions, classes and programs.
    static QDomElement saved(cAlgEditor& editor, QDomDocument& doc)
    {
        QDomElement element = doc.createElement(QStringLiteral("function"));
        doc.appendChild(element);
        editor.document()->save(doc, element);
        return element;
    }

private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data is not a test: it
    // fills the table for its namesake, which then runs once for each row.
    void undoBringsBackCurrent();
    void undoLeavesOneSelected();
    void tabMovesBetweenPopupFields();
    void popupFitsSmallEditor();
    void foldedPanelLeavesDiagramInSight_data();
    void foldedPanelLeavesDiagramInSight();
    void expressionThroughView_data();
    void expressionThroughView();
    void variableCommit_data();
    void variableCommit();
    void variablePopupBlocksUntilAnswered();
    void categoryCommit_data();
    void categoryCommit();
    void nameFieldRenamesTitle();
    void parametersButtonComesBack();
    void saveLayout();
    void saveRestoreRoundTrip_data();
    void saveRestoreRoundTrip();
    void classEditor();
    void programEditor();
    void functionHead();
    void deletedElementDropsPopup();
    void clearedPanelDropsPopup();
    void restoreClosesPopup();
    void contentChangedContract();
    void resizeRecentresPopup();
};

void tst_algeditor::expressionThroughView_data()
{
    // The first three columns are what the popup commits; the label is the text the element must
    // then show in the diagram.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("freeCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    // With both a name and code present, the name wins as the label.
    QTest::newRow("named") << QStringLiteral("Счёт") << true << QStringLiteral("i++;") << QStringLiteral("Счёт");
    QTest::newRow("unnamed shows the code") << QString() << false << QStringLiteral("a = b;") << QStringLiteral("a = b;");
    // The element starts out labelled "old", so this row proves that an empty commit wipes the
    // label instead of leaving it.
    QTest::newRow("all empty") << QString() << false << QString() << QString();
}

// Opens an action by a double press, checks that the popup was filled from the item's roles, then
// commits new values and checks that they reached the same roles.
void tst_algeditor::expressionThroughView()
{
    QFETCH(QString, name);
    QFETCH(bool, freeCode);
    QFETCH(QString, code);
    QFETCH(QString, label);

    // The editor keeps working with this document, so the document is declared first: locals are
    // destroyed in reverse order, and the editor goes before it.
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));

    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    QStandardItem* action = model->insertAction(gapOfBranch(model, 0));
    QVERIFY(action);
    // The starting values differ from those in the rows, so a role that the commit forgot to write
    // would be noticed. The free code flag starts as true for the two rows that commit false.
    action->setText(QStringLiteral("old"));
    action->setData(QStringLiteral("old"), vpl::NameRole);
    action->setData(true, vpl::FreeCodeRole);
    action->setData(QStringLiteral("x = 1;"), vpl::CodeRole);

    // The popup already exists, hidden, before anything is opened, so the pointer can be fetched
    // once and reused.
    auto* popup = editor.findChild<cExpEditor*>();
    QVERIFY(popup && popup->isHidden());
    QVERIFY(doublePress(mainView(editor), action));
    expectCentred(popup);
    QCOMPARE(popup->value().name, QStringLiteral("old"));
    QCOMPARE(popup->value().freeCode, true);
    QCOMPARE(popup->value().code, QStringLiteral("x = 1;"));

    popup->setValue({name, freeCode, code});
    QTest::mouseClick(button(popup, QStringLiteral("OK")), Qt::LeftButton);
    QVERIFY(popup->isHidden());
    // The label and the stored name are separate: in the unnamed row the text becomes "a = b;"
    // while NameRole stays empty.
    QCOMPARE(action->text(), label);
    QCOMPARE(action->data(vpl::NameRole).toString(), name);
    QCOMPARE(action->data(vpl::FreeCodeRole).toBool(), freeCode);
    QCOMPARE(action->data(vpl::CodeRole).toString(), code);
}

void tst_algeditor::variableCommit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("otherLabel"); // of a variable already named "порог"
    // A label is built from the name, the word "тип", the type and, where a value is set, " = "
    // and the value. The type changes from ЛОГ(2) to ЦЕЛ(16) in the commit, so it is checked along
    // with the name.
    QTest::newRow("with value") << "x" << QStringLiteral("5") << QStringLiteral("x тип ЦЕЛ(16) = 5")
                                << "порог (porog) тип ЛОГ(2)";
    QTest::newRow("without value") << "x" << QString() << QStringLiteral("x тип ЦЕЛ(16)") << "порог (porog) тип ЛОГ(2)";
    // The C name stands beside a name that is not one; a name shared with another variable
    // makes the later one's C name differ.
    QTest::newRow("Cyrillic name") << "счёт" << QString() << "счёт (schet) тип ЦЕЛ(16)" << "порог (porog) тип ЛОГ(2)";
    QTest::newRow("name of the other variable") << "порог" << QString() << "порог (porog_2) тип ЦЕЛ(16)"
                                                << "порог (porog) тип ЛОГ(2)";
}

// Commits a variable through its popup and checks its label, its roles and the label of a second
// variable, then reopens the popup to check the C name it shows.
void tst_algeditor::variableCommit()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, otherLabel);

    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));

    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    // The diagram has to exist before the helper below can find a gap in it.
    editor.createPropAlg();
    openPanel(editor);
    QStandardItem* variable = addVariable(editor, QStringLiteral("old"), QStringLiteral("ЛОГ(2)"), QVariant());
    // Added second but into the first gap, so this variable precedes the other one in the diagram.
    // That is why, when both are called "порог", this one keeps porog and the edited one becomes
    // porog_2.
    QStandardItem* other = addVariable(editor, QStringLiteral("порог"), QStringLiteral("ЛОГ(2)"), QVariant());
    QVERIFY(variable && other);

    auto* popup = editor.findChild<cVarEditor*>();
    QVERIFY(doublePress(paramView(editor), variable));
    expectCentred(popup);
    QCOMPARE(popup->value().name, QStringLiteral("old"));
    QCOMPARE(popup->value().type, QStringLiteral("ЛОГ(2)"));

    // An empty column stands for no value at all, so an invalid QVariant is passed instead of an
    // empty string.
    popup->setValue({name, QStringLiteral("ЦЕЛ(16)"),
                     value.isEmpty() ? QVariant() : QVariant(value), QStringLiteral("счётчик")});
    QTest::mouseClick(button(popup, QStringLiteral("Готово")), Qt::LeftButton);
    QVERIFY(popup->isHidden());
    QCOMPARE(variable->text(), label);
    QCOMPARE(other->text(), otherLabel);
    QCOMPARE(variable->data(vpl::NameRole).toString(), name);
    QCOMPARE(variable->data(vpl::TypeRole).toString(), QStringLiteral("ЦЕЛ(16)"));
    // toString() on the next line gives an empty string both for a missing value and for an empty
    // one; isValid() tells them apart.
    QCOMPARE(variable->data(vpl::ValueRole).isValid(), !value.isEmpty());
    QCOMPARE(variable->data(vpl::ValueRole).toString(), value);
    QCOMPARE(variable->data(vpl::VarNoteRole).toString(), QStringLiteral("счётчик"));

    // Opened again, the popup names the variable's identifier in the generated C.
    QVERIFY(doublePress(paramView(editor), variable));
    // The second word of the label is the C name in brackets if there is one. From "порог
    // (porog_2) тип ЦЕЛ(16)" it takes "(porog_2)" and strips the brackets to porog_2. From "x тип
    // ЦЕЛ(16)" it takes "тип", which has no bracket, so the name x is itself the identifier.
    const QString identifier = label.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1Char('('))
                                   ? label.section(QLatin1Char(' '), 1, 1).mid(1).chopped(1)
                                   : name;
    QCOMPARE(popup->findChild<QLabel*>(QStringLiteral("varCName"))->text(), QStringLiteral("Имя в C: ") + identifier);
    // The line follows the name as it is typed, in the panel's scope.
    auto* nameField = popup->findChild<QLineEdit*>();
    // Selecting all makes the typed text replace the old name instead of being added to it. The
    // space in "speed 2" cannot stand in a C identifier and shows up as an underscore.
    nameField->selectAll();
    QTest::keyClicks(nameField, "speed 2");
    QCOMPARE(popup->findChild<QLabel*>(QStringLiteral("varCName"))->text(), QStringLiteral("Имя в C: speed_2"));
    // The typed name lived only in the popup: after cancelling, the item still has the committed
    // one.
    QTest::mouseClick(button(popup, QStringLiteral("Отмена")), Qt::LeftButton);
    QCOMPARE(variable->data(vpl::NameRole).toString(), name);
}

// An open variable popup must be answered before another element of the panel can be opened, and
// cancelling it counts as an answer.
void tst_algeditor::variablePopupBlocksUntilAnswered()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    editor.createPropAlg();
    openPanel(editor);
    QStandardItem* variable = addVariable(editor, QStringLiteral("v"), QStringLiteral("ВР"), QVariant());
    // The first branch of the parameters diagram is a group of variables; it opens a different
    // popup from a variable, so the two can be told apart.
    QStandardItem* group = editor.parametersModel()->item(0, 0)->child(0, 0);
    auto* varPopup = editor.findChild<cVarEditor*>();
    auto* typePopup = editor.findChild<cTypeEditor*>();

    QVERIFY(doublePress(paramView(editor), variable));
    QVERIFY(varPopup->isVisible());
    // While the variable is open, the group cannot be opened.
    QVERIFY(doublePress(paramView(editor), group));
    // The press above did reach the view, as doublePress returned true; what must not happen is
    // the popup opening.
    QVERIFY(typePopup->isHidden());

    // Both the name and the type are altered before cancelling, so a partial write to the item
    // would be caught as well.
    varPopup->setValue({QStringLiteral("changed"), QStringLiteral("ЦЕЛ(8)"), QVariant(), QString()});
    QTest::mouseClick(button(varPopup, QStringLiteral("Отмена")), Qt::LeftButton);
    QVERIFY(varPopup->isHidden());
    QCOMPARE(variable->data(vpl::NameRole).toString(), QStringLiteral("v"));
    QCOMPARE(variable->data(vpl::TypeRole).toString(), QStringLiteral("ВР"));

    // The same press that was refused before now works, which shows that the block was lifted and
    // not just that the variable popup was hidden.
    QVERIFY(doublePress(paramView(editor), group));
    QVERIFY(typePopup->isVisible());
}

void tst_algeditor::categoryCommit_data()
{
    // Categories are stored counting from 1 while the popup's list counts from 0. Stored 4 is
    // shown as index 3, and choosing index 4 stores 5.
    QTest::addColumn<cAlgDocument::Kind>("kind");
    QTest::addColumn<int>("storedCategory");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("chosenIndex");
    QTest::addColumn<int>("category");
    QTest::newRow("locals to inputs") << cAlgDocument::Kind::Function << 4 << 3 << 0 << 1;
    QTest::newRow("temporaries") << cAlgDocument::Kind::Function << 2 << 1 << 4 << 5;
    QTest::newRow("class globals") << cAlgDocument::Kind::Class << 7 << 6 << 6 << 7;
    // A stored 9 matches no entry here, so the popup falls back to index 0; choosing index 1 then
    // stores 2.
    QTest::newRow("unknown category shows the first") << cAlgDocument::Kind::Function << 9 << 0 << 1 << 2;
    // Index -1 means no choice, and by the same rule it is stored as -1 + 1 = 0.
    QTest::newRow("nothing chosen") << cAlgDocument::Kind::Function << 4 << 3 << -1 << 0;
}

// Writes a category into a group's role, checks which entry the popup shows for it, then commits
// another entry together with a new group name.
void tst_algeditor::categoryCommit()
{
    QFETCH(cAlgDocument::Kind, kind);
    QFETCH(int, storedCategory);
    QFETCH(int, shownIndex);
    QFETCH(int, chosenIndex);
    QFETCH(int, category);

    // The same identifier serves function and class rows alike; the kind argument is what differs
    // between them.
    cAlgDocument editorDocument(kind, QStringLiteral("CLASS__1"), QStringLiteral("c"));

    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    editor.createPropAlg();
    openPanel(editor);
    QStandardItem* group = editor.parametersModel()->item(0, 0)->child(0, 0);
    QCOMPARE(group->type(), int(vpl::BRANCH));
    // Set straight on the item before the popup opens, because this is the value the popup must
    // pick up.
    group->setData(storedCategory, vpl::CategoryRole);

    auto* popup = editor.findChild<cTypeEditor*>();
    QVERIFY(doublePress(paramView(editor), group));
    expectCentred(popup);
    QCOMPARE(popup->value().name, group->text());
    QCOMPARE(popup->value().index, shownIndex);

    popup->setValue(QStringLiteral("Параметры"), chosenIndex);
    QTest::mouseClick(button(popup, QStringLiteral("OK")), Qt::LeftButton);
    QCOMPARE(group->text(), QStringLiteral("Параметры"));
    // A rename has to update the tooltip too, not just the visible text.
    QCOMPARE(group->toolTip(), QStringLiteral("Параметры"));
    QCOMPARE(group->data(vpl::CategoryRole).toInt(), category);
}

// Typing in the name field must rename the diagram's entry item at once and announce the new name.
// The editor is never shown here, since keyClicks delivers the keys to the field directly.
void tst_algeditor::nameFieldRenamesTitle()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__4"), QStringLiteral("Сумма"));
    cAlgEditor editor(&editorDocument);
    editor.setAlgName(QStringLiteral("FUNCTION__4"), QStringLiteral("Сумма"));
    QCOMPARE(editor.algorithmModel()->item(0, 0)->text(), QStringLiteral("Сумма"));
    // Created after setAlgName, so that the count covers the typed character alone.
    QSignalSpy names(&editor, &cEditor::nameChanged);

    QLineEdit* edit = editor.findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
    // With the cursor at the end, the "2" turns "Сумма" into "Сумма2" wherever the cursor stood
    // before.
    edit->setCursorPosition(edit->text().size());
    QTest::keyClicks(edit, QStringLiteral("2"));
    QStandardItem* entry = editor.algorithmModel()->item(0, 0);
    QCOMPARE(entry->text(), QStringLiteral("Сумма2"));
    QCOMPARE(entry->toolTip(), QStringLiteral("Сумма2"));
    QCOMPARE(names.count(), 1);
    // The new name is the signal's second argument, hence index 1.
    QCOMPARE(names.at(0).at(1).toString(), QStringLiteral("Сумма2"));
}

// The button that creates the parameters diagram hides once the diagram exists and has to return,
// correctly sized, when the diagram is emptied.
void tst_algeditor::parametersButtonComesBack()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    openPanel(editor);
    auto* btn = editor.findChild<QPushButton*>(QStringLiteral("createPropAlgBtn"));
    QVERIFY(btn->isVisible());
    QCOMPARE(btn->pos(), QPoint(20, 20));
    // The button keeps a margin of 20 on both sides of the view, which is where the 40 comes from.
    QCOMPARE(btn->width(), paramView(editor)->width() - 40);
    QVERIFY(!editor.parametersCreated());

    QTest::mouseClick(btn, Qt::LeftButton);
    QVERIFY(editor.parametersCreated());
    QVERIFY(btn->isHidden());
    QCOMPARE(editor.parametersModel()->item(0, 0)->text(), QStringLiteral("Переменные"));

    // Removing the only group clears the panel and offers the button again.
    editor.parametersModel()->removeElement(editor.parametersModel()->item(0, 0)->child(0, 0));
    QVERIFY(!editor.parametersCreated());
    QVERIFY(btn->isVisible());
    // Checked a second time because the button was hidden in between and has to come back with the
    // right width.
    QCOMPARE(btn->width(), paramView(editor)->width() - 40);
}

// Pins the structure of the saved XML, which project files depend on: first without a parameters
// diagram, then with one.
void tst_algeditor::saveLayout()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    {
        QDomDocument doc;
        const QDomElement element = saved(editor, doc);
        const QDomElement parameters = element.firstChildElement();
        QCOMPARE(parameters.tagName(), QStringLiteral("parameters"));
        // Without a parameters diagram the return type is the single child, and for a new function
        // it is ЛОГ(2).
        QCOMPARE(parameters.childNodes().count(), 1);
        QCOMPARE(parameters.firstChildElement().tagName(), QStringLiteral("type"));
        QCOMPARE(parameters.firstChildElement().attribute(QStringLiteral("short_type")), QStringLiteral("ЛОГ(2)"));
        const QDomElement algorithm = parameters.nextSiblingElement();
        QCOMPARE(algorithm.tagName(), QStringLiteral("algorithm"));
        QCOMPARE(algorithm.attribute(QStringLiteral("store_type")), QStringLiteral("bin"));
        QVERIFY(algorithm.firstChild().isCDATASection());
        // Nothing may follow the main diagram: a function's element holds "parameters" and then
        // "algorithm".
        QVERIFY(algorithm.nextSibling().isNull());
        // The text is the padded Base64 of a diagram: it starts with the MODEL_BEGIN byte.
        const QByteArray bytes = QByteArray::fromBase64(algorithm.text().toLatin1());
        // Padded Base64 comes in groups of four characters, so a remainder would mean the padding
        // was lost.
        QCOMPARE(algorithm.text().size() % 4, 0);
        QCOMPARE(int(bytes.at(0)), int(vpl::MODEL_BEGIN));
        QCOMPARE(int(bytes.at(bytes.size() - 1)), int(vpl::MODEL_END));
    }
    editor.createPropAlg();
    {
        QDomDocument doc;
        const QDomElement parameters = saved(editor, doc).firstChildElement(QStringLiteral("parameters"));
        // Now the type is followed by the panel's own diagram, stored under the same tag name as
        // the main one but one level deeper.
        QCOMPARE(parameters.childNodes().count(), 2);
        const QDomElement algorithm = parameters.firstChildElement(QStringLiteral("algorithm"));
        QCOMPARE(algorithm.previousSiblingElement().tagName(), QStringLiteral("type"));
        QCOMPARE(algorithm.attribute(QStringLiteral("store_type")), QStringLiteral("bin"));
        QVERIFY(algorithm.firstChild().isCDATASection());
    }
}

void tst_algeditor::saveRestoreRoundTrip_data()
{
    QTest::addColumn<cAlgDocument::Kind>("kind");
    QTest::addColumn<bool>("withParameters");
    // An empty return type means the type is switched off for that row, as it is for a class.
    QTest::addColumn<QString>("returnType");
    QTest::newRow("function with parameters") << cAlgDocument::Kind::Function << true << QStringLiteral("ЦЕЛ(32)");
    QTest::newRow("function without parameters") << cAlgDocument::Kind::Function << false << QStringLiteral("ВЕЩ(64)");
    QTest::newRow("class with variables") << cAlgDocument::Kind::Class << true << QString();
    QTest::newRow("program") << cAlgDocument::Kind::Program << false << QStringLiteral("ЛОГ(2)");
}

// Saves an edited editor, restores the result into a second one and saves again. The two saves and
// the two generated texts must match, so anything lost or altered on the way shows up as a
// difference.
void tst_algeditor::saveRestoreRoundTrip()
{
    QFETCH(cAlgDocument::Kind, kind);
    QFETCH(bool, withParameters);
    QFETCH(QString, returnType);

    cAlgDocument sourceDocument(kind, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));

    cAlgEditor source(&sourceDocument);
    if (returnType.isEmpty())
        source.setTypeEnabled(false);
    else
        source.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->setType(returnType);
    vpl::cAlgModel* model = source.algorithmModel();
    // The action goes into the second branch and the fork into the first, so the branches differ
    // and swapping them on restore would not go unnoticed.
    QStandardItem* action = model->insertAction(gapOfBranch(model, 1));
    action->setText(QStringLiteral("Шаг"));
    action->setData(QStringLiteral("Шаг"), vpl::NameRole);
    action->setData(QStringLiteral("n = n + 1;"), vpl::CodeRole);
    model->insertFork(gapOfBranch(model, 0));
    if (withParameters) {
        source.createPropAlg();
        addVariable(source, QStringLiteral("n"), QStringLiteral("ЦЕЛ(32)"), QStringLiteral("0"));
    }

    QDomDocument doc;
    const QDomElement first = saved(source, doc);

    // The copy gets the same name as the source because the generated head contains it; the final
    // comparison then depends only on the restored contents.
    cAlgDocument copyDocument(kind, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));

    cAlgEditor copy(&copyDocument);
    copy.document()->restore(first);
    QCOMPARE(copy.parametersCreated(), withParameters);
    QCOMPARE(copy.isTypeEnabled(), !returnType.isEmpty());
    if (!returnType.isEmpty())
        QCOMPARE(copy.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->currentType(), returnType);

    QDomDocument doc2;
    const QDomElement second = saved(copy, doc2);
    // firstChildElement looks at direct children only. Applied to the root it reads the main
    // diagram, and applied to "parameters" it reads the panel's diagram.
    const auto text = [](const QDomElement& e) { return e.firstChildElement(QStringLiteral("algorithm")).text(); };
    QVERIFY(!text(first).isEmpty());
    // Equal Base64 text means that the diagrams are equal byte for byte.
    QCOMPARE(text(second), text(first));
    const QDomElement p1 = first.firstChildElement(QStringLiteral("parameters"));
    const QDomElement p2 = second.firstChildElement(QStringLiteral("parameters"));
    // In rows without parameters neither side has this element; a null element gives an empty
    // text, so the comparison still holds.
    QCOMPARE(text(p2), text(p1));
    QCOMPARE(p2.firstChildElement(QStringLiteral("type")).attribute(QStringLiteral("short_type")),
             p1.firstChildElement(QStringLiteral("type")).attribute(QStringLiteral("short_type")));
    QCOMPARE(copy.document()->generate(), source.document()->generate());
}

// A class document has no return type, calls its parameters variables of the class, and generates
// a struct together with a function that takes it.
void tst_algeditor::classEditor()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Class, QStringLiteral("CLASS__2"), QStringLiteral("Мотор"));
    cAlgEditor editor(&editorDocument);
    editor.setTypeEnabled(false);
    editor.setParamBtnText(QStringLiteral("Задать переменные класса"));
    showEditor(editor);
    openPanel(editor);
    // The panel is open at this point, so the selector is hidden because the type is disabled and
    // not because the panel is folded.
    QVERIFY(!editor.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->isVisible());
    QCOMPARE(editor.findChild<QPushButton*>(QStringLiteral("createPropAlgBtn"))->text(),
             QStringLiteral("Задать переменные класса"));

    QDomDocument doc;
    const QDomElement parameters = saved(editor, doc).firstChildElement(QStringLiteral("parameters"));
    // The "parameters" element is written even when it has nothing in it: no type, since that is
    // disabled, and no diagram yet.
    QVERIFY(!parameters.isNull());
    QVERIFY(!parameters.hasChildNodes());
    // A class is a struct of its variables with its own diagram as a function taking it.
    QVERIFY2(editor.document()->generate().startsWith(QStringLiteral("// Класс: Мотор\nstruct Motor\n{\n")), qPrintable(editor.document()->generate()));
    QVERIFY(editor.document()->generate().contains(QStringLiteral("\nvoid Motor( struct Motor* self )  // Мотор\n{\n")));

    editor.createPropAlg();
    // The document's kind decides the panel's mode; the test passes nothing to createPropAlg.
    QCOMPARE(editor.parametersModel()->mode(), vpl::cAlgModel::Mode::ClassVariables);
    QDomDocument doc2;
    const QDomElement parameters2 = saved(editor, doc2).firstChildElement(QStringLiteral("parameters"));
    // With the type disabled, the diagram is the only child, unlike a function, which has two.
    QCOMPARE(parameters2.childNodes().count(), 1);
    QCOMPARE(parameters2.firstChildElement().tagName(), QStringLiteral("algorithm"));
    QVERIFY(editor.document()->generate().contains(QStringLiteral("\nvoid Motor( struct Motor* self )")));
}

// A program has neither a return type nor parameters, so even an open panel shows no selector, no
// button and no parameters container.
void tst_algeditor::programEditor()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Program, QStringLiteral("PROGRAM__1"), QStringLiteral("Программа 1"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    openPanel(editor);
    auto* selector = editor.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"));
    QVERIFY(!selector->isVisible());
    QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("createPropAlgBtn"))->isVisible());
    QVERIFY(!editor.findChild<QWidget*>(QStringLiteral("algEditorPropertiesContainer"))->isVisible());
    // The head is void with an empty argument list. The title is transliterated and its space
    // becomes an underscore, while the comment after the head keeps the original.
    QVERIFY(editor.document()->generate().startsWith(QStringLiteral("void Programma_1(  )  // Программа 1\n{\n")));

    // Its saved "parameters" keeps a type, and reopening still hides the selector.
    QDomDocument doc;
    const QDomElement element = saved(editor, doc);
    QVERIFY(!element.firstChildElement(QStringLiteral("parameters")).firstChildElement(QStringLiteral("type")).isNull());
    cAlgDocument reopenedDocument(cAlgDocument::Kind::Program, QStringLiteral("PROGRAM__1"), QStringLiteral("Программа 1"));
    cAlgEditor reopened(&reopenedDocument);
    // Restored before the window is shown, so the hidden state must survive both the restore and
    // the later showing.
    reopened.document()->restore(element);
    showEditor(reopened);
    openPanel(reopened);
    QVERIFY(!reopened.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->isVisible());
    QVERIFY(!reopened.findChild<QPushButton*>(QStringLiteral("createPropAlgBtn"))->isVisible());
    // For a program even an explicit request to enable the type must not bring the selector into
    // view.
    reopened.setTypeEnabled(true);
    QVERIFY(!reopened.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->isVisible());
}

// Checks the head and the framing of the generated function exactly. The body comes from a
// separate generator run on the same two diagrams, so changes in body generation do not break this
// test.
void tst_algeditor::functionHead()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__3"), QStringLiteral("Расчёт скорости"));
    cAlgEditor editor(&editorDocument);
    editor.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->setType(QStringLiteral("ЦЕЛ(32)"));
    editor.createPropAlg();
    vpl::cAlgModel* panel = editor.parametersModel();
    // Category 1 makes the group's variables arguments of the function, which is why "путь"
    // appears between the brackets of the head.
    panel->item(0, 0)->child(0, 0)->setData(1, vpl::CategoryRole);
    addVariable(editor, QStringLiteral("путь"), QStringLiteral("ЦЕЛ(32)"), QVariant());

    cMethodGen reference;
    // ЦЕЛ(32) becomes signed int both for the result and for the argument. In "путь" the soft sign
    // becomes an underscore, giving put_.
    const QString expected = QStringLiteral("signed int Raschet_skorosti( signed int put_ )  // Расчёт скорости\n{\n")
                             + reference.functionBody(editor.algorithmModel(), panel) + QStringLiteral("\n}\n");
    QCOMPARE(editor.document()->generate(), expected);
    // Both sides of the comparison contain the same generated body, so an empty one would match as
    // well; this makes sure there is real code in it.
    QVERIFY(expected.contains(QStringLiteral("__branch_switcher")));
}

// Deleting the element whose popup is open must close the popup and make a late OK harmless.
void tst_algeditor::deletedElementDropsPopup()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    QStandardItem* action = model->insertAction(gapOfBranch(model, 0));
    auto* popup = editor.findChild<cExpEditor*>();
    QVERIFY(doublePress(mainView(editor), action));
    QVERIFY(popup->isVisible());
    QSignalSpy changes(&editor, &cEditor::contentChanged);

    model->removeElement(action);
    QVERIFY(popup->isHidden());
    // The insertion and the deletion are edits themselves, so the count restarts here and covers
    // only what the late commit does.
    changes.clear();
    QDomDocument before;
    const QString diagram = saved(editor, before).firstChildElement(QStringLiteral("algorithm")).text();

    popup->setValue({QStringLiteral("n"), false, QStringLiteral("c;")});
    QTest::mouseClick(button(popup, QStringLiteral("OK")), Qt::LeftButton);
    // Calling the slot directly makes sure that the commit code runs, whatever a click on a hidden
    // popup's button does.
    popup->okBtnPressed();
    QCOMPARE(changes.count(), 0);
    QDomDocument after;
    QCOMPARE(saved(editor, after).firstChildElement(QStringLiteral("algorithm")).text(), diagram);
}

// The same rule for the parameters panel, but here the variable disappears along with the group
// that contains it.
void tst_algeditor::clearedPanelDropsPopup()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    editor.createPropAlg();
    openPanel(editor);
    QStandardItem* variable = addVariable(editor, QStringLiteral("v"), QStringLiteral("ВР"), QVariant());
    auto* popup = editor.findChild<cVarEditor*>();
    QVERIFY(doublePress(paramView(editor), variable));
    QVERIFY(popup->isVisible());

    editor.parametersModel()->removeElement(editor.parametersModel()->item(0, 0)->child(0, 0));
    QVERIFY(popup->isHidden());
    QTest::mouseClick(button(popup, QStringLiteral("Готово")), Qt::LeftButton);
    // The late commit must not bring the cleared parameters diagram back to life.
    QVERIFY(!editor.parametersCreated());

    // Nothing stays pending: the new diagram opens again.
    editor.createPropAlg();
    QStandardItem* again = addVariable(editor, QStringLiteral("w"), QStringLiteral("ВР"), QVariant());
    // Had the editor still been waiting for an answer about the removed variable, this press would
    // be refused, as variablePopupBlocksUntilAnswered shows.
    QVERIFY(doublePress(paramView(editor), again));
    QVERIFY(popup->isVisible());
}

// Restoring a document while a popup is open must close the popup, and a later OK must not write
// into the restored diagram.
void tst_algeditor::restoreClosesPopup()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    QStandardItem* action = model->insertAction(gapOfBranch(model, 0));
    QDomDocument doc;
    // Saved after the insertion, so the restored diagram has the action too. The item pointer
    // taken above is not used again once the restore has run.
    const QDomElement element = saved(editor, doc);
    auto* popup = editor.findChild<cExpEditor*>();
    QVERIFY(doublePress(mainView(editor), action));
    QVERIFY(popup->isVisible());

    editor.document()->restore(element);
    QVERIFY(popup->isHidden());
    popup->okBtnPressed();
    QDomDocument doc2;
    QCOMPARE(saved(editor, doc2).firstChildElement(QStringLiteral("algorithm")).text(),
             element.firstChildElement(QStringLiteral("algorithm")).text());
}

// Defines when contentChanged is emitted: for edits, but not for set-up, saving, restoring or
// looking. The spy is cleared after each step so that the steps are counted apart.
void tst_algeditor::contentChangedContract()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    QSignalSpy changes(&editor, &cEditor::contentChanged);
    vpl::cAlgModel* model = editor.algorithmModel();

    // Set-up, save and restore are not edits.
    editor.setAlgName(QStringLiteral("FUNCTION__1"), QStringLiteral("g"));
    editor.setTypeEnabled(true);
    QDomDocument doc;
    const QDomElement element = saved(editor, doc);
    editor.document()->restore(element);
    QCOMPARE(changes.count(), 0);

    QStandardItem* action = model->insertAction(gapOfBranch(model, 0));
    // Outside a user's action the edit is recorded once control returns to the loop.
    QTRY_VERIFY(changes.count() > 0);
    changes.clear();

    // Looking is not editing: pressing, hovering until the tool bar shows, repainting.
    const QPoint centre = mainView(editor)->visualRect(action->index()).center();
    // A single press selects the element; it is the double press that would open its popup.
    QTest::mouseClick(mainView(editor)->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(mainView(editor)->viewport(), centre);
    // Long enough for the hover tool bar to appear, so that its appearance is covered by the zero
    // count below.
    QTest::qWait(300);
    mainView(editor)->viewport()->repaint();
    QCOMPARE(changes.count(), 0);

    // Row 0 of the branch is the gap, so row 1 is the action inserted above. The editor's slot is
    // called directly, without going through the view.
    editor.algItemActivated(model->item(0, 0)->child(0, 0)->child(1, 0));
    editor.findChild<cExpEditor*>()->okBtnPressed();
    // OK counts as one edit even though nothing in the popup was altered. Unlike the direct model
    // change above, the signal is there at once, with no return to the event loop.
    QCOMPARE(changes.count(), 1);
    changes.clear();

    editor.createPropAlg();
    QCOMPARE(changes.count(), 1);
    changes.clear();

    editor.findChild<cTypeSelector*>(QStringLiteral("returnTypeSelector"))->setType(QStringLiteral("ВЕЩ(32)"));
    QCOMPARE(changes.count(), 1);
    changes.clear();

    // In-place renaming of a branch goes straight into the model.
    model->item(0, 0)->child(0, 0)->setText(QStringLiteral("Начало"));
    // Polled, because a change made straight in the model is reported later; the number of signals
    // is left open here.
    QTRY_VERIFY(changes.count() > 0);
    changes.clear();

    QLineEdit* edit = editor.findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
    QTest::keyClick(edit, Qt::Key_X);
    QCOMPARE(changes.count(), 1);
}

// A popup that is already open has to follow the editor's size.
void tst_algeditor::resizeRecentresPopup()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    QStandardItem* action = model->insertAction(gapOfBranch(model, 0));
    auto* popup = editor.findChild<cExpEditor*>();
    QVERIFY(doublePress(mainView(editor), action));
    expectCentred(popup);

    editor.resize(1200, 900);
    expectCentred(popup);
    // expectCentred compares the popup with its parent only and would also pass if neither had
    // moved. This shows that it moved right: for a popup 400 wide the old place was at most 500 -
    // 200 = 300.
    QVERIFY(popup->x() > 1000 / 2 - popup->width() / 2);
}

// Undo puts back the diagram that was there, with the element that was current current again;
// redo comes back to where the user was.
void tst_algeditor::undoBringsBackCurrent()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    QUndoStack* stack = editor.algDocument()->undoStack();
    // Triggering the action goes through the undo stack, one step each time, as the count of 2
    // confirms. The gap is looked up anew for the second one because the first insertion changed
    // the rows.
    vpl::cAddAction(model, gapOfBranch(model, 0)->index(), vpl::ACTION).trigger();
    vpl::cAddAction(model, gapOfBranch(model, 0)->index(), vpl::FORK).trigger();
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->undoText(), QStringLiteral("вставка развилки"));

    QStandardItem* fork = model->itemsOfKind(vpl::FORK).first();
    const QPersistentModelIndex forkPlace = fork->index();
    // Deleting the fork invalidates any index to it, so its place is kept as plain row and column
    // pairs. Walking up the parents and prepending gives the path from the top: an element in row
    // 1 of the first branch reads (0,0), (0,0), (1,0).
    QVector<QPair<int, int>> path;
    for (QModelIndex i = forkPlace; i.isValid(); i = i.parent())
        path.prepend(qMakePair(i.row(), i.column()));
    const QByteArray before = model->snapshot();
    // Made current before the deletion, because that is the state undo has to bring back.
    mainView(editor)->setCurrentIndex(forkPlace);
    vpl::cDeleteAction(model, forkPlace).trigger();
    QVERIFY(model->itemsOfKind(vpl::FORK).isEmpty());
    QCOMPARE(stack->undoText(), QStringLiteral("удаление"));
    const QModelIndex elsewhere = model->itemsOfKind(vpl::ACTION).first()->index();
    // Moving the current element away first means that undo has to restore it actively; otherwise
    // the check could pass by chance.
    mainView(editor)->setCurrentIndex(elsewhere);

    stack->undo();
    QCOMPARE(model->snapshot(), before);
    QModelIndex current = mainView(editor)->currentIndex();
    QVector<QPair<int, int>> now;
    for (QModelIndex i = current; i.isValid(); i = i.parent())
        now.prepend(qMakePair(i.row(), i.column()));
    // The path is compared instead of the indexes, as the old index did not survive the deletion.
    QCOMPARE(now, path);
    QCOMPARE(model->itemFromIndex(current)->type(), int(vpl::FORK));

    stack->redo();
    QVERIFY(model->itemsOfKind(vpl::FORK).isEmpty());
    QVERIFY(mainView(editor)->currentIndex().isValid());
    // After redo the fork is gone again, and the current element is the action chosen just before
    // the undo.
    QCOMPARE(model->itemFromIndex(mainView(editor)->currentIndex())->type(), int(vpl::ACTION));
}

// Undo and redo make the element they touched current; none of the elements touched before
// stays selected, on the selection model or painted so.
void tst_algeditor::undoLeavesOneSelected()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    vpl::cAlgView* view = mainView(editor);
    QUndoStack* stack = editor.algDocument()->undoStack();
    // The first two rounds insert an action into branch 0 and branch 1, and the next two insert a
    // fork into each, so consecutive steps touch elements in different places.
    for (int i = 0; i < 4; ++i)
        vpl::cAddAction(model, gapOfBranch(model, i % 2)->index(), i < 2 ? vpl::ACTION : vpl::FORK).trigger();
    auto* popup = editor.findChild<cExpEditor*>();
    for (QStandardItem* action : model->itemsOfKind(vpl::ACTION)) {
        editor.algItemActivated(action);
        ExpressionValue value;
        value.name = QStringLiteral("имя");
        value.code = QStringLiteral("x = 1;");
        popup->setValue(value);
        popup->okBtnPressed();
    }
    const int steps = stack->count();
    // Four insertions plus at least two popup commits; with fewer steps the loops below would not
    // cover both kinds of change.
    QVERIFY(steps >= 6);
    // Run after every undo and redo. A failure inside returns from the lambda only, so the loops
    // carry on to the end and the Ctrl key is still released.
    const auto check = [&](const char* when) {
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        QVERIFY2(selected.size() <= 1, when);
        if (!selected.isEmpty())
            QCOMPARE(selected.first(), view->currentIndex());
        // What is painted is what a view that never saw the history paints.
        vpl::cAlgView fresh;
        fresh.setAlgModel(model);
        fresh.setAlgDelegate(view->algDelegate());
        fresh.resize(view->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        // The selection is copied first, and the current index is then set with NoUpdate, so that
        // setting it does not alter the copied selection.
        fresh.selectionModel()->select(view->selectionModel()->selection(), QItemSelectionModel::ClearAndSelect);
        fresh.selectionModel()->setCurrentIndex(view->currentIndex(), QItemSelectionModel::NoUpdate);
        // Scrolled to the same offsets, since the two images are compared pixel by pixel.
        fresh.horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
        fresh.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
        QCOMPARE(view->viewport()->grab().toImage(), fresh.viewport()->grab().toImage());
    };
    // Ctrl+Z and Ctrl+Y hold Ctrl while the step makes its element current.
    QTest::keyPress(view->viewport(), Qt::Key_Control, Qt::ControlModifier);
    // Makes sure the simulated key is seen as held by the application; without it the loops would
    // not test the case they are meant for.
    QVERIFY(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    // Stops one step short, so the first insertion always remains and the diagram keeps an element
    // of its own.
    for (int i = 0; i < steps - 1; ++i) {
        stack->undo();
        check("after undo");
    }
    for (int i = 0; i < steps - 1; ++i) {
        stack->redo();
        check("after redo");
    }
    // The modifier state belongs to the application and would otherwise carry over into the tests
    // that follow.
    QTest::keyRelease(view->viewport(), Qt::Key_Control);
}

// The popup lies inside the diagram view: Tab must move between its fields, not leave the
// focus in the name while the view takes the key.
void tst_algeditor::tabMovesBetweenPopupFields()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    showEditor(editor);
    vpl::cAlgModel* model = editor.algorithmModel();
    vpl::cAddAction(model, gapOfBranch(model, 0)->index(), vpl::ACTION).trigger();
    QStandardItem* action = model->itemsOfKind(vpl::ACTION).first();
    QVERIFY(doublePress(mainView(editor), action));
    auto* popup = editor.findChild<cExpEditor*>();
    QTRY_VERIFY(popup->isVisible());
    // Without an active window there is no focus widget, and the keys below would have no
    // receiver.
    editor.activateWindow();
    QTRY_VERIFY(QApplication::focusWidget() && popup->isAncestorOf(QApplication::focusWidget()));
    // The focused widget is asked for anew at each key, so the keys follow the focus just as they
    // would for a user.
    const auto type = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    };
    const auto typeText = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    // Nothing is clicked first: the popup must open with the focus already in the name field.
    typeText(QStringLiteral("count"));
    type(Qt::Key_Tab); // to "Свободный код"
    QVERIFY(qobject_cast<QCheckBox*>(QApplication::focusWidget()));
    type(Qt::Key_Tab); // to the code
    typeText(QStringLiteral("x = 1;"));
    // Plain Tab leaves the code field, so Ctrl+Tab is the way to type a tab character into it; the
    // expected code therefore has \t before the y.
    type(Qt::Key_Tab, Qt::ControlModifier);
    typeText(QStringLiteral("y"));
    // Two steps back, from the code over the check box to the name.
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    type(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QCOMPARE(popup->value().name, QStringLiteral("count"));
    QCOMPARE(popup->value().code, QStringLiteral("x = 1;\ty"));
    // Round from the last field back to the first.
    for (int i = 0; i < 10 && !qobject_cast<QPushButton*>(QApplication::focusWidget()); ++i)
        type(Qt::Key_Tab);
    QVERIFY(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    // The limit keeps a broken tab order from looping forever; the check after the loop then
    // reports it.
    for (int i = 0; i < 3 && !qobject_cast<QLineEdit*>(QApplication::focusWidget()); ++i)
        type(Qt::Key_Tab);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QVERIFY(popup->isAncestorOf(QApplication::focusWidget()));
}

// In an editor too small for it the popup stays inside the page it covers, and each of its
// fields, "OK" and "Отмена" among them, can be reached: with Tab the contents scroll to it.
void tst_algeditor::foldedPanelLeavesDiagramInSight_data()
{
    // The sizes run from smaller than the usual test window to larger than it, as the layout must
    // hold for all of them.
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(480, 360);
    QTest::newRow("default page") << QSize(470, 560);
    QTest::newRow("large") << QSize(1400, 900);
}

// The folded settings panel keeps its tab at the editor's left edge; the diagram lies beside it,
// so no element is hidden or unreachable under the tab, whatever the editor's size.
void tst_algeditor::foldedPanelLeavesDiagramInSight()
{
    QFETCH(QSize, size);
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&document);
    // showEditor is not used here because it would force its own size.
    editor.resize(size);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(350); // the panel's slide
    QVERIFY(editor.isPropertyContainerCollapsed());
    QWidget* viewport = editor.algorithmView()->viewport();
    // childAt below takes editor coordinates, so the viewport's rectangle is converted to them
    // first.
    const QRect shown(viewport->mapTo(&editor, QPoint()), viewport->size());
    QVERIFY(shown.width() > 0);
    // Samples a strip 60 pixels wide at the diagram's left edge, where the folded panel's tab
    // would overlap it. childAt returns the topmost child, so a covering widget is found and named
    // in the message.
    for (int y = shown.top() + 1; y < shown.bottom(); y += 5)
        for (int x = shown.left(); x < shown.left() + 60; x += 3) {
            QWidget* under = editor.childAt(x, y);
            QVERIFY2(under == viewport || viewport->isAncestorOf(under),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(under ? under->metaObject()->className() : "nothing").arg(x).arg(y)));
        }
}

void tst_algeditor::popupFitsSmallEditor()
{
    // The popup's own sheet, as the window gives it: its sizes are what does not fit.
    QFile sheet(QStringLiteral(":/css/expeditor.css"));
    // The sheet comes from the Qt resources, so these must be built into the test program.
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The sheet applies to the whole application. The guard removes it even when a QVERIFY leaves
    // the function early; otherwise later tests would run with these sizes.
    const auto noSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    editor.resize(330, 230);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(350);
    vpl::cAlgModel* model = editor.algorithmModel();
    vpl::cAddAction(model, gapOfBranch(model, 0)->index(), vpl::ACTION).trigger();
    QStandardItem* action = model->itemsOfKind(vpl::ACTION).first();
    // Opened directly and not by a press, so the test does not depend on where the element lies in
    // such a small view.
    editor.algItemActivated(action);
    auto* popup = editor.findChild<cExpEditor*>();
    QTRY_VERIFY(popup->isVisible());
    QWidget* page = popup->parentWidget();
    // Both rectangles are in the page's coordinates, as a widget's geometry is relative to its
    // parent.
    QVERIFY2(page->rect().contains(popup->geometry()),
             qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(popup->width()).arg(popup->height()).arg(page->width()).arg(page->height())));
    // Nothing of the page lies on top of it (the sliding panel's tab did).
    const QRect onEditor(popup->mapTo(&editor, QPoint()), popup->size());
    // Samples the popup on a grid of 10 pixels, starting 2 pixels in to stay off the border.
    for (int x = onEditor.left() + 2; x < onEditor.right(); x += 10)
        for (int y = onEditor.top() + 2; y < onEditor.bottom(); y += 10) {
            QWidget* under = editor.childAt(x, y);
            QVERIFY2(under == popup || popup->isAncestorOf(under),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(under ? under->metaObject()->className() : "nothing").arg(x).arg(y)));
        }
    editor.activateWindow();
    QTRY_VERIFY(QApplication::focusWidget() && popup->isAncestorOf(QApplication::focusWidget()));
    // A set ignores repeats, so it does no harm if the eight Tab presses go round the fields more
    // than once.
    QSet<QString> reached;
    for (int i = 0; i < 8; ++i) {
        QWidget* field = QApplication::focusWidget();
        QVERIFY(popup->isAncestorOf(field));
        const QRect shown(field->mapTo(page, QPoint()), field->size());
        // What can be seen of the field is its rectangle cut by the popup and by its own visible
        // region. That region is in the field's coordinates and has to be shifted to the page's
        // first.
        const QRect seen = shown.intersected(popup->geometry()).intersected(field->visibleRegion().boundingRect().translated(shown.topLeft()));
        // A wide field may reach past the edge, but enough of it to type into is on the page.
        QVERIFY2(seen.width() >= qMin(shown.width(), 60) && seen.height() >= qMin(shown.height(), 16),
                 field->metaObject()->className());
        if (auto* button = qobject_cast<QPushButton*>(field)) {
            // A button has to be seen whole, unlike a text field, before it counts as reached.
            QVERIFY2(seen == shown, qPrintable(button->text()));
            reached << button->text();
        }
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // An exact match: both buttons must have been reached, and no other one.
    QCOMPARE(reached, (QSet<QString>{QStringLiteral("OK"), QStringLiteral("Отмена")}));
}

// QTEST_MAIN creates the application object that widgets need and runs the test slots. The moc
// include after it has to stay, because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_algeditor)
#include "tst_algeditor.moc"
