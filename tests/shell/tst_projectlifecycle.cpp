// The project life cycle through the real main window: dialogs, [+] buttons, editors, save and open.
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "shell/cMainWindow.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "editors/cNameEditor.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "documents/diagramText.h"
#include "shell/engineInstance.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace driver;
using namespace fixture;

// Drives a live cMainWindow through Qt Test slots and checks the project tree, the editor stack,
// the modified mark and the files on disk. Each test function or data row gets a new window from
// init(), fills it by dialog or setupProject(), performs an action and compares the outcome. Modal
// dialogs block the call that opens them, so a ModalHandler has to be alive before that call to
// answer from inside it. Many tests call noChangesDetectedSlot() after the setup, so that a later
// mark can come only from the step under test. The temporary folder is shared by the whole run.
class tst_projectlifecycle : public QObject
{
    Q_OBJECT

private:
    // Valid between init() and cleanup(). Item and editor pointers taken from it must not outlive
    // one test or data row.
    cMainWindow* window = nullptr;
    // Lives as long as the test object, so files written by one data row are still there for the
    // next. A test that checks for a file's existence has to remove it first.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Searches the tree again at each call, so the result is right even after a new setup or open
    // has rebuilt the items.
    QStandardItem* sectionOf(const QString& platform, int kind)
    {
        return descendantOfKind(window->hostModel()->deviceItem(platform), kind);
    }
    // Item place ("row/row/..." from the root) to the Base64 of its diagrams.
    QMap<QString, QString> diagramsByPlace()
    {
        // The map is keyed by position and not by ID, because reading a file back may number the
        // items differently while their places stay the same.
        QMap<QString, QString> map;
        for (cItemDocument* document : window->project()->documents()) {
            // Documents without diagrams, such as those of variables, fail the cast and are left
            // out of the map.
            auto* alg = qobject_cast<cAlgDocument*>(document);
            QStandardItem* item = itemById(window, document->id());
            if (!alg || !item)
                continue;
            // Built from the item up to the root by prepending rows: an item in row 1 of section 0
            // of device 2 under the root in row 0 gets "0/2/0/1/".
            QString place;
            for (QStandardItem* i = item; i; i = i->parent())
                place.prepend(QString::number(i->row()) + QLatin1Char('/'));
            // Both diagrams are joined into one value, so a difference in either one fails the
            // comparison. The parameters diagram is read only when the document already has one.
            map.insert(place, diagramToText(alg->algorithmModel(), false)
                                  + (alg->parametersCreated() ? diagramToText(alg->parametersModel(), false) : QString()));
        }
        return map;
    }
    void newProjectThroughDialog(const QString& name, const QStringList& platforms)
    {
        // The handler must be constructed first: newProject() returns only after its dialog is
        // finished, and the dialog is filled in while that call is still running.
        ModalHandler handler([&](QWidget* m) { return fillNewProjectDialog(m, name, platforms); });
        window->newProject();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endToEnd();
    void newProjectState();
    void setupWidensTree();
    void dispatch_data();
    void dispatch();
    void activationChangesNothing();
    void deleteItems_data();
    void deleteItems();
    void editsMarkChanged_data();
    void editsMarkChanged();
    void savingQuestion_data();
    void savingQuestion();
    void markFollowsUndo();
    void saveWithoutFileAsksName();
    void failedSaveIsReported();
    void failedOpenIsReported_data();
    void failedOpenIsReported();
    void damageShownAfterOpening();
    void readOnlyFileOffersSaveAs();
#ifdef Q_OS_UNIX
    void fullDiskKeepsOldFile();
#endif
};

// Runs once before the other tests. A failed check here makes Qt Test skip them, so none runs
// without a usable temporary folder.
void tst_projectlifecycle::initTestCase()
{
    // Standard locations now resolve to test folders, which keeps the run away from the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
}

// Qt Test calls this before each test function and again before each data row, so no project,
// history or selection is carried over through the window.
void tst_projectlifecycle::init()
{
    window = shownWindow(1100, 750);
    QVERIFY(window);
}

// Also runs after a failed check, which leaves a test function early, so tests need not delete the
// window themselves.
void tst_projectlifecycle::cleanup()
{
    delete window;
    window = nullptr;
}

// New project through the dialog, items through [+], diagrams through model operations and popups,
// save as, open again: the same structure, every item with its own diagram, the last class in front.
void tst_projectlifecycle::endToEnd()
{
    // Two platforms are needed below to show that items return to the right device, not merely to
    // the right kind of section.
    newProjectThroughDialog(QStringLiteral("Стенд"), {platformA, platformB});
    QCOMPARE(window->hostPlatforms(), QStringList({platformA, platformB}));

    // Functions of the second platform first, and methods of the second class first.
    QVERIFY(pressAdd(window, sectionOf(platformB, FUNCTIONS)));
    // pressAdd() brings the new item's editor to the front, so currentAlgEditor() here means the
    // function just added. The same holds for the edits that follow.
    appendAction(currentAlgEditor(window), 0, QStringLiteral("b1"), QStringLiteral("b = 1;"));
    QVERIFY(pressAdd(window, sectionOf(platformA, FUNCTIONS)));
    rename(currentAlgEditor(window), QStringLiteral("Первая"));
    appendFork(currentAlgEditor(window), 0, QStringLiteral("если"), QStringLiteral("x > 0"));
    QVERIFY(pressAdd(window, sectionOf(platformA, FUNCTIONS)));
    addVariable(currentAlgEditor(window), 1, QStringLiteral("n"), QStringLiteral("ЦЕЛ(16)"));

    // Both classes are made before either is edited, so the variable added next goes to the second
    // one, whose editor is in front.
    QStandardItem* firstClass = pressAdd(window, sectionOf(platformA, CLASSES));
    QStandardItem* secondClass = pressAdd(window, sectionOf(platformA, CLASSES));
    QVERIFY(firstClass && secondClass);
    addVariable(currentAlgEditor(window), 6, QStringLiteral("state"), QStringLiteral("НАТ(8)"));
    // This method is created before those of the first class, yet it stands after them in the
    // tree. Creation order and reading order therefore differ, which a mix-up of diagrams by ID
    // would reveal.
    QVERIFY(pressAdd(window, descendantOfKind(secondClass, CLASS_METHODS)));
    appendLoop(currentAlgEditor(window), 0, QStringLiteral("пока"), QStringLiteral("busy"));
    QVERIFY(pressAdd(window, descendantOfKind(firstClass, CLASS_METHODS)));
    appendAction(currentAlgEditor(window), 1, QStringLiteral("m"), QStringLiteral("m();"));
    // Left without edits on purpose of the count: the first class has to come back with two
    // methods, one edited and one as created.
    QVERIFY(pressAdd(window, descendantOfKind(firstClass, CLASS_METHODS)));
    QVERIFY(pressAdd(window, sectionOf(platformB, PROGRAMS)));
    addBranch(currentAlgEditor(window));

    // Every item's diagrams as saved bytes, by the item's place in the tree (IDs may be renumbered:
    // the second class's method has the lowest number but is read last).
    const QMap<QString, QString> diagrams = diagramsByPlace();
    // Three functions, two classes, three methods and one program make nine. A smaller number
    // would mean that an item has no document or that two share a place.
    QCOMPARE(diagrams.size(), 9);

    const QString file = path(QStringLiteral("e2e.xml"));
    {
        // Scoped in its own block so that this handler is gone before the next one for the open
        // dialog is set up.
        ModalHandler handler([&](QWidget* m) { return acceptFileDialog(m, file); });
        window->saveProjectAs();
        QCOMPARE(handler.handled, 1);
    }
    QVERIFY(!window->isWindowModified());
    // Kept as the reference for the second save at the end of the test.
    const QByteArray saved = readFile(file);
    QVERIFY(!saved.isEmpty());

    // Something else in between, so the open really rebuilds everything.
    window->setupProject(cProjectModel::ProjectType::Library, QStringLiteral("Другое"), {});
    // Without this the replacement project would count as unsaved, and openProject() would first
    // ask about saving instead of showing the file dialog that the handler expects.
    window->noChangesDetectedSlot();
    {
        ModalHandler handler([&](QWidget* m) { return acceptFileDialog(m, file); });
        window->openProject();
        QCOMPARE(handler.handled, 1);
    }
    QVERIFY(!window->isWindowModified());
    QTest::qWait(400); // the editors' start-up timers must not count as edits
    QVERIFY(!window->isWindowModified());
    QVERIFY(!window->windowTitle().isEmpty());

    // Compares places and contents together, so a diagram restored to the wrong item fails just as
    // a lost one does.
    QCOMPARE(diagramsByPlace(), diagrams);

    // The last restored class is current and its editor in front.
    cProjectView* tree = view(window);
    const QList<cProjectItem*> classes = window->hostModel()->classItems(platformA);
    QCOMPARE(classes.size(), 2);
    QCOMPARE(tree->currentIndex(), classes.last()->index());
    QCOMPARE(editorStack(window)->currentWidget(), editorOf(cProjectModel::itemId(classes.last())));
    QCOMPARE(window->hostModel()->classMethodItems(classes.first()).size(), 2);

    // Saving again gives the same document.
    const QString again = path(QStringLiteral("e2e-again.xml"));
    QVERIFY(window->writeProject(again));
    // Element structure is compared instead of raw bytes, since renumbered IDs may make the two
    // files differ without any loss.
    QCOMPARE(elementStructure(readFile(again)), elementStructure(saved));
}

void tst_projectlifecycle::newProjectState()
{
    newProjectThroughDialog(QStringLiteral("Новый"), {platformA});
    // A project that has just been created is not on disk yet, so it counts as modified from the
    // start and both save commands are available.
    QVERIFY(window->isWindowModified());
    QVERIFY(toolAction(window, QStringLiteral("Сохранить проект"))->isEnabled());
    QVERIFY(toolAction(window, QStringLiteral("Сохранить проект как..."))->isEnabled());
    QCOMPARE(window->findChild<QDockWidget*>(QStringLiteral("projectDockWidget"))->windowTitle(),
             QStringLiteral("Проект"));
    QCOMPARE(window->hostModel()->root()->text(), QStringLiteral("Новый"));

    // A library keeps the ticked platforms but shows no device.
    ModalHandler handler([&](QWidget* m) { return fillNewProjectDialog(m, QStringLiteral("Либа"), {platformA}, true); });
    // Clears the mark left by the first project, so newProject() goes straight to its dialog
    // without the question about saving.
    window->noChangesDetectedSlot();
    window->newProject();
    QCOMPARE(window->project()->type(), 2);
    QCOMPARE(window->findChild<QDockWidget*>(QStringLiteral("projectDockWidget"))->windowTitle(),
             QStringLiteral("Библиотека"));
    // The platform was ticked in the dialog, so a device item here would mean that the library was
    // treated as an ordinary project.
    QVERIFY(!window->hostModel()->findItemByKind(DEVICE));
}

void tst_projectlifecycle::setupWidensTree()
{
    // Wide letters and a long tail make the root's text exceed the tree's usual width, so the
    // check does not depend on the exact font.
    const QString longName = QString(12, QLatin1Char('W')) + QStringLiteral(" очень длинное имя проекта для проверки");
    window->setupProject(cProjectModel::ProjectType::Project, longName, {platformA});
    cProjectView* tree = view(window);
    // Polled, because the layout and scroll bar settle in the event loop after setupProject() has
    // returned.
    QTRY_VERIFY(!tree->horizontalScrollBar()->isVisible());
    QVERIFY(tree->width() > 200);
}

// One row per kind of section. An empty paramText means that the button's caption is not checked,
// and algorithm is false for the kind that gets a plain name editor.
void tst_projectlifecycle::dispatch_data()
{
    QTest::addColumn<int>("sectionKind");
    QTest::addColumn<bool>("algorithm");
    QTest::addColumn<bool>("typeShown");
    QTest::addColumn<QString>("paramText");
    QTest::newRow("function") << int(FUNCTIONS) << true << true << QStringLiteral("Задать параметры");
    QTest::newRow("class") << int(CLASSES) << true << false << QStringLiteral("Задать переменные класса");
    QTest::newRow("program") << int(PROGRAMS) << true << false << QString();
    QTest::newRow("variable") << int(GLOBAL_VARS_ROM) << false << false << QString();
}

void tst_projectlifecycle::dispatch()
{
    QFETCH(int, sectionKind);
    QFETCH(bool, algorithm);
    QFETCH(bool, typeShown);
    QFETCH(QString, paramText);

    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QStandardItem* item = pressAdd(window, sectionOf(platformA, sectionKind));
    QVERIFY(item);
    const QString id = cProjectModel::itemId(item);
    cEditor* editor = editorOf(id);
    QVERIFY(editor);
    // Adding an item must also show it: the registered editor and the page in front have to be the
    // same object.
    QCOMPARE(editorStack(window)->currentWidget(), editor);
    QCOMPARE(editor->id(), id);
    auto* alg = qobject_cast<cAlgEditor*>(editor);
    QCOMPARE(alg != nullptr, algorithm);
    // The variable row ends here, as everything below concerns parts that only an algorithm editor
    // has.
    if (!alg) {
        QVERIFY(qobject_cast<cNameEditor*>(editor));
        return;
    }
    auto* button = alg->findChild<QPushButton*>(QStringLiteral("createPropAlgBtn"));
    if (!paramText.isEmpty())
        QCOMPARE(button->text(), paramText);
    // This flag and the selector's visibility are separate things: for a program the flag is
    // expected to be true while typeShown is false.
    QCOMPARE(alg->isTypeEnabled(), sectionKind != CLASSES);
    // The container is opened first, and the next line waits until it has reached its place at x 0
    // before the selector is looked at.
    alg->setPropertyContainerCollapsed(false);
    QTRY_COMPARE(alg->findChild<QWidget*>(QStringLiteral("propertyContainer"))->x(), 0);
    QWidget* selector = nullptr;
    // The selector is found by its class name. Wrapping the name in QByteArray makes the
    // comparison go by text, where two plain char pointers would be compared by address.
    for (QWidget* w : alg->findChildren<QWidget*>())
        if (QByteArray(w->metaObject()->className()) == "cTypeSelector")
            selector = w;
    QVERIFY(selector);
    // isVisible() is true only if all parents are shown too, so this depends on the container
    // having been opened above.
    QCOMPARE(selector->isVisible(), typeShown);

    // The page always belongs to the highlighted item: a section has none, and keys move both.
    cProjectView* tree = view(window);
    const QModelIndex section = sectionOf(platformA, sectionKind)->index();
    // Selecting the section must switch the stack to page 0, so the editor of the item shown
    // before does not stay in front.
    tree->setCurrentIndex(section);
    QCOMPARE(editorStack(window)->currentIndex(), 0);
    tree->setFocus();
    // The item is the section's only child, so one step down from the section lands on it, and the
    // page has to follow the keyboard as it follows a click.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentIndex(), item->index());
    QCOMPARE(editorStack(window)->currentWidget(), editor);
}

void tst_projectlifecycle::activationChangesNothing()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QStandardItem* section = sectionOf(platformA, FUNCTIONS);
    // Both items are given the same text on purpose of the last check: editors are told apart by
    // item ID, so equal names must not lead to a shared editor.
    QStandardItem* f1 = window->hostModel()->appendFunction(QStringLiteral("f1"), QString(), section);
    QStandardItem* f2 = window->hostModel()->appendFunction(QStringLiteral("f1"), QString(), sectionOf(platformA, PROGRAMS));
    window->noChangesDetectedSlot();
    // Showing an item is no edit, the first time included.
    window->projectItemActivated(cProjectModel::itemId(f1));
    QVERIFY(!window->isWindowModified());
    cEditor* first = editorOf(cProjectModel::itemId(f1));
    // Going to another item and back must bring up the first editor again and not build a second
    // one.
    window->projectItemActivated(cProjectModel::itemId(f2));
    window->projectItemActivated(cProjectModel::itemId(f1));
    QCOMPARE(editorStack(window)->currentWidget(), first);
    // Clears the mark once more, so the check after the next activation covers showing an item
    // whose editor already exists.
    window->noChangesDetectedSlot();
    window->projectItemActivated(cProjectModel::itemId(f1));
    QVERIFY(!window->isWindowModified());
    QVERIFY(editorOf(cProjectModel::itemId(f2)) != first);
}

