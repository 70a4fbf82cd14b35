/*
 * Builds one device into a temporary folder and runs the firmware on a simulated chip, copying the
 * UART's bytes to standard output as they come. The request is checked and the simulator created
 * before the build, so a wrong option or a missing simulator is reported without compiling. A
 * plain run records signals and can write them to a VCD file; a traced run puts a debugger beside
 * the simulator and steps it from element to element. Both wait in an event loop for the
 * simulation's finished signal, and endCode turns the way it ended into the exit code.
 */
#include "simulateCommand.h"

#include "checkCommand.h"
#include "projectListing.h"
#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "documents/cProject.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "project/projectTree.h"
#include "debug/cChipDebugger.h"
#include "debug/debugMap.h"
#include "documents/deviceSources.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cSignalRecorder.h"
#include "sim/cSignalStore.h"
#include "sim/vcdFile.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int said(const QString& message, int code)
{
    // The whole message is escaped, so a line break inside it shows as \n and the report stays on
    // one line.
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
        // Matching the pattern is not enough: the pin must also be one this chip lets the
        // simulation drive. The failure lists those pins and takes the first as its example, or B0
        // when there are none.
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
    // A given name is returned as it is; whether the project has such a device is checked by main
    // before this command starts.
    if (!device.isEmpty())
        return device;
    const QList<QStandardItem*> devices = deviceItems(project.model());
    if (devices.size() != 1) {
        said(devices.isEmpty() ? QStringLiteral("в проекте нет устройств")
                               : QStringLiteral("в проекте несколько устройств: назовите одно (--device)"),
             1);
        // The empty name tells the caller to stop; the reason has already been printed.
        return QString();
    }
    return devices.first()->text();
}

// Builds into folder; 0 and the ELF, or the exit code with the problems on standard error.
// forDebugging: optimised for stepping, with the element map of the unit in *map.
int build(const cProject& project, const QString& device, const QString& folder, bool verbose, QString* firmware,
          DebugMap* map = nullptr)
{
    QList<CheckProblem> found;
    QList<CheckUnit> units = deviceCheckUnits(project, &found, device);
    // The flags are changed before the map is made and before the build starts, so the map and the
    // firmware come from the same unit. With any other number of units the map stays as the caller
    // passed it and the flags stay as they were.
    if (map && units.size() == 1) {
        units.first().toolchain.flags = cChipDebugger::debugFlags(units.first().toolchain.flags);
        *map = DebugMap(units.first(), deviceSource(project, project.model()->deviceItem(device)));
    }
    cProjectCheck check;
    QEventLoop loop;
    QObject::connect(&check, &cProjectCheck::finished, &loop, &QEventLoop::quit);
    if (verbose)
        QObject::connect(&check, &cProjectCheck::commandStarted, [](const QString& program, const QStringList& arguments) {
            std::fprintf(stderr, "%s\n", (QStringList{program} + arguments).join(QLatin1Char(' ')).toLocal8Bit().constData());
        });
    // Problems found while the units were gathered are handed over too, so that they are in
    // check.problems() with the compiler's.
    check.startBuild(units, folder, found);
    loop.exec();
    bool errors = false;
    bool missing = false;
    for (const CheckProblem& problem : check.problems()) {
        errors = errors || problem.severity == CheckProblem::Error;
        missing = missing || problem.toolchainMissing;
    }
    // Printed on success as well, so warnings are seen. They go to standard error because standard
    // output carries the UART's bytes.
    std::fputs(problemLines(check.problems()).toLocal8Bit().constData(), stderr);
    // A missing toolchain outranks ordinary errors: with both, the code is 3. A build without
    // errors but also without an image counts as failed, with 1.
    if (missing || errors || check.images().isEmpty())
        return missing ? 3 : 1;
    *firmware = QDir(check.images().first().folder).filePath(check.images().first().files.value(0));
    return 0;
}

int endCode(cDeviceSimulation::End end, const QString& message)
{
    // Reaching the requested time is the one success. An early stop may come without a text and
    // then gets a standard one; any other end is reported with the simulator's message.
    if (end == cDeviceSimulation::End::Time)
        return 0;
    if (end == cDeviceSimulation::End::Stopped)
        return said(message.isEmpty() ? QStringLiteral("симулятор остановился раньше времени") : message, 4);
    return said(message, 4);
}

