/*
 * Runs single items of scenario projects on this computer in two ways and compares them: through
 * the command-line tool with runGen, and through the engine class cItemRun with runEngine. Most
 * tests begin with prepare(), which writes a scenario to a file for the tool and makes the RunUnit
 * for the engine, so both work from the same diagram. runEngine spins an event loop until the run
 * reports its end, and a test steers the run from within the onPause callback. Elements and
 * variables are looked up by the text a user sees, which keeps numbers out of the expectations.
 * The tests on examples need the source tree as working directory.
 */
#include "runScenarios.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "run/cItemRun.h"
#include "run/runUnit.h"

#include <QDir>
#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "support/toolProcess.h"

#include <QtTest>

#include <csignal>

using runScenarios::Kind;

// Needed for the Kind columns of the data-driven tests, which QtTest keeps as variants.
Q_DECLARE_METATYPE(runScenarios::Kind)

namespace {

using Gen = ToolRun;

// One call of the tool with its exit code, output and error output. The input is what the program
// under test finds on its standard input; by default there is none.
Gen runGen(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    return runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH), arguments, input);
}

// What the engine gave: the result, the elements run, the output, the pauses met on the way.
struct EngineRun
{
    RunResult result;
    // Taken from the steps the engine kept. With a record limit set these are fewer than the
    // elements that ran.
    QVector<int> elements;
    QByteArray out;
    QByteArray err;
    // Stays false when the guard timer and not the engine ended the wait, which tells a run that
    // never reported from one that reported a failure.
    bool finished = false;
};

// Runs to the end; onPause answers each pause (by resuming, stepping, or stopping).
EngineRun runEngine(cItemRun& run, const RunUnit& unit, const QHash<QString, QString>& arguments,
                    cItemRun::Mode mode = cItemRun::Mode::Run, const std::function<void(int)>& onPause = {})
{
    // Every connection below has the loop as its context object and ends with it. A test can
    // therefore run the same cItemRun again without an earlier call's lambdas writing to locals
    // that are gone.
    EngineRun got;
    QEventLoop loop;
    QObject::connect(&run, &cItemRun::output, &loop, [&](const QByteArray& bytes, bool isError) {
        (isError ? got.err : got.out) += bytes;
    });
    // Without a callback each pause is answered at once, as a run left paused would never reach
    // its end.
    QObject::connect(&run, &cItemRun::paused, &loop, [&](int step) {
        if (onPause)
            onPause(step);
        else
            run.resume();
    });
    QObject::connect(&run, &cItemRun::finished, &loop, [&](const RunResult& result) {
        got.result = result;
        got.finished = true;
        loop.quit();
    });
    // A guard against a run that never reports its end. It is longer than the time limits the
    // tests set on a run, so those come into play first.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // Started only after everything is connected, so no early signal is missed.
    run.start(unit, arguments, mode);
    loop.exec();
    // The trace is still there after the end of the run. It is read only now, when no more steps
    // can be added.
    for (int s = 0; s < run.stepCount(); ++s)
        got.elements << run.elementAt(s);
    return got;
}

// Turns the "n=10" notation of the data rows into what the engine takes. The split is at the first
// equals sign, so a value may contain further ones; of two pairs with the same name the later
// wins.
QHash<QString, QString> argumentsOf(const QStringList& pairs)
{
    QHash<QString, QString> out;
    for (const QString& pair : pairs)
        out.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return out;
}

// The same pairs for the tool: "n=10" becomes the two arguments --arg and n=10.
QStringList genArguments(const QStringList& pairs)
{
    QStringList out;
    for (const QString& pair : pairs)
        out << QStringLiteral("--arg") << pair;
    return out;
}

// Elements are numbered from 1, which leaves 0 free to mean that none has this text. With equal
// texts the first one counts.
int numberOf(const RunUnit& unit, const QString& text)
{
    for (const RunElement& element : unit.elements)
        if (element.text == text)
            return element.number;
    return 0;
}

// Processes other than this one whose environment carries TARVIK_TEST_MARK=mark: what a run left.
int marked(const QByteArray& mark)
{
    const QByteArray wanted = "TARVIK_TEST_MARK=" + mark;
    int count = 0;
    // Each process has a folder here named by its number; other folders are passed over.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // The conversion runs first and sets the flag, which is then tested for names that are no
        // number. This process is left out because it is the one that sets the mark.
        if (entry.toLongLong(&number) == QCoreApplication::applicationPid() || !number)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        // The entries are separated by zero bytes and compared whole, so the mark 77-1 is not
        // found in a process marked 77-10. A process that ended since the listing cannot be opened
        // and does not count.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(wanted))
            ++count;
    }
    return count;
}

// The index also fits the lists that valuesAt and changedAt return, which follow the order of the
// unit's variables. It is -1 if no variable is shown under this name, and tests check that before
// they index with it.
int indexOf(const RunUnit& unit, const QString& shownName)
{
    for (int i = 0; i < unit.variables.size(); ++i)
        if (unit.variables.at(i).shownName == shownName)
            return i;
    return -1;
}

} // namespace

// Items run on this computer: through tarvik_gen --run as a script runs it, and through the
// engine the window drives. The results are what the diagrams mean, worked out by hand.
class tst_Run : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void diagrams_data();
    void diagrams();
    void endlessRunStoppedAtItsLimit();
    void faultsNamedWithTheirElement_data();
    void faultsNamedWithTheirElement();
    void breakpointsStopAtTheirElement();
    void steppingBackShowsEarlierValues();
    void stopWhilePaused();
    void pauseBeyondTheKeptTrace();
    void pausedTimeIsNotCounted();
    void outputKeptUpToItsCap();
    void badInput_data();
    void badInput();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void argumentValues_data();
    void argumentValues();
    void valueTexts_data();
    void valueTexts();
    void platformVariablesArePlainVariables();
    void inputReachesTheProgram();
    void examplesRunInstrumented();
    void returnValueReported();
    void nothingOutlivesTheRun_data();
    void nothingOutlivesTheRun();
    void compilerInsideItsLimits_data();
    void compilerInsideItsLimits();
    void forgedFaultReportIgnored();

private:
    // Builds the scenario into `project`, writes it to a file and makes its unit.
    bool prepare(cProject& project, Kind kind, QString* file, RunUnit* unit, bool library = false);

    // Holds the project files of all tests and goes away with the test object, so no test has to
    // delete its own.
    QTemporaryDir m_dir;
    // Counts up over all tests, so that each call of prepare() gets a file name of its own in the
    // shared folder.
    int m_files = 0;
};

void tst_Run::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a computer without a compiler shows
    // no failures.
    if (QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty())
        QSKIP("No host C compiler (cc): nothing can run.");
    // The tests open files by relative paths, so the working directory is checked once here and
    // not left to fail somewhere later.
    QVERIFY2(QFile::exists(QStringLiteral("etc/platforms.xml")), "tests run in the source tree");
    QVERIFY(m_dir.isValid());
}

// The file and the unit describe the same project, which lets a test hold the tool's answer
// against the engine's. The caller owns the project. On false, the unit must not be used.
bool tst_Run::prepare(cProject& project, Kind kind, QString* file, RunUnit* unit, bool library)
{
    cAlgDocument* document = runScenarios::build(project, kind, library);
    if (!document)
        return false;
    *file = m_dir.filePath(QStringLiteral("run%1.xml").arg(++m_files));
    QString reason;
    if (!ProjectFileWriter(project).write(*file, &reason)) {
        qWarning("%s", qPrintable(reason));
        return false;
    }
    QList<CheckProblem> problems;
    // The list of problems is dropped; a test only learns that no unit could be made.
    return RunUnit::make(project, document->id(), unit, &problems);
}

