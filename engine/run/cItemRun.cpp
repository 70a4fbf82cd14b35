#include "cItemRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int checkpointEvery = 1024;
// How long one pass over the trace may hold the event loop.
const int readBudgetMs = 15;
const int batchMs = 30;

QString tr(const char* text)
{
    return QCoreApplication::translate("cItemRun", text);
}

QString signalName(int number)
{
    switch (number) {
    case SIGSEGV: return QStringLiteral("SIGSEGV");
    case SIGFPE: return QStringLiteral("SIGFPE");
    case SIGBUS: return QStringLiteral("SIGBUS");
    case SIGILL: return QStringLiteral("SIGILL");
    case SIGABRT: return QStringLiteral("SIGABRT");
    case SIGKILL: return QStringLiteral("SIGKILL");
    default: return number ? QStringLiteral("SIG%1").arg(number) : QString();
    }
}

QString signalMeaning(int number, int code)
{
    switch (number) {
    case SIGSEGV: return tr("Обращение к недоступной памяти");
    case SIGFPE:
        return code == FPE_INTDIV || code == FPE_FLTDIV ? tr("Деление на ноль") : tr("Арифметическая ошибка");
    case SIGBUS: return tr("Ошибка обращения к памяти");
    case SIGILL: return tr("Недопустимая команда процессора");
    case SIGABRT: return tr("Аварийное завершение");
    default: return tr("Аварийное завершение");
    }
}

void writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= written;
    }
}

} // namespace

cItemRun::cItemRun(QObject* parent)
    : QObject(parent)
    , m_limit(new QTimer(this))
    , m_batch(new QTimer(this))
{
    qRegisterMetaType<RunResult>();
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, &cItemRun::timedOut);
    m_batch->setInterval(batchMs);
    connect(m_batch, &QTimer::timeout, this, [this] {
        for (int channel = 0; channel < 2; ++channel)
            if (!m_outBuffer[channel].isEmpty()) {
                const QByteArray bytes = m_outBuffer[channel];
                m_outBuffer[channel].clear();
                emit output(bytes, channel == 1);
            }
        if (m_steps.size() != m_reportedSteps) {
            m_reportedSteps = m_steps.size();
            emit stepsRecorded(m_reportedSteps);
        }
    });
}

cItemRun::~cItemRun()
{
    for (QProcess* process : {m_compiler, m_child, m_symbolizer})
        if (process) {
            process->disconnect(this);
            process->kill();
            process->waitForFinished(2000);
        }
    cleanUp();
}

void cItemRun::setTimeLimitMs(int milliseconds)
{
    m_timeLimitMs = milliseconds;
}

void cItemRun::setBreakpoints(const QSet<int>& elementNumbers)
{
    m_breakpoints = elementNumbers;
    if (!m_flags)
        return;
    // The child reads these before each element; a byte written here is seen at its next one.
    std::memset(m_flags + 1, 0, size_t(m_flagsSize - 1));
    for (int number : m_breakpoints)
        if (number >= 1 && number < m_flagsSize)
            m_flags[number] = 1;
}

