#pragma once

#include "processSupervisor.h"

#include <QByteArray>
#include <QProcess>

// A child process that never escapes its limits: every program the editor starts (compilers,
// the run, simulators, debuggers) goes through this. Forked, it becomes a small supervisor in a
// session of its own that is the subreaper of everything below it; the program proper is its
// child, with CPU-time, address-space and process limits set in it and standard input closed
// unless asked for. When the program ends, when stopTree() is called, when the process limit is
// passed or when this process dies (kill -9 included), the supervisor kills every descendant,
// those that called setsid() themselves too, and reaps them; if the parent went, it also removes
// the temporary folder given. Exit code and signal reach QProcess as the program's own.
//
// Use stopTree() rather than kill(): kill() ends only the supervisor.
class cContainedProcess : public QProcess
{
    Q_OBJECT

public:
    struct Limits
    {
        int cpuSeconds = 0;            // per process (RLIMIT_CPU), 0: none
        qint64 addressSpaceBytes = 0;  // per process (RLIMIT_AS), 0: none
        int processes = 0;             // descendants at once, the program included; 0: none
        bool keepInput = false;        // standard input from the parent; /dev/null otherwise
    };
    // Why it ended; known once finished() is emitted.
    enum class Ending { Running, Exited, Stopped, ProcessLimit, ParentGone, Lost };

    explicit cContainedProcess(QObject* parent = nullptr);
    ~cContainedProcess() override; // stops the tree and waits for it

    // Before start().
    void setLimits(const Limits& limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }
    // Removed by the supervisor when the parent ends before the program.
    void setTemporaryFolder(const QString& path);

    // Kills the program and everything it started; finished() follows from the event loop.
    void stopTree();
    Ending ending() const { return m_ending; }
    int processesKilled() const { return m_killed; } // descendants left running at the end
    int peakProcesses() const { return m_peak; }     // most seen at once

    // The limits every compiler, assembler and linker runs under.
    static Limits compilerLimits();
    static int compilerTimeLimitMs() { return 60000; }
    // What a program left running when it ended, for its message; nothing when none.
    static QString killedNote(int killed);

    // Folders named by pattern in parent whose owner (ownerLockName() inside, a QLockFile) is no
    // longer running: what a run left when its editor and supervisor were killed together.
    static int removeStaleFolders(const QString& parent, const QString& pattern);
    static QString ownerLockName() { return QStringLiteral("owner.lock"); }

protected:
    void setupChildProcess() override;

private:
    void prepare();
    void readVerdict();
    void closeVerdict();

    Limits m_limits;
    QByteArray m_folder;
    SupervisorSetup m_setup;
    int m_verdictRead = -1;
    Ending m_ending = Ending::Running;
    int m_killed = 0;
    int m_peak = 0;
};
