#include "cQemuSimulation.h"

#include "qemuTraceReader.h"
#include "qmpClient.h"
#include "process/cContainedProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const int kStopGraceMs = 1000;
const int kErrorsKept = 4096;
const int kConnectMs = 10000;
const int kPaceMs = 2;
const int kPollMs = 100;
const int kIcountShift = 4; // 16 ns an instruction: 62.5 million a second, near the chip's own
const qint64 kTickMissingNs = 100000000;
const int kAsleepMs = 1000;

// The key QEMU's lm3s6965evb wires to each button's pin, as QEMU numbers keys (0x80: extended).
int buttonKey(const QString& pin)
{
    static const QHash<QString, int> keys{{QStringLiteral("E0"), 0xc8}, {QStringLiteral("E1"), 0xd0},
                                          {QStringLiteral("E2"), 0xcb}, {QStringLiteral("E3"), 0xcd},
                                          {QStringLiteral("F1"), 0x1d}};
    return keys.value(pin, 0);
}

QJsonObject keyEvent(int key, bool down)
{
    return {{"type", "key"},
            {"data", QJsonObject{{"down", down}, {"key", QJsonObject{{"type", "number"}, {"data", key}}}}}};
}

double paceFactor(SimulationOptions::Speed speed)
{
    switch (speed) {
    case SimulationOptions::Speed::Fastest:
        return 0;
    case SimulationOptions::Speed::RealTime:
        return 1;
    case SimulationOptions::Speed::Tenth:
        return 0.1;
    case SimulationOptions::Speed::Hundredth:
        return 0.01;
    }
    return 0;
}

} // namespace

cQemuSimulation::cQemuSimulation(const PlatformChip& chip, const QString& program)
    : cDeviceSimulation(chip)
    , m_program(program)
    , m_process(new cContainedProcess(this))
    , m_qmp(new QmpClient(this))
    , m_stopTimer(new QTimer(this))
    , m_paceTimer(new QTimer(this))
    , m_pollTimer(new QTimer(this))
{
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, [this] {
        if (m_end == End::Stopped)
            m_endMessage = tr("Симулятор %1 не ответил на «Стоп» и был завершён принудительно.").arg(this->chip().simulator);
        m_process->stopTree();
    });
    m_paceTimer->setTimerType(Qt::PreciseTimer);
    m_paceTimer->setInterval(kPaceMs);
    connect(m_paceTimer, &QTimer::timeout, this, &cQemuSimulation::pace);
    m_pollTimer->setInterval(kPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &cQemuSimulation::poll);
    // UART0's bytes are taken from the trace, where they stand in order with the clock.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardError, this, &cQemuSimulation::readTrace);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &cQemuSimulation::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &cQemuSimulation::processFailed);
    connect(m_qmp, &QmpClient::ready, this, &cQemuSimulation::connected);
    connect(m_qmp, &QmpClient::lost, this, [this](const QString& why) {
        if (m_running && !m_ending) {
            endWith(End::Failed, tr("Симулятор %1 не отвечает (%2) и был остановлен.").arg(this->chip().simulator, why));
            m_process->stopTree();
        }
    });
    // QEMU's end says why it ended; one that only closed its socket is let go of after a while.
    connect(m_qmp, &QmpClient::closed, this, [this] {
        if (m_running && !m_stopTimer->isActive())
            m_stopTimer->start(kStopGraceMs);
    });
}

cQemuSimulation::~cQemuSimulation()
{
    m_process->disconnect(this);
    m_qmp->disconnect(this);
    // The contained process stops QEMU and waits for it as it goes.
}

QStringList cQemuSimulation::buttonPins()
{
    return {QStringLiteral("E0"), QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("F1")};
}