void tst_projectlifecycle::deleteItems_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("function") << int(FUNCTION);
    QTest::newRow("program") << int(PROGRAM);
    QTest::newRow("method") << int(CLASS_METHOD);
    QTest::newRow("class with methods") << int(CLASS);
}

void tst_projectlifecycle::deleteItems()
{
    QFETCH(int, kind);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    // A class with two methods, two functions and a program are made for every row. Whatever is
    // deleted, something remains to show what must not be touched.
    QStandardItem* cls = pressAdd(window, sectionOf(platformA, CLASSES));
    QStandardItem* m1 = pressAdd(window, descendantOfKind(cls, CLASS_METHODS));
    QStandardItem* m2 = pressAdd(window, descendantOfKind(cls, CLASS_METHODS));
    QStandardItem* fn = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    QStandardItem* other = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    QStandardItem* prog = pressAdd(window, sectionOf(platformA, PROGRAMS));
    // For the "method" row the target is m1, so its sibling m2 has to survive. For the class row
    // both methods go with their owner.
    QStandardItem* target = kind == FUNCTION ? fn : kind == PROGRAM ? prog : kind == CLASS_METHOD ? m1 : cls;
    // The ID and the parent are taken now, because the target pointer must not be used once the
    // item has been deleted.
    const QString id = cProjectModel::itemId(target);
    QStandardItem* parent = target->parent();
    window->projectItemActivated(id);
    // QPointer turns null when the editor is destroyed, so the checks below can ask about it
    // without touching freed memory.
    QPointer<cEditor> editor = editorOf(id);
    QPointer<cEditor> methodEditor = editorOf(cProjectModel::itemId(m2));
    const int rows = parent->rowCount();
    window->noChangesDetectedSlot();

    window->deleteItem(target->index());
    QCOMPARE(parent->rowCount(), rows - 1);
    QVERIFY(!window->hostModel()->indexById(id).isValid());
    // There is no event loop between the deletion and this check, so the editor has to be gone
    // when deleteItem() returns, not at some later time.
    QVERIFY(editor.isNull());
    QVERIFY(!editorRegistry.contains(id));
    // Expected true only for the class row, where the editor of m2 must disappear along with the
    // class. In the other rows it must still exist.
    QCOMPARE(methodEditor.isNull(), kind == CLASS);
    // Page 0 is shown and the parent becomes current, so neither the stack nor the tree refers to
    // the removed item.
    QCOMPARE(editorStack(window)->currentIndex(), 0);
    QCOMPARE(view(window)->currentIndex(), parent->index());
    // Deleting is a change that closing must not drop silently.
    QVERIFY(window->isWindowModified());

    // Showing a surviving function proves that the stack and the registry still work after a page
    // was taken out.
    window->projectItemActivated(cProjectModel::itemId(other));
    QCOMPARE(editorStack(window)->currentWidget(), editorOf(cProjectModel::itemId(other)));

    // Kinds that cannot be deleted stay.
    QStandardItem* section = sectionOf(platformA, FUNCTIONS);
    window->deleteItem(section->index());
    // Compares item pointers: the section must be the very same object, not one that was removed
    // and made again.
    QVERIFY(section == sectionOf(platformA, FUNCTIONS));
}

