/*
 * Looks for a simulator's executable beside the application, then in two folders relative to it
 * and last in PATH, and words the message for a missing one. The first match wins, so a copy near
 * the application hides one in PATH.
 */
#include "simulatorProgram.h"

#include "project/platformCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString findSimulatorProgram(const QString& program, const QString& folder)
{
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList places{here, here + QStringLiteral("/../tools/") + folder, here + QStringLiteral("/../") + folder};
    for (const QString& place : places) {
        const QFileInfo file(QDir(place).filePath(program));
        // Folders and files without execute permission are passed over; the canonical path has no
        // ".." or links left in it.
        if (file.isFile() && file.isExecutable())
            return file.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(program);
}

QString missingSimulatorMessage(const PlatformChip& chip)
{
    return QCoreApplication::translate("cDeviceSimulation",
                                       "Не найден симулятор %1 для %2. Установите пакеты Debian: %3 — и соберите Tarvik "
                                       "заново (программа %1 собирается вместе с ним).")
        .arg(chip.simulator, chip.name, chip.packages.join(QLatin1Char(' ')));
}
