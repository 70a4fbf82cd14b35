// Checking from the window: "Проверить" fills the "Проблемы" dock, a row opens its element, and
// the diagram marks faulty elements until they are edited.
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "shell/cMainWindow.h"
#include "shell/cProblemsPanel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "documents/cAlgDocument.h"
#include "check/cProjectCheck.h"
#include "documents/cProject.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace driver;
using namespace fixture;

namespace {

// The device's name is used as the platform, as the key for its tree item and, in
// buildFromWindow(), as a folder name in the build output.
const QString linux = QStringLiteral("Linux (симуляция)");

// What dock() puts into the diagram. The first three must give a problem row, the last two none;
// EndlessBranch changes where a branch leads instead of adding an element.
enum Fault { BadAction, EmptyFork, EndlessBranch, Clean, Untouched };

// The way from the top-level item down to this one, as (row, column) pairs, in the form of
// CheckProblem::elementPath. Climbing goes upwards, hence prepend: the first child of the first
// top-level item gives (0,0), (0,0). A null item gives an empty path.
QVector<QPair<int, int>> pathOf(const QStandardItem* item)
{
    QVector<QPair<int, int>> path;
    for (; item; item = item->parent())
        path.prepend(qMakePair(item->row(), item->column()));
    return path;
}

// An editor may hold several diagram views; the one wanted shows the editor's own algorithm model.
// A null editor falls through to an empty list and gives null.
vpl::cAlgView* diagramView(cAlgEditor* editor)
{
    for (vpl::cAlgView* view : editor ? editor->findChildren<vpl::cAlgView*>() : QList<vpl::cAlgView*>())
        if (view->model() == editor->algorithmModel())
            return view;
    return nullptr;
}

// Found by its visible text, so renaming the menu entry breaks the tests that use it; null when no
// entry matches.
QAction* buildMenuAction(cMainWindow* window, const QString& text)
{
    for (QAction* action : window->menuFor(QStringLiteral("Сборка"))->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A function whose fork has no condition, in a project of one device; returns the fork.
QStandardItem* faultyFunction(cMainWindow* window, const QString& project)
{
    window->setupProject(cProjectModel::ProjectType::Project, project, {linux});
    QStandardItem* functions = descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS);
    // pressAdd() also brings the new function's editor to the front, which the next line depends
    // on.
    if (!pressAdd(window, functions))
        return nullptr;
    cAlgEditor* editor = currentAlgEditor(window);
    // Leads the first branch on to the second; dock() gets its endless loop by naming "Ветвь 1"
    // here instead.
    setBranchTarget(editor, 0, QStringLiteral("Ветвь 2"));
    // (void)k uses the variable, so this step adds no unused-variable warning and the fork stays
    // the intended fault.
    appendAction(editor, 0, QStringLiteral("Шаг"), QStringLiteral("int k = 1; (void)k;"));
    // The empty last argument is the missing condition that the check must report.
    return appendFork(editor, 0, QStringLiteral("Если"), QString());
}

// A problem of the item whose message has the text or which is on the element of that text.
bool found(const QList<CheckProblem>& problems, const QString& id, const QString& text)
{
    // The message may merely contain the text, but an element's text must equal it, so one search
    // word serves for both the kind of fault and the place of it.
    for (const CheckProblem& problem : problems)
        if (problem.itemId == id && (problem.message.contains(text) || problem.elementText == text))
            return true;
    return false;
}

} // namespace

// Lets QTest carry the enum through addColumn and QFETCH. The macro has to stand at global scope,
// so it comes after the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class tst_problems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Stops the run before any case when the home directory is not the one meant for tests; a
        // failure in initTestCase() skips all cases.
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
    }

    // "Собрать" needs the project's file: the images go beside it.
    void buildFromWindow()
    {
        // Owned by a unique_ptr because a failed QVERIFY returns at once, and the window must go
        // then too.
        std::unique_ptr<cMainWindow> window(shownWindow(900, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Сборка"), {linux});
        QStandardItem* programs = descendantOfKind(window->hostModel()->deviceItem(linux), PROGRAMS);
        QVERIFY(pressAdd(window.get(), programs));
        setBranchTarget(currentAlgEditor(window.get()), 0, QStringLiteral("Ветвь 2"));
        QAction* build = nullptr;
        for (QAction* action : window->menuFor(QStringLiteral("Сборка"))->actions())
            if (action->text() == QStringLiteral("Собрать"))
                build = action;
        QVERIFY(build && build->isEnabled());
        // The project has no file yet, so this first click may only leave a message and must not
        // start anything.
        build->trigger();
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Сохраните проект: образы кладутся в папку рядом с его файлом"));
        QVERIFY(!window->projectCheck()->isRunning());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("сборка.xml"));
        QString reason;
        QVERIFY2(window->writeProject(file, &reason), qPrintable(reason));
        // Gives the project the file name that the second click needs, since the images go beside
        // that file.
        window->project()->setFileName(file);
        // Created before the click, so that the signal is recorded however early it comes.
        QSignalSpy finished(window->projectCheck(), &cProjectCheck::finished);
        build->trigger();
        QVERIFY(finished.wait(60000));
        QVERIFY2(window->statusBar()->currentMessage().startsWith(QStringLiteral("Собрано: Linux (симуляция): text ")),
                 qPrintable(window->statusBar()->currentMessage()));
        // The images lie in <project file>.build/<device>/. QFileInfo::size() is 0 for a file that
        // does not exist, so one comparison covers both a missing and an empty image.
        QVERIFY(QFileInfo(file + QStringLiteral(".build/Linux (симуляция)/firmware.elf")).size() > 0);
    }

    // "error" tells an error from a milder problem, as the endless branch is. The last two rows
    // leave the message empty, since dock() returns for them before it looks for a row.
    void dock_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("compiler error") << BadAction << true << "expected expression";
        QTest::newRow("empty fork") << EmptyFork << true << "Пустое условие развилки";
        QTest::newRow("endless branch") << EndlessBranch << false << "бесконечный цикл";
        QTest::newRow("clean") << Clean << false << QString();
        // A new function as the template makes it, not touched at all.
        QTest::newRow("untouched") << Untouched << false << QString();
    }

    // Goes the whole way of one fault: put it into a diagram, check, find its row, compare the
    // marks, open the element from the row and edit it. The helpers that add elements work on the
    // editor that pressAdd() brought to the front.
    void dock()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, error);
        QFETCH(QString, message);
        std::unique_ptr<cMainWindow> window(shownWindow(900, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Проверка"), {linux});
        QStandardItem* functions = descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS);
        QStandardItem* item = pressAdd(window.get(), functions);
        QVERIFY(item);
        // Problems are matched by this id, not by the name that the row displays.
        const QString id = cProjectModel::itemId(item);
        cAlgEditor* editor = currentAlgEditor(window.get());
        QVERIFY(editor);
        // The faulty element. It stays null for Clean and Untouched, which return before it is
        // used.
        QStandardItem* element = nullptr;
        if (fault == EndlessBranch)
            setBranchTarget(editor, 0, QStringLiteral("Ветвь 1"));
        switch (fault) {
        case BadAction:
            element = appendAction(editor, 0, QStringLiteral("Сломано"), QStringLiteral("int x = ;"));
            break;
        case EmptyFork:
            element = appendFork(editor, 0, QStringLiteral("Если"), QString());
            break;
        case EndlessBranch:
            // Nothing was added here: the problem is expected on the first child of the first
            // branch, whose path is (0,0), (0,0).
            element = editor->algorithmModel()->item(0, 0)->child(0, 0);
            break;
        case Clean:
            appendAction(editor, 0, QStringLiteral("Счёт"), QStringLiteral("int n = 1; (void)n;"));
            break;
        case Untouched:
            break;
        }
        // Another item in front: the row must bring the faulty one back.
        pressAdd(window.get(), functions);
        cAlgEditor* other = currentAlgEditor(window.get());
        // Proves that the first editor is no longer in front; otherwise finding it there after the
        // double click would show nothing.
        QVERIFY(other && other != editor);
        rename(other, QStringLiteral("Другая"));

        QAction* check = nullptr;
        for (QAction* action : window->menuFor(QStringLiteral("Сборка"))->actions())
            if (action->text() == QStringLiteral("Проверить"))
                check = action;
        QVERIFY(check && check->isEnabled());
        QSignalSpy finished(window->projectCheck(), &cProjectCheck::finished);
        check->trigger();
        // The action is disabled as soon as the click returns, without waiting for the event loop.
        QVERIFY(!check->isEnabled()); // one check at a time
        QVERIFY(finished.wait(60000));
        QVERIFY(check->isEnabled());

        QTreeWidget* list = window->problemsPanel()->list();
        auto* dock = window->findChild<QDockWidget*>(QStringLiteral("problemsDockWidget"));
        if (fault == Clean || fault == Untouched) {
            QCOMPARE(list->topLevelItemCount(), 0);
            QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Проверка завершена: проблем нет"));
            return;
        }
        QVERIFY(dock->isVisible());
        QTreeWidgetItem* row = nullptr;
        const QList<CheckProblem> problems = window->problemsPanel()->problems();
        // Relies on the dock listing problems in the order of problems(), so that index i means
        // the same in both. Item, text and severity must all fit: for the endless branch "error"
        // is false, so a problem of severity Error is passed over.
        for (int i = 0; i < problems.size(); ++i)
            if (problems.at(i).itemId == id && problems.at(i).message.contains(message)
                && (problems.at(i).severity == CheckProblem::Error) == error)
                row = list->topLevelItem(i);
        QVERIFY(row);
        // Column 1 shows the item's name, column 3 the message, and column 0 carries the icon.
        QCOMPARE(row->text(1), item->text());
        QCOMPARE(row->text(3).contains(message), true);
        QVERIFY(!row->icon(0).isNull());
        // The whole message in the tool tip, as text that wraps rather than one line off the screen.
        QVERIFY(Qt::mightBeRichText(row->toolTip(3)));
        // Turning the tool tip back into plain text must give the message exactly, so characters
        // such as < in a compiler's message have to be escaped on the way in.
        QCOMPARE(QTextDocumentFragment::fromHtml(row->toolTip(3)).toPlainText(), problems.at(list->indexOfTopLevelItem(row)).message);

        vpl::cAlgView* view = diagramView(editor);
        QVERIFY(view);
        int marked = 0;
        int onElement = 0;
        // Counts problems, not elements: two problems on one element make two marks, while a
        // problem without a path gets a row but no mark. With three placed problems, two of them
        // on the faulty element, marked is 3 and onElement is 2, and after the edit below one mark
        // must remain.
        for (const CheckProblem& problem : problems) {
            marked += problem.itemId == id && !problem.elementPath.isEmpty() ? 1 : 0;
            onElement += problem.itemId == id && problem.elementPath == pathOf(element) ? 1 : 0;
        }
        QVERIFY(onElement > 0);
        QCOMPARE(view->problemMarkCount(), marked);
        // A row outside the visible part would have its rectangle outside the viewport, and the
        // clicks would miss it.
        list->scrollToItem(row);
        const QPoint at = list->visualItemRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // The double click must bring back the editor that was behind the other one and also make
        // the faulty element current in its view.
        QCOMPARE(currentAlgEditor(window.get()), editor);
        QCOMPARE(view->currentIndex(), element->index());

        // An edit of the element takes its mark away.
        if (fault != EndlessBranch) {
            // The endless branch is left out because its fault lies in where the branch leads,
            // which a new expression does not change.
            setExpression(editor, element, QStringLiteral("Исправлено"), QStringLiteral("1"));
            QCOMPARE(view->problemMarkCount(), marked - onElement);
        }
    }

    // Edits made while a check runs go on as ever: the check reports the diagrams as they were
    // at the click, the edited diagram gets no stale marks, and undo still leads back exactly.
    void editsDuringCheck()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(900, 650));
        QVERIFY(window);
        QStandardItem* fork = faultyFunction(window.get(), QStringLiteral("Правка"));
        QVERIFY(fork);
        cAlgEditor* editor = currentAlgEditor(window.get());
        auto* document = qobject_cast<cAlgDocument*>(window->project()->document(editor->document()->id()));
        QVERIFY(document);
        const QString id = document->id();

        QSignalSpy finished(window->projectCheck(), &cProjectCheck::finished);
        buildMenuAction(window.get(), QStringLiteral("Проверить"))->trigger();
        // Taken right after the click and before any edit, so the bytes and the undo position
        // describe the diagram as the check must report it.
        const QByteArray atClick = document->algorithmBytes();
        const int stepsAtClick = document->undoStack()->index();
        // At once, while the units are being made and the compiler runs.
        setExpression(editor, fork, QStringLiteral("Если"), QStringLiteral("1"));
        // The two edits pull in opposite directions: the one above repairs a fault that the
        // running check must still report, this one adds a fault that it must not know about.
        appendAction(editor, 0, QStringLiteral("Позже"), QStringLiteral("int later = ;"));
        QStandardItem* functions = descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS);
        // Changes the project tree during the check as well, and puts another editor in front;
        // "editor" goes on pointing to the edited diagram.
        QVERIFY(pressAdd(window.get(), functions));
        // Shows that the edits really fell into the running check. Had it ended already, the rest
        // would prove nothing.
        QVERIFY(finished.isEmpty());
        QVERIFY(finished.wait(60000));
        // False means the check ran to its end; projectChangeClearsProblems() expects true for a
        // dropped one.
        QCOMPARE(finished.first().first().toBool(), false);

        const QList<CheckProblem> problems = window->problemsPanel()->problems();
        QVERIFY2(found(problems, id, QStringLiteral("Пустое условие развилки")), qPrintable(problems.value(0).message));
        QVERIFY(!found(problems, id, QStringLiteral("Позже")));
        // The problem is listed, yet the diagram has no marks, because it changed after the click
        // and they would refer to an older state.
        QCOMPARE(diagramView(editor)->problemMarkCount(), 0);

        // Nothing of the edits was lost or mixed up, and undo brings back the click's bytes.
        QCOMPARE(document->algorithmBytes(), document->algorithmModel()->snapshot());
        QCOMPARE(fork->data(vpl::CodeRole).toString(), QStringLiteral("1"));
        // At least two steps, one for the new expression and one for the added action; a single
        // edit may record more.
        QVERIFY(document->undoStack()->index() >= stepsAtClick + 2);
        // setIndex() undoes as many steps as needed in one call, however many the edits made.
        document->undoStack()->setIndex(stepsAtClick);
        // The recorded copy after an undo is put together from the steps' parts, so only a fresh
        // writing carries the same serial numbers as the one taken at the click.
        QCOMPARE(document->algorithmModel()->snapshot(), atClick);
        // Redoes everything, so that the next check works on the edited diagram.
        document->undoStack()->setIndex(document->undoStack()->count());

        // The next check sees the edits, and marks the diagram again.
        buildMenuAction(window.get(), QStringLiteral("Проверить"))->trigger();
        // The same spy serves again: wait() looks for a new signal after the call, not for the one
        // already recorded.
        QVERIFY(finished.wait(60000));
        const QList<CheckProblem> again = window->problemsPanel()->problems();
        // The mirror image of the first check: the late action is now reported and the repaired
        // fork is not.
        QVERIFY(found(again, id, QStringLiteral("Позже")));
        QVERIFY(!found(again, id, QStringLiteral("Пустое условие развилки")));
        QVERIFY(diagramView(editor)->problemMarkCount() > 0);
    }

    // Another tree leaves no rows and no marks of the old one, and a check still running then is
    // dropped, whichever way the tree came.
    void projectChangeClearsProblems_data()
    {
        // "again" opens the same file, "other" a different one, and "new" goes through the dialog
        // instead of a file.
        QTest::addColumn<QString>("change");
        QTest::newRow("opened again") << "again";
        QTest::newRow("another project opened") << "other";
        QTest::newRow("new project") << "new";
    }

    void projectChangeClearsProblems()
    {
        QFETCH(QString, change);
        std::unique_ptr<cMainWindow> window(shownWindow(900, 650));
        QVERIFY(window);
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("другой.xml"));
        const QString file = dir.filePath(QStringLiteral("проверка.xml"));
        QString reason;
        QVERIFY(faultyFunction(window.get(), QStringLiteral("Другой")));
        // Gives the fork a condition before the first project is written, so the other file lacks
        // the fault that the checked file keeps.
        setExpression(currentAlgEditor(window.get()), currentAlgEditor(window.get())->algorithmModel()->itemsOfKind(vpl::FORK).first(),
                      QStringLiteral("Если"), QStringLiteral("1"));
        QVERIFY2(window->writeProject(other, &reason), qPrintable(reason));
        // Sets up a second project in the same window, replacing the one just written.
        QVERIFY(faultyFunction(window.get(), QStringLiteral("Проверка")));
        QVERIFY2(window->writeProject(file, &reason), qPrintable(reason));
        // Loads the file through the normal opening, so the window works on a project that has a
        // file, as the row "again" needs.
        QVERIFY(window->openProjectFile(file));

        QSignalSpy finished(window->projectCheck(), &cProjectCheck::finished);
        QAction* check = buildMenuAction(window.get(), QStringLiteral("Проверить"));
        check->trigger();
        QVERIFY(finished.wait(60000));
        const QList<CheckProblem> problems = window->problemsPanel()->problems();
        QVERIFY(!problems.isEmpty());
        // Opens the editor of the faulty item, since the marks can only be counted in its view.
        window->projectItemActivated(problems.first().itemId);
        vpl::cAlgView* marked = diagramView(currentAlgEditor(window.get()));
        QVERIFY(marked);
        // There must be marks now, or finding none after the change would prove nothing.
        QVERIFY(marked->problemMarkCount() > 0);

        check->trigger();
        // The second check has to be under way when the tree changes; this is the one to be
        // dropped, while the rows to be cleared come from the first.
        QVERIFY(window->projectCheck()->isRunning());
        if (change == QLatin1String("new")) {
            // Made before newProject(), which does not return until its dialog is closed.
            ModalHandler handler([&](QWidget* m) { return fillNewProjectDialog(m, QStringLiteral("Новый"), {linux}); });
            window->newProject();
            QCOMPARE(handler.handled, 1);
        } else {
            QVERIFY(window->openProjectFile(change == QLatin1String("again") ? file : other));
        }
        QVERIFY(!window->projectCheck()->isRunning());
        // The last signal belongs to the dropped check, and its argument is true where a completed
        // check gives false.
        QCOMPARE(finished.last().first().toBool(), true);
        // The dropped check's units are still being made; they must not land afterwards.
        QTest::qWait(500);
        QVERIFY(window->problemsPanel()->problems().isEmpty());
        QCOMPARE(window->problemsPanel()->list()->topLevelItemCount(), 0);
        for (cItemDocument* document : window->project()->documents()) {
            if (!qobject_cast<cAlgDocument*>(document))
                continue;
            // Brings each diagram to the front in turn, because the marks are read from the view
            // of its editor; documents of other kinds have no such view and are passed over.
            window->projectItemActivated(document->id());
            vpl::cAlgView* view = diagramView(currentAlgEditor(window.get()));
            QVERIFY(view);
            QCOMPARE(view->problemMarkCount(), 0);
        }
        // Dropping a check must free the action just as a normal end does, or no further check
        // could be started from the menu.
        QVERIFY(check->isEnabled());
    }
};

QTEST_MAIN(tst_problems)
#include "tst_problems.moc"
