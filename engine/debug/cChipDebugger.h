#pragma once

#include "debugMap.h"
#include "gdbMiRecord.h"
#include "project/platformCatalogue.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QVector>

#include <functional>

class cContainedProcess;

// A value the watch shows at a stop.
struct WatchEntry
{
    enum class Group { Parameters, Locals, Globals, Platform, Registers };
    Group group = Group::Locals;
    QString name;       // as the user typed it; a register's own name
    QString expression; // what gdb reads and writes: the C identifier or "$reg"
    QString type;
    QString value;
    bool changed = false; // since the previous stop
};

Q_DECLARE_METATYPE(WatchEntry)

// Where the firmware stopped and what the watch held there.
struct DebugStop
{
    enum class Reason { Reset, Breakpoint, Step, Pause };
    Reason reason = Reason::Reset;
    int element = 0; // DebugMap number; 0 outside every element (the reset, the runtime)
    QString function;
    int line = 0;    // of unit.c; 0 outside it
    QVector<WatchEntry> watch;
};
Q_DECLARE_METATYPE(DebugStop)

// The firmware on a simulated chip driven through gdb's machine interface (GDB/MI): gdb runs as
// a contained child connected to the simulator's gdb server. Breakpoints go on elements, a step
// goes to the next element that executes, every stop is mapped back to its element and brings
// the watch. Nothing here waits: commands go out at once and their answers come as signals.
class cChipDebugger : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Connecting, Paused, Running, Stepping, Finished };

    explicit cChipDebugger(QObject* parent = nullptr);
    ~cChipDebugger() override;

    // The gdb that knows the chip, and the Debian package it comes in.
    static QString debuggerProgram(const PlatformChip& chip);
    static QString debuggerPackage(const PlatformChip& chip);
    // Breakpoints the chip's simulator keeps at once.
    static int breakpointLimit(const PlatformChip& chip);
    // The compiler flags of a firmware built to be debugged: optimised for debugging (-Og), so
    // that each element's code stays on its own lines and in their order.
    static QStringList debugFlags(const QStringList& flags);
    // A TCP port of localhost free at the moment, for a simulator's gdb server; 0 when none.
    static int freePort();
    // Another program instead of the chip's gdb (a test's missing one).
    void setProgram(const QString& program) { m_program = program; }

    // Starts gdb on the ELF and connects it to localhost:port; connected() follows, paused at
    // the reset, or failed().
    void start(const PlatformChip& chip, const QString& firmware, const DebugMap& map, int port);
    // Elements to stop before; over the limit the first ones are kept and breakpointsLimited()
    // says so. May be called in any state.
    void setBreakpoints(const QSet<int>& elements);
    QSet<int> breakpoints() const { return m_breakpoints; }
    void resume();
    // To the next element that executes.
    void step();
    // Stops the running firmware where it is; paused() follows with the element it was in.
    void pause();
    // Writes a typed value to what the watch entry shows; valueWritten() or writeFailed().
    void writeValue(const WatchEntry& entry, const QString& value);
    // Ends gdb (not the simulator); finished() follows from the event loop.
    void stop();

    State state() const { return m_state; }
    qint64 processId() const; // gdb's, 0 when it is not running
    const DebugMap& map() const { return m_map; }

signals:
    void connected(const DebugStop& stop);
    void paused(const DebugStop& stop);
    void resumed();
    void breakpointsLimited(const QString& message);
    void valueWritten(const WatchEntry& entry, const QString& value);
    void writeFailed(const QString& message);
    // Said in Russian, with the package when gdb is missing; finished() follows.
    void failed(const QString& message);
    void finished();

private:
    using Reply = std::function<void(const MiRecord&)>;
    void send(const QByteArray& command, Reply reply = Reply());
    void readOutput();
    void handle(const MiRecord& record);
    void stopped(const MiRecord& record);
    void runReply(const MiRecord& reply);
    void placeStop(DebugStop::Reason reason, const MiValue& frame, int element);
    void fillWatch(DebugStop stop, int frameLevel);
    void finishWatch(DebugStop stop, const MiValue& variables, const MiValue& registers);
    void afterConnect();
    void syncBreakpoints();
    void fail(const QString& message);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    static QString watchKey(const WatchEntry& entry, const QString& function);
    static QString shownValue(const QString& value);

    QString m_program;
    PlatformChip m_chip;
    DebugMap m_map;
    cContainedProcess* m_process; // a child of this object
    State m_state = State::Idle;
    QByteArray m_pending;
    qint64 m_nextToken = 1;
    QHash<qint64, Reply> m_replies;
    QSet<int> m_breakpoints;
    QHash<int, QString> m_inserted; // element -> gdb's breakpoint number
    bool m_resyncing = false; // interrupted to change the breakpoints
    bool m_syncAgain = false;
    bool m_pauseAsked = false;
    bool m_stopAsked = false;
    bool m_failed = false;
    int m_steps = 0;
    DebugStop m_current;
    QVector<QPair<QString, QString>> m_registers; // gdb's index and the name shown
    QHash<QString, QString> m_globalValues;        // var object -> value, as gdb last said
    QHash<QString, QString> m_lastValues;          // watchKey() -> value at the previous stop
    QByteArray m_errors;
};
