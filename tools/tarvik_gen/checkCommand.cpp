/*
 * Checks a project's devices, or builds their firmware when a folder is given, and prints the
 * result as lines of text. runCheck() gathers the units and the problems found on the way, passes
 * both to a cProjectCheck and waits in a local event loop for its finished signal. The problems
 * and images it then holds become the output and the exit code.
 */
#include "checkCommand.h"

#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "projectListing.h"

#include <QDir>
#include <QEventLoop>
#include <QStringList>

#include <cstdio>

namespace {

QString quoted(const QString& text)
{
    // The terminal escaping runs first, so it does not see the backslashes added for the quotes
    // here.
    QString inner = escapedForTerminal(text);
    inner.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

QString problemLines(const QList<CheckProblem>& problems)
{
    QString out;
    for (const CheckProblem& problem : problems) {
        // A problem without an item belongs to the device as a whole: its ID is shown as "-" and
        // the device's name takes the place of the item's.
        const QString id = problem.itemId.isEmpty() ? QStringLiteral("-") : problem.itemId;
        const QString name = problem.itemId.isEmpty() ? problem.device : problem.itemName;
        out += escapedForTerminal(id) + QLatin1Char(' ') + quoted(name) + QLatin1Char(' ') + quoted(problem.elementText)
               + QLatin1Char(' ') + (problem.severity == CheckProblem::Error ? QStringLiteral("error") : QStringLiteral("warning"))
               + QStringLiteral(": ") + escapedForTerminal(problem.message) + QLatin1Char('\n');
    }
    return out;
}

QString quotedForTerminal(const QString& text)
{
    return quoted(text);
}

int runCheck(const cProject& project, const QString& device, bool verbose, const QString& buildFolder)
{
    QList<CheckProblem> found;
    const QList<CheckUnit> units = deviceCheckUnits(project, &found, device);
    cProjectCheck check;
    QEventLoop loop;
    QObject::connect(&check, &cProjectCheck::finished, &loop, &QEventLoop::quit);
    // The commands go to standard error, which leaves standard output to the problem and firmware
    // lines.
    if (verbose)
        QObject::connect(&check, &cProjectCheck::commandStarted, [](const QString& program, const QStringList& arguments) {
            std::fprintf(stderr, "%s\n", (QStringList{program} + arguments).join(QLatin1Char(' ')).toLocal8Bit().constData());
        });
    if (buildFolder.isEmpty())
        check.start(units, found);
    else
        check.startBuild(units, buildFolder, found);
    loop.exec();

    bool errors = false;
    bool missing = false;
    for (const CheckProblem& problem : check.problems()) {
        // Warnings do not count, so a run with warnings alone returns 0.
        errors = errors || problem.severity == CheckProblem::Error;
        missing = missing || problem.toolchainMissing;
    }
    QString out = problemLines(check.problems());
    for (const FirmwareImage& image : check.images())
        out += QStringLiteral("firmware %1 %2: text %3 data %4 bss %5 (%6)\n")
                   .arg(quoted(image.device), quoted(QDir::toNativeSeparators(image.folder)))
                   .arg(image.text)
                   .arg(image.data)
                   .arg(image.bss)
                   .arg(image.files.join(QLatin1Char(' ')));
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    // A missing compiler outweighs errors: with both, the code is 3.
    if (missing)
        return 3;
    return errors ? 1 : 0;
}