void tst_Run::diagrams_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outputs");
    // A count of 0 says something too: the element is in the diagram and was passed over.
    QTest::addColumn<QVariantMap>("counts"); // element text -> times it ran
    QTest::addColumn<bool>("library");

    // The texts are Cyrillic literals in UTF-8, so they are converted explicitly before they serve
    // as keys.
    const auto counts = [](std::initializer_list<std::pair<const char*, int>> list) {
        QVariantMap map;
        for (const auto& each : list)
            map.insert(QString::fromUtf8(each.first), each.second);
        return map;
    };
    // The test of the loop runs once more than its body: for n=10 it is true ten times and false
    // once, hence 11 and 10, and 1+2+...+10 is 55.
    QTest::newRow("loop sums 1..10") << Kind::LoopSum << QStringList{QStringLiteral("n=10")} << QStringLiteral("r = 55\n")
                                     << counts({{"Обнулить", 1}, {"Пока i не больше n", 11}, {"Прибавить", 10}}) << false;
    // With n=0 the first test already fails, so the loop element runs once and its body not at
    // all.
    QTest::newRow("loop that never runs") << Kind::LoopSum << QStringList{QStringLiteral("n=0")} << QStringLiteral("r = 0\n")
                                          << counts({{"Пока i не больше n", 1}, {"Прибавить", 0}}) << false;
    QTest::newRow("fork taken yes") << Kind::Fork << QStringList{QStringLiteral("a=5")} << QStringLiteral("r = 1\n")
                                    << counts({{"Положительное?", 1}, {"Да", 1}, {"Нет", 0}}) << false;
    QTest::newRow("fork taken no") << Kind::Fork << QStringList{QStringLiteral("a=-5")} << QStringLiteral("r = -1\n")
                                   << counts({{"Положительное?", 1}, {"Да", 0}, {"Нет", 1}}) << false;
    // The same diagrams placed in a library have to give the same results as in the project
    // itself.
    QTest::newRow("library function, fork yes") << Kind::Fork << QStringList{QStringLiteral("a=3")} << QStringLiteral("r = 1\n")
                                                << counts({{"Да", 1}, {"Нет", 0}}) << true;
    QTest::newRow("library function, loop") << Kind::LoopSum << QStringList{QStringLiteral("n=4")} << QStringLiteral("r = 10\n")
                                            << counts({{"Прибавить", 4}}) << true;
    QTest::newRow("switch second case") << Kind::Switch << QStringList{QStringLiteral("a=2")} << QStringLiteral("r = 20\n")
                                        << counts({{"По значению", 1}, {"Один", 0}, {"Два", 1}, {"Три", 0}}) << false;
    // No case fits 7, so the switch runs, none of its three actions does, and r stays 0.
    QTest::newRow("switch no case") << Kind::Switch << QStringList{QStringLiteral("a=7")} << QStringLiteral("r = 0\n")
                                    << counts({{"По значению", 1}, {"Один", 0}, {"Два", 0}, {"Три", 0}}) << false;
    QTest::newRow("branch jump") << Kind::BranchJump << QStringList{QStringLiteral("a=0")} << QStringLiteral("r = 12\n")
                                 << counts({{"Начало", 1}, {"Ветвь 2", 1}, {"Продолжение", 1}}) << false;
    QTest::newRow("grounded fork, yes side") << Kind::GroundedFork << QStringList{QStringLiteral("a=1")}
                                             << QStringLiteral("r = 1202\n")
                                             << counts({{"Плюс один", 1}, {"Остаток ветви", 1}, {"Удвоить", 1},
                                                        {"Плюс тысяча", 1}, {"Плюс пять", 0}}) << false;
    // The 1005 is made of the five and the thousand alone. The doubling and the rest of the
    // branch, both counted 0 here, are jumped over.
    QTest::newRow("grounded fork, no side leaves") << Kind::GroundedFork << QStringList{QStringLiteral("a=-1")}
                                                   << QStringLiteral("r = 1005\n")
                                                   << counts({{"Плюс пять", 1}, {"Остаток ветви", 0}, {"Удвоить", 0},
                                                              {"Плюс тысяча", 1}, {"Плюс один", 0}}) << false;
}

// Every kind of element carries its marker in valid C: the outputs, and how often each element
// ran, agree between the lines tarvik_gen prints and the events the engine records.
void tst_Run::diagrams()
{
    QFETCH(bool, library);
    QFETCH(Kind, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, outputs);
    QFETCH(QVariantMap, counts);

    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, kind, &file, &unit, library));

    const Gen plain = runGen(QStringList{QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId}
                             + genArguments(arguments) + QStringList{file});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(QString::fromUtf8(plain.out), outputs);
    // A good run writes nothing to standard error, not even a note.
    QCOMPARE(plain.err, QByteArray());

    // The same call with --trace, which puts one line per element before the outputs.
    const Gen traced = runGen(QStringList{QStringLiteral("--run"), QStringLiteral("--trace"), QStringLiteral("--item"),
                                          unit.itemId}
                              + genArguments(arguments) + QStringList{file});
    QCOMPARE(traced.exitCode, 0);
    QStringList lines = QString::fromUtf8(traced.out).split(QLatin1Char('\n'));
    // The text ends with a line end, so the split leaves an empty last piece. The piece before it
    // is the output line, and what then remains is the trace. This holds only for scenarios with a
    // single output.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeLast() + QLatin1Char('\n'), outputs);
    QVector<int> genElements;
    // A trace line is the item's ID, the element's number and its text in quotes, such as: ID 3
    // "text". It is static, so the pattern is compiled once for all rows.
    static const QRegularExpression line(QStringLiteral("^(\\S+) (\\d+) \"(.*)\"$"));
    for (const QString& each : lines) {
        const auto match = line.match(each);
        QVERIFY2(match.hasMatch(), qPrintable(each));
        QCOMPARE(match.captured(1), unit.itemId);
        const int number = match.captured(2).toInt();
        // Checked before the number, which counts from 1, is turned into an index from 0.
        QVERIFY(number >= 1 && number <= unit.elements.size());
        QCOMPARE(match.captured(3), unit.elements.at(number - 1).text);
        genElements << number;
    }
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const int number = numberOf(unit, it.key());
        // Without this check a mistyped text in a row would have the number 0, never be found in
        // the trace and pass as an element that ran 0 times.
        QVERIFY2(number > 0, qPrintable(it.key()));
        QCOMPARE(int(genElements.count(number)), it.value().toInt());
    }

    cItemRun run;
    const EngineRun engine = runEngine(run, unit, argumentsOf(arguments));
    QVERIFY(engine.finished);
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Finished));
    QVERIFY(engine.result.returned);
    QCOMPARE(engine.result.outputs.size(), 1);
    // Puts the engine's name and value into the form the tool prints, so one expectation serves
    // both.
    QCOMPARE(engine.result.outputs.first().first + QStringLiteral(" = ") + engine.result.outputs.first().second
                 + QLatin1Char('\n'),
             outputs);
    // The whole sequence is compared, so the order of the elements must agree and not only how
    // often each ran.
    QCOMPARE(engine.elements, genElements);
    // No record limit is reached here, so every event is also a kept step.
    QCOMPARE(run.eventCount(), genElements.size());
    // An element found again by where it is drawn, as breakpoints are set.
    for (const RunElement& element : unit.elements)
        QCOMPARE(unit.elementNumber(element.itemId, element.elementPath), element.number);
    // The item itself is not an element, and 0 says so.
    QCOMPARE(unit.elementNumber(unit.itemId, {}), 0);
}