QStringList cQemuSimulation::arguments(const QString& firmware, const QString& socket) const
{
    // -S: the firmware waits until the ports are known, so none of its outputs goes unread.
    const QStringList gdb = m_options.gdbPort > 0 ? QStringList{QStringLiteral("-gdb"), QStringLiteral("tcp:127.0.0.1:%1").arg(m_options.gdbPort)}
                                                  : QStringList();
    return QStringList{QStringLiteral("-M"), chip().machine, QStringLiteral("-nographic"), QStringLiteral("-monitor"),
            QStringLiteral("none"), QStringLiteral("-serial"), QStringLiteral("stdio"), QStringLiteral("-icount"),
            QStringLiteral("shift=%1,sleep=off").arg(kIcountShift), QStringLiteral("-qmp"),
            QStringLiteral("unix:%1,server=on,wait=off").arg(socket), QStringLiteral("-S"), QStringLiteral("-trace"),
            QStringLiteral("systick_timer_tick"), QStringLiteral("-trace"), QStringLiteral("systick_write"),
            QStringLiteral("-trace"), QStringLiteral("pl061_set_output"), QStringLiteral("-trace"),
            QStringLiteral("pl011_write"), QStringLiteral("-kernel"), firmware}
           + gdb;
}

bool cQemuSimulation::start(const QString& firmware, const SimulationOptions& options)
{
    if (isRunning()) {
        setErrorString(tr("Симулятор уже запущен."));
        return false;
    }
    if (!QFileInfo(firmware).isFile()) {
        setErrorString(tr("Нет прошивки %1: соберите устройство.").arg(firmware));
        return false;
    }
    // QEMU would take any other file as a raw image and run its bytes as code.
    QFile elf(firmware);
    if (!elf.open(QIODevice::ReadOnly) || elf.read(4) != QByteArray("\x7f" "ELF", 4)) {
        setErrorString(tr("Файл %1 — не прошивка в формате ELF: соберите устройство заново.").arg(firmware));
        return false;
    }
    elf.close();
    // A folder of known name: QEMU's options would read a comma in the project's path as theirs.
    m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("tarvik-qemu-XXXXXX")));
    const QString copy = m_folder->filePath(QStringLiteral("firmware.elf"));
    if (!m_folder->isValid() || !QFile::copy(firmware, copy)) {
        setErrorString(tr("Не удалось подготовить прошивку для симулятора во временной папке %1.").arg(m_folder->path()));
        return false;
    }
    m_options = options;
    m_scheduled = options.pins;
    std::stable_sort(m_scheduled.begin(), m_scheduled.end(),
                     [](const ScheduledPin& a, const ScheduledPin& b) { return a.seconds < b.seconds; });
    m_trace = std::make_unique<QemuTraceReader>(chip().clockHz);
    m_errors.clear();
    m_ports.clear();
    m_directions.clear();
    m_directionReads = 0;
    m_endMessage.clear();
    m_end = End::Failed;
    m_ending = m_paused = m_started = m_uartOpen = false;
    m_uartWaiting = options.uartIn;
    m_paceFromNs = 0;
    m_lastVirtualNs = -1;
    m_stillSince.invalidate();
    resetTime();
    const QString socket = m_folder->filePath(QStringLiteral("qmp"));
    launch(arguments(copy, socket));
    m_qmp->connectTo(socket, kConnectMs);
    return true;
}

void cQemuSimulation::launch(const QStringList& arguments)
{
    m_running = true;
    containSimulator(m_process);
    m_process->setTemporaryFolder(m_folder->path());
    m_process->start(m_program, arguments);
}

bool cQemuSimulation::isRunning() const
{
    return m_running;
}

void cQemuSimulation::connected()
{
    // The trace names a port by its QOM path; the address of its registers says which it is.
    const QString root = QStringLiteral("/machine/unattached");
    m_qmp->execute(QStringLiteral("qom-list"), {{"path", root}}, [this, root](const QJsonObject& answer) {
        QStringList ports;
        for (const QJsonValue& child : answer.value(QStringLiteral("return")).toArray())
            if (child.toObject().value(QStringLiteral("type")).toString().contains(QLatin1String("pl061")))
                ports << root + QLatin1Char('/') + child.toObject().value(QStringLiteral("name")).toString();
        auto left = std::make_shared<int>(ports.size());
        if (ports.isEmpty())
            portsFound();
        for (const QString& port : ports)
            m_qmp->execute(QStringLiteral("qom-get"), {{"path", QString(port + QStringLiteral("/pl061[0]"))}, {"property", "addr"}},
                           [this, port, left](const QJsonObject& answer) {
                               const auto address = quint32(answer.value(QStringLiteral("return")).toVariant().toULongLong());
                               m_trace->addPort(port, address);
                               if (!QemuTraceReader::portLetter(address).isEmpty())
                                   m_ports.append({QemuTraceReader::portLetter(address), address});
                               if (--*left == 0)
                                   portsFound();
                           });
    });
}