void cItemRun::start(const RunUnit& unit, const QHash<QString, QString>& argumentsByShownName, Mode mode)
{
    if (m_running)
        return;
    m_unit = unit;
    m_mode = mode;
    m_result = RunResult();
    m_steps.clear();
    m_changes.clear();
    m_checkpoints.clear();
    m_pending.clear();
    m_eventCount = 0;
    m_reportedSteps = 0;
    m_outputKept = 0;
    m_outputCut = false;
    m_runMs = 0;
    m_stopping = false;
    m_timedOut = false;
    m_paused = false;
    m_crashReported = false;
    m_crashPc = 0;
    m_crashSignal = 0;
    m_crashCode = 0;
    m_crashElement = 0;
    m_outBuffer[0].clear();
    m_outBuffer[1].clear();
    m_sizes.clear();
    m_current.clear();
    for (const RunVariable& variable : m_unit.variables) {
        m_sizes << RunUnit::valueSize(variable.type);
        m_current << QByteArray();
    }
    m_running = true;

    // Every argument is checked before anything is built.
    QStringList errors;
    const QVector<RunVariable> inputs = m_unit.inputs();
    QSet<QString> known;
    m_arguments.clear();
    for (const RunVariable& input : inputs) {
        known.insert(input.shownName);
        const QString value = argumentsByShownName.value(input.shownName);
        if (!argumentsByShownName.contains(input.shownName)) {
            errors << tr("Не задано значение параметра «%1»").arg(input.shownName);
            continue;
        }
        const QString error = RunUnit::argumentError(input, value);
        if (!error.isEmpty())
            errors << error;
        else
            m_arguments << RunUnit::canonicalArgument(input, value);
    }
    for (auto it = argumentsByShownName.constBegin(); it != argumentsByShownName.constEnd(); ++it)
        if (!known.contains(it.key()))
            errors << tr("У «%1» нет входного параметра «%2»").arg(m_unit.itemName, it.key());
    if (!errors.isEmpty()) {
        RunResult result;
        result.status = RunResult::Status::BadArguments;
        result.message = errors.join(QLatin1Char('\n'));
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }

    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvik-run-XXXXXX"));
    QFile source(m_folder->filePath(QStringLiteral("unit.c")));
    if (!m_folder->isValid() || !source.open(QIODevice::WriteOnly) || source.write(m_unit.text.toUtf8()) < 0) {
        RunResult result;
        result.status = RunResult::Status::FailedToStart;
        result.message = tr("Не удалось записать программу во временную папку");
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }
    source.close();

    m_compiler = new QProcess(this);
    m_compiler->setWorkingDirectory(m_folder->path());
    m_compiler->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-std=gnu11"), QStringLiteral("-O2"), QStringLiteral("-g"),
                          QStringLiteral("-no-pie")};
    if (m_trace == Trace::Recorded)
        arguments << QStringLiteral("-DTV_TRACE=1");
    if (m_trace == Trace::Lines)
        arguments << QStringLiteral("-DTV_LINES=1");
    arguments << QStringLiteral("-o") << QStringLiteral("unit") << QStringLiteral("unit.c") << QStringLiteral("-lm");
    connect(m_compiler, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &cItemRun::compileFinished);
    connect(m_compiler, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        RunResult result;
        result.status = RunResult::Status::FailedToStart;
        result.message = tr("Не найден компилятор C («cc»): установите gcc, чтобы запускать диаграммы");
        finish(result);
    });
    m_compiler->start(QStringLiteral("cc"), arguments);
}

void cItemRun::compileFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_compiler)
        return;
    const QString log = QString::fromLocal8Bit(m_compiler->readAll());
    m_compiler->deleteLater();
    m_compiler = nullptr;
    if (m_stopping) {
        RunResult result;
        result.status = RunResult::Status::Stopped;
        result.message = tr("Запуск остановлен");
        finish(result);
        return;
    }
    if (status == QProcess::NormalExit && exitCode == 0) {
        launch();
        return;
    }
    RunResult result;
    result.status = RunResult::Status::BuildFailed;
    static const QRegularExpression diagnostic(
        QStringLiteral("^unit\\.c:(\\d+):(?:\\d+:)? (?:fatal )?error: (.*)$"), QRegularExpression::MultilineOption);
    for (auto it = diagnostic.globalMatch(log); it.hasNext();) {
        const auto match = it.next();
        CheckProblem problem;
        problem.itemId = m_unit.itemId;
        problem.itemName = m_unit.itemName;
        const int number = m_unit.elementAtLine(match.captured(1).toInt());
        if (number > 0) {
            const RunElement& element = m_unit.elements.at(number - 1);
            problem.itemId = element.itemId;
            problem.itemName = element.itemId == m_unit.itemId ? m_unit.itemName : QString();
            problem.elementPath = element.elementPath;
            problem.elementText = element.text;
        }
        problem.message = match.captured(2);
        result.problems << problem;
    }
    if (result.problems.isEmpty()) {
        CheckProblem problem;
        problem.itemId = m_unit.itemId;
        problem.itemName = m_unit.itemName;
        problem.message = log.trimmed().isEmpty() ? tr("Компилятор завершился с ошибкой") : log.trimmed();
        result.problems << problem;
    }
    result.message = tr("Программа не собрана: %1").arg(result.problems.first().message);
    finish(result);
}