// A program that prints and never ends is killed at its limit; what it printed is kept.
void tst_Run::endlessRunStoppedAtItsLimit()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::Endless, &file, &unit));

    QElapsedTimer clock;
    clock.start();
    // The limit is one second; the diagram would never end by itself.
    const Gen gen = runGen({QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, QStringLiteral("--timeout"),
                            QStringLiteral("1"), file});
    QCOMPARE(gen.exitCode, 4);
    // How many lines get printed within the limit is not fixed, so only the beginning is compared.
    QVERIFY(gen.out.startsWith("tick\ntick\n"));
    QVERIFY2(gen.err.contains("Превышено время выполнения"), gen.err.constData());
    // A wide bound, as the time also covers building the program. It only has to show that the
    // limit worked.
    QVERIFY(clock.elapsed() < 60000);

    cItemRun run;
    run.setTimeLimitMs(500);
    const EngineRun engine = runEngine(run, unit, {});
    QCOMPARE(int(engine.result.status), int(RunResult::Status::TimedOut));
    QVERIFY(engine.out.startsWith("tick\ntick\n"));
    QVERIFY(!engine.elements.isEmpty());
    const int print = numberOf(unit, QStringLiteral("Печать"));
    const int loop = numberOf(unit, QStringLiteral("Всегда"));
    // The kill may hit either element of the endless loop, so both are accepted.
    QVERIFY(engine.result.element == print || engine.result.element == loop);
    // Whichever it was, it has to be the last one recorded, or the message would name an element
    // that was already left.
    QCOMPARE(engine.result.element, engine.elements.last());
}

void tst_Run::faultsNamedWithTheirElement_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("trace"); // "gen", "gen --trace", or the engine's Trace
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("expected");
    const QString divide = QStringLiteral("Деление на ноль (SIGFPE) в элементе «Разделить»");
    const QString nowhere = QStringLiteral("Обращение к недоступной памяти (SIGSEGV) в элементе «Записать в никуда»");
    // Three faults, each run in four ways, make twelve rows. The expected message is the same in
    // all four, so naming the element must not depend on tracing.
    for (const QString& trace : {QStringLiteral("gen"), QStringLiteral("gen --trace"), QStringLiteral("recorded"),
                                 QStringLiteral("none")}) {
        QTest::addRow("division by zero, %s", qPrintable(trace)) << Kind::Divide << trace << QStringLiteral("SIGFPE") << divide;
        QTest::addRow("null pointer, %s", qPrintable(trace)) << Kind::NullWrite << trace << QStringLiteral("SIGSEGV") << nowhere;
        QTest::addRow("stack overflow, %s", qPrintable(trace))
            << Kind::Recursion << trace << QStringLiteral("SIGSEGV")
            << QStringLiteral("Обращение к недоступной памяти (SIGSEGV) в элементе «Вглубь»");
    }
}

// A fault is named with its signal and the element that was running, instrumented or not.
void tst_Run::faultsNamedWithTheirElement()
{
    QFETCH(Kind, kind);
    QFETCH(QString, trace);
    QFETCH(QString, signal);
    QFETCH(QString, expected);
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, kind, &file, &unit));
    // In these scenarios the element at fault is the first one of the unit.
    const QString element = unit.elements.value(0).text;

    if (trace.startsWith(QLatin1String("gen"))) {
        // All three scenarios get the same a and b. The zero matters to the division; the others
        // fail whatever it is.
        QStringList arguments{QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, QStringLiteral("--arg"),
                              QStringLiteral("a=7"), QStringLiteral("--arg"), QStringLiteral("b=0"), file};
        if (trace.endsWith(QLatin1String("--trace")))
            arguments.prepend(QStringLiteral("--trace"));
        const Gen gen = runGen(arguments);
        QCOMPARE(gen.exitCode, 4);
        // Compared as a whole, so nothing else may be written to standard error beside the one
        // message.
        QVERIFY2(QString::fromUtf8(gen.err) == QStringLiteral("tarvik_gen: ") + expected + QLatin1Char('\n'),
                 gen.err.constData());
        QVERIFY2(!gen.out.contains(" = "), gen.out.constData()); // no outputs: it never returned
        // The rest of the test concerns the engine, which the two "gen" rows do not use.
        return;
    }
    cItemRun run;
    // With no trace the engine has no recorded steps to look into and must still name the element.
    run.setTrace(trace == QLatin1String("none") ? cItemRun::Trace::None : cItemRun::Trace::Recorded);
    const EngineRun engine = runEngine(run, unit, argumentsOf({QStringLiteral("a=7"), QStringLiteral("b=0")}));
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Crashed));
    QCOMPARE(engine.result.signalName, signal);
    QCOMPARE(engine.result.element, numberOf(unit, element));
    QCOMPARE(engine.result.message, expected);
    QVERIFY(engine.result.outputs.isEmpty());

    // The same unit with a divisor runs through.
    const EngineRun fine = runEngine(run, unit, argumentsOf({QStringLiteral("a=7"), QStringLiteral("b=2")}));
    // This is the second run of the same object, so nothing of the crash before it may remain in
    // its result.
    QCOMPARE(int(fine.result.status), int(RunResult::Status::Finished));
    // An integer division, so 7 by 2 is 3. The other two scenarios no longer fault with this b and
    // give 7.
    QCOMPARE(fine.result.outputs.value(0).second, kind == Kind::Divide ? QStringLiteral("3") : QStringLiteral("7"));
}

// A breakpoint on the loop's body stops before it each time, with the values of that moment;
// taken away while paused, the run goes on to its end.
void tst_Run::breakpointsStopAtTheirElement()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::LoopSum, &file, &unit));
    const int body = numberOf(unit, QStringLiteral("Прибавить"));
    const int i = indexOf(unit, QStringLiteral("i"));
    const int r = indexOf(unit, QStringLiteral("r"));
    // A wrong text or name would give 0 or -1, so this is checked before the callback uses them as
    // a number and as indexes.
    QVERIFY(body > 0 && i >= 0 && r >= 0);

    cItemRun run;
    run.setBreakpoints({body});
    QStringList seen;
    const EngineRun engine = runEngine(run, unit, argumentsOf({QStringLiteral("n=5")}), cItemRun::Mode::Run,
                                       [&](int step) {
                                           QVERIFY(run.isPaused());
                                           // At a pause the newest kept step is the element about
                                           // to run, so its index is one less than the count.
                                           QCOMPARE(step, run.stepCount() - 1);
                                           const QVector<QString> values = run.valuesAt(step);
                                           seen << QStringLiteral("%1:i=%2,r=%3")
                                                       .arg(run.elementAt(step))
                                                       .arg(values.at(i), values.at(r));
                                           // Taken away while the run is paused at the second
                                           // pass. The remaining three passes of n=5 must then go
                                           // by without a pause.
                                           if (seen.size() == 2)
                                               run.setBreakpoints({});
                                           run.resume();
                                       });
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Finished));
    // The values are those before the body runs: in the first pass nothing was added yet, in the
    // second r holds the 1 and i has moved on to 2.
    QCOMPARE(seen, (QStringList{QStringLiteral("%1:i=1,r=0").arg(body), QStringLiteral("%1:i=2,r=1").arg(body)}));
    // 1+2+3+4+5: the passes after the breakpoint was removed did run.
    QCOMPARE(engine.result.outputs.value(0).second, QStringLiteral("15"));
}

