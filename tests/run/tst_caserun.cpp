/*
 * Runs the test cases of scenario diagrams and checks what comes back: a verdict and message per
 * case, coverage marks, the cases' place in the project file and on the undo stack, and the tool's
 * exit codes and reports. The engine tests go through runCases, which builds a project, makes a
 * run unit of it, starts a cCaseRun and waits for its finished signal. The command-line tests
 * start the program at TARVIK_GEN_PATH and read its output. Rows of a data-driven test are read
 * back by column name and type, so a _data method and its test have to change together.
 */
#include "runScenarios.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "run/cCaseRun.h"
#include "run/runCoverage.h"
#include "run/runUnit.h"
#include "vpl/cAlgItem.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include "support/toolProcess.h"
#include <QtTest>

using runScenarios::Kind;
using Verdict = CaseOutcome::Verdict;

// QtTest keeps column values as variants, so both types need this declaration before the first
// addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QVector<TestCase>)

namespace {

// Fills only the name, the inputs and the outputs. Whatever else a case can check (standard
// output, result, tolerance) keeps the defaults of TestCase until a test sets it on the returned
// copy.
TestCase makeCase(const QString& name, const TestCase::Values& inputs, const TestCase::Values& outputs)
{
    TestCase c;
    c.name = name;
    c.inputs = inputs;
    c.outputs = outputs;
    return c;
}

// A list with a single name and value. Cases with two inputs, such as the divisions, write the
// list out themselves.
TestCase::Values values(const QString& name, const QString& value)
{
    return {qMakePair(name, value)};
}

// Runs the cases on a project that lives only as long as this call. A caller that needs the item's
// ID afterwards, as coverage() does, gets a copy of the unit through unitOut. A scenario that
// cannot be built, a unit that cannot be made and a run that does not report in time all give a
// default Result.
cCaseRun::Result runCases(Kind kind, const QVector<TestCase>& cases, bool coverage, int limitMs = 3000,
                          RunUnit* unitOut = nullptr)
{
    cProject project;
    cAlgDocument* f = runScenarios::build(project, kind);
    RunUnit unit;
    QList<CheckProblem> problems;
    // The null test has to come first, since the second half asks the document for its ID.
    if (!f || !RunUnit::make(project, f->id(), &unit, &problems))
        return cCaseRun::Result();
    // Handed over before the run starts, so the caller has the unit even when the wait below runs
    // out.
    if (unitOut)
        *unitOut = unit;
    cCaseRun run;
    run.setTimeLimitMs(limitMs);
    run.setCoverage(coverage);
    // The spy records only what is emitted after it was connected, so it has to exist before
    // start().
    QSignalSpy done(&run, &cCaseRun::finished);
    run.start(unit, cases);
    // Waiting spins the event loop, which lets the signal arrive. The minute bounds the wait for
    // all cases together; limitMs is the run's own limit.
    if (!done.wait(60000))
        return cCaseRun::Result();
    // The first emission of the signal, and in it the first argument, which the spy holds as a
    // variant.
    return done.first().first().value<cCaseRun::Result>();
}

// The coverage mark of the element of the run item with that text.
QString markOf(const cCaseRun::Result& result, const RunUnit& unit, const QString& text)
{
    // The first element with the text decides, so the texts a test asks for should be unique
    // within the scenario.
    for (const RunCoverage::Element& e : result.coverage.elementsOf(unit.itemId))
        if (e.text == text)
            switch (RunCoverage::markOf(e)) {
            case RunCoverage::Mark::Reached: return QStringLiteral("green");
            case RunCoverage::Mark::Partly: return QStringLiteral("orange");
            case RunCoverage::Mark::Missed: return QStringLiteral("red");
            }
    // No element has the text. Being none of the three colours, this makes a mistyped text in a
    // data row fail the comparison.
    return QStringLiteral("absent");
}

} // namespace

Q_DECLARE_METATYPE(cCaseRun::Result)

