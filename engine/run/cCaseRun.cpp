/*
 * Builds a generated C unit with its harness and calls it for a list of test cases, turning what
 * the child writes to a trace file into outcomes. Control goes from start() through the compiler
 * to launch(); then poll() and childFinished() feed parse(), whose records fill m_outcome until
 * endCase() stores it. A child that ends inside a case costs that case alone, as launch() starts
 * another from m_next. The trace, output and error files are numbered by m_launches, so children
 * do not mix. A run ends in finishWith(), which emits finished() once.
 */
#include "cCaseRun.h"

#include "cItemRun.h"
#include "runHarness.h"
#include "runSignals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace {

const int pollMs = 20;
// Past its own limit, a case whose child does not stop itself is ended from here.
const int graceMs = 2000;

// Copies instead of casting, because the fields of a record follow a one-byte tag and may lie
// unaligned. Bytes are taken in host order, which fits a child built and run on this machine. The
// caller has to check first that sizeof(T) bytes are there.
template <typename T>
T readValue(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

int cCaseRun::Result::failed() const
{
    int count = 0;
    for (const CaseOutcome& outcome : cases)
        count += outcome.passed() ? 0 : 1;
    return count;
}

cCaseRun::cCaseRun(QObject* parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
{
    // Lets CaseOutcome travel through queued connections.
    qRegisterMetaType<CaseOutcome>();
    m_poll->setInterval(pollMs);
    connect(m_poll, &QTimer::timeout, this, &cCaseRun::poll);
}

// Signals are cut before the kill, or finished() would call back into an object being destroyed.
// The wait, at most 2 s each, lets the process die before m_folder, destroyed after this body,
// takes its files away.
cCaseRun::~cCaseRun()
{
    for (QProcess* process : {m_compiler, m_child})
        if (process) {
            process->disconnect(this);
            process->kill();
            process->waitForFinished(2000);
        }
}

// Ignored while a run is on. m_runnable maps an entry of the cases file back to its case: of four
// cases where case 1 does not fit the parameters it holds 0, 2, 3, so entry 1 is case 2.
void cCaseRun::start(const RunUnit& unit, const QVector<TestCase>& cases)
{
    if (m_running)
        return;
    m_running = true;
    m_unit = unit;
    m_cases = cases;
    m_result = Result();
    m_result.cases.resize(cases.size());
    m_runnable.clear();
    m_launches = 0;
    m_next = 0;
    // Cases whose inputs do not fit the parameters fail here; the others go to the child.
    QByteArray lines;
    for (int i = 0; i < cases.size(); ++i) {
        QStringList errors;
        const QStringList arguments = CaseOutcome::arguments(unit, cases.at(i), &errors);
        if (!errors.isEmpty()) {
            // Such a case shows up in the final result only; caseFinished() is not emitted for it.
            m_result.cases[i].message = errors.join(QStringLiteral("; "));
            continue;
        }
        m_runnable << i;
        for (const QString& argument : arguments)
            lines += argument.toUtf8() + '\n';
    }
    // The header gives the number of entries and of inputs, then comes one argument per line:
    // three cases with two arguments each make "3 2" and six lines.
    const QByteArray text = QByteArray::number(m_runnable.size()) + ' ' + QByteArray::number(unit.inputs().size())
                            + '\n' + lines;
    if (!writeSources(text)) {
        // Put off to the event loop, so that start() has returned before finished() is emitted.
        QTimer::singleShot(0, this, [this] {
            finishWith(Result::Status::FailedToStart, tr("Не удалось записать программу во временную папку"));
        });
        return;
    }
    startCompiler();
}

// Ends the run within this call. Signals are cut first, so the kill reaches neither
// compileFinished() nor childFinished(); outcomes kept so far go out with the Stopped result.
void cCaseRun::stop()
{
    if (!m_running)
        return;
    for (QProcess* process : {m_compiler, m_child})
        if (process) {
            process->disconnect(this);
            process->kill();
            process->waitForFinished(2000);
            process->deleteLater();
        }
    m_compiler = m_child = nullptr;
    finishWith(Result::Status::Stopped, tr("Тесты остановлены"));
}

bool cCaseRun::writeSources(const QByteArray& casesText)
{
    // Replacing the pointer removes the folder of the previous run, which stays on disk until
    // then.
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvik-test-XXXXXX"));
    if (!m_folder->isValid())
        return false;
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(m_folder->filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    return write(QStringLiteral("unit.c"), m_unit.text.toUtf8())
           && write(QStringLiteral("harness.c"), RunHarness::runtime().toUtf8())
           && write(QStringLiteral("cases"), casesText);
}

void cCaseRun::startCompiler()
{
    // Working in the temporary folder keeps the source names relative. Merged channels put the
    // diagnostics into the one stream that compileFinished() reads.
    m_compiler = new QProcess(this);
    m_compiler->setWorkingDirectory(m_folder->path());
    m_compiler->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-std=gnu11"), QStringLiteral("-O1"), QStringLiteral("-g"),
                          QStringLiteral("-no-pie"), QStringLiteral("-DTV_CASES=1")};
    if (m_coverage)
        arguments << QStringLiteral("-DTV_COVER=1");
    arguments << QStringLiteral("-o") << QStringLiteral("unit") << QStringLiteral("unit.c") << QStringLiteral("harness.c")
              << QStringLiteral("-lm");
    connect(m_compiler, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &cCaseRun::compileFinished);
    // When cc cannot be started Qt sends no finished(), so the run has to be closed here. After a
    // crash of the compiler finished() does come, and compileFinished() handles it.
    connect(m_compiler, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_compiler->deleteLater();
        m_compiler = nullptr;
        finishWith(Result::Status::NoCompiler,
                   tr("Не найден компилятор C («cc»): установите gcc, чтобы запускать диаграммы"));
    });
    m_compiler->start(QStringLiteral("cc"), arguments);
}

void cCaseRun::compileFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_compiler)
        return;
    const QString log = QString::fromLocal8Bit(m_compiler->readAll());
    m_compiler->deleteLater();
    m_compiler = nullptr;
    if (status != QProcess::NormalExit || exitCode != 0) {
        m_result.problems = m_unit.compilerProblems(log);
        finishWith(Result::Status::BuildFailed, tr("Программа не собрана: %1").arg(m_result.problems.first().message));
        return;
    }
    launch();
}