// Step mode stops before every element; afterwards any step's values can be looked at again,
// the earlier ones as they were, with what changed at each.
void tst_Run::steppingBackShowsEarlierValues()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::LoopSum, &file, &unit));
    const int body = numberOf(unit, QStringLiteral("Прибавить"));
    const int loop = numberOf(unit, QStringLiteral("Пока i не больше n"));
    const int reset = numberOf(unit, QStringLiteral("Обнулить"));
    const int jump = numberOf(unit, QStringLiteral("Ветвь 2"));
    const int i = indexOf(unit, QStringLiteral("i"));
    const int r = indexOf(unit, QStringLiteral("r"));
    const int n = indexOf(unit, QStringLiteral("n"));

    cItemRun run;
    QVector<int> pausedAt;
    const EngineRun engine = runEngine(run, unit, argumentsOf({QStringLiteral("n=2")}), cItemRun::Mode::Step,
                                       [&](int step) {
                                           pausedAt << run.elementAt(step);
                                           // One element further each time; resume() in its place
                                           // would run on to the end.
                                           run.step();
                                       });
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Finished));
    // For n=2 the loop is tested three times and its body runs twice. The closing jump to the next
    // branch is an element as well and stops the run once more.
    const QVector<int> order{reset, loop, body, loop, body, loop, jump};
    QCOMPARE(pausedAt, order);
    QCOMPARE(engine.elements, order);

    // Forward to the end, then back: the replayed values are those of their moment.
    QCOMPARE(run.valuesAt(5).at(r), QStringLiteral("3"));
    // Step 5 is the last test of the loop: i has just passed n and r holds 1+2. Step 4 is the
    // second pass of the body before it adds anything, so it still shows r=1 and i=2.
    QCOMPARE(run.valuesAt(5).at(i), QStringLiteral("3"));
    QCOMPARE(run.valuesAt(4).at(r), QStringLiteral("1"));
    QCOMPARE(run.valuesAt(4).at(i), QStringLiteral("2"));
    QCOMPARE(run.valuesAt(2).at(r), QStringLiteral("0"));
    QCOMPARE(run.valuesAt(2).at(i), QStringLiteral("1"));
    QCOMPARE(run.valuesAt(2).at(n), QStringLiteral("2"));
    // The body's work shows at the loop's next test; the test itself changes nothing.
    const QVector<bool> changed = run.changedAt(3);
    QVERIFY(changed.at(i) && changed.at(r) && !changed.at(n));
    // A step is compared with the one before it. Step 4 follows a loop test, which only reads, so
    // no variable is marked.
    QCOMPARE(run.changedAt(4), QVector<bool>(unit.variables.size(), false));
    // The first step has none before it, so all its values count as new.
    QCOMPARE(run.changedAt(0), QVector<bool>(unit.variables.size(), true));
}

void tst_Run::stopWhilePaused()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::Endless, &file, &unit));
    cItemRun run;
    int pauses = 0;
    const EngineRun engine = runEngine(run, unit, {}, cItemRun::Mode::Step, [&](int) {
        // Two pauses are answered with a step and the third with a stop, so the run ends while it
        // is waiting and not while it is running.
        if (++pauses == 3)
            run.stop();
        else
            run.step();
    });
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Stopped));
    QCOMPARE(pauses, 3);
    // The third pause is the step with index 2, and the result names the element the run was
    // waiting at.
    QCOMPARE(engine.result.element, run.elementAt(2));
    // The end was reported, so the object must no longer count as running.
    QVERIFY(!run.isRunning());
}

// Past the steps the trace keeps, a breakpoint still stops with the values of its moment.
void tst_Run::pauseBeyondTheKeptTrace()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::LoopSum, &file, &unit));
    const int body = numberOf(unit, QStringLiteral("Прибавить"));
    const int i = indexOf(unit, QStringLiteral("i"));
    const int r = indexOf(unit, QStringLiteral("r"));
    cItemRun run;
    // Room for the reset, the first loop test and the first body, so the first pause still falls
    // within the kept steps and the later three do not.
    run.setRecordLimit(3);
    run.setBreakpoints({body});
    QStringList seen;
    const EngineRun engine = runEngine(run, unit, argumentsOf({QStringLiteral("n=4")}), cItemRun::Mode::Run, [&](int step) {
        // The step given to the callback is an index into the kept steps, not a count of events,
        // and is therefore valid past the limit too.
        const QVector<QString> values = run.valuesAt(step);
        seen << QStringLiteral("%1:i=%2,r=%3").arg(run.elementAt(step)).arg(values.at(i), values.at(r));
        run.resume();
    });
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Finished));
    // The same values as without a limit: before each pass r holds the sum so far, 0, 1, 3 and 6.
    QCOMPARE(seen, (QStringList{QStringLiteral("%1:i=1,r=0").arg(body), QStringLiteral("%1:i=2,r=1").arg(body),
                                QStringLiteral("%1:i=3,r=3").arg(body), QStringLiteral("%1:i=4,r=6").arg(body)}));
    QCOMPARE(run.stepCount(), 3 + 3); // three kept, then one for each later pause
    // For n=4 the run has 11 events: one reset, five tests, four bodies and the closing jump. Six
    // steps were kept of them.
    QVERIFY(run.eventCount() > run.stepCount());
}

// The time limit counts running time only: a user looking at a pause longer than the limit does
// not lose the run.
void tst_Run::pausedTimeIsNotCounted()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::LoopSum, &file, &unit));
    cItemRun run;
    run.setTimeLimitMs(1000);
    int pauses = 0;
    const EngineRun engine = runEngine(run, unit, argumentsOf({QStringLiteral("n=3")}), cItemRun::Mode::Step, [&](int) {
        // Longer than the limit of one second, so a clock that went on during the pause would end
        // the run. qWait keeps the event loop turning, which gives such a timer its chance to
        // fire.
        if (++pauses == 1)
            QTest::qWait(1500);
        // Resumed and not stepped, so step mode pauses just this once, and the rest runs within
        // the limit.
        run.resume();
    });
    QCOMPARE(pauses, 1);
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Finished));
    QCOMPARE(engine.result.outputs.value(0).second, QStringLiteral("6"));
}

// 12.5 MiB written: the first 10 MiB are kept, whole, and a note says the rest was not.
void tst_Run::outputKeptUpToItsCap()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::Flood, &file, &unit));
    cItemRun run;
    int deliveries = 0;
    // Counts every delivery beside the connections that runEngine makes, to see how finely the
    // output is cut up.
    connect(&run, &cItemRun::output, this, [&deliveries] { ++deliveries; });
    const EngineRun engine = runEngine(run, unit, {});
    QVERIFY2(engine.result.status == RunResult::Status::Finished, qPrintable(engine.result.message));
    QCOMPARE(engine.out.size(), cItemRun::outputCapBytes());
    // Every byte kept is the program's own; the note about the rest goes to the error output and
    // does not mix with it.
    QCOMPARE(engine.out.count('x'), cItemRun::outputCapBytes());
    QVERIFY2(engine.err.contains(QStringLiteral("не сохранено").toUtf8()), engine.err.constData());
    // Ten MiB in fewer than 2000 signals means more than 5 KiB per signal on average. Delivering
    // in small pieces would keep the receiving side busy with signals.
    QVERIFY2(deliveries < 2000, qPrintable(QString::number(deliveries)));

    // tarvik_gen passes the same on, with the same note.
    const Gen gen = runGen({QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, file});
    QCOMPARE(gen.exitCode, 0);
    // The tool stops at the same byte as the engine and still ends with 0, since a shortened
    // output is not an error of the program.
    QCOMPARE(gen.out.size(), cItemRun::outputCapBytes());
    QVERIFY2(gen.err.contains(QStringLiteral("не сохранено").toUtf8()), gen.err.constData());
}

