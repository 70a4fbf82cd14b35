// Firmware built from diagrams as "Собрать" builds it, run on the simulated ATmega328P: what its
// pins and UART do is what the diagrams say.
#include "check/cProjectCheck.h"
#include "support/checkFixture.h"
#include "check/deviceChecks.h"
#include "support/generatorFixture.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace checkFixture;

namespace {

// Each test puts a one-device project together in memory, or reads an example, builds it through
// cProjectCheck into a temporary folder, runs the resulting firmware.elf in a simulator process
// and compares the recorded pin changes and UART bytes with expected values. buildFirmware and
// simulate are the shared path: the first returns the image's path, the second turns the
// simulator's text output into a SimulatedRun. The temporary folder holds the image, so it must
// outlive the simulation. Times are simulated nanoseconds, so the speed of the host does not shift
// them.
const QString avr = QStringLiteral("МК 8 бит (AVR-класс)");

struct PinChange
{
    qint64 ns;
    QString pin;
    int level;
};

// What the simulated chip did in its bounded time.
struct SimulatedRun
{
    // Kept in the order the simulator printed the changes, which lets the tests take first() and
    // last() of timesOf as the earliest and latest change.
    QList<PinChange> pins;
    QByteArray uart;
    QString end;
    // Stays -1 when the simulator does not start or finish, so a test's comparison with 0 fails
    // instead of passing on an empty record.
    int exitCode = -1;

    QList<qint64> timesOf(const QString& pin, int level) const
    {
        QList<qint64> times;
        for (const PinChange& change : pins)
            if (change.pin == pin && change.level == level)
                times << change.ns;
        return times;
    }
};

// Returns the path of the built image, or an empty string with *problems filled, so problems must
// not be null. On success *problems is left as it was.
QString buildFirmware(const cProject& project, QTemporaryDir& out, QString* problems)
{
    const QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
    cProjectCheck build;
    QSignalSpy finished(&build, &cProjectCheck::finished);
    build.startBuild(units, out.path());
    // The wait runs an event loop for up to two minutes, so the build can report back to this
    // thread. The images are looked at only after finished has arrived, and exactly one is
    // expected because each project here has one device.
    if (!finished.wait(120000) || build.images().size() != 1) {
        *problems = describe(build.problems());
        return QString();
    }
    return QDir(build.images().first().folder).filePath(QStringLiteral("firmware.elf"));
}

// Runs the simulator to its end and parses its standard output line by line. Lines of an unknown
// kind, or pin and uart lines with a wrong number of words, are skipped without an error.
SimulatedRun simulate(const QString& firmware, const QStringList& options)
{
    QProcess sim;
    sim.start(QStringLiteral(TARVIK_AVRSIM_PATH), options + QStringList{firmware});
    // Closing the input gives the simulator end-of-file on its standard input, so it cannot sit
    // waiting for more.
    sim.closeWriteChannel();
    SimulatedRun run;
    // On a timeout or a failed start the defaults go back to the caller, and a process still
    // running is killed when sim is destroyed.
    if (!sim.waitForFinished(120000))
        return run;
    run.exitCode = sim.exitCode();
    for (const QByteArray& line : sim.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // For example, "pin 100000000 B5 1" records that B5 went high at 100 ms. The count is
        // checked first because at() needs the index to exist.
        if (words.value(0) == "pin" && words.size() == 4)
            run.pins << PinChange{words.at(1).toLongLong(), QString::fromLatin1(words.at(2)), words.at(3).toInt()};
        else if (words.value(0) == "uart" && words.size() == 3)
            run.uart += QByteArray::fromHex(words.at(2));
        else if (words.value(0) == "end")
            run.end = QString::fromLatin1(words.value(2));
    }
    return run;
}

// A program of one action per branch list: each string is one action's C code.
void addProgram(cProject& project, const QString& name, const QStringList& actions)
{
    cAlgDocument* program = addFunction(project, 0, name, PROGRAM);
    vpl::cAlgModel& d = *program->algorithmModel();
    // The actions land in one branch and share one C scope: a static declared in the first can be
    // used by the second, as the blinking test does with last. The program's body runs again and
    // again, hence the static guards in actions that must speak once.
    for (const QString& code : actions)
        appendAction(d, branchAt(d, 0), 0, QString(), code);
}

// Nanoseconds in a millisecond. The type is 64-bit because a product such as 6000 * ms, six
// billion, does not fit in 32 bits.
const qint64 ms = 1000000;

} // namespace

