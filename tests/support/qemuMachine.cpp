/*
 * Runs a firmware in QEMU up to a number of SysTick expiries and collects its serial output, port
 * writes and virtual clock. QemuMachine::run starts the process, connects a Qmp client and hands
 * both to runUntil; one drain lambda moves standard output into the result and standard error into
 * a TraceReader, even while a QMP answer is awaited. The tick count kept by the TraceReader is the
 * shared time base: it bounds the run, releases the serial input and key presses, and dates the
 * pin writes. Port addresses are asked for after the machine is stopped but before it is told to
 * quit, since QEMU must still be there to answer.
 */
#include "qemuMachine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

// QEMU's machine protocol on a local socket: one command, its answer (events are skipped). While
// it waits it keeps draining QEMU's output: a full pipe would stall QEMU before it answers.
class Qmp
{
public:
    explicit Qmp(std::function<void()> drain) : m_drain(std::move(drain)) {}
    bool connectTo(const QString& path, const QProcess& qemu)
    {
        // The socket appears some time after the process starts, so refused connections are
        // retried, but not once QEMU has exited.
        for (int attempt = 0; attempt < 200 && qemu.state() == QProcess::Running; ++attempt) {
            m_socket.connectToServer(path);
            // QEMU speaks first with a greeting and takes ordinary commands only after
            // qmp_capabilities, hence the read before the command.
            if (m_socket.waitForConnected(100))
                return !readObject().isEmpty() && !command(QJsonObject{{"execute", "qmp_capabilities"}}).contains("error");
            QThread::msleep(10);
        }
        return false;
    }
    QJsonObject command(const QJsonObject& request)
    {
        m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
        for (;;) {
            const QJsonObject answer = readObject();
            // An empty object means a timeout, a lost connection or a line that is not a JSON
            // object. It is returned as it is, so a caller that takes "return" from it gets an
            // undefined value, which converts to 0.
            if (answer.isEmpty() || answer.contains("return") || answer.contains("error"))
                return answer;
        }
    }

private:
    QJsonObject readObject()
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_socket.canReadLine()) {
            // The ten seconds apply to one line, not to a whole command: each event that arrives
            // first starts a new wait. The short wait below keeps the drain running often.
            if (waited.elapsed() > 10000 || m_socket.state() != QLocalSocket::ConnectedState)
                return {};
            m_socket.waitForReadyRead(5);
            m_drain();
        }
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }
    QLocalSocket m_socket;
    std::function<void()> m_drain;
};

struct TraceReader
{
    QByteArray pending;
    int ticks = 0;
    quint32 reload = 0;
    QVector<QemuPinWrite> writes;
    QStringList messages;
    QStringList devices; // QOM path of each write's port, resolved to its address after the run

    void feed(const QByteArray& data, int tickBound)
    {
        static const QRegularExpression write("^pl061_write (\\S+) offset 0x([0-9a-f]+) value 0x([0-9a-f]+)");
        static const QRegularExpression reloadWrite("^systick_write systick write addr 0x4 data 0x([0-9a-f]+)");
        // A chunk may end inside a line, so the rest waits here for its newline: "systick_timer_t"
        // followed by "ick\n" counts as one tick.
        pending += data;
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            // Lines past the bound are still taken out of the buffer but change nothing, so the
            // result does not depend on how far QEMU runs on before it is stopped.
            if (ticks >= tickBound)
                continue;
            static const QRegularExpression traceLine("^[a-z0-9_]+ ");
            if (!line.contains(traceLine))
                messages << line; // QEMU's own complaints, e.g. about the firmware file
            if (line.startsWith("systick_timer_tick")) {
                ++ticks;
            } else if (const auto m = reloadWrite.match(line); m.hasMatch()) {
                // A later reload replaces an earlier one, so the last value written within the
                // bound is the one used for all pin times.
                reload = m.captured(1).toUInt(nullptr, 16);
            } else if (const auto m = write.match(line); m.hasMatch()) {
                const quint32 offset = m.captured(2).toUInt(nullptr, 16);
                if (offset > 0x3FC)
                    continue; // DIR, DEN and the like are set-up, not pins
                QemuPinWrite pin;
                pin.tick = ticks;
                pin.offset = offset;
                pin.value = m.captured(3).toUInt(nullptr, 16);
                // writes and devices grow together; run() pairs them by index to fill in the
                // ports.
                writes.append(pin);
                devices.append(m.captured(1));
            }
        }
    }
};