void tst_Run::badInput_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // For exit code 2 the text is the whole of standard error. For exit code 1 it is how a problem
    // line goes on after the item's ID.
    QTest::addColumn<QString>("message"); // on stderr (exit 2) or in the problem lines (exit 1)
    QTest::addColumn<int>("status");

    const int bad = int(RunResult::Status::BadArguments);
    QTest::newRow("not a number") << Kind::LoopSum << QStringList{QStringLiteral("n=десять")} << 2
                                  << QStringLiteral("tarvik_gen: Параметр «n»: «десять» — не целое число\n") << bad;
    // The number is a correct integer but lies above 2147483647, the highest 32-bit value, so it
    // gets another message than a word does.
    QTest::newRow("out of its type") << Kind::LoopSum << QStringList{QStringLiteral("n=99999999999")} << 2
                                     << QStringLiteral("tarvik_gen: Параметр «n»: «99999999999» — вне пределов типа\n") << bad;
    // A good n is given too, so the unknown m is the only thing to complain about.
    QTest::newRow("unknown name") << Kind::LoopSum << QStringList{QStringLiteral("n=3"), QStringLiteral("m=1")} << 2
                                  << QStringLiteral("tarvik_gen: У «Проба» нет входного параметра «m»\n") << bad;
    QTest::newRow("missing value") << Kind::LoopSum << QStringList() << 2
                                   << QStringLiteral("tarvik_gen: Не задано значение параметра «n»\n") << bad;
    // The argument is fine here and the diagram's own code is at fault, hence the other exit code
    // and status.
    QTest::newRow("does not build") << Kind::Broken << QStringList{QStringLiteral("a=1")} << 1
                                    << QStringLiteral(" \"Проба\" \"Сломано\" error: ") << int(RunResult::Status::BuildFailed);
}

// Each refused with a clear message before anything runs: no trace line, no output.
void tst_Run::badInput()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(int, status);

    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, kind, &file, &unit));
    // A unit that does not build passes the static checks: the compiler refuses it.
    QVERIFY(!unit.itemId.isEmpty());

    // Called with --trace, so that any element that did run would show up on standard output.
    const Gen gen = runGen(QStringList{QStringLiteral("--run"), QStringLiteral("--trace"), QStringLiteral("--item"),
                                       unit.itemId}
                           + genArguments(arguments) + QStringList{file});
    QCOMPARE(gen.exitCode, exitCode);
    if (exitCode == 2) {
        QCOMPARE(QString::fromUtf8(gen.err), message);
        QCOMPARE(gen.out, QByteArray());
    } else {
        const QStringList lines = QString::fromUtf8(gen.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // Every line has to point to the same item and element, not only the first.
        for (const QString& each : lines)
            QVERIFY2(each.startsWith(unit.itemId + message), qPrintable(each));
    }

    cItemRun run;
    const EngineRun engine = runEngine(run, unit, argumentsOf(arguments));
    QCOMPARE(int(engine.result.status), status);
    // No step was recorded, so the program was not started.
    QCOMPARE(run.stepCount(), 0);
    QCOMPARE(engine.out, QByteArray());
    if (status == int(RunResult::Status::BuildFailed)) {
        QVERIFY(!engine.result.problems.isEmpty());
        // The compiler's complaint is brought back to the element the code came from, which lets
        // the user find it in the diagram.
        QCOMPARE(engine.result.problems.first().elementText, QStringLiteral("Сломано"));
        QCOMPARE(engine.result.problems.first().itemId, unit.itemId);
    } else {
        // The engine gives the bare message; the tool adds its name in front and a line end after
        // it.
        QCOMPARE(engine.result.message + QLatin1Char('\n'), message.mid(QStringLiteral("tarvik_gen: ").size()));
    }
}

void tst_Run::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // before the project file; "@" stands for the item's ID
    QTest::addColumn<QString>("message");
    QTest::newRow("no item") << QStringList{QStringLiteral("--run")} << QStringLiteral("--run needs --item ID.");
    QTest::newRow("unknown item") << QStringList{QStringLiteral("--run"), QStringLiteral("--item"), QStringLiteral("FUNCTION__99")}
                                  << QStringLiteral("no item with the ID \"FUNCTION__99\"");
    // The device does exist in the scenario's project, so it is refused for its kind and not as an
    // unknown ID.
    QTest::newRow("not runnable") << QStringList{QStringLiteral("--run"), QStringLiteral("--item"), QStringLiteral("DEVICE__1")}
                                  << QStringLiteral("\"DEVICE__1\" is not a function, method or program.");
    QTest::newRow("arg without run") << QStringList{QStringLiteral("--item"), QStringLiteral("@"), QStringLiteral("--arg"),
                                                    QStringLiteral("n=1")}
                                     << QStringLiteral("--arg, --trace and --timeout go with --run only.");
    QTest::newRow("arg without a name") << QStringList{QStringLiteral("--run"), QStringLiteral("--item"), QStringLiteral("@"),
                                                       QStringLiteral("--arg"), QStringLiteral("=1")}
                                        << QStringLiteral("--arg \"=1\": expected NAME=VALUE.");
    // Giving a name twice is refused, so neither value silently wins.
    QTest::newRow("arg twice") << QStringList{QStringLiteral("--run"), QStringLiteral("--item"), QStringLiteral("@"),
                                              QStringLiteral("--arg"), QStringLiteral("n=1"), QStringLiteral("--arg"),
                                              QStringLiteral("n=2")}
                               << QStringLiteral("--arg \"n\" given twice.");
    QTest::newRow("timeout not above 0") << QStringList{QStringLiteral("--run"), QStringLiteral("--item"), QStringLiteral("@"),
                                                        QStringLiteral("--timeout"), QStringLiteral("0")}
                                         << QStringLiteral("--timeout: expected a number of seconds above 0.");
    QTest::newRow("run with check") << QStringList{QStringLiteral("--run"), QStringLiteral("--check"), QStringLiteral("--item"),
                                                   QStringLiteral("@")}
                                    << QStringLiteral("--run goes with --item, --arg, --trace, --timeout and --verbose only.");
}

// Refused before anything is built: exit 2, the reason on standard error, nothing on standard output.
void tst_Run::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::LoopSum, &file, &unit));
    // The item's ID is known only once the scenario is built. The anchors limit the replacement to
    // arguments that are nothing but the sign.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), unit.itemId);
    const Gen gen = runGen(arguments + QStringList{file});
    QCOMPARE(gen.exitCode, 2);
    // Compares only the beginning, which leaves room for more text after the reason.
    QVERIFY2(gen.err.startsWith((QStringLiteral("tarvik_gen: ") + message).toUtf8()), gen.err.constData());
    QCOMPARE(gen.out, QByteArray());
}

