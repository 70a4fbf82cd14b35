// Running from the window: the arguments dialog, the "Вывод" and "Переменные" docks, stepping with
// the executing element shown on the diagram, breakpoints (and their place in the project file),
// stepping back over the recording, and how a run ends.
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "shell/cMainWindow.h"
#include "shell/cOutputPanel.h"
#include "shell/cProblemsPanel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "shell/cRunArgumentsDialog.h"
#include "shell/cVariablesPanel.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "run/cItemRun.h"
#include "shell/runTools.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace driver;
using namespace fixture;

namespace {

// Used both to set up a project and to look up its device item, so the two must stay the same
// string.
const QString linux = QStringLiteral("Linux (симуляция)");
// An upper limit in milliseconds, not a delay: the waits return as soon as their condition holds.
const int runTimeout = 60000; // compiling on a loaded machine

// The function "Сумма": r = 1 + 2 + … + n, counting with i in a loop.
struct SumFunction
{
    // Still usable after the project is read again, when breakpointInProjectFile() finds the
    // document and its editor by it.
    QString id;
    cAlgEditor* editor = nullptr;
    QStandardItem* start = nullptr;
    QStandardItem* loop = nullptr;
    // The last item to be added. It stays null when the function could not be added, so tests
    // check it before using the rest.
    QStandardItem* body = nullptr;
};

// Builds the function through the editor. The step, breakpoint and file tests depend on its shape:
// one action before the loop and a single action inside it.
SumFunction addSumFunction(cMainWindow* window)
{
    SumFunction f;
    QStandardItem* functions = descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS);
    QStandardItem* item = pressAdd(window, functions);
    if (!item)
        return f;
    f.id = cProjectModel::itemId(item);
    f.editor = currentAlgEditor(window);
    rename(f.editor, QStringLiteral("Сумма"));
    addVariable(f.editor, 1, QStringLiteral("n"), QStringLiteral("ЦЕЛ(16)"));
    addVariable(f.editor, 2, QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
    // No element sets i before the loop, so its starting value of 1 has to come with the variable.
    // The first pass then adds 1.
    addVariable(f.editor, 4, QStringLiteral("i"), QStringLiteral("ЦЕЛ(16)"), 1);
    // r is an output and is reached through a pointer, hence *r. It is cleared here because the
    // loop only adds to it.
    f.start = appendAction(f.editor, 0, QStringLiteral("Начать"), QStringLiteral("*r = 0;"));
    f.loop = appendLoop(f.editor, 0, QStringLiteral("Пока i <= n"), QStringLiteral("i <= n"));
    // The sum is taken before i grows. For n = 3, r goes 1, 3, 6 while i goes 2, 3, 4, and 4 <= 3
    // ends the loop.
    f.body = appendActionIn(f.editor, f.loop, 0, QStringLiteral("Прибавить"), QStringLiteral("*r = *r + i; i = i + 1;"));
    // Sends the first branch on to the second, so that the function ends. stopEndlessProgram()
    // points the branch at itself to get the opposite.
    setBranchTarget(f.editor, 0, QStringLiteral("Ветвь 2"));
    return f;
}

vpl::cAlgView* diagramView(cAlgEditor* editor)
{
    // Gives null for a null editor, so a failed lookup can be passed straight in.
    return editor ? editor->algorithmView() : nullptr;
}

// Fills the dialog that the run asked for and presses its button.
bool answerArguments(RunTools* tools, const QHash<QString, QString>& values)
{
    // The dialog need not exist as soon as the action is triggered, so it is waited for, up to
    // five seconds.
    if (!QTest::qWaitFor([tools] { return tools->argumentsDialog() != nullptr; }, 5000))
        return false;
    cRunArgumentsDialog* dialog = tools->argumentsDialog();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Each value goes to the field of its own parameter, so the hash's arbitrary order does
        // not matter. An unknown name returns false with the dialog not yet accepted.
        QLineEdit* field = dialog->field(it.key());
        if (!field)
            return false;
        field->setText(it.value());
    }
    // Accepting does not mean that the run began: with a bad value the dialog stays open and this
    // function still returns true. badArgument() relies on that.
    dialog->accept();
    return true;
}