void tst_projectlifecycle::editsMarkChanged_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("name typed") << QStringLiteral("name");
    QTest::newRow("diagram operation") << QStringLiteral("diagram");
    QTest::newRow("expression popup") << QStringLiteral("popup");
    QTest::newRow("parameters diagram created") << QStringLiteral("parameters");
    QTest::newRow("variable popup") << QStringLiteral("variable");
    QTest::newRow("return type") << QStringLiteral("type");
    QTest::newRow("name editor") << QStringLiteral("variable name");
}

// Each row makes one kind of edit on an unmarked project and expects the mark to appear.
void tst_projectlifecycle::editsMarkChanged()
{
    QFETCH(QString, edit);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    // This row adds a variable instead of a function. The alg pointer is used only in the branches
    // of the other rows, which all work on a function.
    const bool nameItem = edit == QLatin1String("variable name");
    QStandardItem* item = pressAdd(window, sectionOf(platformA, nameItem ? GLOBAL_VARS_ROM : FUNCTIONS));
    cAlgEditor* alg = currentAlgEditor(window);
    // The parameters diagram is created ahead of time, since creating it is an edit of its own.
    // Otherwise the mark could come from that and not from the added variable.
    if (edit == QLatin1String("variable")) {
        alg->createPropAlg();
        alg->parametersModel(); // exists now
    }
    // Gives the new editor's delayed start-up work time to finish, so it cannot set the mark after
    // the next line has cleared it.
    QTest::qWait(350);
    window->noChangesDetectedSlot();

    // The function editor and the name editor both have a field with this object name, so the two
    // rows share one branch.
    if (edit == QLatin1String("name") || nameItem) {
        QLineEdit* nameEdit = editorOf(cProjectModel::itemId(item))->findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
        QTest::keyClick(nameEdit, Qt::Key_A);
        // The tree must follow the typing at once, without the field losing focus or Enter being
        // pressed.
        QCOMPARE(item->text().right(1), QStringLiteral("a"));
    } else if (edit == QLatin1String("diagram")) {
        QVERIFY(addBranch(alg));
    } else if (edit == QLatin1String("popup")) {
        QStandardItem* entry = alg->algorithmModel()->item(0, 0);
        setExpression(alg, entry, QStringLiteral("Вход"), QString());
    } else if (edit == QLatin1String("parameters")) {
        alg->findChild<QPushButton*>(QStringLiteral("createPropAlgBtn"))->click();
    } else if (edit == QLatin1String("variable")) {
        window->noChangesDetectedSlot();
        QVERIFY(addVariable(alg, 4, QStringLiteral("x"), QStringLiteral("ЦЕЛ(8)")));
    } else if (edit == QLatin1String("type")) {
        setReturnType(alg, QStringLiteral("ВЕЩ(64)"));
    }
    // A model operation made outside a user's action is recorded when control returns to the loop.
    QTRY_VERIFY(window->isWindowModified());
}