// Lets QEMU run until the SysTick has expired tickBound times, giving the serial input once the
// runtime has set UART0 up (earlier bytes would be lost) and pressing the keys at their ticks.
void runUntil(QProcess& qemu, Qmp& qmp, TraceReader& trace, int tickBound, int wallTimeoutMs,
              const QByteArray& uartInput, QVector<QemuKeyPress> presses, const std::function<void()>& drain)
{
    bool inputSent = false;
    QElapsedTimer wall;
    wall.start();
    while (trace.ticks < tickBound && qemu.state() == QProcess::Running && wall.elapsed() < wallTimeoutMs) {
        // The short wait keeps the loop from spinning and still lets the wall-clock limit be
        // noticed when QEMU prints nothing.
        qemu.waitForReadyRead(10);
        drain();
        if (!inputSent && trace.ticks > 0) {
            qemu.write(uartInput);
            inputSent = true;
        }
        // Only the front of the list is looked at, so the presses must be in order of atMs. The
        // time is a lower bound: if the count goes from 3 to 8 in one drain, a press for 5 is sent
        // at 8. The list is the function's own copy, so taking entries out leaves the machine's
        // presses for another run.
        while (!presses.isEmpty() && trace.ticks >= presses.first().atMs) {
            const QJsonObject key{{"type", "qcode"}, {"data", presses.takeFirst().qcode}};
            for (bool down : {true, false}) {
                const QJsonObject event{{"type", "key"}, {"data", QJsonObject{{"down", down}, {"key", key}}}};
                qmp.command({{"execute", "input-send-event"}, {"arguments", QJsonObject{{"events", QJsonArray{event}}}}});
            }
        }
    }
}

} // namespace

QemuMachine::QemuMachine(const QString& firmwarePath) : m_firmwarePath(firmwarePath) {}

QStringList QemuMachine::arguments(const QString& qmpSocket) const
{
    // The UART goes to standard output and the trace to standard error, which is how run() tells
    // them apart. With sleep=off the virtual clock does not wait for real time while the core
    // idles, and wait=off starts the firmware without waiting for a QMP client.
    return {"-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "stdio",
            "-icount", QStringLiteral("shift=%1,sleep=off").arg(m_icountShift),
            "-qmp", QStringLiteral("unix:%1,server=on,wait=off").arg(qmpSocket),
            "-trace", "systick_timer_tick", "-trace", "systick_write", "-trace", "pl061_write",
            "-kernel", m_firmwarePath};
}

QemuRun QemuMachine::run(int simulatedMs, int wallTimeoutMs) const
{
    QemuRun result;
    QTemporaryDir dir;
    const QString socketPath = dir.filePath("qmp");
    QProcess qemu;
    TraceReader trace;
    const auto drain = [&] {
        // A wait of zero makes QProcess take in what the pipes hold, as no event loop runs here to
        // do it.
        qemu.waitForReadyRead(0);
        result.uart += qemu.readAllStandardOutput();
        trace.feed(qemu.readAllStandardError(), simulatedMs);
    };
    qemu.start(program(), arguments(socketPath));
    if (!qemu.waitForStarted(10000)) {
        result.error = QStringLiteral("qemu-system-arm не запустился: %1").arg(qemu.errorString());
        return result;
    }
    Qmp qmp(drain);
    const bool connected = qmp.connectTo(socketPath, qemu);
    if (connected) {
        runUntil(qemu, qmp, trace, simulatedMs, wallTimeoutMs, m_uartInput, m_presses, drain);
        // The clock is stopped first so that the count read next no longer moves.
        qmp.command({{"execute", "stop"}});
        const QJsonObject replay = qmp.command({{"execute", "query-replay"}}).value("return").toObject();
        // At shift 4 an instruction takes 16 ns, so 1,000,000 instructions give 16,000,000 ns.
        result.virtualNs = replay.value("icount").toVariant().toLongLong() << m_icountShift;
        QHash<QString, quint32> ports; // the trace names a port by its QOM path; its region says where
        for (int i = 0; i < trace.writes.size(); ++i) {
            const QString device = trace.devices.at(i);
            // Each port is asked for once however often it was written; a failed answer is kept as
            // address 0.
            if (!ports.contains(device)) {
                const QString region = device + QStringLiteral("/pl061[0]");
                const QJsonObject where{{"path", region}, {"property", "addr"}};
                ports.insert(device, quint32(qmp.command({{"execute", "qom-get"}, {"arguments", where}})
                                                 .value("return").toVariant().toULongLong()));
            }
            trace.writes[i].port = ports.value(device);
        }
        qmp.command({{"execute", "quit"}});
    }
    // Without a QMP connection no quit was sent, so a QEMU still running is killed after these
    // five seconds.
    if (!qemu.waitForFinished(5000)) {
        qemu.kill();
        qemu.waitForFinished();
    }
    // Output that arrived during the shutdown is taken in before the tick count is judged.
    drain();
    if (trace.ticks < simulatedMs) {
        result.error = !connected         ? QStringLiteral("QEMU не ответил по QMP")
                       : trace.ticks == 0 ? QStringLiteral("SysTick ни разу не сработал")
                                          : QStringLiteral("прошло только %1 мс из %2").arg(trace.ticks).arg(simulatedMs);
        if (!trace.messages.isEmpty())
            result.error += QStringLiteral("; QEMU: ") + trace.messages.join(' ');
    }
    result.ticks = trace.ticks;
    result.sysTickReload = trace.reload;
    // SysTick counts from the reload value down to 0, so a period is one clock longer than the
    // reload: 49999 at 50 MHz gives 1,000,000 ns, and a write at tick 3 is dated 3,000,000 ns.
    // With no reload traced, the times are 0.
    const double tickNs = trace.reload ? (trace.reload + 1.0) * 1e9 / m_coreClockHz : 0.0;
    for (QemuPinWrite& pin : trace.writes)
        pin.timeNs = qint64(pin.tick * tickNs);
    result.pinWrites = trace.writes;
    return result;
}