void cItemRun::launch()
{
    const QString tracePath = m_folder->filePath(QStringLiteral("trace"));
    const QString controlPath = m_folder->filePath(QStringLiteral("control"));
    const QString flagsPath = m_folder->filePath(QStringLiteral("flags"));
    const QByteArray traceName = QFile::encodeName(tracePath);
    const QByteArray controlName = QFile::encodeName(controlPath);
    // Both ends of each pipe stay open here: the child's open never waits, and its end never
    // reads as the end of the trace.
    if (::mkfifo(traceName.constData(), 0600) != 0
        || (m_traceFd = ::open(traceName.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0) {
        RunResult result;
        result.status = RunResult::Status::FailedToStart;
        result.message = tr("Не удалось создать канал трассировки во временной папке");
        finish(result);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVIK_RUN_TRACE"), tracePath);
    if (m_trace == Trace::Recorded) {
        m_flagsSize = m_unit.elements.size() + 1;
        const QByteArray flagsName = QFile::encodeName(flagsPath);
        m_flagsFd = ::open(flagsName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_flagsFd >= 0 && ::ftruncate(m_flagsFd, m_flagsSize) == 0) {
            void* map = ::mmap(nullptr, size_t(m_flagsSize), PROT_READ | PROT_WRITE, MAP_SHARED, m_flagsFd, 0);
            if (map != MAP_FAILED)
                m_flags = static_cast<uchar*>(map);
        }
        if (::mkfifo(controlName.constData(), 0600) == 0)
            m_controlFd = ::open(controlName.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (!m_flags || m_controlFd < 0) {
            RunResult result;
            result.status = RunResult::Status::FailedToStart;
            result.message = tr("Не удалось создать канал управления во временной папке");
            finish(result);
            return;
        }
        m_flags[0] = m_mode == Mode::Step ? 1 : 0;
        setBreakpoints(m_breakpoints);
        environment.insert(QStringLiteral("TARVIK_RUN_CONTROL"), controlPath);
        environment.insert(QStringLiteral("TARVIK_RUN_FLAGS"), flagsPath);
    }
    if (m_trace == Trace::Lines) {
        QByteArray lines;
        for (int i = 0; i < m_unit.elements.size(); ++i)
            lines += m_lines.value(i) + '\n';
        QFile file(m_folder->filePath(QStringLiteral("lines")));
        if (file.open(QIODevice::WriteOnly))
            file.write(lines);
        environment.insert(QStringLiteral("TARVIK_RUN_LINES"), file.fileName());
    }
    m_traceNotifier = new QSocketNotifier(m_traceFd, QSocketNotifier::Read, this);
    connect(m_traceNotifier, &QSocketNotifier::activated, this, &cItemRun::readTrace);

    m_child = new QProcess(this);
    m_child->setProcessEnvironment(environment);
    m_child->setWorkingDirectory(m_folder->path());
    if (m_forwarded) {
        m_child->setProcessChannelMode(QProcess::ForwardedChannels);
        m_child->setInputChannelMode(QProcess::ForwardedInputChannel);
    } else {
        connect(m_child, &QProcess::readyReadStandardOutput, this, [this] { readOutput(false); });
        connect(m_child, &QProcess::readyReadStandardError, this, [this] { readOutput(true); });
    }
    connect(m_child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &cItemRun::childFinished);
    connect(m_child, &QProcess::errorOccurred, this, &cItemRun::childFailed);
    m_batch->start();
    m_runClock.start();
    m_limit->start(m_timeLimitMs);
    m_child->start(m_folder->filePath(QStringLiteral("unit")), m_arguments);
}

void cItemRun::readOutput(bool isStandardError)
{
    if (!m_child)
        return;
    m_child->setReadChannel(isStandardError ? QProcess::StandardError : QProcess::StandardOutput);
    const QByteArray bytes = m_child->readAll();
    if (bytes.isEmpty())
        return;
    const qint64 room = outputCapBytes() - m_outputKept;
    if (room <= 0) {
        if (!m_outputCut) {
            m_outputCut = true;
            m_outBuffer[1] += tr("\n[Вывод больше 10 МБ: остальное не сохранено]\n").toUtf8();
        }
        return;
    }
    const QByteArray kept = bytes.size() > room ? bytes.left(int(room)) : bytes;
    m_outputKept += kept.size();
    m_outBuffer[isStandardError ? 1 : 0] += kept;
}

void cItemRun::readTrace()
{
    if (m_traceFd < 0)
        return;
    QElapsedTimer clock;
    clock.start();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(m_traceFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        m_pending.append(chunk, int(got));
        if (m_pending.size() >= (1 << 20)) {
            parseTrace();
            // Leave the rest for the next pass: the child waits on a full pipe meanwhile.
            if (clock.elapsed() >= readBudgetMs)
                break;
        }
    }
    parseTrace();
}

void cItemRun::parseTrace()
{
    const char* data = m_pending.constData();
    const int size = m_pending.size();
    int at = 0;
    const auto readInt = [&](int offset) {
        qint32 value;
        std::memcpy(&value, data + offset, sizeof value);
        return value;
    };
    const auto readShort = [&](int offset) {
        quint16 value;
        std::memcpy(&value, data + offset, sizeof value);
        return value;
    };
    // The (index, value) pairs after a count: their length, or -1 while not all here.
    const auto pairsLength = [&](int from, int count) {
        int p = from;
        for (int i = 0; i < count; ++i) {
            if (p + 2 > size)
                return -1;
            const int index = readShort(p);
            if (index >= m_sizes.size())
                return -2;
            p += 2 + m_sizes.at(index);
            if (p > size)
                return -1;
        }
        return p - from;
    };
    const auto apply = [&](int from, int count) {
        int p = from;
        for (int i = 0; i < count; ++i) {
            const int index = readShort(p);
            m_current[index] = QByteArray(data + p + 2, m_sizes.at(index));
            p += 2 + m_sizes.at(index);
        }
    };
    bool broken = false;
    while (at < size && !broken) {
        const char tag = data[at];
        if (tag == 'E') {
            if (at + 7 > size)
                break;
            const int element = readInt(at + 1);
            const int count = readShort(at + 5);
            const int length = pairsLength(at + 7, count);
            if (length == -1)
                break;
            if (length < 0) {
                broken = true;
                break;
            }
            ++m_eventCount;
            if (m_steps.size() < m_recordLimit) {
                if (m_steps.size() % checkpointEvery == 0)
                    m_checkpoints << m_current;
                m_steps << Step{element, m_changes.size()};
                m_changes.append(data + at + 5, 2 + length);
            }
            apply(at + 7, count);
            at += 7 + length;
        } else if (tag == 'P') {
            if (at + 5 > size)
                break;
            const int element = readInt(at + 1);
            at += 5;
            if (m_eventCount > m_steps.size()) {
                // Past the kept trace: the pause still gets a step of its own, with every value.
                if (m_steps.size() % checkpointEvery == 0)
                    m_checkpoints << m_current;
                m_steps << Step{element, m_changes.size()};
                quint16 count = 0;
                QByteArray pairs;
                for (int index = 0; index < m_current.size(); ++index)
                    if (m_current.at(index).size() == m_sizes.at(index)) {
                        const quint16 i = quint16(index);
                        pairs.append(reinterpret_cast<const char*>(&i), 2).append(m_current.at(index));
                        ++count;
                    }
                m_changes.append(reinterpret_cast<const char*>(&count), 2).append(pairs);
            }
            m_paused = true;
            m_limit->stop();
            m_runMs += m_runClock.elapsed();
            m_reportedSteps = m_steps.size();
            emit stepsRecorded(m_reportedSteps);
            emit paused(m_steps.size() - 1);
        } else if (tag == 'R') {
            if (at + 3 > size)
                break;
            const int count = readShort(at + 1);
            const int length = pairsLength(at + 3, count);
            if (length == -1)
                break;
            if (length < 0) {
                broken = true;
                break;
            }
            int p = at + 3;
            for (int i = 0; i < count; ++i) {
                const int index = readShort(p);
                const RunVariable& variable = m_unit.variables.at(index);
                m_result.outputs << qMakePair(variable.shownName,
                                              RunUnit::valueText(variable.type, QByteArray(data + p + 2, m_sizes.at(index))));
                p += 2 + m_sizes.at(index);
            }
            m_result.returned = true;
            at += 3 + length;
        } else if (tag == 'C') {
            if (at + 21 > size)
                break;
            m_crashSignal = readInt(at + 1);
            m_crashCode = readInt(at + 5);
            m_crashElement = readInt(at + 9);
            std::memcpy(&m_crashPc, data + at + 13, sizeof m_crashPc);
            m_crashReported = true;
            at += 21;
        } else {
            broken = true;
        }
    }
    if (broken) {
        // Not what the harness writes: the rest cannot be read.
        m_pending.clear();
        return;
    }
    m_pending.remove(0, at);
}

void cItemRun::step()
{
    if (!m_paused || !m_flags)
        return;
    m_flags[0] = 1;
    sendControl();
}

void cItemRun::resume()
{
    if (!m_paused || !m_flags)
        return;
    m_flags[0] = 0;
    sendControl();
}

void cItemRun::sendControl()
{
    m_paused = false;
    m_runClock.restart();
    m_limit->start(int(qMax<qint64>(0, m_timeLimitMs - m_runMs)));
    writeAll(m_controlFd, "g", 1);
}

void cItemRun::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    if (m_compiler)
        m_compiler->kill();
    if (m_child)
        m_child->kill();
}

void cItemRun::writeInput(const QByteArray& bytes)
{
    if (m_child && !m_forwarded)
        m_child->write(bytes);
}

void cItemRun::timedOut()
{
    if (!m_child)
        return;
    m_timedOut = true;
    m_child->kill();
}

void cItemRun::childFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_child)
        return;
    RunResult result;
    result.status = RunResult::Status::FailedToStart;
    result.message = tr("Не удалось запустить собранную программу: %1").arg(m_child->errorString());
    m_child->deleteLater();
    m_child = nullptr;
    finish(result);
}

void cItemRun::childFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_child)
        return;
    if (!m_forwarded) {
        readOutput(false);
        readOutput(true);
    }
    // Whatever the child wrote before it ended is in the pipe now.
    for (;;) {
        const int before = m_pending.size();
        const int events = m_eventCount;
        readTrace();
        if (m_pending.size() == before && m_eventCount == events)
            break;
    }
    m_child->deleteLater();
    m_child = nullptr;
    m_limit->stop();
    m_paused = false;

    const int last = m_steps.isEmpty() ? 0 : m_steps.last().element;
    RunResult result = m_result;
    result.exitCode = exitCode;
    const auto where = [this](int element) {
        return element >= 1 && element <= m_unit.elements.size()
                   ? tr(" в элементе «%1»").arg(m_unit.elements.at(element - 1).text)
                   : QString();
    };
    if (m_stopping) {
        result.status = RunResult::Status::Stopped;
        result.element = last;
        result.message = tr("Программа остановлена") + where(last);
        result.outputs.clear();
    } else if (m_timedOut) {
        result.status = RunResult::Status::TimedOut;
        result.element = last;
        result.message = tr("Превышено время выполнения (%1 с): программа остановлена").arg(m_timeLimitMs / 1000.0) + where(last);
        result.outputs.clear();
    } else if (m_crashReported || status == QProcess::CrashExit) {
        result.status = RunResult::Status::Crashed;
        result.signalName = signalName(m_crashSignal);
        result.element = m_crashElement;
        result.outputs.clear();
        const QString meaning = m_crashReported ? signalMeaning(m_crashSignal, m_crashCode) : tr("Аварийное завершение");
        result.message = result.signalName.isEmpty() ? meaning : meaning + QStringLiteral(" (%1)").arg(result.signalName);
        if (result.element == 0 && m_crashPc != 0) {
            // Nothing reported elements: where the code stood says which one was running.
            m_result = result;
            m_symbolizer = new QProcess(this);
            m_symbolizer->setProcessChannelMode(QProcess::SeparateChannels);
            connect(m_symbolizer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    [this] { crashPlaced(QString::fromLocal8Bit(m_symbolizer->readAllStandardOutput())); });
            connect(m_symbolizer, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    crashPlaced(QString());
            });
            m_symbolizer->start(QStringLiteral("addr2line"),
                                {QStringLiteral("-e"), m_folder->filePath(QStringLiteral("unit")),
                                 QStringLiteral("0x") + QString::number(m_crashPc, 16)});
            return;
        }
        result.message += where(result.element);
    } else {
        result.status = RunResult::Status::Finished;
        if (!result.returned)
            result.outputs.clear();
        result.message = result.returned ? tr("Выполнение завершено")
                                         : tr("Программа завершилась с кодом %1").arg(exitCode);
    }
    finish(result);
}

