// Test cases from the window: the "Тесты" dock as a table to edit, a run going red after the
// diagram is broken and green when it is mended, coverage marks on the diagram and in the tree,
// a case made from a run and a case run step by step.
#include "projectDriver.h"
#include "shellFixture.h"

#include "browser/cProjectDelegate.h"
#include "documents/cAlgDocument.h"
#include "editors/cAlgEditor.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "run/cItemRun.h"
#include "shell/cMainWindow.h"
#include "shell/cRunArgumentsDialog.h"
#include "shell/cTestsPanel.h"
#include "shell/runTools.h"
#include "shell/testTools.h"
#include "vpl/cAlgItem.h"
#include "vpl_view/cAlgView.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUndoGroup>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace driver;
using namespace fixture;

namespace {

const QString linux = QStringLiteral("Linux (симуляция)");
const int runTimeout = 60000; // compiling on a loaded machine

// "Сумма": r = 1 + 2 + … + n; a fork sends n < 0 to "Отрицательное".
struct SumFunction
{
    QString id;
    cAlgEditor* editor = nullptr;
    QStandardItem* body = nullptr;
};

SumFunction addSumFunction(cMainWindow* window)
{
    SumFunction f;
    QStandardItem* item = pressAdd(window, descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS));
    if (!item)
        return f;
    f.id = cProjectModel::itemId(item);
    f.editor = currentAlgEditor(window);
    rename(f.editor, QStringLiteral("Сумма"));
    addVariable(f.editor, 1, QStringLiteral("n"), QStringLiteral("ЦЕЛ(16)"));
    addVariable(f.editor, 2, QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
    addVariable(f.editor, 4, QStringLiteral("i"), QStringLiteral("ЦЕЛ(16)"), 1);
    appendAction(f.editor, 0, QStringLiteral("Начать"), QStringLiteral("*r = 0;"));
    QStandardItem* fork = appendFork(f.editor, 0, QStringLiteral("Отрицательное?"), QStringLiteral("n < 0"));
    appendActionIn(f.editor, fork, 0, QStringLiteral("Минус"), QStringLiteral("*r = -1;"));
    QStandardItem* loop = appendLoop(f.editor, 0, QStringLiteral("Пока i <= n"), QStringLiteral("i <= n"));
    f.body = appendActionIn(f.editor, loop, 0, QStringLiteral("Прибавить"), QStringLiteral("*r = *r + i; i = i + 1;"));
    setBranchTarget(f.editor, 0, QStringLiteral("Ветвь 2"));
    return f;
}

// A case as the user types it into the dock.
void typeCase(cTestsPanel* panel, const QString& name, const QString& inputs, const QString& expected)
{
    panel->addCaseAction()->trigger();
    QTableWidget* table = panel->table();
    const int row = table->rowCount() - 1;
    table->item(row, cTestsPanel::NameColumn)->setText(name);
    table->item(row, cTestsPanel::InputsColumn)->setText(inputs);
    table->item(row, cTestsPanel::ExpectedColumn)->setText(expected);
}

bool runTests(TestTools* tools)
{
    tools->runItemAction()->trigger();
    return QTest::qWaitFor([tools] { return !tools->isRunning(); }, runTimeout);
}

QStringList verdicts(cTestsPanel* panel)
{
    QStringList out;
    for (int row = 0; row < panel->table()->rowCount(); ++row)
        out << panel->table()->item(row, cTestsPanel::VerdictColumn)->text().section(QLatin1Char(':'), 0, 0);
    return out;
}

} // namespace