// A child for the cases from m_next on; its trace and output in files of their own.
void cCaseRun::launch()
{
    // True after the last entry, and also at once when no case was runnable: the run is then
    // Finished without a child.
    if (m_next >= m_runnable.size()) {
        finishWith(Result::Status::Finished, QString());
        return;
    }
    ++m_launches;
    const QString trace = m_folder->filePath(QStringLiteral("trace%1").arg(m_launches));
    QFile created(trace);
    if (!created.open(QIODevice::WriteOnly)) {
        finishWith(Result::Status::FailedToStart, tr("Не удалось создать файл трассировки во временной папке"));
        return;
    }
    created.close();
    // What belongs to one child starts over, including half a record left by the one before.
    // m_next and m_result carry on across children.
    m_traceRead = 0;
    m_pending.clear();
    m_current = -1;
    m_started = false;
    m_fault.clear();

    m_child = new QProcess(this);
    m_child->setWorkingDirectory(m_folder->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVIK_RUN_TRACE"), trace);
    environment.insert(QStringLiteral("TARVIK_RUN_MEMORY"), QString::number(cItemRun::memoryLimitBytes()));
    environment.insert(QStringLiteral("TARVIK_RUN_CASES"), m_folder->filePath(QStringLiteral("cases")));
    // The entry to begin with, so cases already judged do not run again: after a crash in entry 1
    // this is 2.
    environment.insert(QStringLiteral("TARVIK_RUN_FROM"), QString::number(m_next));
    environment.insert(QStringLiteral("TARVIK_RUN_LIMIT_MS"), QString::number(m_timeLimitMs));
    m_child->setProcessEnvironment(environment);
    // An item that reads its input meets the end of file instead of waiting. Output goes to a file
    // so that the part of one case can be cut out by offsets.
    m_child->setStandardInputFile(QProcess::nullDevice());
    m_child->setStandardOutputFile(m_folder->filePath(QStringLiteral("out%1").arg(m_launches)));
    m_child->setStandardErrorFile(m_folder->filePath(QStringLiteral("err%1").arg(m_launches)));
    connect(m_child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &cCaseRun::childFinished);
    connect(m_child, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        const QString reason = m_child->errorString();
        m_child->deleteLater();
        m_child = nullptr;
        finishWith(Result::Status::FailedToStart, tr("Не удалось запустить собранную программу: %1").arg(reason));
    });
    m_child->start(m_folder->filePath(QStringLiteral("unit")), QStringList());
    m_poll->start();
}

// Parsing comes first, so a case that has just ended is not blamed for its time. The child gets
// graceMs to report the limit itself: with 5000 ms allowed, the kill comes after 7000 ms. Verdict
// and fault are set before the kill because childFinished() builds the outcome from them.
void cCaseRun::poll()
{
    parse();
    if (m_child && m_current >= 0 && m_caseClock.elapsed() > m_timeLimitMs + graceMs) {
        m_fault = tr("Превышено время выполнения (%1 с)").arg(m_timeLimitMs / 1000.0);
        m_outcome.verdict = CaseOutcome::Verdict::TimedOut;
        m_child->kill();
    }
}

