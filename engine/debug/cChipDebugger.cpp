/*
 * Drives gdb over its machine interface to debug firmware on a simulator, and tells of stops in
 * terms of diagram elements. Nothing waits: send() writes a command with a token, readOutput()
 * cuts gdb's output into lines, and handle() passes a result to the callback kept for its token,
 * or a stop to stopped(). A stop to be shown goes through placeStop(), fillWatch() and
 * finishWatch(); only the last sets the Paused state, which resume(), step() and writeValue()
 * require. A run begins with start() and ends with the finished signal, after at most one failed
 * signal.
 */
#include "cChipDebugger.h"

#include "process/cContainedProcess.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The machine interface both ways: QT_LOGGING_RULES="tarvik.debug.mi=true".
Q_LOGGING_CATEGORY(miLog, "tarvik.debug.mi", QtWarningMsg)

const int kLongestLine = 4 << 20;
// Bytes of gdb's error output kept for the message about an unexpected end; the newest ones win.
const int kErrorsKept = 4096;
// A step that meets no element in this many lines is shown where it is, as a pause.
const int kMostLineSteps = 20000;

// Compares the last part of the path only, so a frame in "/tmp/build/unit.c" matches the source
// name "unit.c".
bool inUnit(const MiValue& frame, const QString& sourceName)
{
    return QFileInfo(frame.field(QStringLiteral("file"))).fileName() == sourceName;
}

} // namespace

cChipDebugger::cChipDebugger(QObject* parent)
    : QObject(parent)
    , m_process(new cContainedProcess(this))
{
    // Queued connections copy signal arguments through their meta type, so both types are
    // registered before any signal can carry them.
    qRegisterMetaType<WatchEntry>();
    qRegisterMetaType<DebugStop>();
    connect(m_process, &QProcess::readyReadStandardOutput, this, &cChipDebugger::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        m_errors += m_process->readAllStandardError();
        if (m_errors.size() > kErrorsKept)
            m_errors = m_errors.right(kErrorsKept);
    });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &cChipDebugger::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished signal for a program that never started, so this branch must
        // end the run itself. A crash does reach processFinished().
        if (error == QProcess::FailedToStart) {
            fail(tr("Не удалось запустить отладчик %1: %2").arg(m_process->program(), m_process->errorString()));
            m_state = State::Finished;
            emit finished();
        }
    });
}

cChipDebugger::~cChipDebugger()
{
    // The process is a child, destroyed only after this destructor has run. Without the disconnect
    // its last signals would call into an object already half gone.
    m_process->disconnect(this);
}

QString cChipDebugger::debuggerProgram(const PlatformChip& chip)
{
    return chip.runtime == QLatin1String("atmega328p") ? QStringLiteral("avr-gdb") : QStringLiteral("gdb-multiarch");
}

QString cChipDebugger::debuggerPackage(const PlatformChip& chip)
{
    return chip.runtime == QLatin1String("atmega328p") ? QStringLiteral("gdb-avr") : QStringLiteral("gdb-multiarch");
}

// Drops flags of the form -O, -O2 or -Os (three characters at most) and appends -Og: {"-Os",
// "-Wall"} becomes {"-Wall", "-Og"}. A longer one such as -Ofast stays in the list, but the
// compiler goes by the last -O flag, which is the one added here.
QStringList cChipDebugger::debugFlags(const QStringList& flags)
{
    QStringList out;
    for (const QString& flag : flags)
        if (!(flag.startsWith(QLatin1String("-O")) && flag.size() <= 3))
            out << flag;
    return out << QStringLiteral("-Og");
}

// Port 0 makes the system choose an unused port. The server closes on return, which leaves the
// number for another program to listen on; 0 means that none could be opened.
int cChipDebugger::freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

int cChipDebugger::breakpointLimit(const PlatformChip& chip)
{
    // simavr keeps 32 breakpoints and watchpoints together; QEMU's are software ones, but what is
    // debugged on the simulator should also stop on the board: the Cortex-M3's unit compares 6.
    return chip.runtime == QLatin1String("atmega328p") ? 32 : 6;
}

