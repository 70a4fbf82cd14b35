// tarvik_gen --simulate as CI runs it: firmware built from the project, run on the simulated
// chip for the time asked, the UART on standard output, the pins in a VCD file, and exit codes
// that say how it went.
#include "sim/simProjects.h"

#include "documents/cProject.h"
#include "projectfile/projectFileWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one run of the tool. The defaults describe a run that never came to an end, so a
// helper that gives up early can return the struct untouched.
struct GenRun
{
    // -1 stays when the tool did not start or did not finish in time, and runGen sets -2 for a
    // crash. The rows below expect codes from 0 to 4, so neither value can pass for a real answer.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool to its end and keeps the two channels apart: the tests compare standard output
// exactly, but only search standard error for a fragment.
GenRun runGen(const QString& program, const QStringList& arguments)
{
    QProcess gen;
    gen.start(program, arguments);
    GenRun run;
    // False both when the program could not be started and when two minutes have passed. In the
    // second case the QProcess destructor kills the tool on return.
    if (!gen.waitForFinished(120000))
        return run;
    // QProcess::exitCode() means something only after a normal exit, so a crash gets a number of
    // its own.
    run.exitCode = gen.exitStatus() == QProcess::NormalExit ? gen.exitCode() : -2;
    run.out = gen.readAllStandardOutput();
    run.err = gen.readAllStandardError();
    return run;
}

// "PB0" -> the times (ns) it went to each level, from a VCD file.
QMap<QString, QList<QPair<qint64, int>>> readVcd(const QString& path)
{
    // An unreadable file gives an empty map, which the caller sees as a wrong count of changes for
    // the first pin it expects.
    QFile file(path);
    QMap<QString, QList<QPair<qint64, int>>> changes;
    if (!file.open(QIODevice::ReadOnly))
        return changes;
    // A VCD header gives each signal a short code, and the value lines use only that code. This
    // maps the code back to the pin's name.
    QHash<QByteArray, QString> names;
    // A time line holds for the value lines after it until the next one, so the current time is
    // carried from line to line. The file's timescale is not read: the numbers are taken as
    // nanoseconds.
    qint64 now = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // "$var wire 1 ! PB0 $end" puts the code "!" in word 3 and the name in word 4. After
        // "#3000000000" the line "0!" is then stored as PB0 -> (3000000000, 0).
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "$var" && words.size() >= 5)
            names[words.at(3)] = QString::fromUtf8(words.at(4));
        else if (line.startsWith('#'))
            now = line.mid(1).toLongLong();
        else if ((line.startsWith('0') || line.startsWith('1')) && names.contains(line.mid(1)))
            changes[names.value(line.mid(1))] << qMakePair(now, line.at(0) - '0');
    }
    return changes;
}

// Nanoseconds in a millisecond: expected times are written in ms, the VCD's are in ns.
const qint64 ms = 1000000;

} // namespace

// Each pin's changes: (time, level).
using PinChanges = QMap<QString, QList<QPair<qint64, int>>>;
// The alias is needed because the commas of the full type would split the macro's argument. The
// declaration lets the type be a column of test data, and it has to stand outside any namespace.
Q_DECLARE_METATYPE(PinChanges)

class tst_GenSimulate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives the path of a named project, writing it on first use. A name not listed here falls
    // through to the broken project, so a new project needs its own branch.
    QString projectFile(const QString& name)
    {
        // The path is relative: the tests have to run with the source tree as their working
        // directory.
        if (name == QLatin1String("light"))
            return QStringLiteral("examples/traffic_light.xml");
        const QString path = m_dir.filePath(name + QStringLiteral(".xml"));
        // Rows that name the same project share one file.
        if (QFile::exists(path))
            return path;
        cProject project;
        if (name == QLatin1String("echo"))
            simProjects::echo(project);
        else if (name == QLatin1String("crash"))
            simProjects::crash(project);
        else if (name == QLatin1String("lm3sBlink"))
            simProjects::lm3sBlink(project);
        else if (name == QLatin1String("lm3sEcho"))
            simProjects::lm3sEcho(project);
        else if (name == QLatin1String("lm3sCrash"))
            simProjects::lm3sCrash(project);
        else if (name == QLatin1String("lm3sNoTick") || name == QLatin1String("lm3sSleep"))
            simProjects::lm3sNoTick(project, name == QLatin1String("lm3sSleep"));
        else
            simProjects::broken(project);
        // A failed write is told as a warning because QVERIFY cannot be used here: it returns
        // without a value, and this function has to return one.
        QString reason;
        if (!ProjectFileWriter(project).write(path, &reason))
            qWarning("%s", qPrintable(reason));
        return path;
    }