void printElement(const DebugMap& map, int number)
{
    const DebugElement* element = map.element(number);
    // The chip can pause at a number the map has no element for; nothing is printed then, and the
    // caller steps on.
    if (!element)
        return;
    const QString line = escapedForTerminal(element->itemId) + QLatin1Char(' ') + QString::number(number)
                         + QLatin1Char(' ') + quotedForTerminal(element->text) + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Steps the firmware element by element until the simulator's time is up.
int traceOnChip(cDeviceSimulation& simulation, const QString& firmware, const DebugMap& map, SimulationOptions options)
{
    cChipDebugger debugger;
    // The port is chosen before the start because both sides need the same one: the simulator gets
    // it in options, and the debugger connects to it. options is this function's own copy.
    options.gdbPort = cChipDebugger::freePort();
    QEventLoop loop;
    cDeviceSimulation::End end = cDeviceSimulation::End::Failed;
    QString message;
    // Control goes round through signals: ready starts the debugger, connected asks for the first
    // step, and each pause prints its element and asks for the next step. The element is printed
    // before that step, so its line stands ahead of what it does.
    QObject::connect(&simulation, &cDeviceSimulation::ready, &loop, [&] {
        debugger.start(simulation.chip(), firmware, map, options.gdbPort);
    });
    QObject::connect(&debugger, &cChipDebugger::connected, &loop, [&] { debugger.step(); });
    QObject::connect(&debugger, &cChipDebugger::paused, &loop, [&](const DebugStop& stop) {
        printElement(map, stop.element);
        debugger.step();
    });
    // The simulator ending at its time also ends gdb's connection: what gdb says then is no failure.
    QObject::connect(&debugger, &cChipDebugger::failed, &loop, [&](const QString& text) {
        // The two seconds let a normal end arrive first: finished then quits the loop, and the
        // timer, bound to loop, does not fire after this function returns. If the simulation is
        // still going, the text is kept and the simulation stopped. The text is captured by value
        // because the signal's argument does not last that long.
        QTimer::singleShot(2000, &loop, [&, text] {
            message = text;
            simulation.stop();
        });
    });
    QObject::connect(&simulation, &cDeviceSimulation::finished, &loop,
                     [&](cDeviceSimulation::End how, qint64, const QString& text) {
                         end = how;
                         // A message already set by the debugger is kept, since the stop it caused
                         // would otherwise hide the reason.
                         if (message.isEmpty())
                             message = text;
                         loop.quit();
                     });
    if (!simulation.start(firmware, options))
        return said(simulation.errorString(), 4);
    loop.exec();
    debugger.stop();
    return endCode(end, message);
}

} // namespace

int simulateDevice(const cProject& project, const SimulateRequest& request, bool verbose)
{
    const QString device = chosenDevice(project, request.device);
    if (device.isEmpty())
        return 1;
    const PlatformChip chip = platformToolchain(device).chip;
    SimulationOptions options;
    // The chip must be known first, because the pins a request may name depend on it.
    if (const int wrong = readRequest(request, chip, &options))
        return wrong;
    QString error;
    std::unique_ptr<cDeviceSimulation> simulation = cDeviceSimulation::create(chip, &error);
    if (!simulation)
        return said(error, 3);
    // The folder and the firmware in it are deleted when this function returns, so the run has to
    // end before that.
    QTemporaryDir folder;
    QString firmware;
    if (!folder.isValid())
        return said(QStringLiteral("не удалось создать временную папку для сборки"), 1);
    DebugMap map;
    // Passing the map is what makes build() choose the debugging flags; without --trace the
    // firmware is built with its usual ones.
    if (const int failed = build(project, device, folder.path(), verbose, &firmware, request.trace ? &map : nullptr))
        return failed;

    if (request.trace) {
        QObject::connect(simulation.get(), &cDeviceSimulation::uartReceived, [](qint64, const QByteArray& bytes) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        });
        return traceOnChip(*simulation, firmware, map, options);
    }
    // Declared before the recorder, which keeps a pointer to it, so the store is destroyed after
    // the recorder.
    cSignalStore store;
    cSignalRecorder recorder(simulation.get(), &store);
    // The level changes are scheduled before the start, so that one at an early time, even at 0,
    // is in place when the chip begins.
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
    // When the start fails the loop is never entered, as no finished signal can be counted on.
    if (!simulation->start(firmware, options))
        return said(simulation->errorString(), 4);
    loop.exec();
    // The file is written however the run ended, so the signals leading up to a crash can be
    // looked at. A failed write gives 1 in place of the run's own code.
    if (!request.vcd.isEmpty() && !writeVcdFile(store, chip.name, store.endTime(), request.vcd, &error))
        return said(error, 1);
    return endCode(end, message);
}
