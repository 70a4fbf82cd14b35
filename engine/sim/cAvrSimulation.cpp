/*
 * Drives a simulator that runs as a child process and talks in text lines. The control methods
 * turn calls into command lines that go out through command(); what comes back is cut into lines
 * by readOutput() and turned into signals by readLine(). An "end" line only records how the run
 * ended: finished is emitted once the process has exited, or has failed to start. m_running spans
 * that whole time, from launch() to just before finished, so a stop that has been asked for still
 * counts as running.
 */
#include "cAvrSimulation.h"

#include "process/cContainedProcess.h"

#include <QFileInfo>
#include <QTimer>

namespace {

const int kStopGraceMs = 1000;
const int kLongestLine = 1 << 20;
const int kErrorsKept = 4096;
const quint32 kUsartRegisters = 0xc0;
const int kBaudPollMs = 250;

// Plain decimal notation down to the nanosecond, never an exponent. Zeros are trimmed only as far
// as the point, which protects those of the whole part: 0.5 becomes "0.5" and 20 becomes "20".
QString seconds(double value)
{
    QString text = QString::number(value, 'f', 9);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

cAvrSimulation::cAvrSimulation(const PlatformChip& chip, const QString& program)
    : cDeviceSimulation(chip)
    , m_program(program)
    , m_process(new cContainedProcess(this))
    , m_stopTimer(new QTimer(this))
    , m_baudPoll(new QTimer(this))
{
    // The rate is the firmware's to change at any time; its registers are asked now and then.
    m_baudPoll->setInterval(kBaudPollMs);
    connect(m_baudPoll, &QTimer::timeout, this, [this] { readMemory(kUsartRegisters, 6); });
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, [this] {
        // Set before the tree is stopped, so processFinished() can tell a forced end from one the
        // simulator made itself.
        m_killed = true;
        m_process->stopTree();
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &cAvrSimulation::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        m_errors += m_process->readAllStandardError();
        // The tail is kept, not the head: the last words before an exit are what failure() quotes.
        if (m_errors.size() > kErrorsKept)
            m_errors = m_errors.right(kErrorsKept);
    });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &cAvrSimulation::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &cAvrSimulation::processFailed);
}

cAvrSimulation::~cAvrSimulation()
{
    // m_process is a child and is deleted only in the QObject destructor, when this class's part
    // is already gone. Without the disconnect its last signals could still reach these slots.
    m_process->disconnect(this);
    // The contained process stops its whole tree and waits for it as it goes.
}

QString cAvrSimulation::speedWord(SimulationOptions::Speed speed)
{
    switch (speed) {
    case SimulationOptions::Speed::Fastest:
        return QStringLiteral("max");
    case SimulationOptions::Speed::RealTime:
        return QStringLiteral("realtime");
    case SimulationOptions::Speed::Tenth:
        return QStringLiteral("0.1");
    case SimulationOptions::Speed::Hundredth:
        return QStringLiteral("0.01");
    }
    return QStringLiteral("max");
}

QStringList cAvrSimulation::arguments(const QString& firmware, const SimulationOptions& options) const
{
    QStringList arguments{QStringLiteral("--mcu"), chip().name.toLower(), QStringLiteral("--freq"),
                          QString::number(chip().clockHz > 0 ? chip().clockHz : 16000000), QStringLiteral("--speed"),
                          speedWord(options.speed)};
    if (options.seconds > 0)
        arguments << QStringLiteral("--time") << seconds(options.seconds);
    if (options.gdbPort > 0)
        arguments << QStringLiteral("--gdb") << QString::number(options.gdbPort);
    for (const ScheduledPin& pin : options.pins)
        arguments << QStringLiteral("--pin")
                  << QStringLiteral("%1=%2@%3").arg(pin.pin).arg(pin.level ? 1 : 0).arg(seconds(pin.seconds));
    // An absolute path never reads as an option.
    return arguments << QFileInfo(firmware).absoluteFilePath();
}

int cAvrSimulation::baudFromRegisters(const QByteArray& registers, qint64 clockHz)
{
    // RXEN0 and TXEN0 are bits 4 and 3 of UCSR0B; U2X0 bit 1 of UCSR0A.
    if (registers.size() < 6 || !(quint8(registers.at(1)) & 0x18) || clockHz <= 0)
        return 0;
    const int divisor = (quint8(registers.at(0)) & 0x02) ? 8 : 16;
    // The divider is 12 bits wide, its upper four in the second byte. At 16 MHz with divisor 16, a
    // value of 103 gives 16000000 / (16 * 104) = 9615, which is within 2 % of 9600 and is reported
    // as 9600.
    const int ubrr = quint8(registers.at(4)) | (quint8(registers.at(5)) & 0x0f) << 8;
    const double exact = double(clockHz) / (divisor * (ubrr + 1));
    static const int standard[] = {300,   600,   1200,  2400,  4800,   9600,   14400,  19200, 28800,
                                   38400, 57600, 76800, 115200, 230400, 250000, 500000, 1000000};
    // The 2 % bands of these rates do not overlap, so the order of the table does not decide the
    // result. With divisor 8 and a value of 16 the exact rate is 117647, just outside the band of
    // 115200, and it is returned as it is.
    for (int rate : standard)
        if (qAbs(exact - rate) <= rate * 0.02)
            return rate;
    return int(exact + 0.5);
}

