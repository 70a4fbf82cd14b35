/*
 * Builds one unit with cc and runs it once under time, memory, process and output limits,
 * streaming its output and its trace of steps. start() checks the arguments, writes the sources
 * and starts the compiler; compileFinished() leads to launch(), which sets up the pipes and flags
 * shared with the child. While it runs, readOutput() and readTrace() collect data that
 * deliverBatch() passes on, and step() or resume() release a paused child. childFinished() turns
 * the ending into a RunResult, sometimes by way of addr2line, and finish() releases the resources
 * and emits finished().
 */
#include "cItemRun.h"

#include "runHarness.h"
#include "runSignals.h"

#include "process/cContainedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopedValueRollback>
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

// How long one pass over the trace may hold the event loop.
const int readBudgetMs = 15;
// Output and step counts are gathered this long before they are signalled, so a chatty child does
// not cause a signal per write.
const int batchMs = 30;

QString tr(const char* text)
{
    return QCoreApplication::translate("cItemRun", text);
}

// Goes on after a partial write or an interrupting signal. Another error ends it silently,
// including EAGAIN from a non-blocking descriptor.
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
    // One timer guards the compiler first and the child later; timedOut() finds out which of them
    // is there.
    connect(m_limit, &QTimer::timeout, this, &cItemRun::timedOut);
    m_batch->setInterval(batchMs);
    connect(m_batch, &QTimer::timeout, this, &cItemRun::deliverBatch);
}

// What arrived since the last batch: the output of each channel and the count of steps.
void cItemRun::deliverBatch()
{
    for (int channel = 0; channel < 2; ++channel)
        if (!m_outBuffer[channel].isEmpty()) {
            const QByteArray bytes = m_outBuffer[channel];
            // Emptied before the signal, so a slot that spins the event loop cannot get the same
            // bytes twice.
            m_outBuffer[channel].clear();
            emit output(bytes, channel == 1);
        }
    if (m_record.stepCount() != m_reportedSteps) {
        m_reportedSteps = m_record.stepCount();
        emit stepsRecorded(m_reportedSteps);
    }
}

cItemRun::~cItemRun()
{
    // Each stops its whole tree as it goes.
    for (cContainedProcess* process : {m_compiler, m_child, m_symbolizer})
        if (process) {
            // Without this the end of a process would call slots of an object being destroyed.
            process->disconnect(this);
            delete process;
        }
    // The pointers have to be null before cleanUp(), which keeps the folder as long as one of them
    // is set.
    m_compiler = m_child = m_symbolizer = nullptr;
    cleanUp();
}

void cItemRun::setTimeLimitMs(int milliseconds)
{
    m_timeLimitMs = milliseconds;
}

void cItemRun::setBreakpoints(const QSet<int>& elementNumbers)
{
    // Remembered even when no child is there; launch() applies the set once the flags are mapped.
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
    // Needs m_unit in place, because the record is reset for its variables.
    resetRun();
    // Set before the checks: finish() ignores a run that is not marked as running, and a failed
    // check ends through it too.
    m_running = true;

    // Every argument is checked before anything is built.
    const QStringList errors = takeArguments(argumentsByShownName);
    if (!errors.isEmpty()) {
        finishSoon(RunResult::Status::BadArguments, errors.join(QLatin1Char('\n')));
        return;
    }
    if (!writeSources()) {
        finishSoon(RunResult::Status::FailedToStart, tr("Не удалось записать программу во временную папку"));
        return;
    }
    startCompiler();
}

void cItemRun::resetRun()
{
    // Settings such as the time limit, breakpoints and trace kind are left alone; only what one
    // run gathers is cleared.
    m_result = RunResult();
    m_record.reset(m_unit.variables, m_recordLimit);
    m_pending.clear();
    m_input.clear();
    m_inputClosed = false;
    m_reportedSteps = 0;
    m_outputKept = 0;
    m_outputCut = false;
    m_runMs = 0;
    m_stopping = false;
    m_timedOut = false;
    m_paused = false;
    m_outBuffer[0].clear();
    m_outBuffer[1].clear();
}