void cChipDebugger::start(const PlatformChip& chip, const QString& firmware, const DebugMap& map, int port)
{
    m_chip = chip;
    m_map = map;
    m_state = State::Connecting;
    m_failed = false;
    // What an earlier run left is cleared, or its replies and values would mix with the new ones.
    // m_breakpoints is not touched: points set before the start are put in by afterConnect(). The
    // token counter goes on too, so tokens do not repeat between runs.
    m_pending.clear();
    m_errors.clear();
    m_replies.clear();
    m_inserted.clear();
    m_lastValues.clear();
    m_globalValues.clear();
    m_registers.clear();
    m_current = DebugStop();
    m_stopAsked = false;
    m_resyncing = m_syncAgain = m_pauseAsked = false;
    const QString program = m_program.isEmpty() ? debuggerProgram(chip) : m_program;
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty() && !QFileInfo(program).isExecutable()) {
        const QString message = tr("Не найден отладчик %1. Установите пакет Debian %2.").arg(program, debuggerPackage(chip));
        // Told from the event loop and not from inside start(), so the caller gets the signals
        // after start() has returned, as it does with failures found later.
        QTimer::singleShot(0, this, [this, message] {
            fail(message);
            m_state = State::Finished;
            emit finished();
        });
        return;
    }
    cContainedProcess::Limits limits;
    limits.processes = 8;
    limits.keepInput = true;
    m_process->setLimits(limits);
    // An absolute path never reads as an option.
    m_process->start(found.isEmpty() ? program : found,
                     {QStringLiteral("--nx"), QStringLiteral("--quiet"), QStringLiteral("--interpreter=mi3"),
                      QFileInfo(firmware).absoluteFilePath()});
    send("-gdb-set confirm off");
    send("-gdb-set pagination off");
    send("-gdb-set breakpoint pending off");
    // Commands are taken while the firmware runs: a pause or the end need no wait.
    send("-gdb-set mi-async on");
    // The runtime is the chip's, not the user's: a step goes through it without stopping.
    for (const char* file : {"runtime.c", "startup.c"})
        send(QByteArray("-interpreter-exec console \"skip file ") + file + "\"");
    // Everything that needs the target hangs on this reply. The state stays Connecting until
    // finishWatch() has the first watch, so resume(), step() and writeValue() are refused up to
    // then.
    send("-target-select remote localhost:" + QByteArray::number(port), [this](const MiRecord& record) {
        if (record.klass == QLatin1String("error"))
            fail(tr("Отладчик не подключился к симулятору: %1").arg(record.results.field(QStringLiteral("msg"))));
        else
            afterConnect();
    });
}

void cChipDebugger::afterConnect()
{
    send("-data-list-register-names", [this](const MiRecord& record) {
        const MiValue& names = record.results[QStringLiteral("register-names")];
        // avr-gdb's "PC" counts words, its "pc" bytes as the addresses do: the first name found wins.
        static const QVector<QStringList> wanted{{QStringLiteral("pc"), QStringLiteral("PC")},
                                                 {QStringLiteral("sp"), QStringLiteral("SP")},
                                                 {QStringLiteral("SREG"), QStringLiteral("xpsr"), QStringLiteral("cpsr")}};
        // A register's place in gdb's list is its number, and values are asked for by number. With
        // "pc" at place 34, m_registers gets {"34", "pc"}. A register under none of its names is
        // left out.
        for (const QStringList& alternatives : wanted) {
            int found = -1;
            for (int a = 0; a < alternatives.size() && found < 0; ++a)
                for (int i = 0; i < names.items.size() && found < 0; ++i)
                    if (names.items.at(i).second.text == alternatives.at(a))
                        found = i;
            if (found >= 0)
                m_registers.append({QString::number(found), names.items.at(found).second.text});
        }
    });
    // Each global becomes a gdb variable object named after its index: g0, g1 and so on. This
    // reply gives the starting value; later -var-update lists only those that changed, so
    // m_globalValues has to remember the rest.
    const QVector<DebugGlobal>& globals = m_map.globals();
    for (int i = 0; i < globals.size(); ++i)
        send("-var-create g" + QByteArray::number(i) + " * " + miQuoted(globals.at(i).expression),
             [this, i](const MiRecord& record) {
                 m_globalValues.insert(QStringLiteral("g%1").arg(i), record.results.field(QStringLiteral("value")));
             });
    // Goes out before the watch is asked for. gdb answers in order, so the replies about these
    // breakpoints are in by the time finishWatch() announces the connection and the firmware can
    // be resumed.
    syncBreakpoints();
    fillWatch(DebugStop(), -1); // at the reset vector, before any element
}