class tst_CaseRun : public QObject
{
    Q_OBJECT

private slots:
    // The spy in runCases stores the signal's argument by its metatype, so the type is registered
    // before the first test runs.
    void initTestCase() { qRegisterMetaType<cCaseRun::Result>(); }
    void verdicts_data();
    void verdicts();
    void faultsFailAloneAndTheOthersRun();
    void reals_data();
    void reals();
    void coverage_data();
    void coverage();
    void globalsStartAfreshInEachCase();
    void casesGoThroughTheFile();
    void caseEditsAreUndoSteps();
    void commandLine_data();
    void commandLine();
    void examplesPass_data();
    void examplesPass();
};

void tst_CaseRun::verdicts_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QVector<TestCase>>("cases");
    // Kept as plain integers, which the test data can hold and a failed comparison can print
    // without declaring anything for Verdict.
    QTest::addColumn<QList<int>>("expected"); // Verdict per case
    QTest::addColumn<QString>("message");     // a part of the first failing case's message

    const auto r = [](const QString& v) { return values(QStringLiteral("r"), v); };
    // The second case expects a wrong value on purpose: for a=-3 the diagram gives -1, and the
    // message has to show both the 5 asked for and the -1 received.
    QTest::newRow("values pass and fail") << Kind::Fork
                                          << QVector<TestCase>{makeCase("плюс", values("a", "5"), r("1")),
                                                               makeCase("минус", values("a", "-3"), r("5"))}
                                          << QList<int>{int(Verdict::Passed), int(Verdict::Failed)}
                                          << QStringLiteral("r: ожидалось 5, получено -1");
    TestCase out = makeCase("вывод", values("a", "0"), r("0"));
    out.checksOutput = true;
    out.output = QStringLiteral("a=0\n");
    // The copy differs in the expected text alone. Its r still matches, so the failure can come
    // only from the output check.
    TestCase wrongOut = out;
    wrongOut.output = QStringLiteral("a=1\n");
    // The message shows a line end as a visible sign, so texts that differ only in their line ends
    // can be told apart.
    QTest::newRow("standard output") << Kind::Spin << QVector<TestCase>{out, wrongOut}
                                     << QList<int>{int(Verdict::Passed), int(Verdict::Failed)}
                                     << QStringLiteral("Вывод: ожидалось «a=1⏎», получено «a=0⏎»");
    // A value that is no number, then a missing parameter, then a good case. The expected message
    // belongs to the first one; the last shows that refused inputs do not keep later cases from
    // running.
    QTest::newRow("inputs that do not fit") << Kind::Fork
                                            << QVector<TestCase>{makeCase("буква", values("a", "x"), r("1")),
                                                                 makeCase("нет a", values("b", "1"), r("1")),
                                                                 makeCase("плюс", values("a", "2"), r("1"))}
                                            << QList<int>{int(Verdict::Failed), int(Verdict::Failed), int(Verdict::Passed)}
                                            << QStringLiteral("не целое число");
    QTest::newRow("no such output") << Kind::Fork
                                    << QVector<TestCase>{makeCase("q", values("a", "1"), values("q", "1"))}
                                    << QList<int>{int(Verdict::Failed)} << QStringLiteral("Нет выходного параметра «q»");
}

void tst_CaseRun::verdicts()
{
    QFETCH(Kind, kind);
    QFETCH(QVector<TestCase>, cases);
    QFETCH(QList<int>, expected);
    QFETCH(QString, message);
    const cCaseRun::Result result = runCases(kind, cases, false);
    QCOMPARE(int(result.status), int(cCaseRun::Result::Status::Finished));
    // Compared before the loop, which indexes both lists by the same i.
    QCOMPARE(result.cases.size(), expected.size());
    QString firstFailure;
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(int(result.cases.at(i).verdict), expected.at(i));
        // Only the first failing case leaves its message, so the order of the cases in a row
        // decides which text is tested.
        if (!result.cases.at(i).passed() && firstFailure.isEmpty())
            firstFailure = result.cases.at(i).message;
    }
    // Every row has a failing case and a message that is not empty, so a run without any failure
    // text fails here too.
    QVERIFY2(firstFailure.contains(message), qPrintable(firstFailure));
}