// The child's arguments in the unit's order, canonical; what is wrong with those given, if anything.
QStringList cItemRun::takeArguments(const QHash<QString, QString>& argumentsByShownName)
{
    QStringList errors;
    QSet<QString> known;
    m_arguments.clear();
    for (const RunVariable& input : m_unit.inputs()) {
        known.insert(input.shownName);
        const QString value = argumentsByShownName.value(input.shownName);
        // value() gives an empty string for a missing name as well, so only contains() can tell a
        // missing argument from an empty one.
        if (!argumentsByShownName.contains(input.shownName)) {
            errors << tr("Не задано значение параметра «%1»").arg(input.shownName);
            continue;
        }
        const QString error = RunUnit::argumentError(input, value);
        // Errors are collected rather than stopping at the first, so the user sees them together.
        // m_arguments is complete only when the returned list is empty.
        if (!error.isEmpty())
            errors << error;
        else
            m_arguments << RunUnit::canonicalArgument(input, value);
    }
    // Names the unit does not know are errors as well, so a misspelt parameter does not go
    // unnoticed.
    for (auto it = argumentsByShownName.constBegin(); it != argumentsByShownName.constEnd(); ++it)
        if (!known.contains(it.key()))
            errors << tr("У «%1» нет входного параметра «%2»").arg(m_unit.itemName, it.key());
    return errors;
}

// unit.c and harness.c in a new temporary folder.
bool cItemRun::writeSources()
{
    // What runs killed together with their editor left behind.
    cContainedProcess::removeStaleFolders(QDir::tempPath(), QStringLiteral("tarvik-run-*"));
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvik-run-XXXXXX"));
    if (!m_folder->isValid())
        return false;
    // Held until cleanUp() releases it together with the folder. tryLock(0) does not wait: a lock
    // that cannot be had at once fails the run.
    m_folderLock = std::make_unique<QLockFile>(m_folder->filePath(cContainedProcess::ownerLockName()));
    if (!m_folderLock->tryLock(0))
        return false;
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(m_folder->filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) >= 0;
    };
    return write(QStringLiteral("unit.c"), m_unit.text.toUtf8())
           && write(QStringLiteral("harness.c"), RunHarness::runtime().toUtf8());
}

// From the event loop, as every other end of a run.
void cItemRun::finishSoon(RunResult::Status status, const QString& message)
{
    RunResult result;
    result.status = status;
    result.message = message;
    // The result is captured by value, as this call has returned by the time the timer fires.
    QTimer::singleShot(0, this, [this, result] { finish(result); });
}

void cItemRun::startCompiler()
{
    m_compiler = new cContainedProcess(this);
    m_compiler->setLimits(cContainedProcess::compilerLimits());
    m_compiler->setTemporaryFolder(m_folder->path());
    m_compiler->setWorkingDirectory(m_folder->path());
    m_compiler->setProcessChannelMode(QProcess::MergedChannels);
    // With -no-pie the program is loaded at the addresses written in its file, so those of a crash
    // can go to addr2line unchanged.
    QStringList arguments{QStringLiteral("-std=gnu11"), QStringLiteral("-O2"), QStringLiteral("-g"),
                          QStringLiteral("-no-pie")};
    if (m_trace == Trace::Recorded)
        arguments << QStringLiteral("-DTV_TRACE=1");
    if (m_trace == Trace::Lines)
        arguments << QStringLiteral("-DTV_LINES=1");
    arguments << QStringLiteral("-o") << QStringLiteral("unit") << QStringLiteral("unit.c") << QStringLiteral("harness.c")
              << QStringLiteral("-lm");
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
    // The limit covers the build first; startChild() starts the same timer again with the run's
    // own limit.
    m_timedOut = false;
    m_limit->start(cContainedProcess::compilerTimeLimitMs());
    m_compiler->start(QStringLiteral("cc"), arguments);
}

