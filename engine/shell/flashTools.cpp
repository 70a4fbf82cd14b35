/*
 * Carries one click from the choice of a device and port through a firmware build to writing the
 * image into the board. start() stores the choice in m_device and m_port and asks the window to
 * build, built() picks it up once the project check has finished, and flashed() reports how the
 * writing ended. A non-empty m_device marks a build asked for here, so builds begun elsewhere pass
 * through built() without touching a board.
 */
#include "flashTools.h"

#include "cMainWindow.h"
#include "check/cFirmwareFlash.h"
#include "check/cProjectCheck.h"
#include "project/platformCatalogue.h"

#include <QAction>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QStatusBar>

namespace {

const int statusTimeout = 5000;

} // namespace

FlashTools::FlashTools(cMainWindow* window)
    : QObject(window)
    , m_window(window)
    , m_action(new QAction(tr("Загрузить в устройство"), this))
    , m_flash(new cFirmwareFlash(this))
{
    m_action->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_U));
    m_action->setToolTip(tr("Собрать прошивку и записать её в плату (Ctrl+Shift+U)"));
    connect(m_action, &QAction::triggered, this, &FlashTools::start);
    // Queued: after the window has said what the build made, the status bar says what comes next.
    connect(window->projectCheck(), &cProjectCheck::finished, this, &FlashTools::built, Qt::QueuedConnection);
    connect(m_flash, &cFirmwareFlash::finished, this, &FlashTools::flashed);
}

void FlashTools::start()
{
    // m_device covers the gap before the queued built() runs, when the check may already have
    // stopped and the writing has not begun.
    if (m_flash->isRunning() || !m_device.isEmpty() || m_window->projectCheck()->isRunning())
        return;
    QStringList devices;
    // Platforms without a flasher program are left out and repeats are merged: A, B, A with
    // flashers for both gives A, B.
    for (const QString& platform : m_window->hostPlatforms())
        if (!platformToolchain(platform).flasher.program.isEmpty() && !devices.contains(platform))
            devices << platform;
    if (devices.isEmpty()) {
        m_window->statusBar()->showMessage(tr("Для устройств проекта не указано, чем загружать прошивку"), statusTimeout);
        return;
    }
    // Starts true because a single device is taken without a dialog that would set it.
    bool ok = true;
    const QString device = devices.size() == 1
                               ? devices.first()
                               : QInputDialog::getItem(m_window, tr("Загрузить в устройство"), tr("Устройство:"), devices, 0,
                                                       false, &ok);
    if (!ok)
        return;
    QString port;
    if (platformToolchain(device).flasher.needsPort()) {
        const QStringList ports = cFirmwareFlash::boardPorts();
        QString reason;
        port = cFirmwareFlash::choosePort(ports, &reason);
        if (ports.isEmpty()) {
            QMessageBox::warning(m_window, tr("Загрузить в устройство"), reason);
            return;
        }
        // An empty port with ports in the list means none was chosen automatically, so the user
        // decides.
        if (port.isEmpty())
            port = QInputDialog::getItem(m_window, tr("Загрузить в устройство"), tr("Порт платы:"), ports, 0, false, &ok);
        if (!ok)
            return;
    }
    m_device = device;
    m_port = port;
    m_window->buildFirmware();
    // No build began (an unsaved project says why in the status bar).
    if (!m_window->projectCheck()->isRunning())
        m_device.clear();
}

void FlashTools::built(bool cancelled)
{
    if (m_device.isEmpty())
        return;
    // Cleared before any return below, so that a cancelled or failed build leaves start() usable
    // and the next ordinary build writes nothing.
    const QString device = m_device;
    m_device.clear();
    if (cancelled)
        return;
    for (const FirmwareImage& image : m_window->projectCheck()->images()) {
        if (image.device != device)
            continue;
        const PlatformFlasher flasher = platformToolchain(device).flasher;
        m_window->statusBar()->showMessage(m_port.isEmpty() ? tr("Загрузка прошивки в %1…").arg(device)
                                                            : tr("Загрузка прошивки в %1 через %2…").arg(device, m_port));
        // The flasher names the image relative to the build folder: "/out/a" and "fw.hex" give
        // "/out/a/fw.hex".
        m_flash->start(flasher, QDir(image.folder).filePath(flasher.image), m_port);
        return;
    }
    // The build said what went wrong in "Проблемы".
}

void FlashTools::flashed(cFirmwareFlash::Outcome outcome)
{
    if (outcome == cFirmwareFlash::Outcome::Written) {
        m_window->statusBar()->showMessage(m_flash->message(), statusTimeout);
        return;
    }
    // The progress message was shown without a timeout and would otherwise stay behind the
    // warning.
    m_window->statusBar()->clearMessage();
    QMessageBox box(QMessageBox::Warning, tr("Загрузить в устройство"), m_flash->message(), QMessageBox::Ok, m_window);
    if (!m_flash->output().trimmed().isEmpty())
        box.setDetailedText(m_flash->output());
    box.exec();
}