// The question before closing, "new" and "open": Enter saves, and work is dropped only on
// "Не сохранять"; a save that fails or is cancelled cancels what was asked.
void tst_projectlifecycle::savingQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("file"); // "saved": a good file; "bad": saving fails; "none": save-as cancelled
    QTest::addColumn<bool>("proceeds");
    // Four commands with five answers each give twenty rows, named for example "open, cancel".
    for (const QString& command : {QStringLiteral("close"), QStringLiteral("new"), QStringLiteral("open"),
                                   QStringLiteral("close project")}) {
        // Returns the row by reference, so the column values can be streamed into it in the order
        // in which the columns were added.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", qPrintable(command), name);
        };
        row("save, saved") << command << int(QMessageBox::Save) << QStringLiteral("saved") << true;
        row("save, save fails") << command << int(QMessageBox::Save) << QStringLiteral("bad") << false;
        row("save, save-as cancelled") << command << int(QMessageBox::Save) << QStringLiteral("none") << false;
        // A good file name is set here although nothing is to be saved, so the later existence
        // check can show that the answer really wrote nothing.
        row("don't save") << command << int(QMessageBox::Discard) << QStringLiteral("saved") << true;
        row("cancel") << command << int(QMessageBox::Cancel) << QStringLiteral("saved") << false;
    }
}

