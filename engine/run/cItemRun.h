#pragma once

#include "runResult.h"
#include "runTrace.h"
#include "runUnit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QVector>

#include <functional>
#include <memory>

class cContainedProcess;
class QLockFile;
class QSocketNotifier;
class QTemporaryDir;
class QTimer;

// Compiles a unit with the host cc and runs it as a child process with limits, recording what
// its instrumentation reports. Nothing here ever waits on the child: compiling, running and
// reading are driven by the event loop.
class cItemRun : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Run, Step }; // Step: pauses before the first element

    // What the child reports of its elements.
    enum class Trace {
        Recorded, // events with the variables' values, for pauses and stepping back
        Lines,    // the child itself prints "ID N "text"" before each element, no events
        None      // no instrumentation at all: the plain program's speed
    };

    explicit cItemRun(QObject* parent = nullptr);
    ~cItemRun() override;

    void setTimeLimitMs(int milliseconds); // default 10000
    int timeLimitMs() const { return m_timeLimitMs; }
    void setBreakpoints(const QSet<int>& elementNumbers); // may be called while running
    void setTrace(Trace trace) { m_trace = trace; }       // before start; Recorded by default
    // The child's standard input is the parent's own (a command-line tool); its output still
    // comes through output(), capped.
    void setForwardedChannels(bool forwarded) { m_forwarded = forwarded; }
    // With Trace::Lines: the line printed before each element (index = number - 1), no newline in it.
    void setTraceLines(const QVector<QByteArray>& lines) { m_lines = lines; }
    // How many steps the trace keeps; events after that are counted, not kept.
    void setRecordLimit(int steps) { m_recordLimit = steps; }
    static int outputCapBytes() { return 10 * 1024 * 1024; }
    static int memoryLimitBytes() { return 512 * 1024 * 1024; }
    static int processLimit() { return 64; } // the program and all it starts, at once

    // Compiles the unit with the host cc (in a background process, in a temporary folder) and runs it.
    void start(const RunUnit& unit, const QHash<QString, QString>& argumentsByShownName, Mode mode);
    void step();   // when paused: run to the next element
    void resume(); // when paused: run to the next breakpoint or the end
    void stop();   // kills the child; finished(Stopped)
    void writeInput(const QByteArray& bytes); // to the child's stdin
    void closeInput();                        // the end of its stdin
    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }

    // Recorded trace (for the variables dock and stepping back; replays, never re-runs):
    int stepCount() const;                     // events recorded so far
    int elementAt(int step) const;             // element number of event `step` (0-based)
    QVector<QString> valuesAt(int step) const; // every variable's value (RunUnit::variables order) before that element ran
    QVector<bool> changedAt(int step) const;   // which changed since the previous event
    int eventCount() const { return m_record.eventCount(); } // events reported, recorded or not

signals:
    void output(const QByteArray& bytes, bool isStandardError); // live, capped at 10 MB kept
    void stepsRecorded(int count); // batched: the trace grew to count steps
    void paused(int step);         // stopped before element elementAt(step)
    void finished(const RunResult& result);

private:
    void resetRun();
    QStringList takeArguments(const QHash<QString, QString>& argumentsByShownName);
    bool writeSources();
    void finishSoon(RunResult::Status status, const QString& message);
    void startCompiler();
    void compileFinished(int exitCode, QProcess::ExitStatus status);
    void launch();
    void startChild(const QProcessEnvironment& environment);
    void readTrace();
    void parseTrace();
    void childFinished(int exitCode, QProcess::ExitStatus status);
    void readWhatIsLeft();
    QString inElement(int element) const;
    void cutShort(RunResult& result, RunResult::Status status, const QString& message) const;
    void describeCrash(RunResult& result, int exitCode, bool reported) const;
    void placeCrash();
    void deliverBatch();
    void childFailed(QProcess::ProcessError error);
    void crashPlaced(const QString& addr2lineOutput);
    void timedOut();
    void readOutput(bool isStandardError);
    void finish(RunResult result);
    void cleanUp();
    void sendControl();

    RunUnit m_unit;
    QStringList m_arguments;
    Mode m_mode = Mode::Run;
    Trace m_trace = Trace::Recorded;
    bool m_forwarded = false;
    int m_timeLimitMs = 10000;
    QSet<int> m_breakpoints;
    QVector<QByteArray> m_lines;
    int m_recordLimit = 5000000;

    bool m_running = false;
    bool m_paused = false;
    bool m_stopping = false;
    bool m_timedOut = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_folderLock; // tells a later start that the folder is in use
    cContainedProcess* m_compiler = nullptr;
    cContainedProcess* m_child = nullptr;
    QTimer* m_limit = nullptr;
    QElapsedTimer m_runClock;
    qint64 m_runMs = 0; // running time before the last pause
    int m_traceFd = -1;
    int m_controlFd = -1;
    QSocketNotifier* m_traceNotifier = nullptr;
    uchar* m_flags = nullptr; // shared with the child: [0] step, [n] breakpoint at element n
    qint64 m_flagsSize = 0;
    int m_flagsFd = -1;
    QByteArray m_pending; // trace bytes not yet parsed
    QByteArray m_input;   // typed before the child started
    bool m_inputClosed = false;
    qint64 m_outputKept = 0;
    bool m_outputCut = false;

    RunTrace m_record;
    bool m_parsing = false;
    int m_reportedSteps = 0;
    QTimer* m_batch = nullptr;

    RunResult m_result; // kept while the place of a fault is looked up
    QByteArray m_outBuffer[2];
    cContainedProcess* m_symbolizer = nullptr;
};