// Returns at once. gdb repeats the number before a command in its result: "12-exec-step" is
// answered by "12^running", and 12 finds the callback. A command without a callback has its result
// dropped, except that handle() takes an error in the Running state as a failure.
void cChipDebugger::send(const QByteArray& command, Reply reply)
{
    const qint64 token = m_nextToken++;
    if (reply)
        m_replies.insert(token, reply);
    qCDebug(miLog) << "->" << token << command;
    m_process->write(QByteArray::number(token) + command + '\n');
}

// Output arrives in pieces that need not end at a line. From "12^done\n13^ru" the first line is
// handled and "13^ru" waits in m_pending for its remainder.
void cChipDebugger::readOutput()
{
    m_pending += m_process->readAllStandardOutput();
    int from = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', from)) {
        const QByteArray line = m_pending.mid(from, end - from);
        qCDebug(miLog) << "<-" << line;
        const MiRecord record = parseMiRecord(line);
        from = end + 1;
        handle(record);
    }
    m_pending.remove(0, from);
    // Complete lines are already removed here, so this bounds the memory that a single unfinished
    // line can take: 4 << 20 is 4194304 bytes.
    if (m_pending.size() > kLongestLine)
        m_pending.clear();
}

void cChipDebugger::handle(const MiRecord& record)
{
    if (record.kind == MiRecord::Kind::Result) {
        // Taken out of the table, so a callback runs once at most.
        const Reply reply = m_replies.take(record.token);
        if (reply)
            reply(record);
        else if (record.klass == QLatin1String("error") && m_state == State::Running)
            fail(tr("Отладчик: %1").arg(record.results.field(QStringLiteral("msg"))));
    } else if (record.kind == MiRecord::Kind::Exec && record.klass == QLatin1String("stopped")) {
        stopped(record);
    } else if (record.kind == MiRecord::Kind::Notify && record.klass == QLatin1String("thread-group-exited")
               && m_state != State::Connecting) {
        // The chip's gdb server went: the simulator ended or dropped the connection.
        fail(tr("Связь с симулятором микросхемы прервалась: симулятор завершился или закрыл соединение."));
    }
}

void cChipDebugger::stopped(const MiRecord& record)
{
    // The stop at the reset that connecting makes is told once everything is put in.
    if (m_state == State::Connecting)
        return;
    const QString reason = record.results.field(QStringLiteral("reason"));
    const MiValue& frame = record.results[QStringLiteral("frame")];
    if (reason.startsWith(QLatin1String("exited"))) {
        fail(tr("Прошивка на симуляторе завершилась."));
        return;
    }
    // Looks up the element from gdb's breakpoint number; 0 means that no element's breakpoint was
    // hit. This must precede syncBreakpoints() below, which can remove the very entry that the
    // lookup needs.
    const int hit = reason == QLatin1String("breakpoint-hit")
                        ? m_inserted.key(record.results.field(QStringLiteral("bkptno")), 0)
                        : 0;
    if (m_state == State::Stepping) {
        const int line = inUnit(frame, m_map.sourceName()) ? frame.field(QStringLiteral("line")).toInt() : 0;
        // The order decides which reason is told: a pause asked for wins over a breakpoint, and a
        // breakpoint over the start of an element. A line that is none of these is stepped over
        // with another -exec-step, so one step of the user's may take many of gdb's. After 20000
        // such lines the next one ends the step as a pause.
        if (m_pauseAsked)
            placeStop(DebugStop::Reason::Pause, frame, 0);
        else if (hit)
            placeStop(DebugStop::Reason::Breakpoint, frame, hit);
        else if (const int element = m_map.elementStartingAt(line))
            placeStop(DebugStop::Reason::Step, frame, element);
        else if (++m_steps > kMostLineSteps)
            placeStop(DebugStop::Reason::Pause, frame, 0);
        else
            send("-exec-step", [this](const MiRecord& reply) { runReply(reply); });
        return;
    }
    if (m_resyncing) {
        // Stopped only to change the breakpoints: it goes on unless it stopped on one of them.
        m_resyncing = false;
        syncBreakpoints();
        // A pause asked for meanwhile used this same interrupt, so the firmware must stay stopped
        // for it. A breakpoint hit just before the interrupt is shown as well and not run past.
        if (!hit && !m_pauseAsked) {
            send("-exec-continue", [this](const MiRecord& reply) { runReply(reply); });
            return;
        }
    }
    placeStop(hit ? DebugStop::Reason::Breakpoint : DebugStop::Reason::Pause, frame, hit);
}

