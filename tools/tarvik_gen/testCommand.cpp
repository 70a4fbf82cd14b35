/*
 * Runs the test cases stored in a project's documents, prints verdicts and turns the outcomes into
 * an exit code. runTests first gathers the items that hold cases into a pending list, then takes
 * them one after another: an entry with a device goes to testProgram, the others to testItem,
 * which builds the item and drives a cCaseRun under a local event loop. Each entry's ItemTests is
 * filled in on the way, its outcomes matching its cases by index. The summary, the optional
 * reports and the exit code come from those records, and host runs add to one shared RunCoverage.
 */
#include "testCommand.h"

#include "checkCommand.h"
#include "deviceTestCommand.h"
#include "projectListing.h"
#include "testReports.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "projectfile/atomicFile.h"
#include "run/cCaseRun.h"
#include "run/runUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardItem>

#include <cstdio>

namespace {

// Writes the UTF-8 bytes by count, whatever the locale, and flushes so that a verdict shows while
// later cases still run.
void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Hands back the given code, so a caller can report and return in one statement; testItem and
// writeReport use it for the message alone.
int fail(const QString& message, int code)
{
    print(stderr, QStringLiteral("tarvik_gen: %1\n").arg(escapedForTerminal(message)));
    return code;
}

bool holdsCases(const QStandardItem* item)
{
    return item->type() == FUNCTION || item->type() == CLASS_METHOD || item->type() == PROGRAM;
}

// The platform of the device a program belongs to.
QString deviceOf(const QStandardItem* item)
{
    // The search starts at the item itself; without a DEVICE on the way up it ends at null and the
    // result is empty.
    while (item && item->type() != DEVICE)
        item = item->parent();
    return item ? item->text() : QString();
}

// Functions, methods and programs in tree order.
void collectItems(const QStandardItem* parent, QList<const QStandardItem*>* out)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        const QStandardItem* child = parent->child(r);
        // QStandardItem::child() gives null for a cell that was never filled.
        if (!child)
            continue;
        if (holdsCases(child))
            *out << child;
        // Goes below items that hold cases too, so nested ones are found, each after its parent.
        collectItems(child, out);
    }
}

QString verdictWord(const CaseOutcome& outcome)
{
    switch (outcome.verdict) {
    case CaseOutcome::Verdict::Passed: return QStringLiteral("PASS");
    case CaseOutcome::Verdict::Crashed: return QStringLiteral("CRASH");
    case CaseOutcome::Verdict::TimedOut: return QStringLiteral("TIMEOUT");
    case CaseOutcome::Verdict::Failed: break;
    }
    return QStringLiteral("FAIL");
}

// One item's cases; false when there is no compiler at all.
bool testItem(const cProject& project, ItemTests& item, RunCoverage* coverage, int timeLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    // Gives each case a default outcome, so the early return below still leaves a list as long as
    // the cases.
    item.outcomes.resize(item.cases.size());
    RunUnit unit;
    QList<CheckProblem> problems;
    if (!RunUnit::make(project, item.id, &unit, &problems)) {
        print(stdout, problemLines(problems));
        // The fallback text matters: a non-empty buildError is what runTests and the reports take
        // as the sign of a failed build.
        item.buildError = problems.isEmpty() ? QStringLiteral("не собрано") : problems.first().message;
        return true;
    }
    cCaseRun run;
    run.setTimeLimitMs(timeLimitMs);
    run.setCoverage(coverage != nullptr);
    cCaseRun::Result result;
    // Marks the cases already printed through caseFinished, so the loop after the run prints just
    // the rest.
    QVector<bool> told(item.cases.size(), false);
    const auto tell = [&](int index, const CaseOutcome& outcome) {
        told[index] = true;
        QString line = verdictWord(outcome) + QLatin1Char(' ') + item.id + QLatin1Char(' ')
                       + quotedForTerminal(item.cases.at(index).name);
        if (!outcome.passed())
            line += QStringLiteral(": ") + escapedForTerminal(outcome.message);
        print(stdout, line + QLatin1Char('\n'));
    };
    QEventLoop loop;
    // The loop is the context object of both connections. Being declared last, it is destroyed
    // first, which ends them before the locals captured by reference go away.
    QObject::connect(&run, &cCaseRun::caseFinished, &loop, tell);
    QObject::connect(&run, &cCaseRun::finished, &loop, [&](const cCaseRun::Result& finished) {
        result = finished;
        loop.quit();
    });
    // The signals are connected before the start so that none is missed. finished has to arrive
    // once exec() is running, as quit() has no effect on a loop that has not started.
    run.start(unit, item.cases);
    loop.exec();
    item.seconds = clock.elapsed() / 1000.0;
    item.outcomes = result.cases;
    // The one status that returns false: runTests then stops at once with code 3, with no summary
    // and no reports.
    if (result.status == cCaseRun::Result::Status::NoCompiler) {
        fail(result.message, 3);
        return false;
    }
    if (result.status == cCaseRun::Result::Status::BuildFailed)
        print(stdout, problemLines(result.problems));
    // The build error stands for all cases of the item, so none is printed singly and no coverage
    // is merged.
    if (result.status != cCaseRun::Result::Status::Finished) {
        item.buildError = result.message;
        return true;
    }
    // Cases whose inputs do not fit the parameters never reached the child.
    for (int i = 0; i < item.cases.size(); ++i)
        if (!told.at(i))
            tell(i, item.outcomes.at(i));
    if (coverage)
        coverage->merge(result.coverage);
    return true;
}