void tst_Run::argumentValues_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");     // a part of the message, empty when accepted
    QTest::addColumn<QString>("canonical"); // what the child reads, when accepted

    const QString notInteger = QStringLiteral("не целое число");
    const QString outside = QStringLiteral("вне пределов типа");
    QTest::newRow("int") << "signed int" << "42" << QString() << "42";
    QTest::newRow("int, spaces and sign") << "signed int" << " -7 " << QString() << "-7";
    // The ends of the 32-bit range: -2147483648 is still accepted, and 2147483648 in the next row
    // is one too many.
    QTest::newRow("int, lowest") << "signed int" << "-2147483648" << QString() << "-2147483648";
    QTest::newRow("int, one past highest") << "signed int" << "2147483648" << outside << QString();
    QTest::newRow("int, a real") << "signed int" << "4.5" << notInteger << QString();
    QTest::newRow("int, a word") << "signed int" << "десять" << notInteger << QString();
    // Blanks alone count as no value given, not as a wrong number.
    QTest::newRow("int, empty") << "signed int" << "  " << QStringLiteral("Не задано значение") << QString();
    QTest::newRow("byte, highest") << "unsigned char" << "255" << QString() << "255";
    QTest::newRow("byte, one past") << "unsigned char" << "256" << outside << QString();
    // A minus sign in front of an unsigned type is out of range and must not wrap round to 255.
    QTest::newRow("byte, negative") << "unsigned char" << "-1" << outside << QString();
    QTest::newRow("long long, highest") << "signed long long" << "9223372036854775807" << QString() << "9223372036854775807";
    QTest::newRow("long long, one past") << "signed long long" << "9223372036854775808" << outside << QString();
    // The highest 64-bit value does not fit a signed 64-bit integer, so unsigned types need a
    // conversion of their own.
    QTest::newRow("unsigned long long, highest") << "unsigned long long" << "18446744073709551615" << QString()
                                                 << "18446744073709551615";
    QTest::newRow("unsigned long long, one past") << "unsigned long long" << "18446744073709551616" << outside << QString();
    // A decimal comma is turned into a point. The exponent in the next row is passed on as it was
    // typed.
    QTest::newRow("real, comma") << "double" << "3,5" << QString() << "3.5";
    QTest::newRow("real, exponent") << "float" << "1e3" << QString() << "1e3";
    QTest::newRow("real, a word") << "double" << "abc" << QStringLiteral("не число") << QString();
    // C's own conversion functions accept this word as a number, so it has to be refused
    // explicitly.
    QTest::newRow("real, infinite") << "double" << "inf" << QStringLiteral("не число") << QString();
    // Logical words in either language reach the child as 1 or 0.
    QTest::newRow("bool, true") << "bool" << "true" << QString() << "1";
    QTest::newRow("bool, ложь") << "bool" << "Ложь" << QString() << "0";
    // The word the window shows for the value is one a user may type back.
    QTest::newRow("bool, ИСТИНА") << "bool" << "ИСТИНА" << QString() << "1";
    QTest::newRow("bool, истина") << "bool" << "истина" << QString() << "1";
    QTest::newRow("bool, two") << "bool" << "2" << QStringLiteral("не логическое значение") << QString();
}

// What an input may be given as, and what the child then reads.
void tst_Run::argumentValues()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QFETCH(QString, canonical);
    // The name appears twice because the variable has one name in the code and one that is shown;
    // here they are equal.
    const RunVariable variable{QStringLiteral("x"), QStringLiteral("x"), type, RunVariable::Role::Input};
    const QString message = RunUnit::argumentError(variable, value);
    if (error.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(RunUnit::canonicalArgument(variable, value), canonical);
    } else {
        // The message must also name the parameter, or a user with several inputs could not tell
        // which one is meant.
        QVERIFY2(message.contains(error) && message.contains(QStringLiteral("«x»")), qPrintable(message));
    }
}

void tst_Run::valueTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A logical value reads as the type's own values, which its input also takes.
    QTest::newRow("bool, set") << "bool" << QByteArray(1, '\1') << QStringLiteral("ИСТИНА");
    // Logical values are shown as words and not as 0 and 1.
    QTest::newRow("bool, clear") << "bool" << QByteArray(1, '\0') << QStringLiteral("ЛОЖЬ");
    // As a signed char this byte would be -56, so the type's name decides how it is read.
    QTest::newRow("byte") << "unsigned char" << QByteArray(1, char(200)) << QStringLiteral("200");
    // A value whose size does not fit its type gives an empty text and no guess from the first
    // byte.
    QTest::newRow("wrong size") << "bool" << QByteArray(2, '\0') << QString();
}

// What the trace and the results show of a child's value.
void tst_Run::valueTexts()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The type arrives by name and the value as raw bytes; nothing but these two decides the text.
    QCOMPARE(RunUnit::valueText(type, bytes), text);
    // What is shown for a logical value has to be accepted when it is typed back as an input.
    if (type == QLatin1String("bool") && !text.isEmpty()) {
        const RunVariable variable{QStringLiteral("x"), QStringLiteral("x"), type, RunVariable::Role::Input};
        QVERIFY(RunUnit::argumentError(variable, text).isEmpty());
    }
}

// A device's hardware register is a plain variable on the host: written, read back, and shown
// among the variables with the value it had before each element.
void tst_Run::platformVariablesArePlainVariables()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::Platform, &file, &unit));
    const int port = indexOf(unit, QStringLiteral("GPIOA_OUT"));
    QVERIFY(port >= 0);
    QCOMPARE(int(unit.variables.at(port).role), int(RunVariable::Role::Global));
    QCOMPARE(unit.variables.at(port).type, QStringLiteral("unsigned int"));

    const Gen gen = runGen({QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, file});
    QCOMPARE(gen.exitCode, 0);
    QCOMPARE(gen.out, QByteArray("r = 8\n"));

    cItemRun run;
    const EngineRun engine = runEngine(run, unit, {});
    QCOMPARE(engine.result.outputs.value(0).second, QStringLiteral("8"));
    const int write = numberOf(unit, QStringLiteral("Записать"));
    const int read = numberOf(unit, QStringLiteral("Прочитать"));
    // Fixes which element each of the first two steps is before their values are compared.
    QCOMPARE(engine.elements.mid(0, 2), (QVector<int>{write, read}));
    // Step values are taken before the element runs: at the write the register still holds 0, and
    // its 7 shows only at the read that follows.
    QCOMPARE(run.valuesAt(0).at(port), QStringLiteral("0"));
    QCOMPARE(run.valuesAt(1).at(port), QStringLiteral("7"));
    QVERIFY(run.changedAt(1).at(port));
}

// What is typed for the program reaches its standard input, up to its end.
void tst_Run::inputReachesTheProgram()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::Doubler, &file, &unit));
    // Both numbers are there from the start and the input then ends, which also ends the program.
    const Gen gen = runGen({QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, file}, "3\n-4\n");
    QCOMPARE(gen.exitCode, 0);
    QCOMPARE(gen.out, QByteArray("6\n-8\n"));

    cItemRun run;
    // This test has a loop of its own, because it has to write after the start and close the input
    // in answer to the output, for which runEngine has no hook.
    QEventLoop loop;
    QByteArray out;
    RunResult result;
    connect(&run, &cItemRun::output, &loop, [&](const QByteArray& bytes, bool) {
        out += bytes;
        // Output may arrive in pieces, so the collected text is compared and not the last piece.
        // Once the input is closed, the program finds its end and returns.
        if (out == "42\n")
            run.closeInput(); // only once the first answer came back: the input is live
    });
    connect(&run, &cItemRun::finished, &loop, [&](const RunResult& finished) {
        result = finished;
        loop.quit();
    });
    // Should the answer never come, the loop still ends and the comparisons below fail in place of
    // hanging.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    run.start(unit, {}, cItemRun::Mode::Run);
    // Written straight after the start, before the event loop has turned; the bytes must wait for
    // the program and not be lost.
    run.writeInput("21\n");
    loop.exec();
    QCOMPARE(int(result.status), int(RunResult::Status::Finished));
    QCOMPARE(out, QByteArray("42\n"));
}