void tst_projectlifecycle::savingQuestion()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QString, file);
    QFETCH(bool, proceeds);

    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Текущий"), {platformA});
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    const QString good = path(QStringLiteral("question.xml"));
    // Earlier rows may have saved this file, and the folder is shared. Without the removal the
    // existence check below would pass or fail by the order of the rows.
    QFile::remove(good);
    // With "none" the project keeps no file name, so saving has to go through the save-as dialog,
    // which the handler then rejects.
    if (file != QLatin1String("none")) {
        // A folder where no file can be made, even by root.
        window->project()->setFileName(file == QLatin1String("bad") ? QStringLiteral("/proc/tarvik-question.xml")
                                                                      : good);
    }
    QVERIFY(window->isWindowModified());

    // Filled in by the callback and checked after the command has returned. QCOMPARE leaves its
    // function with a plain return, which does not fit a callback returning bool.
    QString question;
    QStringList buttons;
    bool enterSaves = false;
    int errors = 0;
    bool nextDialog = false;
    // Answers false for each dialog, so the handler stays ready for the next one: a single command
    // can bring up the question, an error and a file dialog in turn.
    ModalHandler handler([&](QWidget* m) {
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            if (box->text().startsWith(QStringLiteral("Сохранить изменения"))) {
                question = box->text();
                enterSaves = box->defaultButton() == box->button(QMessageBox::Save);
                buttons = QStringList{box->button(QMessageBox::Save)->text(), box->button(QMessageBox::Discard)->text(),
                                      box->button(QMessageBox::Cancel)->text()};
                answerMessageBox(m, answer);
            } else {
                // Any other message box counts as an error report and is dismissed, so a failed
                // save cannot leave the command waiting.
                ++errors;
                answerMessageBox(m, QMessageBox::Ok);
            }
            return false;
        }
        // A save dialog means that the answer "save" is still being carried out. Anything else,
        // the new project dialog included, shows that the command got past the question.
        auto* fileDialog = qobject_cast<QFileDialog*>(m);
        if (!fileDialog || fileDialog->acceptMode() != QFileDialog::AcceptSave)
            nextDialog = true; // the new project or open dialog: what was asked goes on
        rejectDialog(m);
        return false;
    });

    // Stays false for the other three commands, which do not close the window.
    bool closed = false;
    if (command == QLatin1String("close"))
        closed = window->close();
    else if (command == QLatin1String("new"))
        window->newProject();
    else if (command == QLatin1String("open"))
        window->openProject();
    else
        window->closeProject();
    // "Закрыть проект" leaves no project at all, as at the start.
    const bool gone = window->project()->projectType() == cProject::Type::None;

    QCOMPARE(question, QStringLiteral("Сохранить изменения в проекте «Текущий»?"));
    QCOMPARE(buttons, QStringList({QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"), QStringLiteral("Отмена")}));
    QVERIFY(enterSaves);
    // Each command has its own proof of going on: the result of close(), the missing project, or
    // the appearance of the next dialog.
    QCOMPARE(command == QLatin1String("close") ? closed : command == QLatin1String("close project") ? gone : nextDialog,
             proceeds);
    // A file may exist in one case only. "Save" with "bad" or "none" gives false, and so does
    // "don't save" even though its file name is good.
    const bool saved = answer == QMessageBox::Save && file == QLatin1String("saved");
    QCOMPARE(QFile::exists(good), saved);
    QCOMPARE(errors, file == QLatin1String("bad") ? 1 : 0);
    // Holds for "close project" when it went ahead. The tree, documents, mark and title must all
    // be empty of the old project, and the checks below do not apply.
    if (gone) {
        QCOMPARE(window->hostModel()->rowCount(), 0);
        QVERIFY(!window->isWindowModified());
        QVERIFY(!window->windowTitle().contains(QStringLiteral(" - ")));
        QVERIFY(window->project()->documents().isEmpty());
        return;
    }
    // Nothing was replaced (the dialogs were cancelled): the mark says whether the work is on disk.
    QCOMPARE(window->hostModel()->root()->text(), QStringLiteral("Текущий"));
    // With "don't save" the project stays loaded in these cases, so it must still be marked:
    // agreeing to drop the work does not make it saved.
    QCOMPARE(window->isWindowModified(), !saved);
    // Closing has only hidden the window, so it can be shown again and is left visible for
    // cleanup().
    if (closed) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
}

// The mark follows the history: back at the saved step it goes, one step on it comes back.
void tst_projectlifecycle::markFollowsUndo()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    // Sets the saved step after the function was added, so the history has steps on both sides of
    // it once the diagram is edited.
    QVERIFY(window->writeProject(path(QStringLiteral("mark.xml"))));
    QVERIFY(!window->isWindowModified());
    cAlgEditor* editor = currentAlgEditor(window);
    QVERIFY(editor);
    appendAction(editor, 0, QStringLiteral("a"), QStringLiteral("a();"));
    QVERIFY(window->isWindowModified());
    QVERIFY(window->undoAction()->isEnabled());
    QVERIFY(window->undoAction()->toolTip().startsWith(QStringLiteral("Отменить: ")));
    // Undoes as many steps as the edit took, without assuming a number. The second condition ends
    // the loop when the history runs out, and the check after it then fails instead of the test
    // hanging.
    while (window->isWindowModified() && window->undoAction()->isEnabled())
        window->undoAction()->trigger();
    QVERIFY(!window->isWindowModified());
    window->redoAction()->trigger();
    QVERIFY(window->isWindowModified());
    // Merely showing an item changes nothing.
    QVERIFY(window->writeProject(path(QStringLiteral("mark.xml"))));
    // Moves to the root and back, so the function's editor is really shown again and not just left
    // in front.
    window->projectItemActivated(cProjectModel::itemId(window->hostModel()->root()));
    window->projectItemActivated(editor->id());
    QVERIFY(!window->isWindowModified());
}

void tst_projectlifecycle::saveWithoutFileAsksName()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    // Rejecting the dialog cancels the save, so the project must stay marked and exactly one
    // dialog must have appeared.
    ModalHandler handler([](QWidget* m) { return rejectDialog(m); });
    window->saveProject();
    QCOMPARE(handler.handled, 1);
    QVERIFY(window->isWindowModified());
}

