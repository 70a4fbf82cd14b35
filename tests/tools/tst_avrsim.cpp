// The simulated ATmega328P as the editor runs it: firmware built with avr-gcc, lines in and out.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Outcome of one finished helper. An exitCode of -1 means it did not start or did not end in time,
// -2 that it crashed; lines holds standard output without the newlines.
struct SimRun
{
    int exitCode = -1;
    QList<QByteArray> lines;
    QByteArray err;
};

// A level reported for a pin, with the simulated time in nanoseconds since the start.
struct PinEvent
{
    qint64 ns;
    int level;
};

QString helper()
{
    return QStringLiteral(TARVIK_AVRSIM_PATH);
}

// Runs the helper to its end with the whole input given up front. On a timeout the process is
// killed and reaped, and the result keeps exitCode -1 and no lines, so a test fails on its first
// check.
SimRun runSim(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(helper(), arguments);
    SimRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // The end of input follows the bytes already written, so the helper still gets the commands
    // before it.
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.lines = process.readAllStandardOutput().split('\n');
    // Text that ends in a newline splits into one empty piece too many. Dropping it makes last()
    // the helper's final line, and makes the list empty when nothing was printed.
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    run.err = process.readAllStandardError();
    return run;
}

// Takes lines of the form "pin TIME NAME LEVEL": "pin 1002000 B5 1" becomes time 1002000 and level
// 1. The word count is tested first, so shorter lines are never indexed.
QList<PinEvent> pinEvents(const QList<QByteArray>& lines, const QByteArray& pin)
{
    QList<PinEvent> events;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 4 && w[0] == "pin" && w[2] == pin)
            events.append({w[1].toLongLong(), w[3].toInt()});
    }
    return events;
}

QList<QByteArray> startingWith(const QList<QByteArray>& lines, const char* prefix)
{
    QList<QByteArray> result;
    for (const QByteArray& line : lines)
        if (line.startsWith(prefix))
            result.append(line);
    return result;
}

// Joins the hex bytes in the third word of the uart lines, so the result does not depend on how
// the helper groups bytes: "uart 500 4261" gives "Ba", as do two lines with 42 and 61.
QByteArray uartBytes(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        if (line.startsWith("uart "))
            bytes += QByteArray::fromHex(line.split(' ').value(2));
    return bytes;
}

// Reads lines from a running helper until one matches; the lines read are kept in seen.
bool waitForLine(QProcess& process, const QRegularExpression& pattern, QList<QByteArray>* seen, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Buffered lines are read before the process state is looked at, so the last words of a
        // helper that has exited still count. On a match the function returns at once: the
        // matching line is seen->last(), and later lines stay in the process for the next call.
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            seen->append(line);
            if (pattern.match(QString::fromLatin1(line)).hasMatch())
                return true;
        }
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

} // namespace