// Only an error matters here. Success says merely that the firmware runs; where it stops comes
// later in a record of its own.
void cChipDebugger::runReply(const MiRecord& reply)
{
    if (reply.klass == QLatin1String("error"))
        fail(tr("Отладчик не смог продолжить прошивку: %1").arg(reply.results.field(QStringLiteral("msg"))));
}

// An element of 0 means that the caller knows none, and the line decides. In the generated unit
// the top frame serves directly; elsewhere the call stack has to be fetched first, so the stop is
// told one reply later.
void cChipDebugger::placeStop(DebugStop::Reason reason, const MiValue& frame, int element)
{
    m_pauseAsked = false;
    DebugStop stop;
    stop.reason = reason;
    if (inUnit(frame, m_map.sourceName())) {
        stop.line = frame.field(QStringLiteral("line")).toInt();
        stop.function = frame.field(QStringLiteral("func"));
        stop.element = element ? element : m_map.elementAt(stop.line);
        fillWatch(stop, 0);
        return;
    }
    // In the runtime, a library or an interrupt: the element is the innermost one of unit.c that called it.
    send("-stack-list-frames 0 64", [this, stop](const MiRecord& record) mutable {
        for (const auto& item : record.results[QStringLiteral("stack")].items) {
            const MiValue& outer = item.second;
            if (!inUnit(outer, m_map.sourceName()))
                continue;
            stop.line = outer.field(QStringLiteral("line")).toInt();
            stop.function = outer.field(QStringLiteral("func"));
            stop.element = m_map.elementAt(stop.line);
            fillWatch(stop, outer.field(QStringLiteral("level")).toInt());
            return;
        }
        // None of the listed frames is in the unit, so the stop has no line or element, and level
        // -1 leaves out parameters and locals.
        fillWatch(stop, -1);
    });
}

// Sends up to three queries and finishes on the reply to the last. gdb answers in order, so the
// variables and the changed globals are stored before the register reply calls finishWatch(); the
// register query must stay last. The shared pointer carries the variables from the first callback
// to that one.
void cChipDebugger::fillWatch(DebugStop stop, int frameLevel)
{
    auto variables = std::make_shared<MiValue>();
    if (frameLevel >= 0)
        send("-stack-list-variables --thread 1 --frame " + QByteArray::number(frameLevel) + " --simple-values",
             [variables](const MiRecord& record) { *variables = record.results[QStringLiteral("variables")]; });
    send("-var-update --all-values *", [this](const MiRecord& record) {
        for (const auto& item : record.results[QStringLiteral("changelist")].items)
            m_globalValues.insert(item.second.field(QStringLiteral("name")), item.second.field(QStringLiteral("value")));
    });
    QByteArray registers = "-data-list-register-values --skip-unavailable x";
    for (const auto& known : qAsConst(m_registers))
        registers += ' ' + known.first.toUtf8();
    // Without any number gdb would send the values of all registers, so a single one is asked for
    // instead.
    if (m_registers.isEmpty())
        registers += " 0";
    send(registers, [this, stop, variables](const MiRecord& record) {
        finishWatch(stop, *variables, record.results[QStringLiteral("register-values")]);
    });
}