// True means only that a launch was attempted. A program that cannot be started is reported later
// or during the call through finished, by processFailed(). Both refusals come before the resets,
// so a run in progress keeps its state.
bool cAvrSimulation::start(const QString& firmware, const SimulationOptions& options)
{
    if (isRunning()) {
        setErrorString(tr("Симулятор уже запущен."));
        return false;
    }
    if (!QFileInfo(firmware).isFile()) {
        setErrorString(tr("Нет прошивки %1: соберите устройство.").arg(firmware));
        return false;
    }
    m_pending.clear();
    m_errors.clear();
    m_endWord.clear();
    m_stopAsked = false;
    m_killed = false;
    m_baud = 0;
    resetTime();
    launch(arguments(firmware, options));
    // Held by the simulator until the firmware enables its receiver.
    if (!options.uartIn.isEmpty())
        sendUart(options.uartIn);
    return true;
}

void cAvrSimulation::launch(const QStringList& arguments)
{
    // Set before the process starts, because processFailed() ignores errors while this is false
    // and a failed start may be reported from within start().
    m_running = true;
    containSimulator(m_process);
    m_process->start(m_program, arguments);
}

bool cAvrSimulation::isRunning() const
{
    return m_running;
}

// A command given while no process exists is dropped silently; callers get no sign of it.
void cAvrSimulation::command(const QByteArray& line)
{
    if (m_process->state() != QProcess::NotRunning)
        m_process->write(line + '\n');
}

void cAvrSimulation::setPin(const QString& pin, int level)
{
    command("pin " + pin.toLatin1() + (level ? " 1" : " 0"));
}

void cAvrSimulation::setAdc(int channel, double volts)
{
    command("adc " + QByteArray::number(channel) + ' ' + QByteArray::number(qBound(0.0, volts, 5.5), 'f', 4));
}

// Each byte takes two hex digits, so a full piece is 4096 digits plus the word. 5000 bytes go out
// as three commands of 2048, 2048 and 904 bytes.
void cAvrSimulation::sendUart(const QByteArray& bytes)
{
    // The simulator's lines are at most 8192 characters.
    for (int at = 0; at < bytes.size(); at += 2048)
        command("uart " + bytes.mid(at, 2048).toHex());
}

void cAvrSimulation::setSpeed(SimulationOptions::Speed speed)
{
    command("speed " + speedWord(speed).toLatin1());
}

// The address is sent in hex and the length in decimal, held to 1..4096. The answer comes later as
// a "mem" line and leaves through memoryRead.
void cAvrSimulation::readMemory(quint32 address, int length)
{
    command("read " + QByteArray::number(address, 16) + ' ' + QByteArray::number(qBound(1, length, 4096)));
}