void cItemRun::compileFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_compiler)
        return;
    m_limit->stop();
    const QString log = QString::fromLocal8Bit(m_compiler->readAll());
    const cContainedProcess::Ending ending = m_compiler->ending();
    m_compiler->deleteLater();
    m_compiler = nullptr;
    // Asked before the exit code, since a compiler stopped on request would otherwise look like a
    // failed build.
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
    // The compiler was cut off, so its log may say nothing useful. A problem is made by hand
    // instead, naming the limit that was hit.
    if (m_timedOut || ending == cContainedProcess::Ending::ProcessLimit) {
        m_timedOut = false;
        CheckProblem problem;
        problem.itemId = m_unit.itemId;
        problem.itemName = m_unit.itemName;
        problem.message = ending == cContainedProcess::Ending::ProcessLimit
                              ? tr("Компилятор запустил больше %1 процессов и остановлен")
                                    .arg(cContainedProcess::compilerLimits().processes)
                              : tr("Компилятор не закончил работу за %1 с и остановлен")
                                    .arg(cContainedProcess::compilerTimeLimitMs() / 1000);
        result.problems << problem;
        result.message = tr("Программа не собрана: %1").arg(problem.message);
        finish(result);
        return;
    }
    result.problems = m_unit.compilerProblems(log);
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
    environment.insert(QStringLiteral("TARVIK_RUN_MEMORY"), QString::number(memoryLimitBytes()));
    if (m_trace == Trace::Recorded) {
        // One byte for each element and byte 0 for stepping, since element numbers start at 1.
        // ftruncate() fills a new file with zeros, so no breakpoint is set at first.
        m_flagsSize = m_unit.elements.size() + 1;
        const QByteArray flagsName = QFile::encodeName(flagsPath);
        m_flagsFd = ::open(flagsName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_flagsFd >= 0 && ::ftruncate(m_flagsFd, m_flagsSize) == 0) {
            // MAP_SHARED makes a byte written here visible to a child that maps the same file, so
            // breakpoints can change while it runs.
            void* map = ::mmap(nullptr, size_t(m_flagsSize), PROT_READ | PROT_WRITE, MAP_SHARED, m_flagsFd, 0);
            if (map != MAP_FAILED)
                m_flags = static_cast<uchar*>(map);
        }
        if (::mkfifo(controlName.constData(), 0600) == 0)
            m_controlFd = ::open(controlName.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Stepping needs both the flags and the control pipe, so a recorded run does not start
        // with only one of them.
        if (!m_flags || m_controlFd < 0) {
            RunResult result;
            result.status = RunResult::Status::FailedToStart;
            result.message = tr("Не удалось создать канал управления во временной папке");
            finish(result);
            return;
        }
        // Set before the child exists, so that it finds the right mode and breakpoints at its
        // first element.
        m_flags[0] = m_mode == Mode::Step ? 1 : 0;
        setBreakpoints(m_breakpoints);
        environment.insert(QStringLiteral("TARVIK_RUN_CONTROL"), controlPath);
        environment.insert(QStringLiteral("TARVIK_RUN_FLAGS"), flagsPath);
    }
    if (m_trace == Trace::Lines) {
        QByteArray lines;
        // Goes by the number of elements, not of lines: an element without a text gets an empty
        // line and the ones after it keep their places.
        for (int i = 0; i < m_unit.elements.size(); ++i)
            lines += m_lines.value(i) + '\n';
        QFile file(m_folder->filePath(QStringLiteral("lines")));
        if (file.open(QIODevice::WriteOnly))
            file.write(lines);
        environment.insert(QStringLiteral("TARVIK_RUN_LINES"), file.fileName());
    }
    // The pipe is read from the event loop as data arrives; the notifier is in place before the
    // child can write.
    m_traceNotifier = new QSocketNotifier(m_traceFd, QSocketNotifier::Read, this);
    connect(m_traceNotifier, &QSocketNotifier::activated, this, &cItemRun::readTrace);
    startChild(environment);
}

void cItemRun::startChild(const QProcessEnvironment& environment)
{
    m_child = new cContainedProcess(this);
    cContainedProcess::Limits limits;
    // Rounded up to whole seconds, plus one: 1500 ms gives 2 + 1 = 3 s, and 5000 ms gives 6 s.
    limits.cpuSeconds = (m_timeLimitMs + 999) / 1000 + 1; // the clock below ends it first
    limits.addressSpaceBytes = memoryLimitBytes();
    limits.processes = processLimit();
    limits.keepInput = true;
    m_child->setLimits(limits);
    m_child->setTemporaryFolder(m_folder->path());
    m_child->setProcessEnvironment(environment);
    m_child->setWorkingDirectory(m_folder->path());
    // Output always comes through here, where it is capped; a tool's input goes to it directly.
    if (m_forwarded)
        m_child->setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(m_child, &QProcess::readyReadStandardOutput, this, [this] { readOutput(false); });
    connect(m_child, &QProcess::readyReadStandardError, this, [this] { readOutput(true); });
    connect(m_child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &cItemRun::childFinished);
    connect(m_child, &QProcess::errorOccurred, this, &cItemRun::childFailed);
    // The clocks start just before the child, so the time to launch it counts towards its limit.
    m_batch->start();
    m_runClock.start();
    m_limit->start(m_timeLimitMs);
    m_child->start(m_folder->filePath(QStringLiteral("unit")), m_arguments);
    if (!m_forwarded) {
        m_child->write(m_input);
        m_input.clear();
        if (m_inputClosed)
            m_child->closeWriteChannel();
    }
}

