#include "cDeviceSimulation.h"

#include "cAvrSimulation.h"
#include "cQemuSimulation.h"
#include "simulatorProgram.h"
#include "process/cContainedProcess.h"

#include <QCoreApplication>
#include <QStandardPaths>

std::unique_ptr<cDeviceSimulation> cDeviceSimulation::create(const PlatformChip& chip, QString* error)
{
    if (chip.name.isEmpty() || chip.simulator.isEmpty()) {
        *error = QCoreApplication::translate("cDeviceSimulation", "У платформы устройства нет микросхемы, которую можно "
                                                                  "запустить в симуляторе.");
        return nullptr;
    }
    if (chip.simulator == QLatin1String("tarvik_avrsim")) {
        const QString program = findSimulatorProgram(chip.simulator, QStringLiteral("avrsim"));
        if (program.isEmpty()) {
            *error = missingSimulatorMessage(chip);
            return nullptr;
        }
        return std::make_unique<cAvrSimulation>(chip, program);
    }
    if (chip.simulator == QLatin1String("qemu-system-arm")) {
        const QString program = QStandardPaths::findExecutable(chip.simulator);
        if (program.isEmpty()) {
            *error = QCoreApplication::translate("cDeviceSimulation",
                                                 "Не найден симулятор %1 для %2. Установите пакет Debian: %3.")
                         .arg(chip.simulator, chip.name, chip.packages.join(QLatin1Char(' ')));
            return nullptr;
        }
        return std::make_unique<cQemuSimulation>(chip, program);
    }
    *error = QCoreApplication::translate("cDeviceSimulation", "Микросхему %1 пока нельзя запустить: симулятор %2 не "
                                                              "поддерживается.")
                 .arg(chip.name, chip.simulator);
    return nullptr;
}

QStringList cDeviceSimulation::drivablePins(const PlatformChip& chip)
{
    if (chip.simulator == QLatin1String("qemu-system-arm"))
        return cQemuSimulation::buttonPins();
    QStringList pins;
    if (chip.simulator != QLatin1String("tarvik_avrsim"))
        return pins;
    // PC7 is not bonded out on the ATmega328P.
    for (const QChar port : {QLatin1Char('B'), QLatin1Char('C'), QLatin1Char('D')})
        for (int bit = 0; bit < (port == QLatin1Char('C') ? 7 : 8); ++bit)
            pins << port + QString::number(bit);
    return pins;
}

// Contained as every child is: its own session, its tree ended with it or with this program. It
// runs as long as the user lets it, its commands come on its standard input, and the firmware's
// memory is the simulated chip's, so only its processes are counted: an address-space limit would
// refuse a simulator built with sanitizers, and QEMU's threads are not processes.
void cDeviceSimulation::containSimulator(cContainedProcess* process)
{
    cContainedProcess::Limits limits;
    limits.processes = 8;
    limits.keepInput = true;
    process->setLimits(limits);
}
