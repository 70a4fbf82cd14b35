// What the LM3S's QEMU says, read without QEMU: its trace lines (as QEMU 7.2 prints them) as pin,
// UART and baud changes at their simulated times, and its monitor's answers.
#include "sim/cQemuSimulation.h"
#include "sim/qemuTraceReader.h"

#include <QtTest>

namespace {

using Change = QemuTraceReader::Change;
using Kind = QemuTraceReader::Change::Kind;

const QByteArray portB = "/machine/unattached/device[9]";
const qint64 ms = 1000000;

// A reader with port B known and the runtime's 1 ms tick set up (50 MHz, reload 49999).
QemuTraceReader reader()
{
    QemuTraceReader trace(50000000);
    trace.addPort(QString::fromLatin1(portB), 0x40005000);
    trace.feed("systick_write systick write addr 0x4 data 0xc34f size 4\n");
    return trace;
}

QByteArray ticks(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "systick_timer_tick systick reload\n";
    return lines;
}

QByteArray output(int line, int level, const QByteArray& port = portB)
{
    return "pl061_set_output " + port + " setting output " + QByteArray::number(line) + " to " + QByteArray::number(level) + '\n';
}

QByteArray uart(quint32 address, quint32 value)
{
    return QStringLiteral("pl011_write addr 0x%1 value 0x%2\n").arg(address, 8, 16, QLatin1Char('0'))
        .arg(value, 8, 16, QLatin1Char('0')).toLatin1();
}

QStringList pins(const QVector<Change>& changes)
{
    QStringList said;
    for (const Change& change : changes)
        if (change.kind == Kind::Pin)
            said << QStringLiteral("%1=%2@%3").arg(change.pin).arg(change.value).arg(change.ns / ms);
    return said;
}

} // namespace

class tst_QemuTrace : public QObject
{
    Q_OBJECT

private slots:
    void portsByAddress_data()
    {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<QString>("letter");
        QTest::newRow("A") << 0x40004000u << "A";
        QTest::newRow("D") << 0x40007000u << "D";
        QTest::newRow("E") << 0x40024000u << "E";
        QTest::newRow("G") << 0x40026000u << "G";
        QTest::newRow("between D and E") << 0x40008000u << "";
        QTest::newRow("inside a port") << 0x40004400u << "";
        QTest::newRow("past G") << 0x40027000u << "";
    }

    void portsByAddress()
    {
        QFETCH(quint32, address);
        QFETCH(QString, letter);
        QCOMPARE(QemuTraceReader::portLetter(address), letter);
    }

    // Each output line's change at the tick it came after, named by its port and line.
    void outputLinesAtTheirTicks()
    {
        QemuTraceReader trace = reader();
        trace.addPort(QStringLiteral("/machine/unattached/device[12]"), 0x40024000);
        const QVector<Change> said = trace.feed(output(0, 1) + ticks(3) + output(7, 1) + output(0, 0) + ticks(2) +
                                                output(2, 1, "/machine/unattached/device[12]"));
        QCOMPARE(pins(said), (QStringList{"B0=1@0", "B7=1@3", "B0=0@3", "E2=1@5"}));
    }