// Every function, method and program of the shipped examples builds with its markers and runs
// (programs until a short limit): classes, methods, calls between items and every element kind
// they hold come out as valid C.
void tst_Run::examplesRunInstrumented()
{
    const QStringList examples = QDir(QStringLiteral("examples")).entryList({QStringLiteral("*.xml")});
    QVERIFY2(examples.size() >= 2, "tests run in the source tree");
    for (const QString& name : examples) {
        cProject project;
        ProjectFileReader reader(project);
        QVERIFY2(reader.read(QStringLiteral("examples/") + name), qPrintable(name));
        const cProjectModel& model = *project.model();
        int ran = 0;
        for (const cItemDocument* document : project.documents()) {
            // A project also holds items that cannot run by themselves; only functions, programs
            // and class methods are taken.
            const QStandardItem* item = model.itemFromIndex(model.indexById(document->id()));
            if (!item || (item->type() != FUNCTION && item->type() != PROGRAM && item->type() != CLASS_METHOD))
                continue;
            RunUnit unit;
            QList<CheckProblem> problems;
            QVERIFY2(RunUnit::make(project, document->id(), &unit, &problems), qPrintable(document->id()));
            // A run is refused if an input has no value, so each one gets a 0, which numbers and
            // logical types both accept.
            QHash<QString, QString> zeros;
            for (const RunVariable& input : unit.inputs())
                zeros.insert(input.shownName, QStringLiteral("0"));
            cItemRun run;
            // Programs loop for ever: a short limit ends them; functions have time to spare.
            run.setTimeLimitMs(item->type() == PROGRAM ? 300 : 10000);
            const EngineRun engine = runEngine(run, unit, zeros);
            const QString where = name + QLatin1Char(' ') + document->id() + QStringLiteral(": ") + engine.result.message;
            // A program may end by itself or at its limit, while a function or method has to
            // finish.
            QVERIFY2(engine.result.status == RunResult::Status::Finished
                         || (item->type() == PROGRAM && engine.result.status == RunResult::Status::TimedOut),
                     qPrintable(where));
            // An empty trace would mean that the markers are missing from the code, even if the
            // run went well.
            QVERIFY2(!engine.elements.isEmpty(), qPrintable(where));
            for (int number : engine.elements)
                QVERIFY(number >= 1 && number <= unit.elements.size());
            ++ran;
        }
        // Guards against a filter that skips everything, with which the loop above would pass
        // without testing anything.
        QVERIFY2(ran >= 3, qPrintable(name));
    }
}

// What a function returns comes back beside its outputs, never as one of them and never from a
// program; tarvik_gen prints it after them.
void tst_Run::returnValueReported()
{
    const QString file = QStringLiteral("examples/sensor_filter.xml");
    cProject project;
    ProjectFileReader reader(project);
    QVERIFY(reader.read(file));
    const QString average = QStringLiteral("FUNCTION__1"); // "Среднее трёх": return (a + b + c) / 3
    RunUnit unit;
    QList<CheckProblem> problems;
    QVERIFY(RunUnit::make(project, average, &unit, &problems));
    // The return value has its own role at the end of the list, so the indexes of the other
    // variables do not depend on it.
    QCOMPARE(unit.variables.last().role, RunVariable::Role::Result);
    QCOMPARE(unit.variables.last().type, QStringLiteral("float"));
    for (const RunVariable& output : unit.outputs())
        QVERIFY(output.role == RunVariable::Role::Output);

    // In run mode there is no breakpoint and the callback is never called; in step mode it steps
    // to the end. Both must report the same value.
    for (cItemRun::Mode mode : {cItemRun::Mode::Run, cItemRun::Mode::Step}) {
        cItemRun run;
        const EngineRun engine = runEngine(run, unit, argumentsOf({"a=1", "b=2", "c=3.5"}), mode,
                                           [&](int) { run.step(); });
        QCOMPARE(engine.result.status, RunResult::Status::Finished);
        bool number = false;
        // (1+2+3.5)/3 is 2.16667. The function returns a float, so its text cannot match the
        // double more closely than its precision allows, hence the margin.
        QVERIFY(qAbs(engine.result.returnValue.toDouble(&number) - 6.5 / 3) < 1e-5);
        QVERIFY2(number, qPrintable(engine.result.returnValue));
        // The return value must not appear a second time as an output under the label that the
        // tool prints for it.
        for (const auto& output : engine.result.outputs)
            QVERIFY(output.first != QStringLiteral("Результат"));
    }

    const Gen gen = runGen({QStringLiteral("--run"), QStringLiteral("--item"), average, QStringLiteral("--arg"),
                            QStringLiteral("a=1"), QStringLiteral("--arg"), QStringLiteral("b=2"),
                            QStringLiteral("--arg"), QStringLiteral("c=3.5"), file});
    QCOMPARE(gen.exitCode, 0);
    // The value as the window shows it, the function having no output parameters.
    QVERIFY2(gen.out.startsWith(QStringLiteral("Результат = 2.1666").toUtf8()) && gen.out.count('\n') == 1,
             gen.out.constData());

    // A function whose diagram ends without a return statement gives its outputs and no value.
    cProject sumProject;
    // LoopSum's unit has a Result variable as well, although its diagram never returns a value.
    // The two cases have to stay apart.
    cAlgDocument* sum = runScenarios::build(sumProject, Kind::LoopSum);
    QVERIFY(sum);
    RunUnit sumUnit;
    QVERIFY(RunUnit::make(sumProject, sum->id(), &sumUnit, &problems));
    QCOMPARE(sumUnit.variables.last().role, RunVariable::Role::Result);
    cItemRun sumRun;
    const EngineRun fell = runEngine(sumRun, sumUnit, argumentsOf({"n=10"}));
    QCOMPARE(fell.result.status, RunResult::Status::Finished);
    QCOMPARE(fell.result.outputs, (QList<QPair<QString, QString>>{{QStringLiteral("r"), QStringLiteral("55")}}));
    // Empty and not 0, so that a value that was never returned is not shown as a real one.
    QVERIFY2(fell.result.returnValue.isEmpty(), qPrintable(fell.result.returnValue));

    const QString program = QStringLiteral("PROGRAM__1");
    RunUnit programUnit;
    QVERIFY(RunUnit::make(project, program, &programUnit, &problems));
    // A program returns nothing to anyone, so its unit has no such variable at all.
    for (const RunVariable& variable : programUnit.variables)
        QVERIFY(variable.role != RunVariable::Role::Result);
}