// A division by zero and an endless loop each fail their own case; every other case still runs.
void tst_CaseRun::faultsFailAloneAndTheOthersRun()
{
    const auto r = [](const QString& v) { return values(QStringLiteral("r"), v); };
    TestCase byZero = makeCase("на ноль", {qMakePair(QStringLiteral("a"), QStringLiteral("1")),
                                           qMakePair(QStringLiteral("b"), QStringLiteral("0"))}, r("0"));
    TestCase fine = makeCase("шесть на два", {qMakePair(QStringLiteral("a"), QStringLiteral("6")),
                                              qMakePair(QStringLiteral("b"), QStringLiteral("2"))}, r("3"));
    // Good and crashing cases alternate, so a case has to pass right after a crash, and this twice
    // in one run.
    cCaseRun::Result result = runCases(Kind::Divide, {fine, byZero, fine, byZero, fine}, false);
    QCOMPARE(result.cases.size(), 5);
    for (int i : {0, 2, 4})
        QVERIFY2(result.cases.at(i).passed(), qPrintable(result.cases.at(i).message));
    for (int i : {1, 3}) {
        QCOMPARE(int(result.cases.at(i).verdict), int(Verdict::Crashed));
        // The message has to carry the cause, the signal and the element, as it is what a user
        // sees of the crash.
        QVERIFY2(result.cases.at(i).message.contains(QStringLiteral("Деление на ноль (SIGFPE) в элементе «Разделить»")),
                 qPrintable(result.cases.at(i).message));
    }

    QElapsedTimer clock;
    clock.start();
    // With a=1 the diagram loops for ever and with a=0 it ends. The second case passes although
    // the first used up its whole 300 ms, so the limit holds for each case by itself.
    result = runCases(Kind::Spin, {makeCase("навсегда", values("a", "1"), r("0")), makeCase("сразу", values("a", "0"), r("0"))},
                      false, 300);
    QCOMPARE(int(result.cases.at(0).verdict), int(Verdict::TimedOut));
    // Checks that some element is named but not which one, as that depends on the moment the time
    // ran out.
    QVERIFY2(result.cases.at(0).message.contains(QStringLiteral("в элементе")), qPrintable(result.cases.at(0).message));
    QVERIFY2(result.cases.at(1).passed(), qPrintable(result.cases.at(1).message));
}

void tst_CaseRun::reals_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("passes");
    // 0.3333 is about 0.00003 away from a third, well within 0.001, and the decimal comma is
    // accepted. In the next row 0.33 is about 0.0033 away and fails.
    QTest::newRow("within") << QStringLiteral("0,3333") << 0.001 << true;
    QTest::newRow("outside") << QStringLiteral("0.33") << 0.001 << false;
    // Seventeen significant digits name one double, here the one nearest to 1/3, so equality holds
    // even with a tolerance of zero.
    QTest::newRow("exact without tolerance") << QStringLiteral("0.33333333333333331") << 0.0 << true;
    QTest::newRow("close is not enough without one") << QStringLiteral("0.3333") << 0.0 << false;
}

void tst_CaseRun::reals()
{
    QFETCH(QString, expected);
    QFETCH(double, tolerance);
    QFETCH(bool, passes);
    TestCase c = makeCase("треть", values("x", "1"), values("r", expected));
    c.tolerance = tolerance;
    const cCaseRun::Result result = runCases(Kind::Third, {c}, false);
    QCOMPARE(result.cases.size(), 1);
    // Compared with the expected flag in both directions: a value that passes when it should not
    // is a failure as well.
    QVERIFY2(result.cases.at(0).passed() == passes, qPrintable(result.cases.at(0).message));
}