// Reads what the child added to its trace; false when the trace is broken.
bool cCaseRun::parse()
{
    // m_traceRead counts the bytes taken from the file, m_pending holds those not yet parsed. A
    // record cut in the middle waits there until a later pass brings its end.
    QFile file(m_folder->filePath(QStringLiteral("trace%1").arg(m_launches)));
    if (file.open(QIODevice::ReadOnly) && file.seek(m_traceRead)) {
        const QByteArray more = file.readAll();
        m_traceRead += more.size();
        m_pending += more;
    }
    int at = 0;
    int length = 0;
    while (at < m_pending.size() && (length = takeRecord(m_pending.constData() + at, m_pending.size() - at)) > 0)
        at += length;
    // A senseless record is not removed, so the next parse() fails on it again. That is why poll()
    // can ignore the result and leave it to childFinished().
    m_pending.remove(0, at);
    return length >= 0;
}

// One record at the front: its length, 0 while it is not all here, -1 when it makes no sense.
int cCaseRun::takeRecord(const char* data, int left)
{
    const char* p = data + 1;
    switch (data[0]) {
    case 'S':
    case 'X':
        if (left < 13)
            return 0;
        // Tag, 4 bytes of entry number and 8 of output offset make 13.
        takeMark(data[0] == 'S', readValue<qint32>(p), readValue<qint64>(p + 4));
        return 13;
    case 'R':
        return takeReturn(data, left);
    case 'T':
        if (left < 9)
            return 0;
        // 'T' and 'C' only note why the case is ending. It is closed in childFinished(), once the
        // child is gone.
        m_outcome.verdict = CaseOutcome::Verdict::TimedOut;
        m_outcome.element = readValue<qint32>(p + 4);
        m_fault = tr("Превышено время выполнения (%1 с)").arg(m_timeLimitMs / 1000.0);
        return 9;
    case 'C': {
        // 85 bytes. The tail after the element number is not used here, but must be stepped over
        // whole, or the next tag would be looked for inside it.
        const int length = 1 + 4 + 4 + 4 + 8 + 64;
        if (left < length)
            return 0;
        const int number = readValue<qint32>(p);
        const QString name = signalName(number);
        const QString meaning = signalMeaning(number, readValue<qint32>(p + 4));
        m_outcome.verdict = CaseOutcome::Verdict::Crashed;
        m_outcome.element = readValue<qint32>(p + 8);
        m_fault = name.isEmpty() ? meaning : meaning + QStringLiteral(" (%1)").arg(name);
        return length;
    }
    case 'V':
        return takeCoverage(data, left);
    default:
        return -1;
    }
}

// A case begins ('S') or comes back ('X'), with where the child's output stood.
void cCaseRun::takeMark(bool begins, int line, qint64 offset)
{
    // The outcome is emptied at 'S', so a return record counts only when it comes between the two
    // marks. With offsets 120 and 150 the case has written 30 bytes. An 'X' for another entry is
    // ignored.
    if (begins) {
        m_current = line;
        m_started = true;
        m_caseOutputAt = offset;
        m_outcome = CaseOutcome();
        m_caseClock.start();
    } else if (line == m_current) {
        m_outcome.returned = true;
        m_outcome.output = QString::fromUtf8(outputBetween(m_caseOutputAt, offset));
        endCase(m_outcome, QString());
    }
}

// What the call gave back: (index, value) pairs of the unit's variables.
int cCaseRun::takeReturn(const char* data, int left)
{
    // Two variables of 4 and 8 bytes take 3 + (2 + 4) + (2 + 8) = 19 bytes. m_outcome is touched
    // only after the last pair, so a record that is not all here can be read again from its start.
    if (left < 3)
        return 0;
    const int count = readValue<quint16>(data + 1);
    int length = 3;
    QList<QPair<QString, QString>> values;
    QString returned;
    for (int i = 0; i < count; ++i) {
        if (length + 2 > left)
            return 0;
        const int index = readValue<quint16>(data + length);
        // Without a known variable the size of the value is unknown too, and the rest cannot be
        // parsed.
        if (index >= m_unit.variables.size())
            return -1;
        const RunVariable& v = m_unit.variables.at(index);
        const int bytes = RunUnit::valueSize(v.type);
        if (length + 2 + bytes > left)
            return 0;
        const QString value = RunUnit::valueText(v.type, QByteArray(data + length + 2, bytes));
        if (v.role == RunVariable::Role::Result)
            returned = value;
        else
            values << qMakePair(v.shownName, value);
        length += 2 + bytes;
    }
    m_outcome.outputs = values;
    m_outcome.returnValue = returned;
    return length;
}