void cItemRun::crashPlaced(const QString& addr2lineOutput)
{
    if (m_symbolizer) {
        m_symbolizer->deleteLater();
        m_symbolizer = nullptr;
    }
    RunResult result = m_result;
    static const QRegularExpression place(QStringLiteral(":(\\d+)"));
    const auto match = place.match(addr2lineOutput);
    if (match.hasMatch())
        result.element = m_unit.elementAtLine(match.captured(1).toInt());
    if (result.element >= 1 && result.element <= m_unit.elements.size())
        result.message += tr(" в элементе «%1»").arg(m_unit.elements.at(result.element - 1).text);
    finish(result);
}

void cItemRun::finish(RunResult result)
{
    if (!m_running)
        return;
    m_batch->stop();
    for (int channel = 0; channel < 2; ++channel)
        if (!m_outBuffer[channel].isEmpty()) {
            const QByteArray bytes = m_outBuffer[channel];
            m_outBuffer[channel].clear();
            emit output(bytes, channel == 1);
        }
    if (m_steps.size() != m_reportedSteps) {
        m_reportedSteps = m_steps.size();
        emit stepsRecorded(m_reportedSteps);
    }
    cleanUp();
    m_running = false;
    m_paused = false;
    emit finished(result);
}

void cItemRun::cleanUp()
{
    delete m_traceNotifier;
    m_traceNotifier = nullptr;
    if (m_traceFd >= 0)
        ::close(m_traceFd);
    m_traceFd = -1;
    if (m_controlFd >= 0)
        ::close(m_controlFd);
    m_controlFd = -1;
    if (m_flags)
        ::munmap(m_flags, size_t(m_flagsSize));
    m_flags = nullptr;
    if (m_flagsFd >= 0)
        ::close(m_flagsFd);
    m_flagsFd = -1;
    if (!m_compiler && !m_child && !m_symbolizer)
        m_folder.reset();
}