void tst_CaseRun::coverage_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("inputs"); // one case per value of the first input
    QTest::addColumn<QStringList>("marks");  // "text=colour"
    QTest::addColumn<int>("percent"); // elements and ways reached, the branch's address among them

    // Two positive inputs take the same way, so the second adds nothing. The fork was reached but
    // left one way only, which makes it orange and not green.
    QTest::newRow("fork one way") << Kind::Fork << QStringList{"5", "7"}
                                  << QStringList{"Положительное?=orange", "Да=green", "Нет=red"} << 66;
    QTest::newRow("fork both ways") << Kind::Fork << QStringList{"5", "-1"}
                                    << QStringList{"Положительное?=green", "Да=green", "Нет=green"} << 100;
    // With n=0 the reset, the loop test and the closing address are reached, and one of the loop's
    // two ways. The body and the way into it are missed: 4 of 6 is 66.7, cut to 66.
    QTest::newRow("loop never entered") << Kind::LoopSum << QStringList{"0"}
                                        << QStringList{"Обнулить=green", "Пока i не больше n=orange", "Прибавить=red"} << 66;
    QTest::newRow("loop both ways") << Kind::LoopSum << QStringList{"0", "3"}
                                    << QStringList{"Пока i не больше n=green", "Прибавить=green"} << 100;
    // No case gives the value 3, so its action stays red and the switch counts as partly covered.
    QTest::newRow("switch case never chosen") << Kind::Switch << QStringList{"1", "2"}
                                              << QStringList{"По значению=orange", "Один=green", "Два=green", "Три=red"}
                                              << 77;
}

void tst_CaseRun::coverage()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, marks);
    QFETCH(int, percent);
    // The scenarios name their input differently: LoopSum takes n, the other kinds used here take
    // a.
    const QString input = kind == Kind::LoopSum ? QStringLiteral("n") : QStringLiteral("a");
    QVector<TestCase> cases;
    // The cases expect no outputs, so a case passes once it runs to its end, and the comparison
    // with 0 failures below shows that the marks come from complete runs.
    for (const QString& value : inputs)
        cases << makeCase(value, values(input, value), {});
    RunUnit unit;
    const cCaseRun::Result result = runCases(kind, cases, true, 3000, &unit);
    QCOMPARE(result.failed(), 0);
    for (const QString& mark : marks) {
        // Split at the first equals sign, with everything after it taken as the colour, so an
        // element's text in these rows must not contain one.
        const QString text = mark.section(QLatin1Char('='), 0, 0);
        QCOMPARE(markOf(result, unit, text), mark.section(QLatin1Char('='), 1));
    }
    QCOMPARE(result.coverage.totalsOf(unit.itemId).percent(), percent);
}

// A case that changes a global leaves none of it to the next: each starts as the first did.
void tst_CaseRun::globalsStartAfreshInEachCase()
{
    // Three copies of one case without inputs: nothing tells them apart, so each has to give the 8
    // that the first one gives.
    const TestCase twice = makeCase("8", {}, values("r", "8"));
    const cCaseRun::Result result = runCases(Kind::Platform, {twice, twice, twice}, false);
    QCOMPARE(result.cases.size(), 3);
    for (const CaseOutcome& outcome : result.cases)
        QVERIFY2(outcome.passed(), qPrintable(outcome.message));
}