private slots:
    // The tools a project's chip needs, or a skip.
    static bool toolsFor(const QString& project)
    {
        // The prefix of the project's name chooses the chip, so a new project for the LM3S6965
        // must begin with "lm3s" or the wrong tools are looked for. Qt Test does not run this slot
        // as a test, because it takes an argument and returns a value.
        if (project.startsWith(QLatin1String("lm3s")))
            return !QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty()
                   && !QStandardPaths::findExecutable(QStringLiteral("qemu-system-arm")).isEmpty();
        return !QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty();
    }

    void initTestCase()
    {
        // Project files, VCD files and the copied tool all go into this folder. A failure in
        // initTestCase keeps the other tests from running.
        QVERIFY(m_dir.isValid());
    }

    // "out" has to match standard output exactly, while "err" is only a fragment of standard
    // error. An empty "err" is contained in any text and so checks nothing.
    void simulate_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("runs for the time") << "light" << QStringList{"--time", "0.5"} << 0 << QByteArray() << QString();
        QTest::newRow("UART text in and out") << "echo" << QStringList{"--time", "0.1", "--uart-in", "Hi"} << 0
                                              << QByteArray("level 0\ngot H\ngot i\n") << QString();
        // An input is written as pin=level@seconds. Both changes, at 20 ms and 60 ms, fall inside
        // the 100 ms run, so the firmware reports three levels with the starting one.
        QTest::newRow("an input pin") << "echo" << QStringList{"--time", "0.1", "--pin", "B0=1@0.02", "--pin", "B0=0@0.06"}
                                      << 0 << QByteArray("level 0\nlevel 1\nlevel 0\n") << QString();
        QTest::newRow("a crash") << "crash" << QStringList{"--time", "1"} << 4 << QByteArray()
                                 << QString("остановилась с ошибкой");
        QTest::newRow("build errors") << "broken" << QStringList() << 1 << QByteArray() << QString("error");
        // Exit code 2 is for a command line the tool refuses, as in the next row, while a build
        // error or an unknown device gives 1.
        QTest::newRow("a wrong pin") << "echo" << QStringList{"--pin", "C7=1@0"} << 2 << QByteArray() << QString("--pin");
        QTest::newRow("a wrong time") << "echo" << QStringList{"--time", "-1"} << 2 << QByteArray() << QString("--time");
        QTest::newRow("no such device") << "echo" << QStringList{"--device", "нет"} << 1 << QByteArray()
                                        << QString("no device");
        // simulate() adds --simulate unless the row has --vcd, so this row reaches the tool
        // without it.
        QTest::newRow("--vcd alone") << "echo" << QStringList{"--vcd", "x.vcd"} << 2 << QByteArray() << QString("--simulate");
        // The LM3S6965 on QEMU: its UART, the board's "up" button (low while pressed), a fault.
        // QEMU takes a scheduled input once the run is seen to have reached its time, a few
        // simulated milliseconds late: the inputs stand well apart.
        QTest::newRow("LM3S: an output") << "lm3sBlink" << QStringList{"--time", "0.6"} << 0
                                         << QByteArray("PB0 1\nPB0 0\nPB0 1\n") << QString();
        // The button pin reads high while nobody presses it, so the first report is "level 1",
        // where the AVR's echo starts with "level 0".
        QTest::newRow("LM3S: UART text in and out") << "lm3sEcho" << QStringList{"--time", "0.2", "--uart-in", "Hi"} << 0
                                                    << QByteArray("level 1\ngot H\ngot i\n") << QString();
        // Pressed at 0.5 s and released at 1.2 s: the 0.7 s between them is far more than the few
        // milliseconds by which an input can be late.
        QTest::newRow("LM3S: a button") << "lm3sEcho" << QStringList{"--time", "2", "--pin", "E0=0@0.5", "--pin", "E0=1@1.2"}
                                        << 0 << QByteArray("level 1\nlevel 0\nlevel 1\n") << QString();
        QTest::newRow("LM3S: a crash") << "lm3sCrash" << QStringList{"--time", "1"} << 4 << QByteArray()
                                       << QString("остановилась с ошибкой (HardFault)");
        // Over before QEMU is first looked at: the crash is found all the same.
        QTest::newRow("LM3S: a crash just before the end") << "lm3sCrash" << QStringList{"--time", "0.01"} << 4 << QByteArray()
                                                           << QString("остановилась с ошибкой (HardFault)");
        // Without the SysTick, QEMU's own clock says when the time is up, or that it stands still.
        QTest::newRow("LM3S: the tick turned off") << "lm3sNoTick" << QStringList{"--time", "0.5"} << 0 << QByteArray("off\n")
                                                   << QString();
        // Differs from the row above only in the sleep: the same output and the same time, but
        // exit code 4 in place of 0, since the simulated program can no longer go on.
        QTest::newRow("LM3S: asleep for good") << "lm3sSleep" << QStringList{"--time", "0.5"} << 4 << QByteArray("off\n")
                                               << QString("уснула");
        // The message has to list the pins that can be driven, not merely refuse B0.
        QTest::newRow("LM3S: a pin QEMU cannot drive") << "lm3sEcho" << QStringList{"--pin", "B0=1@0"} << 2 << QByteArray()
                                                       << QString("E0 E1 E2 E3 F1");
    }

    void simulate()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        // Checked before projectFile() is called, so a skipped row writes no project.
        if (!toolsFor(project))
            QSKIP("the chip's toolchain or simulator is not installed");
        if (!arguments.contains(QLatin1String("--vcd")))
            arguments.prepend(QStringLiteral("--simulate"));
        // The project's path is appended last, after the row's options.
        const GenRun run = runGen(QStringLiteral(TARVIK_GEN_PATH), arguments << projectFile(project));
        // The exit code is checked first, with standard error as the message: a failed build then
        // shows its reason instead of a bare difference in output.
        QVERIFY2(run.exitCode == exitCode, run.err.constData());
        QCOMPARE(run.out, out);
        QVERIFY2(QString::fromUtf8(run.err).contains(err), run.err.constData());
    }

    // --trace: the elements the simulated chip comes to, in the order it comes to them, as
    // --run --trace prints them; the light starts red, sets its port, then counts its time.
    void traceFollowsTheElements()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("avr-gdb")).isEmpty())
            QSKIP("avr-gdb is not installed (Debian gdb-avr)");
        // Half a millisecond ends the run deep inside the first light's 3 s, so the trace cannot
        // get past the first wait.
        const GenRun run = runGen(QStringLiteral(TARVIK_GEN_PATH),
                                  {"--simulate", "--trace", "--time", "0.0005", projectFile(QStringLiteral("light"))});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each line is the item's ID, the element's number and its text in quotes.
        const QStringList start{QStringLiteral("PROGRAM__1 11 \"Красный\""), QStringLiteral("FUNCTION__2 6 \"Порт задан?\""),
                                QStringLiteral("FUNCTION__2 7 \"Записать порт\""), QStringLiteral("FUNCTION__2 9 \"Ветвь 2\""),
                                QStringLiteral("FUNCTION__2 10 \"Вернуть порт\""), QStringLiteral("FUNCTION__1 1 \"Засечь время\""),
                                QStringLiteral("FUNCTION__1 2 \"Отсчёт\"")};
        // Strictly more than the seven starting lines, so the loop below has at least one line to
        // check.
        QVERIFY2(lines.size() > start.size(), run.out.constData());
        QCOMPARE(lines.mid(0, start.size()), start);
        // Then the count goes round its loop until the time is up.
        for (int i = start.size(); i < lines.size(); ++i)
            QVERIFY2(lines.at(i) == QStringLiteral("FUNCTION__1 4 \"Ветвь 2\"") || lines.at(i) == start.last(),
                     qPrintable(lines.at(i)));
        // Without --simulate or --run the option is an error of the command line.
        const GenRun alone = runGen(QStringLiteral(TARVIK_GEN_PATH), {"--trace", projectFile(QStringLiteral("light"))});
        QCOMPARE(alone.exitCode, 2);
    }

    // Outputs in the VCD at their simulated times, and an input given at its time: the example's
    // light (red 3 s, green 2.5 s, yellow 0.5 s, red again) and the LM3S's blinking PB0.
    void vcdHoldsTheToggles_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("arguments");
        // Two entries at time 0 are the level first recorded and the one the firmware sets at
        // once: PB0 is 0 and then 1. PD2 is an input and has only the change given to it.
        QTest::addColumn<PinChanges>("expected"); // times in ms
        QTest::addColumn<QByteArray>("end");
        // The phases add up to 3 + 2.5 + 0.5 = 6 s, when PB0 rises again. The run lasts 6.6 s to
        // show that, and its last time line is 6.6 s in nanoseconds.
        QTest::newRow("ATmega328P") << "light" << QStringList{"--time", "6.6", "--pin", "D2=1@1.25"}
                                    << PinChanges{{"PB0", {{0, 0}, {0, 1}, {3000, 0}, {6000, 1}}},
                                                              {"PB2", {{0, 0}, {3000, 1}, {5500, 0}}},
                                                              {"PB1", {{0, 0}, {5500, 1}, {6000, 0}}},
                                                              {"PD2", {{1250, 1}}}}
                                    << QByteArray("#6600000000\n");
        QTest::newRow("LM3S6965") << "lm3sEcho" << QStringList{"--time", "0.3", "--pin", "E0=0@0.125"}
                                  << PinChanges{{"PE0", {{125, 0}}}} << QByteArray("#300000000\n");
        // PB0 changes each 250 ms, so 0.8 s holds four levels, the last from 750 ms.
        QTest::newRow("LM3S6965 output") << "lm3sBlink" << QStringList{"--time", "0.8"}
                                         << PinChanges{{"PB0", {{0, 1}, {250, 0}, {500, 1}, {750, 0}}}}
                                         << QByteArray("#800000000\n");
    }

    void vcdHoldsTheToggles()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, arguments);
        QFETCH(PinChanges, expected);
        QFETCH(QByteArray, end);
        if (!toolsFor(project))
            QSKIP("the chip's toolchain or simulator is not installed");
        // Named after the project: two rows with the same project would write the same file.
        const QString vcd = m_dir.filePath(project + QStringLiteral(".vcd"));
        const GenRun run = runGen(QStringLiteral(TARVIK_GEN_PATH),
                                  QStringList{"--simulate", "--vcd", vcd} + arguments + QStringList{projectFile(project)});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QMap<QString, QList<QPair<qint64, int>>> changes = readVcd(vcd);
        // Only the pins a row names are compared. Others may appear in the file unnoticed.
        for (auto pin = expected.cbegin(); pin != expected.cend(); ++pin) {
            const QList<QPair<qint64, int>> got = changes.value(pin.key());
            // Level and time of each change, as in "0@0 1@0 0@3000000000", for the message when
            // the count is wrong.
            QStringList seen;
            for (const auto& change : got)
                seen << QStringLiteral("%1@%2").arg(change.second).arg(change.first);
            // The counts must agree before the loop below, which reads both lists by the same
            // index.
            QVERIFY2(got.size() == pin.value().size(), qPrintable(pin.key() + QLatin1Char(' ') + seen.join(QLatin1Char(' '))));
            for (int i = 0; i < got.size(); ++i) {
                QVERIFY2(got.at(i).second == pin.value().at(i).second, qPrintable(pin.key()));
                // 2 ms either way: a change expected at 3000 ms may lie from 2998000000 to
                // 3002000000 ns.
                QVERIFY2(qAbs(got.at(i).first - pin.value().at(i).first * ms) <= 2 * ms,
                         qPrintable(QStringLiteral("%1 at %2 ns").arg(pin.key()).arg(got.at(i).first)));
            }
        }
        QFile file(vcd);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file has to close with the time the run ended, even though no pin changes then.
        // Otherwise a viewer would cut the last level short.
        QVERIFY(file.readAll().endsWith(end));
    }

    // Without the simulator (a copy of the tool away from the build tree, nothing in PATH): exit 3
    // and the packages to install.
    void missingSimulator_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QByteArray>("packages");
        QTest::newRow("ATmega328P") << "light" << QByteArray("simavr libsimavr-dev libelf-dev");
        QTest::newRow("LM3S6965") << "lm3sBlink" << QByteArray("Установите пакет Debian: qemu-system-arm");
    }

    void missingSimulator()
    {
        QFETCH(QString, project);
        QFETCH(QByteArray, packages);
        const QString copy = m_dir.filePath(QStringLiteral("alone/tarvik_gen"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("alone"))));
        // Both rows use the same copy, and QFile::copy does not overwrite, so an existing copy is
        // accepted.
        QVERIFY(QFile::exists(copy) || QFile::copy(QStringLiteral(TARVIK_GEN_PATH), copy));
        QProcess gen;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // PATH holds nothing but the folder with the copy. The copy itself is started by its full
        // path and does not depend on it.
        environment.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("alone")));
        gen.setProcessEnvironment(environment);
        // The catalogue is named outright, because there is none beside the copy.
        gen.start(copy, {"--simulate", "--platforms", QFileInfo(QStringLiteral("etc/platforms.xml")).absoluteFilePath(),
                         projectFile(project)});
        QVERIFY(gen.waitForFinished(60000));
        const QByteArray err = gen.readAllStandardError();
        QVERIFY2(gen.exitCode() == 3, err.constData());
        QVERIFY2(err.contains(packages), err.constData());
        // Nothing may reach standard output, where a caller would take it for UART text.
        QVERIFY(gen.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(tst_GenSimulate)
#include "tst_gensimulate.moc"