void cItemRun::readOutput(bool isStandardError)
{
    if (!m_child)
        return;
    m_child->setReadChannel(isStandardError ? QProcess::StandardError : QProcess::StandardOutput);
    const QByteArray bytes = m_child->readAll();
    if (bytes.isEmpty())
        return;
    // The cap is shared by both channels. With 100 bytes of room and 300 arriving, the first 100
    // are kept; after that the bytes are still read, but dropped, so they do not pile up in the
    // process's buffer.
    const qint64 room = outputCapBytes() - m_outputKept;
    if (room <= 0) {
        if (!m_outputCut) {
            // Keeps the note from being added more than once in a run.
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
        // Nothing more at the moment; as the pipe does not block, this is the usual way out of the
        // loop.
        if (got <= 0)
            break;
        m_pending.append(chunk, int(got));
        // Parsing at each megabyte keeps the buffer bounded while the child writes faster than one
        // pass can read. When the budget is used up the notifier fires again, because the pipe
        // still has data.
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
    // A slot below may spin an event loop of its own, which reads on: this pass takes the rest.
    if (m_parsing)
        return;
    const QScopedValueRollback<bool> parsing(m_parsing, true);
    // take() eats the records it can and returns Pause when the child has stopped at an element;
    // what follows is parsed on the next turn.
    while (m_record.take(m_pending) == RunTrace::Record::Pause) {
        m_paused = true;
        // Waiting for the user is not charged to the child. The limit stops and only the time
        // spent running is added to m_runMs.
        m_limit->stop();
        m_runMs += m_runClock.elapsed();
        // The count is sent now rather than with the batch, so receivers know the step before
        // paused() names it. Steps are numbered from 0, so the latest is the count less one.
        m_reportedSteps = m_record.stepCount();
        emit stepsRecorded(m_reportedSteps);
        emit paused(m_reportedSteps - 1);
    }
}

void cItemRun::step()
{
    if (!m_paused || !m_flags)
        return;
    // Keeps the child in step mode, so it pauses again at the next element. The flag is written
    // before the control byte, because the child may go on as soon as that arrives.
    m_flags[0] = 1;
    sendControl();
}

void cItemRun::resume()
{
    if (!m_paused || !m_flags)
        return;
    // Leaves step mode: from here on only the breakpoint bytes can make the child pause.
    m_flags[0] = 0;
    sendControl();
}

void cItemRun::sendControl()
{
    m_paused = false;
    m_runClock.restart();
    // Only the rest of the limit is given: after runs of 1200 and 800 ms under 5000 ms the timer
    // gets 3000. Time already used up gives 0, which fires at the next turn of the event loop.
    m_limit->start(int(qMax<qint64>(0, m_timeLimitMs - m_runMs)));
    writeAll(m_controlFd, "g", 1);
}

void cItemRun::stop()
{
    if (!m_running)
        return;
    // Only marks the run and stops the processes. The result comes later from compileFinished() or
    // childFinished(), which look at this flag before any other cause.
    m_stopping = true;
    if (m_compiler)
        m_compiler->stopTree();
    if (m_child)
        m_child->stopTree();
}

void cItemRun::writeInput(const QByteArray& bytes)
{
    // With forwarded input the child reads the editor's own standard input, so nothing may be
    // written from here.
    if (!m_running || m_forwarded)
        return;
    // Typed while the unit still builds: the child reads it once it starts.
    if (m_child)
        m_child->write(bytes);
    else
        m_input += bytes;
}

void cItemRun::closeInput()
{
    if (!m_running || m_forwarded)
        return;
    if (m_child)
        m_child->closeWriteChannel();
    else
        m_inputClosed = true;
}

void cItemRun::timedOut()
{
    cContainedProcess* process = m_child ? m_child : m_compiler;
    if (!process)
        return;
    // Stopping the tree looks like a crash or a failed build to the finished handlers; this flag
    // lets them tell a timeout apart.
    m_timedOut = true;
    process->stopTree();
}

void cItemRun::childFailed(QProcess::ProcessError error)
{
    // A child that did start still sends finished() after a crash, and childFinished() takes care
    // of it.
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
    // Has to come while m_child is set, as readOutput() does nothing without it. The record must
    // also be full before the result is taken from it.
    readWhatIsLeft();
    const cContainedProcess::Ending ending = m_child->ending();
    const int killed = m_child->processesKilled();
    m_child->deleteLater();
    m_child = nullptr;
    m_limit->stop();
    m_paused = false;

    RunResult result = m_result;
    result.returned = m_record.returned();
    result.outputs = m_record.outputs();
    result.returnValue = m_record.returnValue();
    result.exitCode = exitCode;
    // The child's own report of a fault counts only when it did die of that signal: a program
    // that writes such a record itself and exits proves nothing.
    const bool reported = m_record.crashed() && status == QProcess::CrashExit && exitCode == m_record.crashSignal();
    // Causes set on this side go first: stopping the tree ends the child by a signal, and asked
    // later it would pass for a crash of the program itself.
    if (m_stopping) {
        cutShort(result, RunResult::Status::Stopped, tr("Программа остановлена"));
    } else if (m_timedOut) {
        cutShort(result, RunResult::Status::TimedOut,
                 tr("Превышено время выполнения (%1 с): программа остановлена").arg(m_timeLimitMs / 1000.0));
    } else if (ending == cContainedProcess::Ending::ProcessLimit) {
        cutShort(result, RunResult::Status::TimedOut,
                 tr("Превышено число процессов (%1): программа и все её процессы остановлены").arg(processLimit()));
    } else if (status == QProcess::CrashExit) {
        describeCrash(result, exitCode, reported);
        if (result.element == 0 && reported && m_record.crashPc() != 0) {
            // Nothing reported elements: where the code stood says which one was running.
            m_result = result;
            placeCrash();
            return;
        }
        result.message += inElement(result.element);
    } else {
        result.status = RunResult::Status::Finished;
        // A program that exits by itself never reached the end of the call, so values recorded so
        // far are not its results.
        if (!result.returned) {
            result.outputs.clear();
            result.returnValue.clear();
        }
        result.message = result.returned ? tr("Выполнение завершено")
                                         : tr("Программа завершилась с кодом %1").arg(exitCode);
    }
    // Processes left behind are worth a note only when the program ended on its own; in the other
    // cases their end was part of stopping it.
    if (killed > 0 && !m_stopping && !m_timedOut && ending == cContainedProcess::Ending::Exited)
        result.message += QStringLiteral("; ") + cContainedProcess::killedNote(killed);
    finish(result);
}

// Whatever the child wrote before it ended is in the pipes now.
void cItemRun::readWhatIsLeft()
{
    readOutput(false);
    readOutput(true);
    // One readTrace() may stop at its time budget, so passes repeat until one changes nothing.
    // Both numbers are needed: a pass that parses all it read leaves the size at 0 while the
    // events grow, and one that gets half a record changes only the size.
    for (;;) {
        const int before = m_pending.size();
        const int events = m_record.eventCount();
        readTrace();
        if (m_pending.size() == before && m_record.eventCount() == events)
            break;
    }
}

// " в элементе «text»" for an element of the unit, nothing for any other number.
QString cItemRun::inElement(int element) const
{
    // Element numbers start at 1 and the list at 0; 0 stands for an unknown element.
    return element >= 1 && element <= m_unit.elements.size()
               ? tr(" в элементе «%1»").arg(m_unit.elements.at(element - 1).text)
               : QString();
}

// Stopped or out of time: the element it was at, and no outputs, as it never returned.
void cItemRun::cutShort(RunResult& result, RunResult::Status status, const QString& message) const
{
    result.status = status;
    result.element = m_record.lastElement();
    result.message = message + inElement(result.element);
    result.outputs.clear();
    result.returnValue.clear();
}

void cItemRun::describeCrash(RunResult& result, int exitCode, bool reported) const
{
    result.status = RunResult::Status::Crashed;
    // Without the child's own report the exit code is the signal's number.
    const int number = exitCode;
    result.signalName = signalName(number);
    // The element in the child's own report is the better one; failing that, the last one traced.
    // It can still be 0 when nothing was traced, and childFinished() may then turn to addr2line.
    result.element = reported && m_record.crashElement() ? m_record.crashElement() : m_record.lastElement();
    result.outputs.clear();
    result.returnValue.clear();
    // The detail code comes from the child's report, so without a confirmed one 0 is passed.
    const QString meaning = signalMeaning(number, reported ? m_record.crashCode() : 0);
    result.message = result.signalName.isEmpty() ? meaning : meaning + QStringLiteral(" (%1)").arg(result.signalName);
}

// Asks addr2line for the lines of the fault's address and of the return addresses on the stack.
void cItemRun::placeCrash()
{
    m_symbolizer = new cContainedProcess(this);
    m_symbolizer->setLimits(cContainedProcess::compilerLimits());
    // Complaints of addr2line stay out of the lines that are parsed for places.
    m_symbolizer->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_symbolizer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this] { crashPlaced(QString::fromLocal8Bit(m_symbolizer->readAllStandardOutput())); });
    // Without addr2line the crash is still reported, just without an element; no finished() would
    // come to do that.
    connect(m_symbolizer, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            crashPlaced(QString());
    });
    // The fault's own place first, then return addresses (one byte back: inside the call).
    QStringList addresses{QStringLiteral("0x") + QString::number(m_record.crashPc(), 16)};
    // A return address points behind its call and may belong to the next source line: 0x401136 is
    // asked as 0x401135. Words 0 and 1 cannot be such addresses and are left out.
    for (quint64 word : m_record.crashStack())
        if (word > 1)
            addresses << QStringLiteral("0x") + QString::number(word - 1, 16);
    m_symbolizer->start(QStringLiteral("addr2line"),
                        QStringList{QStringLiteral("-e"), m_folder->filePath(QStringLiteral("unit"))} + addresses);
}