int cCaseRun::takeCoverage(const char* data, int left)
{
    if (left < 9)
        return 0;
    const int elements = readValue<qint32>(data + 1);
    const int slotCount = readValue<qint32>(data + 5);
    // Hit counts are matched to elements by position, so their number must equal the unit's. The
    // bound on slots keeps the length below from overflowing an int.
    if (elements != m_unit.elements.size() || slotCount < 0 || slotCount > (1 << 24))
        return -1;
    const int length = 9 + 4 * (elements + slotCount);
    if (left < length)
        return 0;
    QVector<quint32> hits(elements);
    QVector<quint32> ways(slotCount);
    std::memcpy(hits.data(), data + 9, size_t(4 * elements));
    std::memcpy(ways.data(), data + 9 + 4 * elements, size_t(4 * slotCount));
    // Added to the run's total, as several children may each send their own counts.
    m_result.coverage.add(m_unit, hits, ways);
    return length;
}

QByteArray cCaseRun::outputBetween(qint64 from, qint64 to) const
{
    // Reads from the current child's output file; a negative end means up to the cap. An end
    // before the start gives nothing.
    QFile file(m_folder->filePath(QStringLiteral("out%1").arg(m_launches)));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qMax<qint64>(0, from)))
        return QByteArray();
    // One byte past what a case may expect is enough to tell it differs.
    const qint64 most = TestCase::maxOutput + 1;
    return file.read(to < 0 ? most : qBound<qint64>(0, to - from, most));
}

QString cCaseRun::stoppedAt(int element) const
{
    return element >= 1 && element <= m_unit.elements.size()
               ? tr(" в элементе «%1»").arg(m_unit.elements.at(element - 1).text)
               : QString();
}

// The case of the running line is over: judged, kept and told.
void cCaseRun::endCase(CaseOutcome outcome, const QString& fault)
{
    const int line = m_current;
    const int index = m_runnable.value(line, -1);
    // Cleared first: -1 tells poll() and childFinished() that no case is running.
    m_current = -1;
    if (index < 0)
        return;
    if (outcome.returned) {
        outcome.judge(m_unit, m_cases.at(index));
    } else {
        // A case that never came back cannot pass, whatever the verdict held so far.
        if (outcome.verdict == CaseOutcome::Verdict::Passed)
            outcome.verdict = CaseOutcome::Verdict::Failed;
        outcome.message = fault + stoppedAt(outcome.element);
    }
    m_result.cases[index] = outcome;
    // Moves on only when the case is settled, so the next child starts behind it even after a
    // crash.
    m_next = line + 1;
    emit caseFinished(index, outcome);
}

void cCaseRun::childFinished(int exitCode, QProcess::ExitStatus status)
{
    m_poll->stop();
    // Last read of the trace, after the timer is stopped: records written since the last poll may
    // still end the running case.
    const bool whole = parse();
    QString errors;
    {
        QFile file(m_folder->filePath(QStringLiteral("err%1").arg(m_launches)));
        if (file.open(QIODevice::ReadOnly))
            errors = QString::fromLocal8Bit(file.read(4096)).trimmed();
    }
    m_child->deleteLater();
    m_child = nullptr;
    if (!whole) {
        finishWith(Result::Status::FailedToStart, tr("Программа тестов прислала искажённые данные"));
        return;
    }
    if (m_current >= 0) {
        // The child ended inside a case: a fault, the limit, or the item ended the program.
        CaseOutcome outcome = m_outcome;
        outcome.returned = false;
        outcome.output = QString::fromUtf8(outputBetween(m_caseOutputAt, -1));
        QString fault = m_fault;
        // The trace or poll() may have named the reason already; otherwise the way the process
        // ended has to serve.
        if (fault.isEmpty())
            fault = status == QProcess::CrashExit ? tr("Аварийное завершение")
                                                  : tr("Программа завершилась с кодом %1 во время теста").arg(exitCode);
        if (outcome.verdict == CaseOutcome::Verdict::Failed && status == QProcess::CrashExit)
            outcome.verdict = CaseOutcome::Verdict::Crashed;
        endCase(outcome, fault);
        launch();
        return;
    }
    // A child that began no case would do the same again, and launching it anew would never end.
    // Its error output, up to 4096 bytes, gives the reason.
    if (!m_started && m_next < m_runnable.size()) {
        const QString why = errors.isEmpty() ? tr("программа завершилась с кодом %1").arg(exitCode) : errors;
        finishWith(Result::Status::FailedToStart, tr("Тесты не запустились: %1").arg(why));
        return;
    }
    launch();
}

void cCaseRun::finishWith(Result::Status status, const QString& message)
{
    // Lets only the first ending of a run through.
    if (!m_running)
        return;
    m_poll->stop();
    m_running = false;
    m_result.status = status;
    m_result.message = message;
    // m_running is already false and the result is a copy, so a slot may call start() again
    // without changing what other receivers get.
    const Result result = m_result;
    emit finished(result);
}