class tst_FirmwareAvr : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase skips the whole class, so a machine without the compiler reports
    // skipped tests, not failed ones.
    void initTestCase()
    {
        for (const char* tool : {"avr-gcc", "avr-objcopy"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
    }

    // A pin written from a diagram changes when SYS_TICK_MS says: every 100 ms of simulated time.
    void pinFollowsTheTick()
    {
        cProject project;
        setUp(project, {avr});
        // Adding 100 to last, instead of copying the tick, keeps a late pass from shifting later
        // changes. The cast keeps the difference in 16 bits, so it stays right when last wraps
        // past 65535.
        addProgram(project, QStringLiteral("Мигать"),
                   {QStringLiteral("static unsigned int last; DIR_B = 0x20;"),
                    QStringLiteral("if ((unsigned int)(SYS_TICK_MS - last) >= 100) { last += 100; PORT_B ^= 0x20; }")});
        QTemporaryDir out;
        QString problems;
        const QString firmware = buildFirmware(project, out, &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        // In 1.05 s the pin changes at 100, 200 and so on to 1000 ms: five rises and five falls,
        // with the next change, at 1100 ms, beyond the end.
        const SimulatedRun run = simulate(firmware, {QStringLiteral("--time"), QStringLiteral("1.05")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.end, QString("time"));
        const QList<qint64> rises = run.timesOf(QStringLiteral("B5"), 1);
        QList<qint64> falls = run.timesOf(QStringLiteral("B5"), 0);
        // The pin's first level, when the program makes it an output, is low.
        while (!falls.isEmpty() && !rises.isEmpty() && falls.first() < rises.first())
            falls.removeFirst();
        QCOMPARE(rises.size(), 5);
        QCOMPARE(falls.size(), 5);
        // Rises are due at 100, 300, 500, 700 and 900 ms and falls 100 ms after each. The
        // tolerance is a tenth of a millisecond, so an error of one whole tick fails.
        for (int i = 0; i < 5; ++i) {
            // The tick counts from the runtime's start, a few microseconds after reset.
            QVERIFY2(qAbs(rises.at(i) - (200 * i + 100) * ms) < ms / 10, qPrintable(QString::number(rises.at(i))));
            QVERIFY2(qAbs(falls.at(i) - (200 * i + 200) * ms) < ms / 10, qPrintable(QString::number(falls.at(i))));
        }
    }

    // The tick is read whole though the interrupt changes it between the reads of its two bytes:
    // a torn read would jump by 256 ms (or back) and raise PB0.
    void tickIsNeverReadTorn()
    {
        cProject project;
        setUp(project, {avr});
        // Going from 255 to 256, an old low byte 0xFF with a new high byte 0x01 would read as 511.
        // The loop never returns, so the reads follow each other closely, and a step of 0 or 1 is
        // accepted.
        addProgram(project, QStringLiteral("Сторож"),
                   {QStringLiteral("unsigned int before = SYS_TICK_MS; DIR_B = 0x01;"
                                   " for (;;) { unsigned int now = SYS_TICK_MS;"
                                   " if (now != before && now != (unsigned int)(before + 1)) PORT_B = 0x01;"
                                   " before = now; }")});
        QTemporaryDir out;
        QString problems;
        const QString firmware = buildFirmware(project, out, &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        // The low byte carries into the high one every 256 ms, so eight seconds give about 31
        // chances for a torn read.
        const SimulatedRun run = simulate(firmware, {QStringLiteral("--time"), QStringLiteral("8")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.timesOf(QStringLiteral("B0"), 1).isEmpty(),
                 qPrintable(QString::number(run.timesOf(QStringLiteral("B0"), 1).value(0))));
    }

    // int has 16 bits on the chip: a 32-bit type stays 32 bits in a parameter, a return value, a
    // local, a global and the tick (80000 would come out as 14464, and the tick wrap at 65 s).
    void thirtyTwoBitTypesKeepTheirWidth()
    {
        cProject project;
        setUp(project, {avr});
        cAlgDocument* twice = addFunction(project, 0, QStringLiteral("Twice"));
        twice->createParameters();
        appendVariable(*twice->parametersModel(), appendGroup(*twice->parametersModel(), 1), QStringLiteral("x"),
                       QStringLiteral("НАТ(32)"));
        twice->setReturnType(QStringLiteral("НАТ(32)"));
        appendAction(*twice->algorithmModel(), branchAt(*twice->algorithmModel(), 0), 0, QString(),
                     QStringLiteral("return x * 2;"));
        cAlgDocument* program = addFunction(project, 0, QStringLiteral("Say"), PROGRAM);
        program->createParameters();
        // -70000 is below the 16-bit minimum of -32768, so a narrowed variable would print another
        // number.
        appendVariable(*program->parametersModel(), appendGroup(*program->parametersModel(), 4), QStringLiteral("below"),
                       QStringLiteral("ЦЕЛ(32)"), -70000);
        appendAction(*program->algorithmModel(), branchAt(*program->algorithmModel(), 0), 0, QString(),
                     QStringLiteral("static bool done; if (!done) { done = true;"
                                    " printf(\"%lu %ld %u\\n\", Twice(40000UL) + 1, below,"
                                    " (unsigned)sizeof SYS_TICK_MS); }"));
        QTemporaryDir out;
        QString problems;
        const QString firmware = buildFirmware(project, out, &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        const SimulatedRun run = simulate(firmware, {QStringLiteral("--time"), QStringLiteral("0.05")});
        QCOMPARE(run.exitCode, 0);
        // 40000 doubled is 80000, plus 1 is 80001. The last number is the size of the tick in
        // bytes.
        QCOMPARE(run.uart, QByteArray("80001 -70000 4\n"));
    }

    // printf and UART_DATA reach the serial port at the baud rate the diagram sets.
    void uartText_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("printf") << QStringList{QStringLiteral("static bool done; if (!done) { done = true; printf(\"t=%u\\n\", 42u); }")}
                                << QByteArray("t=42\n");
        // One byte at most goes out in a pass, and only when the status bit is set. The static
        // pointer moves on after each write and stops at the terminating zero, so the text is sent
        // once.
        QTest::newRow("UART_DATA when ready")
            << QStringList{QStringLiteral("static const char* text = \"OK\\n\"; if (*text && (UART_STATUS & 0x20)) UART_DATA = *text++;")}
            << QByteArray("OK\n");
        QTest::newRow("at another baud")
            << QStringList{QStringLiteral("static unsigned int start; static bool done; UART_BAUD = 57600;"
                                          " if (!done && SYS_TICK_MS >= 5) { done = true; printf(\"fast\\n\"); }")}
            << QByteArray("fast\n");
    }

    void uartText()
    {
        QFETCH(QStringList, actions);
        QFETCH(QByteArray, expected);
        cProject project;
        setUp(project, {avr});
        addProgram(project, QStringLiteral("Сказать"), actions);
        QTemporaryDir out;
        QString problems;
        const QString firmware = buildFirmware(project, out, &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        const SimulatedRun run = simulate(firmware, {QStringLiteral("--time"), QStringLiteral("0.1")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.uart, expected);
    }

    // An input pin set from outside is read by a fork; the UART's flag and byte by an action; the
    // ADC by another: each reported over the UART.
    void inputsAreRead()
    {
        cProject project;
        setUp(project, {avr});
        cAlgDocument* program = addFunction(project, 0, QStringLiteral("Слушать"), PROGRAM);
        vpl::cAlgModel& d = *program->algorithmModel();
        QStandardItem* fork = appendElement(d, branchAt(d, 0), 0, vpl::FORK);
        setExpression(fork, QStringLiteral("Кнопка нажата?"), QStringLiteral("(PIN_B & 0x01) != 0"));
        // Branch 0 of the fork is taken when the expression is true, so B5 follows the input B0.
        appendAction(d, fork, 0, QString(), QStringLiteral("DIR_B = 0x20; PORT_B = 0x20;"));
        appendAction(d, fork, 1, QString(), QStringLiteral("DIR_B = 0x20; PORT_B = 0x00;"));
        // The byte is copied before the flag is cleared, and the cleared flag keeps later passes
        // from reporting it again.
        appendAction(d, branchAt(d, 0), 0, QString(),
                     QStringLiteral("if (UART_RX_READY) { unsigned char c = UART_DATA; UART_RX_READY = false;"
                                    " printf(\"got %c\\n\", c); }"));
        appendAction(d, branchAt(d, 0), 0, QString(),
                     QStringLiteral("static bool said; if (!said && SYS_TICK_MS >= 50) { said = true;"
                                    " printf(\"adc %u\\n\", ADC_VALUE); }"));
        QTemporaryDir out;
        QString problems;
        const QString firmware = buildFirmware(project, out, &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        // B0 is high from 20 to 40 ms, "Q" arrives on the UART and ADC input 0 is held at 2.5 V
        // from the start.
        const SimulatedRun run = simulate(firmware, {QStringLiteral("--time"), QStringLiteral("0.1"), QStringLiteral("--pin"),
                                                     QStringLiteral("B0=1@0.02"), QStringLiteral("--pin"),
                                                     QStringLiteral("B0=0@0.04"), QStringLiteral("--uart-in"),
                                                     QStringLiteral("Q"), QStringLiteral("--adc"), QStringLiteral("0=2.5@0")});
        QCOMPARE(run.exitCode, 0);
        const QList<qint64> on = run.timesOf(QStringLiteral("B5"), 1);
        QCOMPARE(on.size(), 1);
        QVERIFY(on.first() > 20 * ms && on.first() < 20 * ms + ms / 10);
        const QList<qint64> off = run.timesOf(QStringLiteral("B5"), 0);
        // Only the last fall is checked, since a low level may also be recorded when the pin first
        // becomes an output.
        QVERIFY(!off.isEmpty() && off.last() > 40 * ms && off.last() < 40 * ms + ms / 10);
        QVERIFY2(run.uart.startsWith("got Q\n"), run.uart.constData());
        // 2.5 V of 5 V: half the range, give or take a step.
        const QList<QByteArray> words = run.uart.mid(6).trimmed().split(' ');
        QCOMPARE(words.value(0), QByteArray("adc"));
        QVERIFY2(qAbs(words.value(1).toInt() - 511) <= 2, run.uart.constData());
    }

    // The example's traffic light on pins D8–D10 (PB0 red, PB1 yellow, PB2 green): red 3 s,
    // green 2.5 s, yellow 0.5 s, and again.
    void trafficLightExample()
    {
        cProject project;
        ProjectFileReader reader(project);
        // The path is relative, so the test must be run from the folder that contains examples.
        QVERIFY(reader.read(QStringLiteral("examples/traffic_light.xml")));
        QTemporaryDir out;
        QString problems;
        const QString firmware = buildFirmware(project, out, &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        // 6.6 s covers one full cycle of 6 s and the start of the next red, but not the second
        // green at 9 s.
        const SimulatedRun run = simulate(firmware, {QStringLiteral("--time"), QStringLiteral("6.6")});
        QCOMPARE(run.exitCode, 0);
        // Compares the count first, so a missing or extra change fails, then allows each time 2 ms
        // either way.
        const auto near = [](const QList<qint64>& times, const QList<qint64>& expectedMs) {
            if (times.size() != expectedMs.size())
                return false;
            for (int i = 0; i < times.size(); ++i)
                if (qAbs(times.at(i) - expectedMs.at(i) * ms) > 2 * ms)
                    return false;
            return true;
        };
        QVERIFY2(near(run.timesOf(QStringLiteral("B0"), 1), {0, 6000}), qPrintable(QString::number(run.timesOf("B0", 1).size())));
        QVERIFY(near(run.timesOf(QStringLiteral("B2"), 1), {3000}));
        QVERIFY(near(run.timesOf(QStringLiteral("B1"), 1), {5500}));
        // mid(size - 1) keeps just the last fall, leaving out the low level from the start of the
        // run.
        QVERIFY(near(run.timesOf(QStringLiteral("B1"), 0).mid(run.timesOf(QStringLiteral("B1"), 0).size() - 1), {6000}));
        QVERIFY(near(run.timesOf(QStringLiteral("B2"), 0).mid(run.timesOf(QStringLiteral("B2"), 0).size() - 1), {5500}));
    }
};

QTEST_MAIN(tst_FirmwareAvr)
#include "tst_firmware_avr.moc"
