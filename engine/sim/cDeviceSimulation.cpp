#include "cDeviceSimulation.h"

#include "cAvrSimulation.h"
#include "simulatorProgram.h"

#include <QCoreApplication>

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
    *error = QCoreApplication::translate("cDeviceSimulation", "Микросхему %1 пока нельзя запустить: симулятор %2 не "
                                                              "поддерживается.")
                 .arg(chip.name, chip.simulator);
    return nullptr;
}