// Saved after the diagram only when there are any, read back whole; older files have none.
void tst_CaseRun::casesGoThroughTheFile()
{
    QTemporaryDir dir;
    cProject project;
    cAlgDocument* f = runScenarios::build(project, Kind::Fork);
    QVERIFY(f);
    // Written before any case is set. It is the reference that the last file of this test is
    // compared with, byte by byte.
    const QString plain = dir.filePath(QStringLiteral("plain.xml"));
    QString reason;
    QVERIFY2(ProjectFileWriter(project).write(plain, &reason), qPrintable(reason));

    // Quotes, angle brackets and an ampersand have a meaning in XML, so the name comes back whole
    // only if it is escaped on the way out.
    TestCase full = makeCase(QStringLiteral("всё сразу \"<&>\""), values("a", "5"), values("r", "1"));
    full.checksResult = true;
    full.result = QStringLiteral("0");
    full.tolerance = 0.25;
    full.checksOutput = true;
    // The bell is a control character that XML 1.0 does not allow even as a character reference,
    // so the file needs its own way to hold it. The tab and the line ends must survive as well.
    full.output = QStringLiteral("строка\n\tи звонок \a\n");
    // The second case has a name and nothing else, to show that an empty case is not dropped.
    const QVector<TestCase> cases{full, makeCase(QStringLiteral("пустой"), {}, {})};
    f->setTestCases(cases, QStringLiteral("Тесты"));
    const QString with = dir.filePath(QStringLiteral("with.xml"));
    QVERIFY2(ProjectFileWriter(project).write(with, &reason), qPrintable(reason));

    // Read into a second project, so that what is compared comes from the file and not from the
    // document in memory.
    cProject reread;
    ProjectFileReader reader(reread);
    QVERIFY2(reader.read(with), qPrintable(reader.errorString()));
    auto* back = qobject_cast<cAlgDocument*>(reread.document(f->id()));
    QVERIFY(back);
    QCOMPARE(back->testCases(), cases);

    // Without cases the file is what it was before there were any.
    f->setTestCases({}, QStringLiteral("Тесты"));
    const QString again = dir.filePath(QStringLiteral("again.xml"));
    QVERIFY2(ProjectFileWriter(project).write(again, &reason), qPrintable(reason));
    // Equal bytes are a stronger demand than equal content: a project whose cases were all removed
    // must leave no empty list behind.
    QFile a(plain);
    QFile b(again);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void tst_CaseRun::caseEditsAreUndoSteps()
{
    cProject project;
    cAlgDocument* f = runScenarios::build(project, Kind::Fork);
    QVERIFY(f);
    // Committed now, this step is part of the count taken next and cannot turn up later as one
    // step too many.
    f->commitPendingEdit(); // the diagram's own last step
    const int before = f->undoStack()->count();
    const TestCase one = makeCase(QStringLiteral("один"), values("a", "1"), values("r", "1"));
    f->setTestCases({one}, QStringLiteral("Добавить тест"));
    f->setTestCases({one, one}, QStringLiteral("Дублировать тест"));
    QCOMPARE(f->undoStack()->count(), before + 2);
    // Setting a list equal to the present one is no edit, so the stack must not grow.
    f->setTestCases({one, one}, QStringLiteral("Ничего"));
    QCOMPARE(f->undoStack()->count(), before + 2);
    // Connected after the edits, so the 3 expected at the end are the two undos and the one redo.
    QSignalSpy changed(f, &cAlgDocument::testCasesChanged);
    f->undoStack()->undo();
    QCOMPARE(f->testCases(), QVector<TestCase>{one});
    f->undoStack()->undo();
    QVERIFY(f->testCases().isEmpty());
    f->undoStack()->redo();
    QCOMPARE(f->testCases(), QVector<TestCase>{one});
    QCOMPARE(changed.count(), 3);
}

// Exit codes rank the outcomes: 0 when all pass, 1 when a case fails, 4 when one crashes, even if
// others only fail, as in the last row. The number of lines in a failing row also matters, because
// commandLine() works out the expected count of report entries from it.
void tst_CaseRun::commandLine_data()
{
    QTest::addColumn<QVector<TestCase>>("cases");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    const auto divide = [](const QString& name, const QString& a, const QString& b, const QString& r) {
        return makeCase(name, {qMakePair(QStringLiteral("a"), a), qMakePair(QStringLiteral("b"), b)}, values("r", r));
    };
    QTest::newRow("all pass") << QVector<TestCase>{divide("шесть", "6", "2", "3"), divide("семь", "7", "7", "1")} << 0
                              << QStringList{"PASS FUNCTION__1 \"шесть\"", "PASS FUNCTION__1 \"семь\"",
                                             "2 cases: 2 passed, 0 failed"};
    QTest::newRow("one fails") << QVector<TestCase>{divide("шесть", "6", "2", "4")} << 1
                               << QStringList{"FAIL FUNCTION__1 \"шесть\": r: ожидалось 4, получено 3"};
    QTest::newRow("one crashes") << QVector<TestCase>{divide("ноль", "1", "0", "0"), divide("шесть", "6", "2", "4")} << 4
                                 << QStringList{"CRASH FUNCTION__1 \"ноль\": Деление на ноль (SIGFPE) в элементе «Разделить»",
                                                "FAIL FUNCTION__1 \"шесть\"", "2 cases: 0 passed, 2 failed"};
}

// As CI runs it: exit code, a line per case, JUnit and Cobertura files their schemas accept.
void tst_CaseRun::commandLine()
{
    QFETCH(QVector<TestCase>, cases);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    cProject project;
    cAlgDocument* f = runScenarios::build(project, Kind::Divide);
    QVERIFY(f);
    f->setTestCases(cases, QStringLiteral("Тесты"));
    const QString file = dir.filePath(QStringLiteral("p.xml"));
    QString reason;
    QVERIFY2(ProjectFileWriter(project).write(file, &reason), qPrintable(reason));
    const QString junit = dir.filePath(QStringLiteral("junit.xml"));
    const QString cobertura = dir.filePath(QStringLiteral("coverage.xml"));
    const ToolRun gen = runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH),
                                          {QStringLiteral("--test"), QStringLiteral("--junit"), junit,
                                           QStringLiteral("--coverage"), cobertura, file});
    QVERIFY2(gen.exitCode == exitCode, QByteArray(gen.out + gen.err).constData());
    for (const QString& line : lines)
        QVERIFY2(QString::fromUtf8(gen.out).contains(line), qPrintable(QString::fromUtf8(gen.out)));

    // Both reports go through the same schema check. The macro has to expand to a string literal,
    // since it is joined with the slash at compile time.
    for (const auto& report : {qMakePair(junit, QStringLiteral("junit.xsd")), qMakePair(cobertura, QStringLiteral("cobertura.xsd"))}) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--schema"),
                    QStringLiteral(TARVIK_SCHEMAS "/") + report.second, report.first});
        QVERIFY2(lint.waitForFinished(30000), "xmllint did not run (Debian libxml2-utils)");
        // The exit code means something only if xmllint ended normally, so that is asked first.
        QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0, lint.readAllStandardError().constData());
    }
    QFile report(junit);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray xml = report.readAll();
    QCOMPARE(xml.count("<testcase "), cases.size());
    // A failing row lists one line per failing case; the crash row also lists the summary line,
    // which is taken off. Its 3 lines so give 2 entries, one error and one failure.
    QCOMPARE(xml.count("<error ") + xml.count("<failure "), exitCode == 0 ? 0 : lines.size() - (exitCode == 4 ? 1 : 0));

    // With a wrong command line nothing runs.
    QCOMPARE(runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH), {QStringLiteral("--test"), QStringLiteral("--list"), file}).exitCode, 2);
    // Asking for a report without a test run is refused like the pair above. Code 2 differs from 1
    // and 4, so a script can tell a wrong call from a failed case.
    QCOMPARE(runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH), {QStringLiteral("--junit"), junit, file}).exitCode, 2);
}