void tst_projectlifecycle::failedSaveIsReported()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    // A folder the dialog accepts but where no file can be made, even by root.
    const QString bad = QStringLiteral("/proc/tarvik-test-project.xml");
    {
        // Two dialogs come in one call: the file dialog gets the bad name, then the message box
        // about the failure is confirmed.
        ModalHandler handler([&](QWidget* m) {
            if (qobject_cast<QMessageBox*>(m))
                return answerMessageBox(m, QMessageBox::Ok);
            acceptFileDialog(m, bad);
            return false; // the message box comes next
        });
        window->saveProjectAs();
        QTRY_COMPARE(handler.messages.size(), 1);
        QVERIFY2(handler.messages.first().contains(QDir::toNativeSeparators(bad)), qPrintable(handler.messages.first()));
        // Splitting at the blank line gives one part for a bare message and at least two when a
        // reason is added, as in "text", "reason".
        QVERIFY(handler.messages.first().split(QStringLiteral("\n\n")).size() >= 2); // a reason follows
    }
    QVERIFY(window->isWindowModified());
    // The title must not take on the name of a file that was never written.
    QVERIFY(!window->windowTitle().contains(QStringLiteral("tarvik-test-project")));
    // The failed name is not kept: a plain save asks for a file again instead of retrying it.
    ModalHandler handler([](QWidget* m) { return qobject_cast<QFileDialog*>(m) && rejectDialog(m); });
    window->saveProject();
    // One dialog and no messages: had the failed name been kept, an error box would have come up
    // in place of the file dialog.
    QCOMPARE(handler.handled, 1);
    QVERIFY(handler.messages.isEmpty());
    QVERIFY(!QFile::exists(bad));
}