class tst_testsdock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
    }

    // Cases typed into the table are the item's, each edit one step of its history.
    void tableEdits()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1000, 700));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Тесты"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        cTestsPanel* panel = window->testTools()->panel();
        QCOMPARE(panel->document(), f.editor->algDocument());
        panel->addCaseAction()->trigger();
        cAlgDocument* document = f.editor->algDocument();
        QCOMPARE(document->testCases().size(), 1);
        // A new case names the parameters it needs.
        QCOMPARE(panel->table()->item(0, cTestsPanel::InputsColumn)->text(), QStringLiteral("n = 0"));
        QCOMPARE(panel->table()->item(0, cTestsPanel::ExpectedColumn)->text(), QStringLiteral("r = 0"));
        panel->table()->item(0, cTestsPanel::ExpectedColumn)->setText(QStringLiteral("r = 6; Результат = 1"));
        panel->table()->item(0, cTestsPanel::OutputColumn)->setText(QStringLiteral("a\\nb"));
        const TestCase typed = document->testCases().first();
        QCOMPARE(typed.outputs, (TestCase::Values{qMakePair(QStringLiteral("r"), QStringLiteral("6"))}));
        QVERIFY(typed.checksResult);
        QCOMPARE(typed.result, QStringLiteral("1"));
        QCOMPARE(typed.output, QStringLiteral("a\nb"));
        panel->table()->setCurrentCell(0, 0);
        panel->duplicateCaseAction()->trigger();
        QCOMPARE(panel->table()->rowCount(), 2);
        panel->removeCaseAction()->trigger();
        QCOMPARE(panel->table()->rowCount(), 1);
        // With the table focused the window's undo is the item's: remove, duplicate, output,
        // expected, add, five steps back to none.
        window->testTools()->dock()->show();
        window->activateWindow();
        panel->table()->setFocus();
        QTRY_COMPARE(window->undoGroup()->activeStack(), document->undoStack());
        for (int i = 0; i < 5; ++i)
            window->undoAction()->trigger();
        QCOMPARE(panel->table()->rowCount(), 0);
        document->undoStack()->redo();
        QCOMPARE(panel->table()->rowCount(), 1);
    }

    // Broken diagram: its case goes red, the item is marked in the tree; mended: green again.
    // Coverage marks go on the diagram and go from an element when it is edited.
    void redThenGreen()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1000, 700));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Тесты"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        TestTools* tools = window->testTools();
        cTestsPanel* panel = tools->panel();
        typeCase(panel, QStringLiteral("три"), QStringLiteral("n = 3"), QStringLiteral("r = 6"));
        typeCase(panel, QStringLiteral("ноль"), QStringLiteral("n = 0"), QStringLiteral("r = 0"));
        QVERIFY(runTests(tools));
        QCOMPARE(verdicts(panel), QStringList({"Прошёл", "Прошёл"}));
        cProjectDelegate* delegate = window->projectTreeDelegate();
        QVERIFY(!delegate->itemMark(f.id).color.isValid());
        QVERIFY2(delegate->itemMark(f.id).note.contains(QStringLiteral("все 2 прошли")), qPrintable(delegate->itemMark(f.id).note));
        vpl::cAlgView* view = f.editor->algorithmView();
        // Начать, the fork, Минус, the loop, Прибавить, the address.
        QCOMPARE(view->coverageMarkCount(), 6);
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("coverageLabel"))->text().contains(QStringLiteral("%")));

        setExpression(f.editor, f.body, QStringLiteral("Прибавить"), QStringLiteral("*r = *r + 2 * i; i = i + 1;"));
        QCOMPARE(view->coverageMarkCount(), 5); // the edited element's mark went
        QVERIFY(runTests(tools));
        QCOMPARE(verdicts(panel), QStringList({"Не прошёл", "Прошёл"}));
        QVERIFY2(panel->table()->item(0, cTestsPanel::VerdictColumn)->text().contains(QStringLiteral("ожидалось 6, получено 12")),
                 qPrintable(panel->table()->item(0, cTestsPanel::VerdictColumn)->text()));
        QVERIFY(delegate->itemMark(f.id).color.isValid());

        // Not C at all: nothing runs, every case says so.
        setExpression(f.editor, f.body, QStringLiteral("Прибавить"), QStringLiteral("*r = ;"));
        QVERIFY(runTests(tools));
        QCOMPARE(verdicts(panel), QStringList({"Не прошёл", "Не прошёл"}));
        QVERIFY2(panel->table()->item(1, cTestsPanel::VerdictColumn)->text().contains(QStringLiteral("Не собрано")),
                 qPrintable(panel->table()->item(1, cTestsPanel::VerdictColumn)->text()));

        setExpression(f.editor, f.body, QStringLiteral("Прибавить"), QStringLiteral("*r = *r + i; i = i + 1;"));
        QVERIFY(runTests(tools));
        QCOMPARE(verdicts(panel), QStringList({"Прошёл", "Прошёл"}));
        QVERIFY(!delegate->itemMark(f.id).color.isValid());
    }

    // "Добавить как тест" keeps the last run; "Пошагово" runs a case pausing at its first element.
    void fromRunAndStepByStep()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1000, 700));
        QVERIFY(window);
        window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Тесты"), {linux});
        const SumFunction f = addSumFunction(window.get());
        QVERIFY(f.body);
        RunTools* run = window->runTools();
        QVERIFY(!run->addAsTestAction()->isEnabled());
        run->runAction()->trigger();
        QTRY_VERIFY(run->argumentsDialog());
        run->argumentsDialog()->field(QStringLiteral("n"))->setText(QStringLiteral("4"));
        run->argumentsDialog()->accept();
        QVERIFY(QTest::qWaitFor([run] { return run->currentRun() && !run->currentRun()->isRunning(); }, runTimeout));
        QVERIFY(run->addAsTestAction()->isEnabled());
        run->addAsTestAction()->trigger();
        cAlgDocument* document = f.editor->algDocument();
        QCOMPARE(document->testCases().size(), 1);
        const TestCase made = document->testCases().first();
        QCOMPARE(made.inputs, (TestCase::Values{qMakePair(QStringLiteral("n"), QStringLiteral("4"))}));
        QCOMPARE(made.outputs, (TestCase::Values{qMakePair(QStringLiteral("r"), QStringLiteral("10"))}));
        QVERIFY(runTests(window->testTools()));
        QCOMPARE(verdicts(window->testTools()->panel()), QStringList({"Прошёл"}));

        cTestsPanel* panel = window->testTools()->panel();
        panel->table()->setCurrentCell(0, 0);
        QVERIFY(window->testTools()->stepCaseAction()->isEnabled());
        window->testTools()->stepCaseAction()->trigger();
        QVERIFY(QTest::qWaitFor([run] { return run->currentRun() && run->currentRun()->isPaused(); }, runTimeout));
        run->stop();
        QVERIFY(QTest::qWaitFor([run] { return !run->currentRun()->isRunning(); }, runTimeout));
    }
};

QTEST_MAIN(tst_testsdock)
#include "tst_testsdock.moc"