// Checks the helper from outside, through its arguments, commands, output lines and exit code.
// initTestCase builds the firmware files once into m_dir, and the tests share them but start
// helpers of their own, so no simulated state passes from one test to the next.
class tst_avrsim : public QObject
{
    Q_OBJECT

private:
    QString firmware(const char* name) const
    {
        return m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".elf"));
    }

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        const QString gcc = QStandardPaths::findExecutable(QStringLiteral("avr-gcc"));
        QVERIFY2(!gcc.isEmpty(), "avr-gcc is missing: bash scripts/dev.sh build installs gcc-avr and avr-libc");
        QVERIFY(m_dir.isValid());
        // Without the environment variable the sources are looked for below the current directory.
        const QString sources = qEnvironmentVariable("TARVIK_SOURCE_DIR", QStringLiteral(".")) + "/tests/tools/avrsim/";
        // A test can name only firmware from this list, as firmware() merely forms a path. A
        // failed build fails initTestCase, and Qt Test then runs none of the tests.
        for (const char* name : {"blink", "hello", "echo", "adc", "crash"}) {
            QProcess compiler;
            compiler.start(gcc, {QStringLiteral("-mmcu=atmega328p"), QStringLiteral("-Os"), QStringLiteral("-g"),
                                 QStringLiteral("-DF_CPU=16000000UL"), sources + name + QStringLiteral(".c"),
                                 QStringLiteral("-o"), firmware(name)});
            QVERIFY(compiler.waitForFinished(60000));
            QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
        }
    }

    // Timer1 fires every 16000 cycles: the ISR's entry and its few instructions put each toggle
    // less than 80 cycles (5 us) after the millisecond; from a sleeping core that delay is the
    // same every time, so the toggles are 1 ms apart to within one 4-cycle interrupt response.
    void pinChangesAtSimulatedTimes()
    {
        // The bound lies half a period after the fifth toggle, so a few microseconds of delay can
        // neither add nor lose one: the initial level and five toggles make six events.
        const SimRun run = runSim({QStringLiteral("--time"), QStringLiteral("0.0055"), firmware("blink")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.value(0), QByteArray("ready atmega328p 16000000"));
        QVERIFY(run.lines.value(1).startsWith("ddr "));
        // The port's direction bits are in hex: bit 5 alone is 20.
        QVERIFY(run.lines.value(1).endsWith(" B 20"));
        const QList<PinEvent> events = pinEvents(run.lines, "B5");
        QCOMPARE(events.size(), 6);
        QCOMPARE(events[0].level, 0);
        for (int k = 1; k < events.size(); ++k) {
            // Event 0 is the initial low level, so the odd toggles go high and the even ones low.
            QCOMPARE(events[k].level, k % 2);
            QVERIFY2(events[k].ns >= k * 1000000LL && events[k].ns < k * 1000000LL + 5000,
                     QByteArray::number(events[k].ns).constData());
            // At 16 MHz a cycle is 62.5 ns, so 250 ns are the four cycles allowed. The first
            // distance is left out because event 0 is not a toggle.
            if (k > 1)
                QVERIFY(qAbs(events[k].ns - events[k - 1].ns - 1000000) <= 250);
        }
        QCOMPARE(run.lines.last(), QByteArray("end 5500000 time"));
    }

    // Standard input is closed in every run here: that alone never ends one.
    void endReasons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<int>("exitCode");
        // The blink firmware never ends by itself, so this row needs a time bound; the other two
        // end through what their code does.
        QTest::newRow("time bound") << "blink" << QStringList{"--time", "0.002"} << QByteArray("time") << 0;
        QTest::newRow("sleep with interrupts off") << "hello" << QStringList() << QByteArray("sleep") << 0;
        QTest::newRow("jump past the flash") << "crash" << QStringList() << QByteArray("crashed") << 4;
    }

    void endReasons()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reason);
        QFETCH(int, exitCode);
        const SimRun run = runSim(arguments << firmware(name.toLatin1().constData()));
        QCOMPARE(run.exitCode, exitCode);
        // If nothing was printed, value() gives an empty line and the size check below fails, with
        // no index out of range.
        const QList<QByteArray> last = run.lines.value(run.lines.size() - 1).split(' ');
        QCOMPARE(last.size(), 3);
        QCOMPARE(last[0], QByteArray("end"));
        QCOMPARE(last[2], reason);
        QCOMPARE(startingWith(run.lines, "end ").size(), 1);
    }

    // Five bytes leave at 9600 baud (10 bits each) before the sixth is written, so the chip
    // cannot sleep before 5.2 ms: the UART's timing reaches the reported times.
    void uartOutput()
    {
        const SimRun run = runSim({firmware("hello")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(uartBytes(run.lines), QByteArray("hello\n"));
        // The firmware drives no port, so a pin or ddr line here would be an error.
        for (const QByteArray& line : run.lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^(ready|uart|end) ")).match(QString::fromLatin1(line)).hasMatch(),
                     line.constData());
        const qint64 endNs = run.lines.last().split(' ').value(1).toLongLong();
        // Six whole bytes would take 6.25 ms, so the upper limit leaves room for the code around
        // them.
        QVERIFY2(endNs > 5200000 && endNs < 8000000, run.lines.last().constData());
    }

    // The echo loop takes well under 40 cycles (2.5 us), so PB0 follows PD2 within 10 us.
    void scheduledInputs()
    {
        // An input reads NAME=LEVEL@SECONDS: D2 goes high at 2 ms and low again at 4 ms.
        const SimRun run = runSim({"--time", "0.01", "--pin", "D2=1@0.002", "--pin", "D2=0@0.004", "--uart-in", "AB",
                                   firmware("echo")});
        QCOMPARE(run.exitCode, 0);
        const QList<PinEvent> events = pinEvents(run.lines, "B0");
        // The initial low level and the two changes; the checks below start at index 1 for that
        // reason.
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[1].level, 1);
        QVERIFY(events[1].ns >= 2000000 && events[1].ns < 2010000);
        QCOMPARE(events[2].level, 0);
        QVERIFY(events[2].ns >= 4000000 && events[2].ns < 4010000);
        QCOMPARE(uartBytes(run.lines), QByteArray("BC"));
        // Levels set from outside are not reported back as pin lines.
        QVERIFY(pinEvents(run.lines, "D2").isEmpty());
    }

    // A 10-bit conversion of V against AVcc = 5 V reads V * 1024 / 5; simavr scales by 1023.
    // The readings are 50 ms apart, so they come on lines of their own.
    void adcInput()
    {
        // 1.25 V should read 256 and 3.75 V 768. Scaled by 1023 they come to 255.75 and 767.25, so
        // the checks below allow a difference of one.
        const SimRun run = runSim({"--time", "0.08", "--adc", "0=1.25@0", "--adc", "0=3.75@0.05", firmware("adc")});
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> readings = uartBytes(run.lines).split('\n');
        // The text "256\n768\n" splits into three pieces, the last one empty. A third reading
        // would add a piece, so this also shows that the value stays steady between the two
        // inputs.
        QCOMPARE(readings.size(), 3);
        QVERIFY2(qAbs(readings[0].toInt() - 256) <= 1, readings[0].constData());
        QVERIFY2(qAbs(readings[1].toInt() - 768) <= 1, readings[1].constData());
        const QList<QByteArray> lines = startingWith(run.lines, "uart ");
        QCOMPARE(lines.size(), 2);
        const qint64 second = lines[1].split(' ').value(1).toLongLong();
        // The new voltage applies from 50 ms, and conversion and sending have to fit in the
        // millisecond after it.
        QVERIFY2(second >= 50000000 && second < 51000000, lines[1].constData());
    }

    void interactiveCommands()
    {
        QProcess process;
        // No time bound is given, so the helper runs until the stop command at the end.
        process.start(helper(), {firmware("echo")});
        QList<QByteArray> seen;
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^ready ")), &seen));
        process.write("pin D2 1\n");
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^pin [1-9][0-9]* B0 1$")), &seen));
        process.write("uart 4160\n");
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^uart ")), &seen));
        QByteArray echoed = uartBytes({seen.last()});
        // 41 and 60 come back as 42 and 61, "Ba". The two bytes may share a line or come on two,
        // so a second line is awaited only if the first held one byte.
        if (echoed.size() < 2) {
            QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^uart ")), &seen));
            echoed += uartBytes({seen.last()});
        }
        QCOMPARE(echoed, QByteArray("Ba"));
        // Three commands in one write are answered in order, and the write itself gives no mem
        // line. Addresses are hex with or without 0x. The firmware has no static variables that
        // could overwrite address 100; 8ff is the last byte of RAM, where the stack begins, so its
        // content is not compared.
        process.write("write 100 deadbeef\nread 0x100 4\nread 8ff 1\n");
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^mem ")), &seen));
        QCOMPARE(seen.last(), QByteArray("mem 100 deadbeef"));
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^mem ")), &seen));
        QVERIFY(seen.last().startsWith("mem 8ff "));
        process.write("stop\n");
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^end [0-9]+ stopped$")), &seen));
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 0);
    }

    // With the interrupt's code tracked, "pc" tells the last instruction run in it while the core
    // sleeps in main; nothing tracked yet, or no longer, is "-".
    void programCounter()
    {
        QProcess nm;
        nm.start(QStandardPaths::findExecutable(QStringLiteral("avr-nm")), {QStringLiteral("-S"), firmware("blink")});
        QVERIFY(nm.waitForFinished(10000));
        quint32 first = 0;
        quint32 size = 0;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            // With -S a sized symbol prints as address, size, type and name. __vector_11 is the
            // name avr-gcc gives the Timer1 compare A interrupt on this chip.
            if (w.size() == 4 && w[3] == "__vector_11") {
                first = w[0].toUInt(nullptr, 16);
                size = w[1].toUInt(nullptr, 16);
            }
        }
        // A size still 0 means the symbol was not found, and the range below would be empty.
        QVERIFY2(size > 0, "avr-nm gives the interrupt's code");
        QProcess process;
        // Paced: unpaced, the sleeping core makes pin lines faster than a sanitized test reads them.
        process.start(helper(), {QStringLiteral("--speed"), QStringLiteral("realtime"), firmware("blink")});
        QList<QByteArray> seen;
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^ready ")), &seen));
        // The groups are the simulated time, the program counter and the last address run in the
        // tracked code, or "-" for none.
        const QRegularExpression answer(QStringLiteral("^pc ([0-9]+) ([0-9a-f]+) ([0-9a-f]+|-)$"));
        process.write("pc\n");
        QVERIFY(waitForLine(process, answer, &seen));
        QVERIFY(seen.last().endsWith(" -"));
        // The end of the range is exclusive: it is the first address after the interrupt's code.
        process.write("code " + QByteArray::number(first, 16) + '-' + QByteArray::number(first + size, 16) + "\n");
        QTest::qWait(50); // several milliseconds of the chip: several interrupts
        process.write("pc\n");
        QVERIFY(waitForLine(process, answer, &seen));
        const QRegularExpressionMatch tracked = answer.match(QString::fromLatin1(seen.last()));
        // Past 1 ms the timer has reached its first compare, so the interrupt has had its chance
        // to run.
        QVERIFY(tracked.captured(1).toLongLong() > 1000000);
        // A "-" converts to 0, which lies below the interrupt's code, so a range that was never
        // entered fails the next check.
        const quint32 last = tracked.captured(3).toUInt(nullptr, 16);
        QVERIFY2(last >= first && last < first + size, seen.last().constData());
        // The command without a range ends the tracking, so the next answer has "-" again.
        process.write("code\npc\n");
        QVERIFY(waitForLine(process, answer, &seen));
        QVERIFY(seen.last().endsWith(" -"));
        process.write("stop\n");
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 0);
    }

    // The replies are compared as whole lines. A wrong number of words is answered with the usage,
    // a wrong value with the text that was refused. Several rows sit right at a limit: 8ff is the
    // last data address, so reading one byte there is accepted elsewhere, while 900 fails as an
    // address and two bytes from 8ff fail as a length.
    void commandErrors_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("unknown") << QByteArray("blink 3") << QByteArray("error unknown command blink");
        QTest::newRow("no such pin") << QByteArray("pin C7 1") << QByteArray("error bad pin C7 1");
        QTest::newRow("level") << QByteArray("pin B5 2") << QByteArray("error bad pin B5 2");
        QTest::newRow("missing level") << QByteArray("pin B5") << QByteArray("error usage: pin <PORT><BIT> <0|1>");
        QTest::newRow("adc channel") << QByteArray("adc 8 1") << QByteArray("error bad adc 8 1");
        QTest::newRow("adc volts") << QByteArray("adc 0 -1") << QByteArray("error bad adc 0 -1");
        QTest::newRow("uart hex") << QByteArray("uart 4g") << QByteArray("error bad hex bytes 4g");
        QTest::newRow("odd hex") << QByteArray("uart 414") << QByteArray("error bad hex bytes 414");
        QTest::newRow("address past the memory") << QByteArray("read 900 1") << QByteArray("error bad address 900");
        QTest::newRow("read past the end") << QByteArray("read 8ff 2") << QByteArray("error bad length 2");
        QTest::newRow("read nothing") << QByteArray("read 100 0") << QByteArray("error bad length 0");
        QTest::newRow("write past the end") << QByteArray("write 8ff 0102") << QByteArray("error bad bytes 0102");
        QTest::newRow("speed") << QByteArray("speed 0") << QByteArray("error bad speed 0");
        QTest::newRow("extra word") << QByteArray("pause now") << QByteArray("error usage: pause");
        QTest::newRow("line too long") << QByteArray(9000, 'x') << QByteArray("error line longer than 8192 characters");
        QTest::newRow("code range backwards") << QByteArray("code 100-80") << QByteArray("error bad code range 100-80");
        // The flash has 8000 hex bytes and the end is exclusive, so 8000 would be the highest end
        // and 8001 is one too far.
        QTest::newRow("code past the flash") << QByteArray("code 0-8001") << QByteArray("error bad code range 0-8001");
        QTest::newRow("code without its end") << QByteArray("code 100") << QByteArray("error bad code range 100");
        QTest::newRow("pc with a word") << QByteArray("pc now") << QByteArray("error usage: pc");
    }

    // Each refused command leaves the run going: the stop after it still ends it.
    void commandErrors()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        const SimRun run = runSim({firmware("echo")}, command + "\nstop\n");
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> errors = startingWith(run.lines, "error ");
        // Exactly one error also means that the rest of the overlong line is not taken for another
        // command.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0], reply);
        QVERIFY(run.lines.last().endsWith(" stopped"));
    }

    // Exit code 2 stands for arguments that are refused, 1 for a firmware file that cannot be
    // loaded. FW and SOURCE are placeholders for paths, which commandLineErrors puts in.
    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        const QString fw = QStringLiteral("FW");
        QTest::newRow("no firmware") << QStringList{"--time", "1"} << 2;
        QTest::newRow("two firmware files") << QStringList{fw, fw} << 2;
        QTest::newRow("unknown option") << QStringList{"--fast", "1", fw} << 2;
        QTest::newRow("option without value") << QStringList{fw, "--time"} << 2;
        QTest::newRow("time not a number") << QStringList{"--time", "1s", fw} << 2;
        QTest::newRow("negative time") << QStringList{"--time", "-1", fw} << 2;
        QTest::newRow("zero time") << QStringList{"--time", "0", fw} << 2;
        QTest::newRow("frequency") << QStringList{"--freq", "0", fw} << 2;
        QTest::newRow("other chip") << QStringList{"--mcu", "attiny85", fw} << 2;
        QTest::newRow("speed") << QStringList{"--speed", "fast", fw} << 2;
        QTest::newRow("gdb port") << QStringList{"--gdb", "70000", fw} << 2;
        QTest::newRow("pin level") << QStringList{"--pin", "D2=2@0", fw} << 2;
        QTest::newRow("pin name") << QStringList{"--pin", "A0=1@0", fw} << 2;
        QTest::newRow("pin without time") << QStringList{"--pin", "D2=1", fw} << 2;
        QTest::newRow("adc channel") << QStringList{"--adc", "8=1@0", fw} << 2;
        QTest::newRow("adc volts") << QStringList{"--adc", "0=9@0", fw} << 2;
        QTest::newRow("vcd in no folder") << QStringList{"--vcd", "/nonexistent/dir/x.vcd", fw} << 2;
        QTest::newRow("missing firmware") << QStringList{"/nonexistent/fw.elf"} << 1;
        QTest::newRow("not an ELF") << QStringList{"SOURCE"} << 1;
        QTest::newRow("a folder") << QStringList{"/tmp"} << 1;
    }

    void commandLineErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const QString source = qEnvironmentVariable("TARVIK_SOURCE_DIR", QStringLiteral(".")) + "/tests/tools/avrsim/blink.c";
        // The anchors limit the replacement to an argument that is the placeholder and nothing
        // else, so paths and option values stay as they are.
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^FW$")), firmware("blink"));
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^SOURCE$")), source);
        const SimRun run = runSim(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Not even the ready line may appear: a refused command line gives its message on standard
        // error alone.
        QVERIFY(run.lines.isEmpty());
        QVERIFY(run.err.startsWith("tarvik_avrsim: "));
    }

    // The dump holds the same changes at the same nanoseconds as the pin lines.
    void vcdFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("blink.vcd"));
        // In 3.5 ms the pin has its initial level and three toggles, the four events asked for
        // below.
        const SimRun run = runSim({"--time", "0.0035", "--vcd", path, firmware("blink")});
        QCOMPARE(run.exitCode, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY(lines.contains("$timescale 1ns $end"));
        QVERIFY(lines.contains("$enddefinitions $end"));
        QByteArray id;
        int wires = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> w = line.split(' ');
            // A declaration has six words, as in "$var wire 1 ! PB5 $end"; the fourth is the short
            // id that stands for the pin in the rest of the file.
            if (w.size() == 6 && w[0] == "$var" && w[1] == "wire" && w[2] == "1") {
                ++wires;
                if (w[4] == "PB5")
                    id = w[3];
            }
        }
        // One wire for each port pin of the chip: eight on B, seven on C and eight on D.
        QCOMPARE(wires, 23);
        // The reading below depends on an id of one character, as it takes a change to be two
        // characters long: the level, then the id.
        QCOMPARE(id.size(), 1);
        QList<PinEvent> changes;
        qint64 now = -1;
        qint64 previous = -1;
        for (const QByteArray& line : lines) {
            if (line.startsWith('#')) {
                now = line.mid(1).toLongLong();
                // Times must rise strictly, so changes at the same moment share one time line.
                // Starting from -1 lets time 0 pass.
                QVERIFY(now > previous);
                previous = now;
            } else if (line.size() == 2 && line.endsWith(id) && (line[0] == '0' || line[0] == '1')) {
                changes.append({now, line[0] - '0'});
            }
        }
        const QList<PinEvent> events = pinEvents(run.lines, "B5");
        QCOMPARE(changes.size(), events.size());
        QVERIFY(events.size() >= 4);
        for (int i = 0; i < events.size(); ++i) {
            QCOMPARE(changes[i].ns, events[i].ns);
            QCOMPARE(changes[i].level, events[i].level);
        }
        // The dump closes with the time the run ended, although no pin changes then; without it a
        // viewer would end the picture at the last toggle.
        QCOMPARE(now, Q_INT64_C(3500000));
    }

    // A paced run takes at least its simulated time divided by the factor, and waits instead of
    // spinning: the busy echo loop needs a small share of that time at full speed.
    void pacing_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("minimumMs");
        // The minimum is the simulated time divided by the factor: 0.3 s at 1 and 0.03 s at 0.1
        // both take 300 ms.
        QTest::newRow("realtime") << "realtime" << "0.3" << 300;
        QTest::newRow("a tenth") << "0.1" << "0.03" << 300;
    }

    void pacing()
    {
        QFETCH(QString, speed);
        QFETCH(QString, seconds);
        QFETCH(int, minimumMs);
        rusage before;
        // This usage covers only children already waited for. runSim reaps the helper before it
        // returns, so the difference between the two readings is what that run consumed.
        getrusage(RUSAGE_CHILDREN, &before);
        QElapsedTimer timer;
        timer.start();
        const SimRun run = runSim({"--speed", speed, "--time", seconds, firmware("echo")});
        const qint64 wallMs = timer.elapsed();
        rusage after;
        getrusage(RUSAGE_CHILDREN, &after);
        QCOMPARE(run.exitCode, 0);
        // The three seconds above the minimum allow for starting the process and for a loaded
        // machine.
        QVERIFY2(wallMs >= minimumMs && wallMs < minimumMs + 3000, QByteArray::number(wallMs).constData());
        auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
        const qint64 cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
        QVERIFY2(cpuMs < wallMs / 2, QByteArray::number(cpuMs).constData());
    }

    // In real time the clock would pass 300 ms while the test waits; paused, it stays near where
    // the pause came in. A pause that nothing can resume, with input closed, ends the run.
    void pause()
    {
        QProcess process;
        process.start(helper(), {"--speed", "realtime", firmware("echo")});
        QList<QByteArray> seen;
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^ready ")), &seen));
        process.write("pause\n");
        // Hands the command to the pipe before the 300 ms begin, so they are spent in the pause.
        process.waitForBytesWritten();
        QTest::qWait(300);
        process.write("stop\n");
        QVERIFY(waitForLine(process, QRegularExpression(QStringLiteral("^end [0-9]+ stopped$")), &seen));
        // The limit is half of the wait: a clock that ignored the pause would be past it, while a
        // pause that came in a little late is not.
        QVERIFY2(seen.last().split(' ').value(1).toLongLong() < 150000000, seen.last().constData());
        process.waitForFinished(5000);

        const SimRun run = runSim({firmware("echo")}, "pause\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.lines.last().endsWith(" stopped"));
    }

    // The helper is started by a process that then exits; as a subreaper the test inherits it and
    // sees it killed by the signal it asked for at start.
    void diesWithItsParent()
    {
        const QByteArray path = helper().toLocal8Bit();
        const QByteArray fw = firmware("echo").toLocal8Bit();
        // The arguments are made ready before the fork, and argv points into path and fw, which
        // therefore have to stay alive until the exec.
        char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(fw.constData()), nullptr};
        int out[2];
        int pidPipe[2];
        QCOMPARE(pipe(out), 0);
        QCOMPARE(pipe(pidPipe), 0);
        // The helper's input is at its end from the start, which does not end a run, so only the
        // death of its parent is left to do so.
        const int devNull = open("/dev/null", O_RDONLY);
        QVERIFY(devNull >= 0);
        // Without this the orphaned helper would pass to another process, and waitpid could not
        // tell how it died.
        QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const pid_t middle = fork();
        if (middle == 0) {
            const pid_t sim = fork();
            if (sim == 0) {
                dup2(devNull, 0);
                dup2(out[1], 1);
                execv(argv[0], argv);
                _exit(127);
            }
            // The helper is a grandchild, so its pid is known only to the process in between,
            // which sends it through the pipe.
            if (write(pidPipe[1], &sim, sizeof sim) != sizeof sim)
                _exit(1);
            // Once it is ready it has asked for the signal.
            char c = 0;
            while (read(out[0], &c, 1) == 1 && c != '\n') {
            }
            // _exit leaves out the exit handlers and buffered output that this copy of the test
            // process inherited.
            _exit(0);
        }
        close(devNull);
        // With the test's own write ends closed, reading the pid returns 0 if the process in
        // between failed, where it would otherwise block for ever.
        close(out[1]);
        close(pidPipe[1]);
        int status = 0;
        QCOMPARE(waitpid(middle, &status, 0), middle);
        pid_t sim = 0;
        QCOMPARE(read(pidPipe[0], &sim, sizeof sim), ssize_t(sizeof sim));
        close(pidPipe[0]);
        QCOMPARE(WEXITSTATUS(status), 0);
        pid_t done = 0;
        // Polls for up to 5 s, 100 times 50 ms, so a helper that survives makes the test fail
        // instead of hang.
        for (int i = 0; i < 100 && done == 0; ++i) {
            done = waitpid(sim, &status, WNOHANG);
            if (done == 0)
                QTest::qWait(50);
        }
        // A survivor is killed and reaped so that it does not outlast the test. done stays 0, so
        // the comparison with sim still reports the failure.
        if (done == 0) {
            kill(sim, SIGKILL);
            waitpid(sim, &status, 0);
        }
        // Restored ahead of the checks, as a failing QCOMPARE leaves the function at once and the
        // setting would stay on for the rest of the process.
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        close(out[0]);
        QCOMPARE(done, sim);
        // The signal number means something only if a signal ended the process, so that is checked
        // first.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }
};

// Runs the tests on a QCoreApplication: they need its event loop for qWait, but no display.
QTEST_GUILESS_MAIN(tst_avrsim)
#include "tst_avrsim.moc"
