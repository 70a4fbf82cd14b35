/*
 * Builds one device's firmware and hands the resulting image to an asynchronous flasher, waiting
 * for it in a local event loop. The device is settled first, then its flasher from the platform
 * catalogue, then the build, then the serial port; a failure at one of these steps ends the
 * command before the flasher starts. The result comes back through the finished signal and is
 * turned into the exit code, with the flasher's own message on standard output or standard error.
 */
#include "flashCommand.h"

#include "checkCommand.h"
#include "check/cFirmwareFlash.h"
#include "check/cProjectCheck.h"
#include "documents/cProject.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "project/projectTree.h"

#include <QDir>
#include <QEventLoop>
#include <QStandardItem>

#include <cstdio>

namespace {

// Prints the message and gives the code back, so that a failing step can report and return in one
// statement.
int said(const QString& message, int code)
{
    std::fprintf(stderr, "tarvik_gen: %s\n", message.toLocal8Bit().constData());
    return code;
}

} // namespace

int flashDevice(const cProject& project, const QString& device, const QString& port, const QString& buildFolder,
                bool verbose)
{
    // An empty name stands for the project's one device; with none or several the choice is left
    // to the user and nothing is built.
    QString name = device;
    if (name.isEmpty()) {
        const QList<QStandardItem*> devices = deviceItems(project.model());
        if (devices.size() != 1)
            return said(devices.isEmpty() ? QStringLiteral("в проекте нет устройств")
                                          : QStringLiteral("в проекте несколько устройств: назовите одно (--device)"),
                        1);
        name = devices.first()->text();
    }
    const PlatformFlasher flasher = platformToolchain(name).flasher;
    if (flasher.program.isEmpty())
        return said(QStringLiteral("для платформы \"%1\" в каталоге не указано, чем загружать прошивку").arg(name), 1);
    // The build's own exit code is passed on unchanged, 3 for a missing compiler included.
    if (const int built = runCheck(project, name, verbose, buildFolder))
        return built;
    // A port is looked for only when this flasher needs one and --port gave none; the reason for
    // an empty choice is shown with the option that settles it.
    QString chosen = port;
    if (flasher.needsPort() && chosen.isEmpty()) {
        QString reason;
        chosen = cFirmwareFlash::choosePort(cFirmwareFlash::boardPorts(), &reason);
        if (chosen.isEmpty())
            return said(reason + QStringLiteral(" (--port)"), 1);
    }
    // This must name the folder runCheck has just built into: buildFolder, then the device's
    // folderName, then the image file the catalogue gives.
    const QString image = QDir(QDir(buildFolder).filePath(cProjectCheck::folderName(name))).filePath(flasher.image);
    cFirmwareFlash flash;
    QEventLoop loop;
    cFirmwareFlash::Outcome outcome = cFirmwareFlash::Outcome::Failed;
    QObject::connect(&flash, &cFirmwareFlash::finished, &loop, [&](cFirmwareFlash::Outcome result) {
        outcome = result;
        loop.quit();
    });
    if (verbose)
        QObject::connect(&flash, &cFirmwareFlash::commandStarted, [](const QString& program, const QStringList& arguments) {
            std::fprintf(stderr, "%s\n", (QStringList{program} + arguments).join(QLatin1Char(' ')).toLocal8Bit().constData());
        });
    flash.start(flasher, image, chosen);
    // Blocks until the finished handler above has stored the outcome and quit the loop.
    loop.exec();
    if (verbose && !flash.output().isEmpty())
        std::fprintf(stderr, "%s", flash.output().toLocal8Bit().constData());
    switch (outcome) {
    case cFirmwareFlash::Outcome::Written:
        std::printf("%s\n", flash.message().toLocal8Bit().constData());
        return 0;
    case cFirmwareFlash::Outcome::ToolMissing:
        return said(flash.message(), 3);
    case cFirmwareFlash::Outcome::Failed:
        break;
    }
    return said(flash.message(), 1);
}