bool waitPaused(RunTools* tools)
{
    // The wait also ends when the run is over, so a run that never pauses again is noticed at once
    // and not after the full minute. The last check then tells a pause from an end. It is reached
    // only if the wait succeeded, which means there is a run to ask.
    return QTest::qWaitFor(
        [tools] {
            cItemRun* run = tools->currentRun();
            return run && (run->isPaused() || !run->isRunning());
        },
        runTimeout)
           && tools->currentRun()->isPaused();
}

bool waitFinished(RunTools* tools)
{
    // While there is no run yet, as during the build, this keeps waiting and does not take the
    // missing run for a finished one.
    return QTest::qWaitFor([tools] { return tools->currentRun() && !tools->currentRun()->isRunning(); },
                           runTimeout);
}

// Every variable's shown value, by shown name.
QHash<QString, QString> shownValues(cVariablesPanel* panel)
{
    QHash<QString, QString> values;
    for (int i = 0; i < panel->list()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = panel->list()->topLevelItem(i);
        // Keyed by shown name, so the tests can compare two moments whatever the order of the
        // rows. If two rows had the same name, the later one would replace the earlier.
        values.insert(row->text(cVariablesPanel::ShownNameColumn), row->text(cVariablesPanel::ValueColumn));
    }
    return values;
}

} // namespace

