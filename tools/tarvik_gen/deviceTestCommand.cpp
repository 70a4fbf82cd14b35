/*
 * Runs a program's test cases on a simulated chip and prints a line as each one ends.
 * testProgram() starts a cDeviceCaseRun and waits in a local event loop, while the two signal
 * handlers fill in the outcomes and the final result. The status of that result then decides what
 * is printed about the build, what the item keeps as its build error and what is returned.
 */
#include "deviceTestCommand.h"

#include "checkCommand.h"
#include "projectListing.h"

#include "check/deviceChecks.h"
#include "documents/cProject.h"
#include "simtest/cDeviceCaseRun.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushing at once shows each line as its case ends, even when the output goes to a pipe.
    std::fflush(stream);
}

// In the reports' terms: the same verdicts, the chip's UART as the case's output.
CaseOutcome reported(const DeviceCaseOutcome& outcome)
{
    CaseOutcome out;
    // Whatever is not one of the three verdicts named here counts as Failed.
    out.verdict = outcome.verdict == DeviceCaseOutcome::Verdict::Passed    ? CaseOutcome::Verdict::Passed
                  : outcome.verdict == DeviceCaseOutcome::Verdict::Crashed  ? CaseOutcome::Verdict::Crashed
                  : outcome.verdict == DeviceCaseOutcome::Verdict::TimedOut ? CaseOutcome::Verdict::TimedOut
                                                                            : CaseOutcome::Verdict::Failed;
    out.message = outcome.message;
    out.mismatches = outcome.mismatches;
    out.output = QString::fromUtf8(outcome.uart);
    return out;
}

QString verdictWord(CaseOutcome::Verdict verdict)
{
    switch (verdict) {
    case CaseOutcome::Verdict::Passed: return QStringLiteral("PASS");
    case CaseOutcome::Verdict::Crashed: return QStringLiteral("CRASH");
    case CaseOutcome::Verdict::TimedOut: return QStringLiteral("TIMEOUT");
    case CaseOutcome::Verdict::Failed: break;
    }
    return QStringLiteral("FAIL");
}

} // namespace

bool testProgram(const cProject& project, const QString& device, const QVector<DeviceTestCase>& cases, int timeLimitMs,
                 ItemTests* item)
{
    QElapsedTimer clock;
    // The clock starts before the units are gathered, so the item's seconds cover the preparation
    // and the build as well as the cases.
    clock.start();
    for (const DeviceTestCase& c : cases) {
        TestCase named;
        named.name = c.name;
        item->cases << named;
    }
    // The handler below writes by case index, so the places must exist before the run starts. The
    // item's case list has to be empty on entry, or the indexes would not match the names just
    // added.
    item->outcomes.resize(cases.size());
    QList<CheckProblem> found;
    const QList<CheckUnit> units = deviceCheckUnits(project, &found, device);
    cDeviceCaseRun run;
    run.setTimeLimitMs(timeLimitMs);
    cDeviceCaseRun::Result result;
    QEventLoop loop;
    // The handlers capture locals by reference, which works because this function stays in
    // loop.exec() until the finished handler quits the loop.
    QObject::connect(&run, &cDeviceCaseRun::caseFinished, &loop, [&](int index, const DeviceCaseOutcome& outcome) {
        const CaseOutcome shown = reported(outcome);
        item->outcomes[index] = shown;
        QString line = verdictWord(shown.verdict) + QLatin1Char(' ') + item->id + QLatin1Char(' ')
                       + quotedForTerminal(cases.at(index).name);
        // Only a case that did not pass carries its message after the name.
        if (!shown.passed())
            line += QStringLiteral(": ") + escapedForTerminal(shown.message);
        print(stdout, line + QLatin1Char('\n'));
    });
    QObject::connect(&run, &cDeviceCaseRun::finished, &loop, [&](const cDeviceCaseRun::Result& finished) {
        result = finished;
        loop.quit();
    });
    run.start(device, units, cases, found);
    loop.exec();
    item->seconds = clock.elapsed() / 1000.0;
    using Status = cDeviceCaseRun::Result::Status;
    // A failed build prints its problems and sets the build error, yet the function returns true;
    // only a missing simulator or toolchain gives false.
    if (result.status == Status::BuildFailed)
        print(stdout, problemLines(result.problems));
    if (result.status != Status::Finished)
        item->buildError = result.message;
    if (result.status == Status::NoSimulator || result.status == Status::NoToolchain) {
        print(stderr, QStringLiteral("tarvik_gen: %1\n").arg(escapedForTerminal(result.message)));
        return false;
    }
    return true;
}