// The two rows fail at different stages. The flag rebuilt tells whether the old project had
// already been replaced by then, which decides what is left in the window.
void tst_projectlifecycle::failedOpenIsReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("rebuilt");
    // The tag is never closed, so parsing fails while the current project is still untouched.
    QTest::newRow("not XML: before the rebuild") << QByteArray("<project") << false;
    // Well-formed XML whose platform has no functions section. The tree has already taken the name
    // "Сломан" when the reader stops.
    QTest::newRow("no functions: after the rebuild")
        << QByteArray("<project type=\"project\" name=\"Сломан\"><platforms><platform name=\"P\"/></platforms></project>")
        << true;
}

void tst_projectlifecycle::failedOpenIsReported()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, rebuilt);
    const QString good = path(QStringLiteral("good.xml"));
    const QString broken = path(QStringLiteral("broken.xml"));
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Хороший"), {platformA});
    QVERIFY(window->writeProject(good));
    QVERIFY(writeFile(broken, content));
    {
        // Opening the good file first ties the project to it, so the last part can tell whether
        // that file name survived the failure.
        ModalHandler handler([&](QWidget* m) { return acceptFileDialog(m, good); });
        window->openProject();
        QCOMPARE(handler.handled, 1);
    }
    {
        ModalHandler handler([&](QWidget* m) {
            if (qobject_cast<QMessageBox*>(m))
                return answerMessageBox(m, QMessageBox::Ok);
            acceptFileDialog(m, broken);
            return false; // the message box comes next
        });
        // Set the file name the way the open command does.
        QTest::ignoreMessage(QtCriticalMsg, "Failed to open project");
        if (rebuilt)
            QTest::ignoreMessage(QtCriticalMsg, "functions section es empty");
        // The messages announced above must really be logged during this call, since Qt Test fails
        // a test whose expected message never arrives.
        window->openProject();
        QTRY_COMPARE(handler.messages.size(), 1);
        QVERIFY(handler.messages.first().contains(QDir::toNativeSeparators(broken)));
    }
    QCOMPARE(window->hostModel()->root()->text(), rebuilt ? QStringLiteral("Сломан") : QStringLiteral("Хороший"));
    // After a late failure the next save asks for a name; after an early one it is the old file's.
    ModalHandler handler([](QWidget* m) { return rejectDialog(m); });
    window->saveProject();
    // Gives a late dialog time to appear. Without the wait, a count of 0 in the early failure row
    // would prove little.
    QTest::qWait(50);
    QCOMPARE(handler.handled, rebuilt ? 1 : 0);
}