void cQemuSimulation::portsFound()
{
    // QEMU raises the buttons' lines before it resets the ports, which then read them low: a
    // press and release of each tells the ports again that they are up (not pressed). Sent with
    // "cont" in one go, so the firmware has run a few instructions at most when they arrive.
    QJsonArray events;
    for (bool down : {true, false})
        for (const QString& pin : buttonPins())
            events.append(keyEvent(buttonKey(pin), down));
    // Under a debugger the chip starts when the debugger lets it, and no input reaches a stopped QEMU.
    if (m_options.gdbPort <= 0) {
        m_qmp->execute(QStringLiteral("cont"));
        m_qmp->execute(QStringLiteral("input-send-event"), {{"events", events}});
    }
    m_started = true;
    m_paceFromNs = simulatedNs();
    m_wall.start();
    m_paceTimer->start();
    m_pollTimer->start();
    emit ready(chip().clockHz);
}

void cQemuSimulation::readTrace()
{
    const qint64 bound = m_options.seconds > 0 ? qint64(m_options.seconds * 1e9 + 0.5) : 0;
    for (const QemuTraceReader::Change& change : m_trace->feed(m_process->readAllStandardError(), bound)) {
        using Kind = QemuTraceReader::Change::Kind;
        switch (change.kind) {
        case Kind::Tick:
            reachTime(change.ns);
            if (!m_uartOpen) {
                // The runtime sets UART0 up before it starts the tick; what came before it would be lost.
                m_uartOpen = true;
                sendUart(std::exchange(m_uartWaiting, {}));
            }
            applyScheduled();
            break;
        case Kind::Pin:
            // A level on a pin not known as an output: its port's directions have changed.
            if (!(m_directions.value(change.pin.left(1)) >> change.pin.mid(1).toInt() & 1))
                readDirections();
            emit pinChanged(change.ns, change.pin, change.value);
            break;
        case Kind::Uart:
            emit uartReceived(change.ns, change.bytes);
            break;
        case Kind::Baud:
            emit uartBaudChanged(change.value);
            break;
        case Kind::Message:
            m_errors += change.bytes + '\n';
            if (m_errors.size() > kErrorsKept)
                m_errors = m_errors.right(kErrorsKept);
            break;
        }
    }
    if (bound > 0 && m_trace->nowNs() >= bound && !m_ending) {
        reachTime(bound);
        endWith(End::Time, QString());
    }
}

void cQemuSimulation::applyScheduled()
{
    while (!m_scheduled.isEmpty() && qint64(m_scheduled.first().seconds * 1e9 + 0.5) <= simulatedNs()) {
        const ScheduledPin input = m_scheduled.takeFirst();
        setPin(input.pin, input.level);
    }
}

void cQemuSimulation::setPin(const QString& pin, int level)
{
    if (!m_started || m_ending)
        return;
    if (!buttonKey(pin)) {
        emit refused(tr("Вход %1 в QEMU задать нельзя: снаружи доступны только кнопки платы (PE0–PE3, PF1).").arg(pin));
        return;
    }
    key(pin, level == 0); // the buttons pull their pins low while pressed
}

void cQemuSimulation::key(const QString& pin, bool down)
{
    // QEMU takes no input while it waits for the wall clock: it runs the moment the key needs.
    if (m_paused)
        m_qmp->execute(QStringLiteral("cont"));
    m_qmp->execute(QStringLiteral("input-send-event"), {{"events", QJsonArray{keyEvent(buttonKey(pin), down)}}});
    if (m_paused)
        m_qmp->execute(QStringLiteral("stop"));
}

void cQemuSimulation::setAdc(int channel, double)
{
    emit refused(tr("Вход АЦП %1 в QEMU задать нельзя: его модель АЦП не берёт напряжение снаружи.").arg(channel));
}

void cQemuSimulation::sendUart(const QByteArray& bytes)
{
    if (!m_uartOpen)
        m_uartWaiting += bytes;
    else if (!bytes.isEmpty() && m_process->state() == QProcess::Running)
        m_process->write(bytes);
}