int cItemRun::stepCount() const
{
    return m_steps.size();
}

int cItemRun::elementAt(int step) const
{
    return step >= 0 && step < m_steps.size() ? m_steps.at(step).element : 0;
}

QVector<QByteArray> cItemRun::rawValuesAt(int step) const
{
    if (step < 0 || step >= m_steps.size())
        return QVector<QByteArray>(m_unit.variables.size());
    const int checkpoint = step / checkpointEvery;
    QVector<QByteArray> values = m_checkpoints.value(checkpoint, QVector<QByteArray>(m_unit.variables.size()));
    const char* data = m_changes.constData();
    for (int s = checkpoint * checkpointEvery; s <= step; ++s) {
        qint64 p = m_steps.at(s).offset;
        quint16 count;
        std::memcpy(&count, data + p, 2);
        p += 2;
        for (int i = 0; i < count; ++i) {
            quint16 index;
            std::memcpy(&index, data + p, 2);
            values[index] = QByteArray(data + p + 2, m_sizes.at(index));
            p += 2 + m_sizes.at(index);
        }
    }
    return values;
}

QVector<QString> cItemRun::valuesAt(int step) const
{
    const QVector<QByteArray> raw = rawValuesAt(step);
    QVector<QString> values;
    values.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i)
        values << RunUnit::valueText(m_unit.variables.at(i).type, raw.at(i));
    return values;
}

QVector<bool> cItemRun::changedAt(int step) const
{
    QVector<bool> changed(m_unit.variables.size(), false);
    if (step < 0 || step >= m_steps.size())
        return changed;
    const char* data = m_changes.constData();
    qint64 p = m_steps.at(step).offset;
    quint16 count;
    std::memcpy(&count, data + p, 2);
    p += 2;
    for (int i = 0; i < count; ++i) {
        quint16 index;
        std::memcpy(&index, data + p, 2);
        changed[index] = true;
        p += 2 + m_sizes.at(index);
    }
    return changed;
}