#ifdef Q_OS_UNIX
// A write that cannot complete (a full disk) leaves the previous file as it was.
void tst_projectlifecycle::fullDiskKeepsOldFile()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    const QString file = path(QStringLiteral("full.xml"));
    QVERIFY(window->writeProject(file));
    const QByteArray before = readFile(file);
    // The added functions make the new document outgrow the old one by more than the 16 bytes of
    // slack granted below, so the write has to break off part way.
    for (int i = 0; i < 4; ++i)
        pressAdd(window, sectionOf(platformA, FUNCTIONS));

    // By default this signal ends the process when a write passes the limit. Once ignored, the
    // write fails with an error that the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards.
    rlimit small = old;
    // An old file of 2000 bytes would give a limit of 2016: enough to begin writing the new
    // document, not enough to finish it.
    small.rlim_cur = rlim_t(before.size() + 16);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString reason;
    const bool written = window->writeProject(file, &reason);
    // Restored before any check, because a failing QVERIFY leaves the function at once and the
    // limit would then hold for the rest of the run.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!written);
    QVERIFY2(reason.contains(QStringLiteral("превышен допустимый размер файла")), qPrintable(reason));
    QCOMPARE(readFile(file), before);
    QVERIFY(window->isWindowModified());
    // The list must hold just the old file, so no partly written one with "full" in its name is
    // left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("full")), QStringList{QStringLiteral("full.xml")});
}
#endif

// One message after opening names every item whose diagram was damaged; the project is open.
void tst_projectlifecycle::damageShownAfterOpening()
{
    // Three items give three diagrams in the file: the two at the ends are damaged and the middle
    // one stays whole as a control.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    pressAdd(window, sectionOf(platformA, PROGRAMS));
    const QString file = path(QStringLiteral("damaged.xml"));
    QVERIFY(window->writeProject(file));
    // Cut the first and the last diagram short.
    QString text = QString::fromUtf8(readFile(file));
    const QString open = QStringLiteral("<![CDATA[");
    // Points just behind the marker, so the cut takes characters of the diagram and leaves the XML
    // itself well formed.
    const int first = text.indexOf(open) + open.size();
    text.remove(first, 30);
    // Searched after the first cut, because removing 30 characters has shifted everything behind
    // it.
    const int last = text.lastIndexOf(open) + open.size();
    text.remove(last, 30);
    QVERIFY(writeFile(file, text.toUtf8()));

    // The callback serves both dialogs of this call: the file dialog first, then the message about
    // the damage.
    ModalHandler handler([&](QWidget* m) {
        if (qobject_cast<QMessageBox*>(m))
            return answerMessageBox(m, QMessageBox::Ok);
        acceptFileDialog(m, file);
        return false;
    });
    window->openProject();
    QTRY_COMPARE(handler.messages.size(), 1);
    const QString message = handler.messages.first();
    QVERIFY2(message.startsWith(QStringLiteral("Открыть проект|Схемы этих элементов повреждены")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("FUNCTION__1")) && message.contains(QStringLiteral("PROGRAM__1")),
             qPrintable(message));
    // The undamaged function between the two must not be named, so the report has to be made per
    // item and not for the file as a whole.
    QVERIFY2(!message.contains(QStringLiteral("FUNCTION__2")), qPrintable(message));
    // Damaged items keep their place in the tree: both functions are there although the diagram of
    // one could not be read.
    QCOMPARE(window->hostModel()->functionItems(platformA).size(), 2);
    // Leaving out a damaged diagram while reading is no edit by the user, so the project opens
    // unmarked.
    QVERIFY(!window->isWindowModified());
}

// Saving over a read-only project file says so and offers another file; the old one stays.
void tst_projectlifecycle::readOnlyFileOffersSaveAs()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    const QString file = path(QStringLiteral("locked.xml"));
    QVERIFY(window->writeProject(file));
    {
        // Goes through the open command so that the project takes its file name from there. The
        // later plain save then aims at the locked file.
        ModalHandler handler([&](QWidget* m) { return acceptFileDialog(m, file); });
        window->openProject();
    }
    // Gives the project a change worth saving, which the other file must contain and the locked
    // one must not.
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    const QByteArray before = readFile(file);
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    const QString other = path(QStringLiteral("other.xml"));
    {
        ModalHandler handler([&](QWidget* m) {
            // Yes accepts the offer of another file. The callback then returns false so that the
            // handler also serves the file dialog that follows.
            if (qobject_cast<QMessageBox*>(m)) {
                answerMessageBox(m, QMessageBox::Yes);
                return false; // the file dialog comes next
            }
            return acceptFileDialog(m, other);
        });
        window->saveProject();
        // Both dialogs count as handled, while only the message box adds to the recorded messages.
        QTRY_COMPARE(handler.handled, 2);
        QCOMPARE(handler.messages.size(), 1);
        QVERIFY2(handler.messages.first().contains(QStringLiteral("доступен только для чтения")),
                 qPrintable(handler.messages.first()));
    }
    QCOMPARE(readFile(file), before);
    QVERIFY(readFile(other).contains("FUNCTION__1"));
    // Saving under the other name counts as a full save, so the mark goes although the original
    // file was never written.
    QVERIFY(!window->isWindowModified());
}

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_projectlifecycle)
#include "tst_projectlifecycle.moc"