void cQemuSimulation::setSpeed(SimulationOptions::Speed speed)
{
    m_options.speed = speed;
    m_paceFromNs = simulatedNs();
    m_wall.restart();
    pace();
}

void cQemuSimulation::pace()
{
    // The debugger holds and lets go of the chip itself.
    if (!m_started || m_ending || m_options.gdbPort > 0)
        return;
    const double factor = paceFactor(m_options.speed);
    // Ahead of the wall clock it waits, behind it runs; QEMU's clock stops while it waits.
    const bool ahead = factor > 0 && simulatedNs() > m_paceFromNs + qint64(m_wall.nsecsElapsed() * factor);
    if (ahead != m_paused) {
        m_paused = ahead;
        m_qmp->execute(ahead ? QStringLiteral("stop") : QStringLiteral("cont"));
    }
}

void cQemuSimulation::readMemory(quint32 address, int length)
{
    length = qBound(1, length, 4096);
    m_qmp->human(QStringLiteral("xp /%1xb 0x%2").arg(length).arg(address, 0, 16), [this, address](const QString& text) {
        emit memoryRead(address, memoryFromMonitor(text));
    });
}

QByteArray cQemuSimulation::memoryFromMonitor(const QString& text)
{
    QByteArray bytes;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        for (const QString& word : line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint value = word.trimmed().toUInt(&ok, 16);
            if (ok && value <= 0xff)
                bytes.append(char(value));
        }
    }
    return bytes;
}

int cQemuSimulation::exceptionFromRegisters(const QString& text)
{
    static const QRegularExpression xpsr(QStringLiteral("XPSR=([0-9a-fA-F]{8})"));
    const QRegularExpressionMatch match = xpsr.match(text);
    return match.hasMatch() ? int(match.captured(1).toUInt(nullptr, 16) & 0x1ff) : -1;
}

bool cQemuSimulation::programCounterFromRegisters(const QString& text, quint32* pc)
{
    static const QRegularExpression r15(QStringLiteral("R15=([0-9a-fA-F]{8})"));
    const QRegularExpressionMatch match = r15.match(text);
    if (!match.hasMatch())
        return false;
    *pc = match.captured(1).toUInt(nullptr, 16);
    return true;
}

// QEMU gives no trace of executed code cheap enough to keep on, so the program counter is sampled:
// a sample in the runtime or a library keeps the element shown last, which is the one that called it.
bool cQemuSimulation::readProgramCounter()
{
    if (!m_qmp->isReady())
        return false;
    m_qmp->human(QStringLiteral("info registers"), [this](const QString& text) {
        quint32 pc = 0;
        if (programCounterFromRegisters(text, &pc))
            emit programCounterRead(simulatedNs(), pc, false);
    });
    return true;
}

void cQemuSimulation::readDirections()
{
    // One round of reads at a time; GPIODIR is 0x400 into each port.
    if (m_directionReads > 0 || m_ending)
        return;
    for (const auto& port : m_ports) {
        ++m_directionReads;
        m_qmp->human(QStringLiteral("xp /1xb 0x%1").arg(port.second + 0x400, 0, 16), [this, letter = port.first](const QString& text) {
            --m_directionReads;
            const QByteArray bytes = memoryFromMonitor(text);
            const int mask = bytes.isEmpty() ? 0 : quint8(bytes.at(0));
            if (!m_ending && mask != m_directions.value(letter)) {
                m_directions.insert(letter, mask);
                emit directionChanged(simulatedNs(), letter, mask);
            }
        });
    }
}

QString cQemuSimulation::crashMessage(int exception) const
{
    // The runtime handles only the SysTick (15); any other exception stops in its default
    // handler for good, where every later look at the registers finds it.
    if (exception <= 0 || exception == 15)
        return QString();
    static const char* const names[] = {"", "", "NMI", "HardFault", "MemManage", "BusFault", "UsageFault"};
    const QString name = exception < 7 ? QString::fromLatin1(names[exception]) : tr("прерывание %1").arg(exception - 16);
    return tr("Микросхема %1 в симуляторе остановилась с ошибкой (%2): программа перешла по неверному адресу или "
              "выполнила недопустимую команду.").arg(chip().name, name);
}