void cChipDebugger::finishWatch(DebugStop stop, const MiValue& variables, const MiValue& registers)
{
    for (const auto& item : variables.items) {
        WatchEntry entry;
        const QString identifier = item.second.field(QStringLiteral("name"));
        // The generator's own (the branch a diagram is on), and gdb's "x@entry" values on entry.
        if (identifier.startsWith(QLatin1String("__")) || identifier.contains(QLatin1Char('@')))
            continue;
        entry.group = item.second.field(QStringLiteral("arg")) == QLatin1String("1") ? WatchEntry::Group::Parameters
                                                                                       : WatchEntry::Group::Locals;
        entry.name = m_map.shownName(identifier);
        entry.expression = identifier;
        entry.type = item.second.field(QStringLiteral("type"));
        entry.value = shownValue(item.second.field(QStringLiteral("value")));
        stop.watch.append(entry);
    }
    const QVector<DebugGlobal>& globals = m_map.globals();
    for (int i = 0; i < globals.size(); ++i) {
        const DebugGlobal& global = globals.at(i);
        stop.watch.append(WatchEntry{global.platform ? WatchEntry::Group::Platform : WatchEntry::Group::Globals,
                                     global.shownName, global.expression, global.typeLabel,
                                     shownValue(m_globalValues.value(QStringLiteral("g%1").arg(i))), false});
    }
    for (const auto& item : registers.items) {
        const QString number = item.second.field(QStringLiteral("number"));
        for (const auto& known : qAsConst(m_registers))
            if (known.first == number)
                stop.watch.append(WatchEntry{WatchEntry::Group::Registers, known.second, QLatin1Char('$') + known.second,
                                             QString(), item.second.field(QStringLiteral("value")), false});
    }
    // Marks what differs from the stop before: 3 then and 5 now is a change, while a key not seen
    // at that stop is not. The new table replaces the old one whole, so a local that is out of
    // view for one stop comes back unmarked.
    QHash<QString, QString> values;
    for (WatchEntry& entry : stop.watch) {
        const QString key = watchKey(entry, stop.function);
        const auto before = m_lastValues.constFind(key);
        entry.changed = stop.reason != DebugStop::Reason::Reset && before != m_lastValues.constEnd() && *before != entry.value;
        values.insert(key, entry.value);
    }
    m_lastValues = values;
    const bool first = stop.reason == DebugStop::Reason::Reset;
    // State and current stop are set before the signals, as a slot may call resume(), step() or
    // writeValue() right away. Breakpoints changed during a step go in before them too, while the
    // firmware is sure to stand.
    m_state = State::Paused;
    m_current = stop;
    if (m_syncAgain) {
        m_syncAgain = false;
        syncBreakpoints();
    }
    if (first)
        emit connected(stop);
    else
        emit paused(stop);
}

// The function is part of the key for parameters and locals, so "i" in one function is not
// compared with "i" in another. Globals and registers keep the same key wherever the firmware
// stops.
QString cChipDebugger::watchKey(const WatchEntry& entry, const QString& function)
{
    const bool local = entry.group == WatchEntry::Group::Parameters || entry.group == WatchEntry::Group::Locals;
    return QString::number(int(entry.group)) + QLatin1Char('/') + (local ? function + QLatin1Char('/') : QString())
           + entry.expression;
}

QString cChipDebugger::shownValue(const QString& value)
{
    // gdb shows a char-sized number with its character: the number is what the diagrams mean.
    static const QRegularExpression withCharacter(QStringLiteral("^(-?\\d+) '.*'$"));
    // "65 'A'" becomes "65"; a value without a quoted character goes on to the checks below.
    const QRegularExpressionMatch match = withCharacter.match(value);
    if (match.hasMatch())
        return match.captured(1);
    if (value == QLatin1String("true"))
        return QStringLiteral("ИСТИНА");
    if (value == QLatin1String("false"))
        return QStringLiteral("ЛОЖЬ");
    return value;
}

void cChipDebugger::setBreakpoints(const QSet<int>& elements)
{
    // The set replaces the former one as a whole. While the firmware runs, several calls share one
    // interrupt: the later ones only change this set, which syncBreakpoints() reads once the stop
    // has come.
    m_breakpoints = elements;
    switch (m_state) {
    case State::Paused:
        syncBreakpoints();
        break;
    case State::Running:
        // gdb changes breakpoints only while the firmware stands: for a moment it does.
        if (!m_resyncing) {
            m_resyncing = true;
            send("-exec-interrupt");
        }
        break;
    case State::Stepping:
        // A step stops by itself, so no interrupt is sent; finishWatch() puts the change in.
        m_syncAgain = true;
        break;
    default:
        break; // put in once connected
    }
}