// Programs that fork trees or leave daemons: after a stop, the time limit, their own end or the
// death of tarvik_gen no process of theirs is left, nor their temporary folder.
void tst_Run::nothingOutlivesTheRun_data()
{
    QTest::addColumn<Kind>("kind");
    // Chooses how the run ends, and with it who has to clean up: the engine in this process, the
    // tool, or whatever remains after the tool is gone.
    QTest::addColumn<QString>("how");

    QTest::newRow("fork tree, stopped in the engine") << Kind::ForkTree << "stop";
    QTest::newRow("fork tree, time limit of tarvik_gen") << Kind::ForkTree << "timeout";
    QTest::newRow("fork tree, tarvik_gen killed") << Kind::ForkTree << "kill";
    QTest::newRow("fork tree, tarvik_gen terminated") << Kind::ForkTree << "term";
    QTest::newRow("daemon of a program that ended") << Kind::Daemon << "end";
    QTest::newRow("fork bomb past the process limit") << Kind::ForkBomb << "processes";
}

void tst_Run::nothingOutlivesTheRun()
{
    QFETCH(Kind, kind);
    QFETCH(QString, how);
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, kind, &file, &unit));
    static int cases = 0;
    // The process number keeps test programs that run at the same time apart, and the counter
    // separates the rows of this one.
    const QByteArray mark = QByteArray::number(QCoreApplication::applicationPid()) + '-' + QByteArray::number(++cases);
    // Child processes inherit the environment, so all that the run starts carries the mark,
    // however deep in the tree and even when detached from its parent.
    qputenv("TARVIK_TEST_MARK", mark);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());

    if (how == QLatin1String("stop") || how == QLatin1String("end") || how == QLatin1String("processes")) {
        cItemRun run;
        QByteArray out;
        RunResult result;
        bool finished = false;
        connect(&run, &cItemRun::output, this, [&](const QByteArray& bytes, bool) { out += bytes; });
        connect(&run, &cItemRun::finished, this, [&](const RunResult& r) {
            result = r;
            finished = true;
        });
        run.start(unit, {}, cItemRun::Mode::Run);
        if (how == QLatin1String("stop")) {
            // Each process of the tree reports once, so at 64 the whole tree is up. Stopping
            // sooner would test a smaller one.
            QTRY_COMPARE_WITH_TIMEOUT(out.count("ready"), 64, 30000);
            QCOMPARE(marked(mark), 64); // the supervisor, a fork of this process, shows its first environment
            run.stop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
        // Compared at once, without waiting: when the engine reports the end, the processes must
        // already be gone.
        QCOMPARE(marked(mark), 0);
        if (how == QLatin1String("stop")) {
            QCOMPARE(int(result.status), int(RunResult::Status::Stopped));
        } else if (how == QLatin1String("processes")) {
            // Going over the number of processes is reported with the same status as the time
            // limit, so only the message tells the two apart.
            QCOMPARE(int(result.status), int(RunResult::Status::TimedOut));
            QVERIFY2(result.message.startsWith(QStringLiteral("Превышено число процессов (64)")), qPrintable(result.message));
        } else {
            // The program ended normally, and the one process it left behind is a note in the
            // message, not a failure.
            QCOMPARE(int(result.status), int(RunResult::Status::Finished));
            QVERIFY2(result.message.contains(QStringLiteral("остановлены оставшиеся процессы программы: 1")),
                     qPrintable(result.message));
        }
    } else {
        // Started directly and not through runGen, as the test has to read the output and send a
        // signal while the tool is still running.
        QProcess gen;
        // Read after the mark was set, so the tool and its children carry it as well.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A temporary folder of its own, so the search for leftovers at the end sees only what
        // this run created.
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        gen.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, file};
        if (how == QLatin1String("timeout"))
            arguments << QStringLiteral("--timeout") << QStringLiteral("2");
        gen.start(QStringLiteral(TARVIK_GEN_PATH), arguments);
        QVERIFY(gen.waitForStarted(10000));
        QByteArray out;
        // The macro evaluates its expression again on every try, so each try adds what has arrived
        // since to the text collected so far.
        QTRY_COMPARE_WITH_TIMEOUT((out += gen.readAllStandardOutput()).count("ready"), 64, 30000);
        if (how == QLatin1String("timeout")) {
            QVERIFY(gen.waitForFinished(30000));
            QCOMPARE(gen.exitCode(), 4);
            QVERIFY(gen.readAllStandardError().contains("Превышено время выполнения"));
        } else {
            ::kill(pid_t(gen.processId()), how == QLatin1String("kill") ? SIGKILL : SIGTERM);
            // A process cannot catch SIGKILL, so in that row the tool has no chance to clean up,
            // and its children have to go without its help.
            QVERIFY(gen.waitForFinished(10000));
        }
        // Some time is allowed here, because the tool may be gone before the last of the processes
        // it started.
        QTRY_COMPARE_WITH_TIMEOUT(marked(mark), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QDir(temporary.path()).entryList({QStringLiteral("tarvik-run-*")}, QDir::Dirs).size(),
                                  0, 5000);
    }
    // Later tests then start processes without the mark. A row that fails before this point does
    // no harm to the next, which sets a new mark.
    qunsetenv("TARVIK_TEST_MARK");
}

// Actions that include the standard input or the zero device: the compiler ends within its
// limits instead of waiting for ever or taking the machine's memory.
void tst_Run::compilerInsideItsLimits_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status");

    // The compiler's standard input is at its end from the start, so the include adds nothing and
    // the program builds and runs.
    QTest::newRow("include stdin: its end at once") << Kind::IncludeInput << int(RunResult::Status::Finished);
    // The device gives zeros without end, so only a limit can end the compiler, and that counts as
    // a failed build.
    QTest::newRow("include the zero device: out of memory") << Kind::IncludeZero << int(RunResult::Status::BuildFailed);
}

void tst_Run::compilerInsideItsLimits()
{
    QFETCH(Kind, kind);
    QFETCH(int, status);
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, kind, &file, &unit));
    QElapsedTimer clock;
    clock.start();
    cItemRun run;
    const EngineRun engine = runEngine(run, unit, {});
    QVERIFY(engine.finished);
    QCOMPARE(int(engine.result.status), status);
    // Half of runEngine's own guard, so a compiler that merely hangs until that guard fires fails
    // this test.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
}

// A program that writes a fault record into the trace pipe itself and returns is not reported as
// crashed: the record counts only when the process died of that signal.
void tst_Run::forgedFaultReportIgnored()
{
    cProject project;
    QString file;
    RunUnit unit;
    QVERIFY(prepare(project, Kind::ForgedCrash, &file, &unit));
    cItemRun run;
    const EngineRun engine = runEngine(run, unit, {});
    QCOMPARE(int(engine.result.status), int(RunResult::Status::Finished));
    // The record in the pipe names a signal, but the process returned normally, so none of it may
    // reach the result.
    QVERIFY(engine.result.signalName.isEmpty());
    QVERIFY2(!engine.result.message.contains(QStringLiteral("SIG")), qPrintable(engine.result.message));
    // The outputs of the run are reported as usual; the record must not cost the program its
    // results.
    QCOMPARE(engine.result.outputs.value(0).second, QStringLiteral("5"));

    const Gen gen = runGen({QStringLiteral("--run"), QStringLiteral("--item"), unit.itemId, file});
    QCOMPARE(gen.exitCode, 0);
    // The tool comes to the same verdict from the outside: a normal exit code and just the output
    // line.
    QCOMPARE(gen.out, QByteArray("r = 5\n"));
}

// Supplies main() with an application object, which the event loops and processes used above need.
QTEST_MAIN(tst_Run)
#include "tst_run.moc"