bool writeReport(const QString& fileName, const QByteArray& bytes)
{
    QString reason;
    if (writeFileAtomically(fileName, bytes, &reason, SpecialTarget::WriteDirectly))
        return true;
    fail(QStringLiteral("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason), 1);
    return false;
}

} // namespace

int runTests(const cProject& project, const TestOptions& options)
{
    const cProjectModel& model = *project.model();
    QList<const QStandardItem*> found;
    if (!options.itemId.isEmpty()) {
        const QStandardItem* item = model.itemFromIndex(model.indexById(options.itemId));
        if (!item)
            return fail(QStringLiteral("no item with the ID \"%1\" (see --list).").arg(options.itemId), 2);
        if (!holdsCases(item))
            return fail(QStringLiteral("\"%1\" is not a function, method or program: no test cases.").arg(options.itemId), 2);
        found << item;
    } else if (const QStandardItem* root = model.invisibleRootItem()) {
        collectItems(root, &found);
    }
    // Work gathered before anything runs. A non-empty device is what later sends the entry to
    // testProgram.
    struct Pending
    {
        ItemTests tests;
        QString device; // for a program
        QVector<DeviceTestCase> deviceCases;
    };
    QVector<Pending> pending;
    for (const QStandardItem* item : found) {
        // qobject_cast gives null for a missing document and for one of another class; both are
        // skipped like a document without cases.
        const auto* document = qobject_cast<const cAlgDocument*>(project.document(cProjectModel::itemId(item)));
        if (!document || (document->testCases().isEmpty() && document->deviceTestCases().isEmpty()))
            continue;
        Pending next;
        next.tests.id = cProjectModel::itemId(item);
        next.tests.name = document->name();
        if (item->type() == PROGRAM) {
            next.device = deviceOf(item);
            next.deviceCases = document->deviceTestCases();
        } else {
            next.tests.cases = document->testCases();
        }
        pending << next;
    }
    const bool counting = !options.coverageFile.isEmpty();
    RunCoverage coverage;
    QVector<ItemTests> items;
    int total = 0;
    int failed = 0;
    bool broke = false;
    bool faulted = false;
    bool missing = false;
    for (Pending& next : pending) {
        ItemTests& item = next.tests;
        // testProgram stands left of the ||, so it still runs once missing is set. Unlike a false
        // from testItem, a false here lets the remaining items run and the reports be written.
        if (!next.device.isEmpty())
            missing = !testProgram(project, next.device, next.deviceCases, options.deviceTimeLimitMs, &item) || missing;
        else if (!testItem(project, item, counting ? &coverage : nullptr, options.timeLimitMs))
            return 3;
        items << item;
        total += item.cases.size();
        broke = broke || !item.buildError.isEmpty();
        for (int i = 0; i < item.cases.size(); ++i) {
            const CaseOutcome& outcome = item.outcomes.value(i);
            // A build error fails every case of its item. With 4 cases that did not build and 6
            // cases with one mismatch, the summary reads "10 cases: 5 passed, 5 failed".
            if (!item.buildError.isEmpty() || !outcome.passed())
                ++failed;
            faulted = faulted || outcome.verdict == CaseOutcome::Verdict::Crashed
                      || outcome.verdict == CaseOutcome::Verdict::TimedOut;
        }
    }
    print(stdout, QStringLiteral("%1 cases: %2 passed, %3 failed\n").arg(total).arg(total - failed).arg(failed));
    const QString name = project.name();
    if (!options.junitFile.isEmpty() && !writeReport(options.junitFile, junitReport(name, items)))
        return 1;
    const QString folder = QFileInfo(options.projectFile).absolutePath();
    if (counting && !writeReport(options.coverageFile, coberturaReport(name, folder, coverage, items)))
        return 1;
    // The order sets the precedence: 3 before 4 before 1, so one crash among several mismatches
    // gives 4. A report that cannot be written has already returned 1 above.
    if (missing)
        return 3;
    if (faulted)
        return 4;
    // broke covers an item that has a build error but no cases to add to failed.
    return failed > 0 || broke ? 1 : 0;
}