void tst_CaseRun::examplesPass_data()
{
    QTest::addColumn<QString>("file");
    // The summary holds the number of cases in the example, so adding a case to the file means
    // changing the row.
    QTest::addColumn<QString>("summary");
    // Its program's case runs on the simulated chip.
    QTest::newRow("traffic light") << QStringLiteral("traffic_light.xml") << QStringLiteral("4 cases: 4 passed, 0 failed");
    QTest::newRow("sensor filter") << QStringLiteral("sensor_filter.xml") << QStringLiteral("5 cases: 5 passed, 0 failed");
}

// The examples come with cases, and they pass: the dock is filled on first opening, CI has something to run.
void tst_CaseRun::examplesPass()
{
    QFETCH(QString, file);
    QFETCH(QString, summary);
    const ToolRun gen = runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH),
                                          {QStringLiteral("--test"), QStringLiteral(TARVIK_EXAMPLES "/") + file});
    QVERIFY2(gen.exitCode == 0, QByteArray(gen.out + gen.err).constData());
    QVERIFY2(gen.out.contains(summary.toUtf8()), gen.out.constData());
}

// The class is declared in this source file, so its moc output has to be included at the end,
// after the full class definition.
QTEST_MAIN(tst_CaseRun)
#include "tst_caserun.moc"