void cItemRun::crashPlaced(const QString& addr2lineOutput)
{
    if (m_symbolizer) {
        m_symbolizer->deleteLater();
        m_symbolizer = nullptr;
    }
    RunResult result = m_result;
    // One line per address, "file:line" or "??:0"; the first that is an element's code wins.
    static const QRegularExpression place(QStringLiteral("unit\\.c:(\\d+)"));
    for (const QString& line : addr2lineOutput.split(QLatin1Char('\n'))) {
        const auto match = place.match(line);
        if (match.hasMatch() && (result.element = m_unit.elementAtLine(match.captured(1).toInt())) > 0)
            break;
    }
    result.message += inElement(result.element);
    finish(result);
}

void cItemRun::finish(RunResult result)
{
    // A late second ending, such as a delayed timer, is dropped here, so finished() is emitted
    // once per run.
    if (!m_running)
        return;
    m_batch->stop();
    // The last output and step count go out before finished(), so receivers have the whole run
    // when it ends.
    deliverBatch();
    cleanUp();
    // Cleared before the signal, so that a slot may start the next run straight away.
    m_running = false;
    m_paused = false;
    emit finished(result);
}

void cItemRun::cleanUp()
{
    // The notifier goes before its descriptor is closed, or it would watch a number that may be
    // reused. Handles are reset as they are released, so calling this again does no harm.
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
    // A process still present may be using the folder. The lock goes first because its file lies
    // inside the folder that is then removed.
    if (!m_compiler && !m_child && !m_symbolizer) {
        m_folderLock.reset();
        m_folder.reset();
    }
}

// The record is not cleared by finish(), so steps can be looked through after the run, until the
// next start() resets them.
int cItemRun::stepCount() const
{
    return m_record.stepCount();
}

// Takes the numbering that paused() uses: 0 for the first step, stepCount() - 1 for the latest.
int cItemRun::elementAt(int step) const
{
    return m_record.elementAt(step);
}

QVector<QString> cItemRun::valuesAt(int step) const
{
    return m_record.valuesAt(step);
}

QVector<bool> cItemRun::changedAt(int step) const
{
    return m_record.changedAt(step);
}
