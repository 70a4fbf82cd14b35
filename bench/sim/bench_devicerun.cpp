// bench_devicerun: "Запустить на устройстве" in a real main window with "Плата", "Монитор порта"
// and "Сигналы" shown, on firmware that prints a number and toggles PB0 every millisecond:
//  - from the action to the first UART byte shown, and the part of it after the build;
//  - the simulated chip unpaced ("Как можно быстрее") against the bare tarvik_avrsim on the same
//    firmware, in simulated seconds per wall second, measured one after the other in this run;
//  - the editor's longest event-loop stall during that run, and with 1 MB/s of UART from a
//    stand-in simulator (fake_avrsim.py, found as tarvik_avrsim through PATH).
// Run from the repository root (the platform catalogue is read from etc/) with HOME set to a
// scratch folder; QT_QPA_PLATFORM=offscreen works.
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "shell/cMainWindow.h"
#include "shell/deviceRunTools.h"
#include "shell/projectDriver.h"
#include "check/cProjectCheck.h"
#include "sim/cDeviceSimulation.h"
#include "sim_view/cSerialMonitor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

const QString avr = QStringLiteral("МК 8 бит (AVR-класс)");

// Runs the event loop until done() or the time is up, recording the longest gap between two
// turns of a 1 ms timer.
qint64 spin(const std::function<bool()>& done, int limitMs, qint64* longestStallMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (longestStallMs)
            *longestStallMs = std::max(*longestStallMs, now - last);
        last = now;
    });
    tick.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return clock.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TARVIK_PLATFORMS"))
        qputenv("TARVIK_PLATFORMS", QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("etc/platforms.xml"))));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("PATH", QByteArray(TARVIK_AVRSIM_DIR) + ':' + qgetenv("PATH"));
    QTemporaryDir dir;
    cMainWindow window;
    window.resize(1400, 900);
    window.show();
    window.setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Скорость"), {avr});
    QStandardItem* programs = driver::descendantOfKind(window.hostModel()->deviceItem(avr), PROGRAMS);
    driver::pressAdd(&window, programs);
    driver::appendAction(driver::currentAlgEditor(&window), 0, QString(),
                                QStringLiteral("static unsigned int next; DIR_B = 1; if ((unsigned int)(SYS_TICK_MS - next) < "
                                               "0x8000u) { next += 1; printf(\"%u\\n\", next); PORT_B ^= 1; }"));
    const QString file = dir.filePath(QStringLiteral("скорость.xml"));
    QString reason;
    if (!window.writeProject(file, &reason))
        return std::fprintf(stderr, "%s\n", qPrintable(reason)), 1;
    window.project()->setFileName(file);
    auto* tools = window.findChild<DeviceRunTools*>();

    // Once to build, once measured ("on a built device": the action builds again, as "Собрать").
    qint64 stall = 0;
    QElapsedTimer clock;
    qint64 builtAt = -1;
    QObject::connect(window.projectCheck(), &cProjectCheck::finished, [&] { builtAt = clock.elapsed(); });
    for (int round = 0; round < 2; ++round) {
        clock.start();
        builtAt = -1;
        tools->runAction()->trigger();
        spin([&] { return !tools->monitor()->text().isEmpty(); }, 60000, nullptr);
        if (tools->monitor()->text().isEmpty())
            return std::fprintf(stderr, "nothing shown: %s\n", qPrintable(tools->monitor()->status())), 1;
        const qint64 shown = clock.elapsed();
        if (round == 1)
            std::printf("first UART byte shown: %lld ms after the action (%lld ms after the build)\n", shown,
                        shown - builtAt);
        tools->stop();
        spin([&] { return !tools->isRunning(); }, 5000, nullptr);
    }

    // Unpaced with the docks shown, then the bare simulator on the same firmware.
    for (QDockWidget* dock : {tools->boardDock(), tools->monitorDock(), tools->signalsDock()})
        dock->show();
    tools->speedActions().at(0)->trigger();
    tools->runAction()->trigger();
    spin([&] { return tools->isRunning(); }, 60000, nullptr);
    if (!tools->isRunning())
        return std::fprintf(stderr, "the device did not start: %s\n", qPrintable(tools->monitor()->status())), 1;
    stall = 0;
    const qint64 wall = spin([] { return false; }, 3000, &stall);
    const double windowSpeed = tools->simulation()->simulatedNs() / 1e9 / (wall / 1e3);
    tools->stop();
    spin([&] { return !tools->isRunning(); }, 5000, nullptr);
    std::printf("longest event-loop stall, unpaced with the docks shown: %lld ms\n", stall);
    const QString firmware = QDir(file + QStringLiteral(".build/") + cProjectCheck::folderName(avr)).filePath(QStringLiteral("firmware.elf"));
    QProcess bare;
    QElapsedTimer bareClock;
    bareClock.start();
    const double seconds = 20;
    bare.start(QStringLiteral(TARVIK_AVRSIM_DIR "/tarvik_avrsim"), {QStringLiteral("--time"), QString::number(seconds), firmware});
    bare.closeWriteChannel();
    while (bare.state() != QProcess::NotRunning) {
        bare.waitForReadyRead(100);
        bare.readAll();
    }
    const double bareSpeed = seconds / (bareClock.elapsed() / 1e3);
    std::printf("unpaced: %.2f simulated s per s in the window, %.2f bare tarvik_avrsim (%.2f x)\n", windowSpeed, bareSpeed,
                windowSpeed / bareSpeed);

    // 1 MB/s of UART from the stand-in.
    QFile::link(QStringLiteral(FAKE_AVRSIM), dir.filePath(QStringLiteral("tarvik_avrsim")));
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));
    tools->speedActions().at(1)->trigger();
    tools->runAction()->trigger();
    spin([&] { return tools->isRunning(); }, 60000, nullptr);
    stall = 0;
    spin([] { return false; }, 3000, &stall);
    const qint64 chars = tools->monitor()->text().size();
    tools->stop();
    spin([&] { return !tools->isRunning(); }, 5000, nullptr);
    std::printf("longest event-loop stall with 1 MB/s of UART: %lld ms (%lld characters kept in the monitor)\n", stall, chars);
    return 0;
}