// Brings gdb's breakpoints in line with m_breakpoints by deleting and inserting only the
// differences. m_inserted maps an element to gdb's breakpoint number, which is empty until the
// reply to the insertion arrives. Elements that the map does not know are passed over.
void cChipDebugger::syncBreakpoints()
{
    QList<int> wanted;
    for (int element : qAsConst(m_breakpoints))
        if (m_map.element(element))
            wanted << element;
    // Sorted so that the limit always keeps the same ones: with 8 points and a limit of 6, the six
    // lowest element numbers stay and the other two are not put in.
    std::sort(wanted.begin(), wanted.end());
    const int limit = breakpointLimit(m_chip);
    if (wanted.size() > limit) {
        wanted = wanted.mid(0, limit);
        emit breakpointsLimited(tr("Точек останова %1, а %2 на симуляторе останавливается не больше чем на %3: "
                                   "остановки будут только на первых %3 элементах. Снимите лишние точки.")
                                    .arg(m_breakpoints.size())
                                    .arg(m_chip.name)
                                    .arg(limit));
    }
    for (auto it = m_inserted.begin(); it != m_inserted.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // An empty number means that gdb has not answered the insertion yet, so there is nothing
        // to name in a delete. The entry goes anyway, and its absence tells the pending reply to
        // delete the breakpoint.
        if (!it.value().isEmpty())
            send("-break-delete " + it.value().toUtf8());
        it = m_inserted.erase(it);
    }
    for (int element : qAsConst(wanted)) {
        if (m_inserted.contains(element))
            continue;
        // Entered before the reply, so that another sync in the meantime does not insert the same
        // breakpoint twice.
        m_inserted.insert(element, QString());
        const DebugElement* where = m_map.element(element);
        send("-break-insert " + m_map.sourceName().toUtf8() + ':' + QByteArray::number(where->line),
             [this, element](const MiRecord& record) {
                 const QString number = record.results[QStringLiteral("bkpt")].field(QStringLiteral("number"));
                 if (record.klass == QLatin1String("error") || number.isEmpty()) {
                     m_inserted.remove(element);
                     emit breakpointsLimited(tr("Точка останова на элементе «%1» не поставлена: %2")
                                                 .arg(m_map.element(element)->text,
                                                      record.results.field(QStringLiteral("msg"))));
                 } else if (m_inserted.contains(element)) {
                     m_inserted[element] = number;
                 } else {
                     send("-break-delete " + number.toUtf8()); // taken off while it was being put
                 }
             });
    }
}

void cChipDebugger::resume()
{
    if (m_state != State::Paused)
        return;
    // Set before gdb answers, so a second call is ignored. The resumed signal waits for the answer
    // and is not sent when gdb refuses.
    m_state = State::Running;
    send("-exec-continue", [this](const MiRecord& reply) {
        runReply(reply);
        if (reply.klass != QLatin1String("error"))
            emit resumed();
    });
}

void cChipDebugger::step()
{
    if (m_state != State::Paused)
        return;
    m_state = State::Stepping;
    m_steps = 0;
    // The -t breakpoint goes away once hit. Its number is not in m_inserted, so stopped() sees no
    // element's breakpoint there and steps on from main until an element starts.
    if (m_current.reason == DebugStop::Reason::Reset) {
        // The start-up code has no lines to step by: it runs to main, whose lines lead to the elements.
        send("-break-insert -t main");
        send("-exec-continue", [this](const MiRecord& reply) { runReply(reply); });
        return;
    }
    send("-exec-step", [this](const MiRecord& reply) { runReply(reply); });
}