    // A port the reader was not told of, a line the ports do not have, a line cut short, and
    // text that is not a trace event.
    void unknownPortsAndMessages()
    {
        QemuTraceReader trace = reader();
        const QVector<Change> said = trace.feed(output(0, 1, "/machine/unattached/device[99]") + output(8, 1) +
                                                "pl061_set_output " + portB + " setting output 0 to\n"
                                                "Timer with period zero, disabling\n");
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().kind, Kind::Message);
        QCOMPARE(said.first().bytes, QByteArray("Timer with period zero, disabling"));
    }

    // Lines split across reads are read whole; time is ticks times the SysTick's period.
    void linesAcrossReads()
    {
        QemuTraceReader trace = reader();
        const QByteArray text = ticks(250) + output(0, 1) + output(1, 1);
        QVector<Change> said;
        for (int at = 0; at < text.size(); at += 7)
            said += trace.feed(text.mid(at, 7));
        QCOMPARE(pins(said), (QStringList{"B0=1@250", "B1=1@250"}));
        QCOMPARE(trace.ticks(), 250);
        QCOMPARE(trace.nowNs(), 250 * ms);
    }

    // Nothing past the time asked: the tick that reaches it is the last change.
    void boundStopsTheChanges()
    {
        QemuTraceReader trace = reader();
        const QVector<Change> said = trace.feed(output(0, 1) + ticks(10) + output(0, 0) + uart(0, 'x'), 10 * ms);
        QCOMPARE(pins(said), (QStringList{"B0=1@0"}));
        QCOMPARE(said.last().kind, Kind::Tick);
        QCOMPARE(said.last().ns, 10 * ms);
    }

    // Bytes written at one time come together; the rate follows the divisor and the enables.
    void uartBytesAndRate()
    {
        QemuTraceReader trace = reader();
        QVector<Change> said = trace.feed(uart(0x30, 0) + uart(0x24, 27) + uart(0x28, 8) + uart(0x2c, 0x70) +
                                          uart(0x30, 0x301) + uart(0, 'h') + uart(0, 'i') + ticks(1) + uart(0, '\n'));
        QCOMPARE(said.size(), 4);
        QCOMPARE(said.at(0).kind, Kind::Baud);
        QCOMPARE(said.at(0).value, 115200);
        QCOMPARE(said.at(1).kind, Kind::Uart);
        QCOMPARE(said.at(1).bytes, QByteArray("hi"));
        QCOMPARE(said.at(3).bytes, QByteArray("\n"));
        QCOMPARE(said.at(3).ns, 1 * ms);
        said = trace.feed(uart(0x30, 0));
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().value, 0);
    }

    void baudRates_data()
    {
        QTest::addColumn<quint32>("ibrd");
        QTest::addColumn<quint32>("fbrd");
        QTest::addColumn<int>("baud");
        // The runtime's divisor, 50 MHz * 4 / baud in 64ths, rounded.
        QTest::newRow("9600") << 325u << 33u << 9600;
        QTest::newRow("115200") << 27u << 8u << 115200;
        QTest::newRow("not a standard rate") << 100u << 0u << 31250;
        QTest::newRow("no divisor") << 0u << 0u << 0;
    }

    void baudRates()
    {
        QFETCH(quint32, ibrd);
        QFETCH(quint32, fbrd);
        QFETCH(int, baud);
        QCOMPARE(QemuTraceReader::baudRate(50000000, ibrd, fbrd), baud);
    }

    // The monitor's answers as QEMU 7.2 gives them.
    void monitorAnswers()
    {
        QCOMPARE(cQemuSimulation::memoryFromMonitor(
                     QStringLiteral("0000000020000000: 0x00 0x00 0xc8 0x41 0x00 0xc2 0x01 0x00\r\n"
                                    "0000000020000008: 0x1b 0xff\r\n")),
                 QByteArray::fromHex("0000c84100c201001bff"));
        QCOMPARE(cQemuSimulation::memoryFromMonitor(QStringLiteral("Cannot access memory\r\n")), QByteArray());
        const QString registers = QStringLiteral("\r\nCPU#0\r\nR00=0000000d R01=0000000d R02=00000011 R03=00000001\r\n"
                                                 "R12=00000001 R13=2000ffd8 R14=00000159 R15=00000138\r\n"
                                                 "XPSR=%1 N-C- T priv-thread\r\nFPSCR: 00000000\r\n");
        QCOMPARE(cQemuSimulation::exceptionFromRegisters(registers.arg("a1000000")), 0);
        QCOMPARE(cQemuSimulation::exceptionFromRegisters(registers.arg("6100000f")), 15);
        QCOMPARE(cQemuSimulation::exceptionFromRegisters(registers.arg("01000003")), 3);
        QCOMPARE(cQemuSimulation::exceptionFromRegisters(QStringLiteral("R15=00000138")), -1);
        quint32 pc = 0;
        QVERIFY(cQemuSimulation::programCounterFromRegisters(registers.arg("a1000000"), &pc));
        QCOMPARE(pc, 0x138u);
        QVERIFY(!cQemuSimulation::programCounterFromRegisters(QStringLiteral("R14=00000159\r\n"), &pc));
    }
};

QTEST_MAIN(tst_QemuTrace)
#include "tst_qemutrace.moc"