void cQemuSimulation::poll()
{
    readDirections();
    m_qmp->human(QStringLiteral("info registers"), [this](const QString& text) {
        const QString crash = crashMessage(exceptionFromRegisters(text));
        if (!m_ending && !crash.isEmpty())
            endWith(End::Crashed, crash);
    });
    m_qmp->execute(QStringLiteral("query-replay"), QJsonObject(), [this](const QJsonObject& answer) {
        const QJsonObject replay = answer.value(QStringLiteral("return")).toObject();
        if (replay.contains(QStringLiteral("icount")))
            virtualClock(replay.value(QStringLiteral("icount")).toVariant().toLongLong() << kIcountShift);
    });
}

void cQemuSimulation::virtualClock(qint64 ns)
{
    if (m_ending)
        return;
    // Times come from the SysTick; a firmware that stopped it still has QEMU's own clock.
    if (ns > m_trace->nowNs() + kTickMissingNs) {
        reachTime(ns);
        const qint64 bound = m_options.seconds > 0 ? qint64(m_options.seconds * 1e9 + 0.5) : 0;
        if (bound > 0 && ns >= bound) {
            reachTime(bound);
            endWith(End::Time, QString());
            return;
        }
    }
    // Unpaced, a clock that stands still is a core asleep with nothing left to wake it.
    // (A chip a debugger holds stands still too.)
    const bool still = m_options.speed == SimulationOptions::Speed::Fastest && m_options.gdbPort <= 0
                       && ns == m_lastVirtualNs;
    m_lastVirtualNs = ns;
    if (!still)
        m_stillSince.invalidate();
    else if (!m_stillSince.isValid())
        m_stillSince.start();
    else if (m_stillSince.elapsed() > kAsleepMs)
        endWith(End::Sleep, tr("Микросхема %1 уснула, и её больше ничто не разбудит: SysTick и прерывания выключены.")
                                .arg(chip().name));
}

void cQemuSimulation::stop()
{
    if (!m_running || m_ending)
        return;
    endWith(End::Stopped, QString());
}

void cQemuSimulation::endWith(End end, const QString& message)
{
    m_ending = true;
    m_end = end;
    m_endMessage = message;
    m_paceTimer->stop();
    m_pollTimer->stop();
    if (m_qmp->isReady() && end == End::Time) {
        // A crash just before the time was up must not pass for a run that went well.
        m_qmp->execute(QStringLiteral("stop"));
        m_qmp->human(QStringLiteral("info registers"), [this](const QString& text) {
            const QString crash = crashMessage(exceptionFromRegisters(text));
            if (!crash.isEmpty()) {
                m_end = End::Crashed;
                m_endMessage = crash;
            }
            m_qmp->execute(QStringLiteral("quit"));
        });
    } else if (m_qmp->isReady()) {
        m_qmp->execute(QStringLiteral("stop"));
        m_qmp->execute(QStringLiteral("quit"));
    } else {
        m_process->stopTree();
    }
    m_process->closeWriteChannel();
    m_stopTimer->start(kStopGraceMs);
}

void cQemuSimulation::processFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    readTrace();
    m_running = false;
    m_stopTimer->stop();
    m_paceTimer->stop();
    m_pollTimer->stop();
    m_qmp->disconnectFrom();
    if (!m_ending) {
        const QString said = QString::fromLocal8Bit(m_errors).trimmed();
        const QString detail = said.isEmpty() ? QString() : QStringLiteral(": ") + said;
        if (status == QProcess::CrashExit)
            m_endMessage = tr("Симулятор %1 аварийно завершился%2").arg(chip().simulator, detail);
        else if (exitCode != 0)
            m_endMessage = tr("Симулятор %1 не смог запустить прошивку (код %2)%3").arg(chip().simulator).arg(exitCode).arg(detail);
        m_end = exitCode == 0 && status == QProcess::NormalExit ? End::Stopped : End::Failed;
    }
    emit finished(m_end, simulatedNs(), m_endMessage);
}

void cQemuSimulation::processFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_running)
        return;
    m_running = false;
    m_qmp->disconnectFrom();
    emit finished(End::Failed, 0, tr("Не удалось запустить симулятор %1 (%2): %3")
                                      .arg(chip().simulator, m_program, m_process->errorString()));
}