void cChipDebugger::pause()
{
    // The flag lets a repeated call pass without a second interrupt, and an interrupt already sent
    // for a breakpoint change serves the pause too. During a step only the flag is set, and
    // stopped() reads it at the next stop.
    if (m_state == State::Running && !m_pauseAsked) {
        m_pauseAsked = true;
        if (!m_resyncing)
            send("-exec-interrupt");
    } else if (m_state == State::Stepping) {
        m_pauseAsked = true;
    }
}

void cChipDebugger::writeValue(const WatchEntry& entry, const QString& value)
{
    if (m_state != State::Paused) {
        emit writeFailed(tr("Значение можно записать, только пока прошивка стоит."));
        return;
    }
    // Only a number goes to gdb, never text that could be read as more than a value, and only to
    // what this watch showed.
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(0[xX][0-9a-fA-F]+|[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?)$"));
    QString typed = value.trimmed();
    if (typed == QStringLiteral("ИСТИНА") || typed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        typed = QStringLiteral("1");
    else if (typed == QStringLiteral("ЛОЖЬ") || typed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        typed = QStringLiteral("0");
    // Matched by group and expression, which are what gets written; the shown name plays no part.
    const bool shown = std::any_of(m_current.watch.cbegin(), m_current.watch.cend(), [&](const WatchEntry& e) {
        return e.group == entry.group && e.expression == entry.expression;
    });
    if (!shown) {
        emit writeFailed(tr("%1 нет среди переменных этой остановки.").arg(entry.name));
        return;
    }
    // QEMU's gdb server writes memory only: a device register would keep its value.
    if (entry.group == WatchEntry::Group::Platform && entry.expression.startsWith(QLatin1String("*("))
        && m_chip.runtime != QLatin1String("atmega328p")) {
        emit writeFailed(tr("%1 — регистр микросхемы, а симулятор %2 даёт отладчику писать только в память. "
                            "Запишите его действием в диаграмме.")
                             .arg(entry.name, m_chip.simulator));
        return;
    }
    // "-12", "0x1F" and "2.5e3" pass, "x+1" does not. The truth words have become 1 or 0 by now.
    if (!number.match(typed).hasMatch()) {
        emit writeFailed(tr("«%1» не записать в %2: введите число, ИСТИНА или ЛОЖЬ.").arg(value, entry.name));
        return;
    }
    // The write is an assignment that gdb evaluates, such as "speed=12", and its result is the
    // value the variable then has. That value, not the typed text, is reported.
    send("-data-evaluate-expression " + miQuoted(entry.expression + QLatin1Char('=') + typed),
         [this, entry](const MiRecord& record) {
             if (record.klass == QLatin1String("error")) {
                 emit writeFailed(tr("%1 не записано: %2").arg(entry.name, record.results.field(QStringLiteral("msg"))));
                 return;
             }
             const QString written = shownValue(record.results.field(QStringLiteral("value")));
             // Remembered as the last value, so the next stop does not mark the user's own write
             // as a change made by the firmware.
             m_lastValues.insert(watchKey(entry, m_current.function), written);
             emit valueWritten(entry, written);
         });
}

void cChipDebugger::stop()
{
    // Set first: processFinished() then takes the end of the process as wanted and reports no
    // failure. The finished signal still comes from there.
    m_stopAsked = true;
    if (m_process->state() != QProcess::NotRunning)
        m_process->stopTree();
}

qint64 cChipDebugger::processId() const
{
    return m_process->processId();
}

void cChipDebugger::fail(const QString& message)
{
    // The first failure is the one told. Stopping gdb brings on further errors, which would only
    // hide the cause.
    if (m_failed)
        return;
    m_failed = true;
    emit failed(message);
    stop();
}

void cChipDebugger::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // Lines still unread are handled first, as they may hold the reason for the end; fail() then
    // reports it and the general message below is skipped.
    readOutput();
    m_state = State::Finished;
    if (!m_stopAsked && !m_failed) {
        const QString said = QString::fromLocal8Bit(m_errors).trimmed();
        m_failed = true;
        emit failed(status == QProcess::CrashExit
                        ? tr("Отладчик %1 аварийно завершился. %2").arg(m_process->program(), said)
                        : tr("Отладчик %1 завершился с кодом %2. %3").arg(m_process->program()).arg(exitCode).arg(said));
    }
    emit finished();
}