void cAvrSimulation::trackCode(const QVector<QPair<quint32, quint32>>& ranges)
{
    command("code");
    // Lines of the simulator's protocol are at most 8192 characters.
    QByteArray line;
    for (const auto& range : ranges) {
        line += ' ' + QByteArray::number(range.first, 16) + '-' + QByteArray::number(range.second, 16);
        // Checked after appending: a range adds at most 18 characters, so a line stays near 8020
        // with its keyword, below the limit.
        if (line.size() > 8000) {
            command("code" + line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        command("code" + line);
}

bool cAvrSimulation::readProgramCounter()
{
    if (!m_running)
        return false;
    command("pc");
    return true;
}

// Asks first, then closes the simulator's input, and kills the process tree if it is still there
// after the grace time. m_running stays true until the process has ended; a repeated call does not
// extend the wait.
void cAvrSimulation::stop()
{
    if (!m_running || m_stopAsked)
        return;
    m_stopAsked = true;
    command("stop");
    m_process->closeWriteChannel();
    m_stopTimer->start(kStopGraceMs);
}

void cAvrSimulation::readOutput()
{
    // A read may end in the middle of a line. "pin 5 B5 1\nua" hands over one line and keeps "ua"
    // for the next read.
    m_pending += m_process->readAllStandardOutput();
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        readLine(m_pending.mid(start, end - start));
        start = end + 1;
    }
    m_pending.remove(0, start);
    // The simulator's lines are bounded; anything longer is not one of them.
    if (m_pending.size() > kLongestLine)
        m_pending.clear();
}

// A line counts only if both its first word and its number of words fit; others are ignored. For
// events that carry a time, reachTime() comes before the signal, so slots run with the time
// already passed on.
void cAvrSimulation::readLine(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& kind = words.first();
    if (kind == "pin" && words.size() == 4) {
        reachTime(words.at(1).toLongLong());
        emit pinChanged(words.at(1).toLongLong(), QString::fromLatin1(words.at(2)), words.at(3).toInt());
    } else if (kind == "uart" && words.size() == 3) {
        reachTime(words.at(1).toLongLong());
        emit uartReceived(words.at(1).toLongLong(), QByteArray::fromHex(words.at(2)));
    } else if (kind == "ddr" && words.size() == 4) {
        reachTime(words.at(1).toLongLong());
        emit directionChanged(words.at(1).toLongLong(), QString::fromLatin1(words.at(2)), words.at(3).toInt(nullptr, 16));
    } else if (kind == "mem" && words.size() == 3) {
        const quint32 address = words.at(1).toUInt(nullptr, 16);
        const QByteArray bytes = QByteArray::fromHex(words.at(2));
        // Only the poll's own read: a platform variable's one byte at UCSR0A says nothing of the rate.
        const int baud = address == kUsartRegisters && bytes.size() == 6 ? baudFromRegisters(bytes, chip().clockHz) : m_baud;
        // Stored before the slots run and announced only on a change; otherwise each poll would
        // repeat the same rate.
        if (baud != m_baud)
            emit uartBaudChanged(m_baud = baud);
        emit memoryRead(address, bytes);
    } else if (kind == "pc" && words.size() == 4) {
        reachTime(words.at(1).toLongLong());
        // "pc 900 1a2 80" reports 0x80 as tracked, while "pc 900 1a2 -" falls back to 0x1a2 and
        // says it is not tracked.
        const bool tracked = words.at(3) != "-";
        emit programCounterRead(words.at(1).toLongLong(), words.at(tracked ? 3 : 2).toUInt(nullptr, 16), tracked);
    } else if (kind == "ready" && words.size() == 3) {
        m_baudPoll->start();
        // The first read is made at once, so the rate need not wait for the timer's first tick.
        readMemory(kUsartRegisters, 6);
        emit ready(words.at(2).toLongLong());
    } else if (kind == "end" && words.size() == 3) {
        reachTime(words.at(1).toLongLong());
        m_endWord = QString::fromLatin1(words.at(2));
    } else if (kind == "error") {
        emit refused(QString::fromUtf8(line.mid(6)));
    }
}

// Exit codes 1 and 2 have messages of their own. The simulator's own words are inserted last, so a
// percent sign in them is not taken for a placeholder.
QString cAvrSimulation::failure(int exitCode) const
{
    const QString said = QString::fromLocal8Bit(m_errors).trimmed();
    const QString detail = said.isEmpty() ? QString() : QStringLiteral(": ") + said;
    if (exitCode == 1)
        return tr("Симулятор %1 не смог загрузить прошивку%2").arg(chip().simulator, detail);
    if (exitCode == 2)
        return tr("Симулятор %1 не принял параметры запуска%2").arg(chip().simulator, detail);
    return tr("Симулятор %1 завершился аварийно (код %2)%3").arg(chip().simulator).arg(exitCode).arg(detail);
}

void cAvrSimulation::processFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    // The "end" line may still be unread when the process exits, and the choice below depends on
    // it.
    readOutput();
    // Cleared before finished is emitted, so a slot may start the next run.
    m_running = false;
    m_stopTimer->stop();
    m_baudPoll->stop();
    End end = End::Failed;
    QString message;
    if (m_endWord == QLatin1String("time"))
        end = End::Time;
    else if (m_endWord == QLatin1String("stopped"))
        end = End::Stopped;
    else if (m_endWord == QLatin1String("sleep"))
        end = End::Sleep;
    else if (m_endWord == QLatin1String("crashed"))
        end = End::Crashed;
    if (end == End::Crashed)
        message = tr("Микросхема %1 в симуляторе остановилась с ошибкой: программа перешла по неверному адресу или "
                     "выполнила недопустимую команду.").arg(chip().name);
    else if (end == End::Sleep)
        message = tr("Микросхема %1 уснула с запрещёнными прерываниями: её больше ничто не разбудит.").arg(chip().name);
    else if (end == End::Failed && m_stopAsked) {
        end = End::Stopped;
        if (m_killed)
            message = tr("Симулятор %1 не ответил на «Стоп» и был завершён принудительно.").arg(chip().simulator);
    } else if (end == End::Failed)
        message = status == QProcess::CrashExit ? tr("Симулятор %1 аварийно завершился.").arg(chip().simulator)
                                                : failure(exitCode);
    emit finished(end, simulatedNs(), message);
}

void cAvrSimulation::processFailed(QProcess::ProcessError error)
{
    // Other errors, such as a crash, are followed by the process's own finished signal and are
    // handled there; a failed start has none.
    if (error != QProcess::FailedToStart || !m_running)
        return;
    m_running = false;
    emit finished(End::Failed, 0, tr("Не удалось запустить симулятор %1 (%2): %3")
                                      .arg(chip().simulator, m_program, m_process->errorString()));
}