class tst_runwindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Moves the standard locations to separate test folders, away from the user's own settings
        // and data.
        QStandardPaths::setTestModeEnabled(true);
        // A failure here makes Qt Test skip the test functions, so none of them runs against a
        // real home folder.
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
    }

    // The menu beside "Сборка", its keys, and actions that are only there where they apply.
    void menuAndKeys()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        QMenu* menu = window->menuFor(QStringLiteral("Запуск"));
        QStringList titles;
        // The ampersands that mark menu mnemonics are removed from a copy of the text, so titles
        // can be compared as they are read.
        for (QAction* action : window->menuBar()->actions())
            titles << action->text().remove(QLatin1Char('&'));
        QCOMPARE(titles.indexOf(QStringLiteral("Запуск")), titles.indexOf(QStringLiteral("Сборка")) + 1);
        RunTools* tools = window->runTools();
        // Each action must be in the menu, have exactly this shortcut and also be found as a tool
        // action by its text.
        const QList<QPair<QAction*, QKeySequence>> keys{
            {tools->runAction(), QKeySequence(Qt::Key_F5)},
            {tools->stepAction(), QKeySequence(Qt::Key_F10)},
            {tools->stopAction(), QKeySequence(Qt::SHIFT + Qt::Key_F5)},
            {tools->breakpointAction(), QKeySequence(Qt::Key_F9)}};
        for (const auto& key : keys) {
            QVERIFY(menu->actions().contains(key.first));
            QCOMPARE(key.first->shortcut(), key.second);
            QVERIFY2(toolAction(window.get(), key.first->text()), qPrintable(key.first->text()));
        }

        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Меню"), {linux});
        QVERIFY(!tools->runAction()->isEnabled()); // nothing runnable is current
        QStandardItem* device = window->hostModel()->deviceItem(linux);
        // The added item becomes current, and the run actions follow the current item. Function,
        // class and program are added in turn so that running is seen to go on, off and on again.
        QVERIFY(pressAdd(window.get(), descendantOfKind(device, FUNCTIONS)));
        QVERIFY(tools->runAction()->isEnabled());
        QVERIFY(tools->stepAction()->isEnabled());
        QVERIFY(tools->breakpointAction()->isEnabled());
        // Stopping depends on a run being under way, not on what is current.
        QVERIFY(!tools->stopAction()->isEnabled());
        QVERIFY(pressAdd(window.get(), descendantOfKind(device, CLASSES)));
        QVERIFY(!tools->runAction()->isEnabled()); // a class is not run
        QVERIFY(pressAdd(window.get(), descendantOfKind(device, PROGRAMS)));
        QVERIFY(tools->runAction()->isEnabled());
    }

    // F5 on a function: its inputs asked for by name and type, its outputs shown when it returns,
    // the values offered again next time.
    void functionWithArguments()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Сумма"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        RunTools* tools = window->runTools();
        tools->runAction()->trigger();
        QTRY_VERIFY(tools->argumentsDialog());
        // The label is looked up by its text because the wording is what is being checked: the
        // parameter's name and its C type, where ЦЕЛ(16) appears as "signed short".
        const QList<QLabel*> labels = tools->argumentsDialog()->findChildren<QLabel*>();
        bool labelled = false;
        for (QLabel* label : labels)
            labelled = labelled || label->text() == QStringLiteral("n (signed short):");
        QVERIFY2(labelled, "the field names the parameter and its type");
        QVERIFY(!tools->argumentsDialog()->field(QStringLiteral("r"))); // an output is not asked for
        // With n = 10 the sum is 55. The loop ends at the first i above n, so i is left at 11.
        QVERIFY(answerArguments(tools, {{QStringLiteral("n"), QStringLiteral("10")}}));
        QVERIFY(waitFinished(tools));
        const QString output = tools->outputPanel()->plainText();
        QVERIFY2(output.contains(QStringLiteral("Программа завершилась")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("r = 55")), qPrintable(output));
        // Its diagram ends without a return statement: there is no value to show.
        QVERIFY2(!output.contains(QStringLiteral("Результат")), qPrintable(output));
        // The result is also put in the status bar, in the same form as in the output.
        QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("r = 55")),
                 qPrintable(window->statusBar()->currentMessage()));
        QVERIFY(tools->outputDock()->isVisible());
        // A plain run shows where it ended, not an empty column.
        QCOMPARE(tools->variablesPanel()->valueOf(QStringLiteral("r")), QStringLiteral("55"));
        QCOMPARE(tools->variablesPanel()->valueOf(QStringLiteral("i")), QStringLiteral("11"));
        QCOMPARE(tools->variablesPanel()->valueOf(QStringLiteral("n")), QStringLiteral("10"));

        // The second run is asked for only to see the remembered value. Rejecting the dialog must
        // then leave the action ready for use again.
        tools->runAction()->trigger();
        QTRY_VERIFY(tools->argumentsDialog());
        QCOMPARE(tools->argumentsDialog()->field(QStringLiteral("n"))->text(), QStringLiteral("10"));
        tools->argumentsDialog()->reject();
        // Waited for, because the dialog may still be there for a moment after reject() returns.
        QTRY_VERIFY(!tools->argumentsDialog());
        QVERIFY(tools->runAction()->isEnabled());
    }

    void badArgument_data()
    {
        QTest::addColumn<QString>("value");
        // Three different ways to be wrong: no digits at all, a number followed by letters, which
        // a reader that stops at the first letter would take as 12, and a proper number that a
        // signed short, with its maximum of 32767, cannot hold.
        QTest::newRow("not a number") << QStringLiteral("десять");
        QTest::newRow("number and letters") << QStringLiteral("12x");
        QTest::newRow("beyond 16 bits") << QStringLiteral("70000");
    }

    // A value the parameter's type cannot take: the dialog stays with a message, nothing runs.
    void badArgument()
    {
        QFETCH(QString, value);
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Ввод"), {linux});
        QVERIFY(addSumFunction(window.get()).body);
        RunTools* tools = window->runTools();
        tools->runAction()->trigger();
        // True here says that the field was filled and the dialog accepted, not that the value was
        // taken; the next checks show that it was refused.
        QVERIFY(answerArguments(tools, {{QStringLiteral("n"), value}}));
        QVERIFY(tools->argumentsDialog());
        QVERIFY(tools->argumentsDialog()->isVisible());
        const QString message = tools->argumentsDialog()->message();
        // The message must name the parameter and repeat the rejected text, so the user can tell
        // which field is meant.
        QVERIFY2(message.contains(QStringLiteral("«n»")) && message.contains(value), qPrintable(message));
        QVERIFY(!tools->currentRun());
        QVERIFY(!tools->runAction()->isEnabled()); // one dialog at a time
        // The same dialog takes a corrected value without being opened again: 1 + 2 + 3 = 6.
        QVERIFY(answerArguments(tools, {{QStringLiteral("n"), QStringLiteral("3")}}));
        QVERIFY(waitFinished(tools));
        QVERIFY(tools->outputPanel()->plainText().contains(QStringLiteral("r = 6")));
    }

    // F10 pauses before each element: the element is current and marked in the diagram, the
    // variables show their values, those a step changed highlighted; "Шаг назад" shows the
    // recorded values again without running anything.
    void stepThroughLoop()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Шаги"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        RunTools* tools = window->runTools();
        // Starting with the step action, not the run action, makes the program pause before its
        // first element though no breakpoint is set.
        tools->stepAction()->trigger();
        QVERIFY(answerArguments(tools, {{QStringLiteral("n"), QStringLiteral("3")}}));
        // The first pause comes after the build, so this wait covers the compiling too.
        QVERIFY(waitPaused(tools));
        QVERIFY(tools->variablesDock()->isVisible());
        // While paused, the run action continues the run that exists and changes its text to say
        // so.
        QCOMPARE(tools->runAction()->text(), QStringLiteral("Продолжить"));
        QVERIFY(tools->stopAction()->isEnabled());

        cVariablesPanel* panel = tools->variablesPanel();
        QVERIFY(panel->rowOf(QStringLiteral("n")) >= 0);
        QVERIFY(panel->rowOf(QStringLiteral("r")) >= 0);
        // The row is checked before it is used as an index into the list below.
        const int iRow = panel->rowOf(QStringLiteral("i"));
        QVERIFY(iRow >= 0);
        QCOMPARE(panel->list()->topLevelItem(iRow)->text(cVariablesPanel::TypeColumn), QStringLiteral("signed short"));
        QVERIFY(!panel->list()->topLevelItem(iRow)->text(cVariablesPanel::CNameColumn).isEmpty());

        vpl::cAlgView* view = diagramView(f.editor);
        // What one pause looked like. The records are compared later, when the same steps are
        // shown from the recording. Plain indexes are enough because the diagram is not edited
        // meanwhile.
        struct Seen
        {
            int step;
            QModelIndex element;
            QHash<QString, QString> values;
        };
        QList<Seen> seen;
        QStringList iAtBody;
        QHash<QString, QString> before;
        // The guard limits the loop to 60 pauses. A function that failed to end would leave it
        // still paused, and the wait for the end below would fail.
        for (int guard = 0; guard < 60 && tools->currentRun()->isPaused(); ++guard) {
            QCOMPARE(currentAlgEditor(window.get()), f.editor);
            QVERIFY(view->executingElement().isValid());
            // The marked element must also be the selected one, so both are checked at every
            // pause.
            QCOMPARE(QModelIndex(view->executingElement()), view->currentIndex());
            const QHash<QString, QString> values = shownValues(panel);
            // Highlighted exactly where the value differs from the step before.
            if (!seen.isEmpty())
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    QVERIFY2(panel->isHighlighted(it.key()) == (before.value(it.key()) != it.value()),
                             qPrintable(it.key() + QStringLiteral(": ") + before.value(it.key()) + " -> " + it.value()));
            // The pause comes before the element is executed, so this is the i that the pass is
            // about to add: 1, 2 and 3, but not the final 4.
            if (view->currentIndex() == f.body->index())
                iAtBody << values.value(QStringLiteral("i"));
            // The step number is kept with the record because the recording may hold more steps
            // than there were pauses, so the place in this list does not give it.
            seen.append({tools->shownStep(), view->currentIndex(), values});
            // Updated only after the highlights have been checked against the previous pause, and
            // before the next step changes the panel.
            before = values;
            tools->stepAction()->trigger();
            // The last step ends the run and brings no further pause, so a finished run is
            // accepted here as well.
            QVERIFY(waitPaused(tools) || !tools->currentRun()->isRunning());
        }
        QVERIFY(waitFinished(tools));
        QCOMPARE(iAtBody, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QVERIFY(tools->outputPanel()->plainText().contains(QStringLiteral("r = 6")));
        // Once the run is over no element is executing, so the mark must be gone.
        QVERIFY(!view->executingElement().isValid());

        // Back over the recording, then forward again: the values and elements seen while running.
        QVERIFY(tools->stepBackAction()->isEnabled());
        // Noted before going back, so that the end of the test can show that moving through the
        // recording added no steps.
        const int recorded = tools->currentRun()->stepCount();
        QVERIFY(recorded >= seen.size());
        // Allowed after the program has ended, because the values come from the recording and not
        // from a live process.
        tools->stepBackAction()->trigger();
        QCOMPARE(tools->shownStep(), recorded - 1);
        // Skips any steps recorded after the last pause, so that the comparison starts from a
        // moment the test has seen.
        while (tools->shownStep() > seen.last().step)
            tools->stepBackAction()->trigger();
        // Goes from the last pause to the first. At each one the values, the selection and the
        // mark must be as they were while the program was running.
        for (int i = seen.size() - 1; i >= 0; --i) {
            // One record back may take several presses. The enabled check ends the loop at the
            // start of the recording, where further presses would change nothing.
            while (tools->shownStep() > seen.at(i).step && tools->stepBackAction()->isEnabled())
                tools->stepBackAction()->trigger();
            QCOMPARE(tools->shownStep(), seen.at(i).step);
            QCOMPARE(shownValues(panel), seen.at(i).values);
            QCOMPARE(view->currentIndex(), seen.at(i).element);
            QCOMPARE(QModelIndex(view->executingElement()), seen.at(i).element);
        }
        // The first pause is also the first recorded step, so there is nothing before it to show.
        QVERIFY(!tools->stepBackAction()->isEnabled());
        // One step forward from the first pause must show the second one again.
        tools->stepForwardAction()->trigger();
        QCOMPARE(shownValues(panel), seen.at(1).values);
        QCOMPARE(tools->currentRun()->stepCount(), recorded); // replayed, not run again
    }

    // F9 on an element: a red dot there, and a run stops before it each time it is reached.
    void breakpointStops()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Останов"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        RunTools* tools = window->runTools();
        vpl::cAlgView* view = diagramView(f.editor);
        // The breakpoint action works on the current element, so the loop's body is selected
        // first.
        view->setCurrentIndex(f.body->index());
        tools->breakpointAction()->trigger();
        QCOMPARE(view->breakpointMarkCount(), 1);
        // The mark in the view and the breakpoint in the document are checked separately, as one
        // is drawn and the other is what gets saved.
        QVERIFY(f.editor->algDocument()->hasBreakpoint(f.body->index()));
        // Breakpoints are part of the project file, so setting one counts as a change to the
        // project.
        QVERIFY(window->isWindowModified());

        tools->runAction()->trigger();
        QVERIFY(answerArguments(tools, {{QStringLiteral("n"), QStringLiteral("4")}}));
        // The run stops before the body on each pass, when i has not grown yet: 1 at the first
        // stop and 2 at the second.
        for (const QString& i : {QStringLiteral("1"), QStringLiteral("2")}) {
            QVERIFY(waitPaused(tools));
            QCOMPARE(QModelIndex(view->executingElement()), f.body->index());
            QCOMPARE(view->currentIndex(), f.body->index());
            QCOMPARE(tools->variablesPanel()->valueOf(QStringLiteral("i")), i);
            tools->runAction()->trigger(); // "Продолжить"
        }
        // Taken away while paused: the run goes on to its end.
        QVERIFY(waitPaused(tools));
        // The third stop has the body selected again, so the same action now takes its breakpoint
        // away, with no need to select anything.
        tools->breakpointAction()->trigger();
        QCOMPARE(view->breakpointMarkCount(), 0);
        // The passes for i = 3 and i = 4 now go by without stopping. r becomes 1 + 2 + 3 + 4 = 10,
        // and i = 5 ends the loop.
        tools->runAction()->trigger();
        QVERIFY(waitFinished(tools));
        QVERIFY(tools->outputPanel()->plainText().contains(QStringLiteral("r = 10")));
        // The end, not the last pause.
        QCOMPARE(tools->variablesPanel()->valueOf(QStringLiteral("i")), QStringLiteral("5"));
        QCOMPARE(tools->variablesPanel()->valueOf(QStringLiteral("r")), QStringLiteral("10"));
        // Steps are recorded in an ordinary run too, and the caption tells how many.
        QVERIFY2(tools->variablesPanel()->caption().contains(QStringLiteral("Записано шагов")),
                 qPrintable(tools->variablesPanel()->caption()));
    }

    // "Стоп" ends a program that never ends; what it wrote stays in the dock.
    void stopEndlessProgram()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Бесконечно"), {linux});
        QStandardItem* programs = descendantOfKind(window->hostModel()->deviceItem(linux), PROGRAMS);
        QVERIFY(pressAdd(window.get(), programs));
        cAlgEditor* editor = currentAlgEditor(window.get());
        // The first branch goes back to itself for ever.
        setBranchTarget(editor, 0, QStringLiteral("Ветвь 1"));
        // The flush after each line lets the text reach the dock while the program is still
        // running; otherwise it could wait in the program's own buffer.
        appendAction(editor, 0, QStringLiteral("Тик"), QStringLiteral("printf(\"тик\\n\"); fflush(stdout);"));
        RunTools* tools = window->runTools();
        tools->runAction()->trigger();
        QVERIFY(!tools->argumentsDialog()); // a program takes no arguments
        // Two lines in a row show that the branch really came back to itself, so the program is
        // looping when it is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(tools->outputPanel()->plainText().contains(QStringLiteral("тик\nтик\n")), runTimeout);
        QVERIFY(tools->currentRun()->isRunning());
        QVERIFY(tools->stopAction()->isEnabled());
        // Running and not paused, there is nothing to continue, and a second run cannot be started
        // beside the first.
        QVERIFY(!tools->runAction()->isEnabled());
        tools->stopAction()->trigger();
        QVERIFY(waitFinished(tools));
        // The panel adds output in batches, so whatever is still waiting is put in before the text
        // is read.
        tools->outputPanel()->flush();
        QVERIFY(tools->outputPanel()->plainText().contains(QStringLiteral("тик\n")));
        QVERIFY(!tools->stopAction()->isEnabled());
        QVERIFY(tools->runAction()->isEnabled());
        // However much it wrote, the dock got it in a few batches, not a signal per line.
        QVERIFY(tools->outputPanel()->batchCount() < tools->outputPanel()->plainText().count(QLatin1Char('\n')));
    }

    // A line typed into the dock reaches the program's standard input; what it writes to standard
    // error is told apart from its standard output.
    void inputAndStandardError()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Ввод"), {linux});
        QStandardItem* programs = descendantOfKind(window->hostModel()->deviceItem(linux), PROGRAMS);
        QVERIFY(pressAdd(window.get(), programs));
        cAlgEditor* editor = currentAlgEditor(window.get());
        setBranchTarget(editor, 0, QStringLiteral("Ветвь 2"));
        // The question goes to standard error and the answer to standard output, so one run gives
        // text from both streams. fgets() keeps the line's newline, which is why the greeting
        // needs none of its own.
        appendAction(editor, 0, QStringLiteral("Спросить"),
                     QStringLiteral("char line[64]; fprintf(stderr, \"имя?\\n\"); fflush(stderr);"
                                    " if (fgets(line, sizeof line, stdin)) printf(\"здравствуй, %s\", line);"));
        RunTools* tools = window->runTools();
        cOutputPanel* output = tools->outputPanel();
        // There is no program to read a line yet, so the field is closed; it opens during the run
        // and closes again after it.
        QVERIFY(!output->input()->isEnabled());
        tools->runAction()->trigger();
        // Seeing the question shows that the program has started and is about to read, so the line
        // is typed at the right time.
        QTRY_VERIFY_WITH_TIMEOUT(output->plainText().contains(QStringLiteral("имя?")), runTimeout);
        QVERIFY(output->input()->isEnabled());
        output->input()->setText(QStringLiteral("Тарвик"));
        QTest::keyClick(output->input(), Qt::Key_Return);
        // The field is emptied once the line is sent, ready for the next one.
        QVERIFY(output->input()->text().isEmpty());
        QVERIFY(waitFinished(tools));
        output->flush();
        const QString text = output->plainText();
        QVERIFY2(text.contains(QStringLiteral("здравствуй, Тарвик\n")), qPrintable(text));
        QVERIFY(!output->input()->isEnabled());

        // The colour of a character of each stream.
        const auto colourAt = [output](const QString& what) {
            // A text that is not found gives a null cursor, and so an invalid colour. The validity
            // check below needs that, or a missing text could pass for a different colour.
            QTextCursor cursor = output->text()->document()->find(what);
            return cursor.isNull() ? QColor() : cursor.charFormat().foreground().color();
        };
        const QColor error = colourAt(QStringLiteral("имя?"));
        const QColor normal = colourAt(QStringLiteral("здравствуй"));
        QVERIFY(error.isValid() && normal.isValid());
        QVERIFY(error != normal);
    }

    // A crash names its signal and makes the element that was executing current.
    void divisionByZero()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Деление"), {linux});
        QStandardItem* functions = descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS);
        QVERIFY(pressAdd(window.get(), functions));
        cAlgEditor* editor = currentAlgEditor(window.get());
        addVariable(editor, 1, QStringLiteral("a"), QStringLiteral("ЦЕЛ(32)"));
        addVariable(editor, 1, QStringLiteral("b"), QStringLiteral("ЦЕЛ(32)"));
        addVariable(editor, 2, QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
        QStandardItem* divide = appendAction(editor, 0, QStringLiteral("Делить"), QStringLiteral("*r = a / b;"));
        // Never reached in this run, as the division before it crashes. It is there to be the
        // selected element when the run starts.
        QStandardItem* after = appendAction(editor, 0, QStringLiteral("Потом"), QStringLiteral("*r = *r + 1;"));
        setBranchTarget(editor, 0, QStringLiteral("Ветвь 2"));
        RunTools* tools = window->runTools();
        // Selects the wrong element on purpose, so the last comparison can hold only if the crash
        // itself moved the selection to the division.
        diagramView(editor)->setCurrentIndex(after->index());
        tools->runAction()->trigger();
        // 7 / 0 in integers raises SIGFPE here, and the signal's name is expected both in the
        // status bar and in the output.
        QVERIFY(answerArguments(tools, {{QStringLiteral("a"), QStringLiteral("7")}, {QStringLiteral("b"), QStringLiteral("0")}}));
        QVERIFY(waitFinished(tools));
        const QString status = window->statusBar()->currentMessage();
        QVERIFY2(status.contains(QStringLiteral("SIGFPE")), qPrintable(status));
        QVERIFY(tools->outputPanel()->plainText().contains(QStringLiteral("SIGFPE")));
        QCOMPARE(diagramView(editor)->currentIndex(), divide->index());
    }

    // A unit that does not build: its problems in the "Проблемы" dock, nothing run.
    void buildFailure()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Сломано"), {linux});
        QStandardItem* programs = descendantOfKind(window->hostModel()->deviceItem(linux), PROGRAMS);
        QVERIFY(pressAdd(window.get(), programs));
        cAlgEditor* editor = currentAlgEditor(window.get());
        setBranchTarget(editor, 0, QStringLiteral("Ветвь 2"));
        // Not valid C, so the compiler must refuse it and there is no program to start.
        appendAction(editor, 0, QStringLiteral("Сломано"), QStringLiteral("int x = ;"));
        RunTools* tools = window->runTools();
        tools->runAction()->trigger();
        // The dock is found by its object name. Its becoming visible is the sign that the build
        // has failed and been reported.
        auto* dock = window->findChild<QDockWidget*>(QStringLiteral("problemsDockWidget"));
        QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), runTimeout);
        // A run object may or may not exist after a failed build. If there is one, it has to come
        // to its end before the results are checked.
        if (tools->currentRun())
            QVERIFY(waitFinished(tools));
        QVERIFY(!window->problemsPanel()->problems().isEmpty());
        QCOMPARE(window->problemsPanel()->problems().first().severity, CheckProblem::Error);
        // This is the line that a program's normal end writes, as functionWithArguments() checks,
        // so its absence shows that none ran to its end.
        QVERIFY(!tools->outputPanel()->plainText().contains(QStringLiteral("Программа завершилась")));
    }

    // A breakpoint is saved with its item and comes back on the same element; a project without
    // breakpoints is saved byte for byte as before.
    void breakpointInProjectFile()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(860, 650));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Файл"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        QTemporaryDir dir;
        // Three saves of one project: before the breakpoint, with it and after it is taken away.
        // The first and the last must be equal.
        const QString plain = dir.filePath(QStringLiteral("plain.xml"));
        const QString marked = dir.filePath(QStringLiteral("marked.xml"));
        const QString cleared = dir.filePath(QStringLiteral("cleared.xml"));
        QVERIFY(window->writeProject(plain));
        // The bare word is searched for, so even an empty list of breakpoints in the file would be
        // noticed.
        QVERIFY(!readFile(plain).contains("breakpoint"));

        RunTools* tools = window->runTools();
        vpl::cAlgView* view = diagramView(f.editor);
        view->setCurrentIndex(f.body->index());
        tools->breakpointAction()->trigger();
        QVERIFY(window->isWindowModified());
        QVERIFY(window->writeProject(marked));
        QVERIFY(readFile(marked).contains("<breakpoints>"));
        // Saving clears the modified state, so the next check tests the removal alone.
        QVERIFY(!window->isWindowModified());
        tools->breakpointAction()->trigger();
        QVERIFY(window->isWindowModified()); // taking it away is a change too
        QVERIFY(window->writeProject(cleared));
        // Compared byte for byte: a breakpoint that was set and removed leaves no trace in the
        // file.
        QCOMPARE(readFile(cleared), readFile(plain));

        QString reason;
        // The window's own project has no breakpoint at this point, so the one found below can
        // only have come from the file.
        QVERIFY2(window->readProject(marked, &reason), qPrintable(reason));
        // Looked up again by id, because the document, editor and items in f belong to the project
        // that was replaced.
        auto* document = qobject_cast<cAlgDocument*>(window->project()->document(f.id));
        QVERIFY(document);
        QCOMPARE(document->breakpoints().size(), 1);
        // The element is recognised by its text, since indexes from before the reading say nothing
        // about the new model.
        QCOMPARE(document->breakpoints().first().data(Qt::DisplayRole).toString(), QStringLiteral("Прибавить"));
        // Opens the item's editor without asking for a particular element, so that its view can be
        // checked for the mark.
        window->showElement(f.id, QPersistentModelIndex());
        auto* editor = qobject_cast<cAlgEditor*>(window->registeredEditor(f.id));
        QVERIFY(editor);
        QCOMPARE(editor->algorithmView()->breakpointMarkCount(), 1);
        // Neither reading the breakpoint nor showing its mark may count as a change by the user.
        QVERIFY(!window->isWindowModified());
    }
};

QTEST_MAIN(tst_runwindow)
#include "tst_runwindow.moc"
