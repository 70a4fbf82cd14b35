#include "simulateCommand.h"

#include "checkCommand.h"
#include "projectListing.h"
#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "documents/cProject.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "project/projectTree.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cSignalRecorder.h"
#include "sim/cSignalStore.h"
#include "sim/vcdFile.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int said(const QString& message, int code)
{
    std::fprintf(stderr, "tarvik_gen: %s\n", escapedForTerminal(message).toLocal8Bit().constData());
    return code;
}

// --time and --pin for chip; 0 or the usage failure reported.
int readRequest(const SimulateRequest& request, const PlatformChip& chip, SimulationOptions* options)
{
    bool ok = true;
    options->seconds = request.time.isEmpty() ? 10 : request.time.toDouble(&ok);
    if (!ok || options->seconds <= 0 || options->seconds > 24 * 3600)
        return said(QStringLiteral("--time: expected a number of seconds above 0."), 2);
    static const QRegularExpression pin(QStringLiteral("^([A-G][0-7])=([01])@([0-9]+(\\.[0-9]+)?)$"));
    const QStringList drivable = cDeviceSimulation::drivablePins(chip);
    for (const QString& text : request.pins) {
        const QRegularExpressionMatch match = pin.match(text);
        if (!match.hasMatch() || !drivable.contains(match.captured(1)))
            return said(QStringLiteral("--pin \"%1\": expected NAME=LEVEL@SECONDS, e.g. %2=1@0.5 (pins of %3: %4).")
                            .arg(text, drivable.value(0, QStringLiteral("B0")), chip.name, drivable.join(QLatin1Char(' '))),
                        2);
        options->pins << ScheduledPin{match.captured(1), match.captured(2).toInt(), match.captured(3).toDouble()};
    }
    options->uartIn = request.uartIn.toUtf8();
    return 0;
}

// The one device to run, or empty with the failure reported.
QString chosenDevice(const cProject& project, const QString& device)
{
    if (!device.isEmpty())
        return device;
    const QList<QStandardItem*> devices = deviceItems(project.model());
    if (devices.size() != 1) {
        said(devices.isEmpty() ? QStringLiteral("в проекте нет устройств")
                               : QStringLiteral("в проекте несколько устройств: назовите одно (--device)"),
             1);
        return QString();
    }
    return devices.first()->text();
}

// Builds into folder; 0 and the ELF, or the exit code with the problems on standard error.
int build(const cProject& project, const QString& device, const QString& folder, bool verbose, QString* firmware)
{
    QList<CheckProblem> found;
    const QList<CheckUnit> units = deviceCheckUnits(project, &found, device);
    cProjectCheck check;
    QEventLoop loop;
    QObject::connect(&check, &cProjectCheck::finished, &loop, &QEventLoop::quit);
    if (verbose)
        QObject::connect(&check, &cProjectCheck::commandStarted, [](const QString& program, const QStringList& arguments) {
            std::fprintf(stderr, "%s\n", (QStringList{program} + arguments).join(QLatin1Char(' ')).toLocal8Bit().constData());
        });
    check.startBuild(units, folder, found);
    loop.exec();
    bool errors = false;
    bool missing = false;
    for (const CheckProblem& problem : check.problems()) {
        errors = errors || problem.severity == CheckProblem::Error;
        missing = missing || problem.toolchainMissing;
    }
    std::fputs(problemLines(check.problems()).toLocal8Bit().constData(), stderr);
    if (missing || errors || check.images().isEmpty())
        return missing ? 3 : 1;
    *firmware = QDir(check.images().first().folder).filePath(check.images().first().files.value(0));
    return 0;
}

int endCode(cDeviceSimulation::End end, const QString& message)
{
    if (end == cDeviceSimulation::End::Time)
        return 0;
    if (end == cDeviceSimulation::End::Stopped)
        return said(message.isEmpty() ? QStringLiteral("симулятор остановился раньше времени") : message, 4);
    return said(message, 4);
}

} // namespace

int simulateDevice(const cProject& project, const SimulateRequest& request, bool verbose)
{
    const QString device = chosenDevice(project, request.device);
    if (device.isEmpty())
        return 1;
    const PlatformChip chip = platformToolchain(device).chip;
    SimulationOptions options;
    if (const int wrong = readRequest(request, chip, &options))
        return wrong;
    QString error;
    std::unique_ptr<cDeviceSimulation> simulation = cDeviceSimulation::create(chip, &error);
    if (!simulation)
        return said(error, 3);
    QTemporaryDir folder;
    QString firmware;
    if (!folder.isValid())
        return said(QStringLiteral("не удалось создать временную папку для сборки"), 1);
    if (const int failed = build(project, device, folder.path(), verbose, &firmware))
        return failed;

    cSignalStore store;
    cSignalRecorder recorder(simulation.get(), &store);
    recorder.schedule(options.pins);
    QEventLoop loop;
    cDeviceSimulation::End end = cDeviceSimulation::End::Failed;
    QString message;
    QObject::connect(simulation.get(), &cDeviceSimulation::uartReceived, [](qint64, const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    });
    QObject::connect(simulation.get(), &cDeviceSimulation::finished, &loop,
                     [&](cDeviceSimulation::End how, qint64, const QString& text) {
                         end = how;
                         message = text;
                         loop.quit();
                     });
    if (!simulation->start(firmware, options))
        return said(simulation->errorString(), 4);
    loop.exec();
    if (!request.vcd.isEmpty() && !writeVcdFile(store, chip.name, store.endTime(), request.vcd, &error))
        return said(error, 1);
    return endCode(end, message);
}
