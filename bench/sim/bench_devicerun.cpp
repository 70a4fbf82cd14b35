// bench_devicerun: "Запустить на устройстве" in a real main window with "Плата", "Монитор порта"
// and "Сигналы" shown, on firmware that prints a number and toggles PB0 every millisecond:
//  - from the action to the first UART byte shown, and the part of it after the build;
//  - the simulated chip unpaced ("Как можно быстрее") against the bare tarvik_avrsim on the same
//    firmware, in simulated seconds per wall second, measured one after the other in this run;
//  - the editor's longest event-loop stall during that run, and with 1 MB/s of UART from a
//    stand-in simulator (fake_avrsim.py, found as tarvik_avrsim through PATH).
// The same for the LM3S6965 on qemu-system-arm, in rounds, the window's run and the bare
// qemu-system-arm on the same firmware taking turns, medians printed: first byte shown after
// the build, unpaced speed (simulated seconds per wall second; the bare QEMU's simulated time is
// read from what the firmware prints), the longest stall; then the longest stall with printf in a
// loop, as much UART as QEMU's chip sends. "--lm3s" runs only that part.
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
#include "sim_view/cBoardView.h"
#include "sim_view/cSerialMonitor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <cstdio>
#include <functional>

namespace {

const QString avr = QStringLiteral("МК 8 бит (AVR-класс)");
const QString cortex = QStringLiteral("МК 32 бит (Cortex-M)");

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

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A saved project of one device whose program prints the millisecond count and toggles PB0
// every millisecond; its file name, or empty.
QString speedProject(cMainWindow& window, const QString& platform, const QString& action, const QString& file)
{
    window.setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Скорость"), {platform});
    QStandardItem* programs = driver::descendantOfKind(window.hostModel()->deviceItem(platform), PROGRAMS);
    driver::pressAdd(&window, programs);
    driver::appendAction(driver::currentAlgEditor(&window), 0, QString(), action);
    QString reason;
    if (!window.writeProject(file, &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return QString();
    }
    window.project()->setFileName(file);
    return file;
}

// Wall ms the bare QEMU takes until the firmware has printed the count simulatedMs.
qint64 bareQemu(const QString& firmware, int simulatedMs)
{
    QProcess qemu;
    QElapsedTimer clock;
    clock.start();
    qemu.start(QStringLiteral("qemu-system-arm"), {"-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "stdio",
                                                   "-icount", "shift=4,sleep=off", "-kernel", firmware});
    QByteArray out;
    const QByteArray wanted = '\n' + QByteArray::number(simulatedMs) + '\n';
    while (qemu.state() != QProcess::NotRunning && !out.contains(wanted) && clock.elapsed() < 60000) {
        qemu.waitForReadyRead(100);
        out = out.right(64) + qemu.readAllStandardOutput();
    }
    const qint64 wall = clock.elapsed();
    qemu.kill();
    qemu.waitForFinished();
    return wall;
}

// Notes the wall time of every paint of the widget it watches.
class PaintTimes : public QObject
{
public:
    PaintTimes(const QElapsedTimer* clock, QVector<qint64>* times) : m_clock(clock), m_times(times) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            *m_times << m_clock->nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer* m_clock;
    QVector<qint64>* m_times;
};

int benchLm3s(const QString& folder)
{
    cMainWindow window;
    window.resize(1400, 900);
    window.show();
    const QString file = speedProject(window, cortex,
                                      QStringLiteral("static unsigned int next; if (!next) GPIOB_MODE = 1u; if ((int)(SYS_TICK_MS"
                                                     " - next) >= 0) { next += 1u; printf(\"%u\\n\", next); GPIOB_OUT ^= 1u; }"),
                                      QDir(folder).filePath(QStringLiteral("скорость-lm3s.xml")));
    if (file.isEmpty())
        return 1;
    auto* tools = window.findChild<DeviceRunTools*>();
    for (QDockWidget* dock : {tools->boardDock(), tools->monitorDock(), tools->signalsDock()})
        dock->show();
    tools->speedActions().at(0)->trigger();
    QElapsedTimer clock;
    qint64 builtAt = -1;
    QObject::connect(window.projectCheck(), &cProjectCheck::finished, [&] { builtAt = clock.elapsed(); });
    const QString firmware =
        QDir(file + QStringLiteral(".build/") + cProjectCheck::folderName(cortex)).filePath(QStringLiteral("firmware.elf"));
    const int rounds = 5;
    const int simulatedMs = 3000;
    QVector<double> firstByte, firstByteBuilt, windowSpeed, bareSpeed, stalls;
    for (int round = 0; round <= rounds; ++round) {
        clock.start();
        builtAt = -1;
        tools->runAction()->trigger();
        spin([&] { return !tools->monitor()->text().isEmpty(); }, 60000, nullptr);
        if (tools->monitor()->text().isEmpty())
            return std::fprintf(stderr, "nothing shown: %s\n", qPrintable(tools->monitor()->status())), 1;
        const qint64 shown = clock.elapsed();
        qint64 stall = 0;
        const qint64 startNs = tools->simulation()->simulatedNs();
        const qint64 wall = spin([] { return false; }, 2000, &stall);
        const double speed = (tools->simulation()->simulatedNs() - startNs) / 1e9 / (wall / 1e3);
        tools->stop();
        spin([&] { return !tools->isRunning(); }, 5000, nullptr);
        const double bare = simulatedMs / double(bareQemu(firmware, simulatedMs));
        if (round == 0)
            continue; // the first build is not "a built device"
        firstByte << shown;
        firstByteBuilt << (builtAt < 0 ? shown : shown - builtAt); // an unchanged device is not built again
        windowSpeed << speed;
        bareSpeed << bare;
        stalls << stall;
        std::printf("LM3S round %d: first byte %lld ms (%lld after the build), %.2f vs bare %.2f simulated s/s, stall %lld ms\n",
                    round, shown, shown - builtAt, speed, bare, stall);
    }
    std::printf("\nLM3S6965 on qemu-system-arm, medians of %d interleaved rounds:\n", rounds);
    std::printf("| first UART byte shown after the action on a built device | %.0f ms (%.0f ms after the build, if one ran) |\n", median(firstByte),
                median(firstByteBuilt));
    std::printf("| unpaced, docks shown | %.2f simulated s/s; bare qemu-system-arm %.2f (%.2f x) |\n", median(windowSpeed),
                median(bareSpeed), median(windowSpeed) / median(bareSpeed));
    std::printf("| longest event-loop stall, unpaced | %.0f ms |\n", median(stalls));

    // As much UART as QEMU's chip sends: printf in a loop.
    if (speedProject(window, cortex, QStringLiteral("printf(\"hello world %u\\n\", SYS_TICK_MS);"),
                     QDir(folder).filePath(QStringLiteral("поток-lm3s.xml"))).isEmpty())
        return 1;
    tools->runAction()->trigger();
    spin([&] { return tools->isRunning() && !tools->monitor()->text().isEmpty(); }, 60000, nullptr);
    QVector<double> floodStalls, rates;
    for (int round = 0; round < rounds; ++round) {
        qint64 stall = 0;
        qint64 bytes = 0;
        const auto counted = QObject::connect(tools->simulation(), &cDeviceSimulation::uartReceived,
                                              [&](qint64, const QByteArray& got) { bytes += got.size(); });
        const qint64 wall = spin([] { return false; }, 1000, &stall);
        QObject::disconnect(counted);
        floodStalls << stall;
        rates << bytes / 1e6 / (wall / 1e3);
    }
    tools->stop();
    spin([&] { return !tools->isRunning(); }, 5000, nullptr);
    std::printf("| longest event-loop stall with the UART flooded | %.0f ms (%.2f MB/s of UART shown) |\n", median(floodStalls),
                median(rates));
    return 0;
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
    if (app.arguments().contains(QStringLiteral("--lm3s")))
        return benchLm3s(dir.path());
    if (const int failed = benchLm3s(dir.path()))
        return failed;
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

    // Once to build, once measured on the built device (which the action does not build again).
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
        if (round == 1 && builtAt < 0)
            std::printf("first UART byte shown: %lld ms after the action (the firmware was up to date)\n", shown);
        else if (round == 1)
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

    // At "Реальное время": from a pin's change on the chip to the board painted with it. The chip's
    // clock is paced to the wall clock, so a change at simulated time t belongs at start + t; the
    // start is the earliest (arrival - t) seen, which makes the figure a bound from below.
    {
        auto* board = tools->boardDock()->findChild<cBoardView*>();
        QElapsedTimer wallClock;
        QVector<qint64> paints;
        QVector<QPair<qint64, qint64>> changes; // simulated ns, arrival in wall ns
        PaintTimes painted(&wallClock, &paints);
        board->installEventFilter(&painted);
        tools->speedActions().at(1)->trigger();
        wallClock.start();
        tools->runAction()->trigger();
        spin([&] { return tools->isRunning(); }, 60000, nullptr);
        QObject::connect(tools->simulation(), &cDeviceSimulation::pinChanged,
                         [&](qint64 ns, const QString&, int) { changes << qMakePair(ns, wallClock.nsecsElapsed()); });
        spin([] { return false; }, 3000, nullptr);
        tools->stop();
        spin([&] { return !tools->isRunning(); }, 5000, nullptr);
        board->removeEventFilter(&painted);
        qint64 start = std::numeric_limits<qint64>::max();
        for (const auto& change : changes)
            start = std::min(start, change.second - change.first);
        QVector<double> shownMs;
        for (const auto& change : changes) {
            const qint64 due = start + change.first;
            const auto paint = std::lower_bound(paints.cbegin(), paints.cend(), change.second);
            if (paint != paints.cend())
                shownMs << (*paint - due) / 1e6;
        }
        std::sort(shownMs.begin(), shownMs.end());
        if (shownMs.isEmpty())
            return std::fprintf(stderr, "no pin change was painted\n"), 1;
        std::printf("pin change to the board painted, at real time: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms "
                    "(%d changes)\n",
                    shownMs.at(shownMs.size() / 2), shownMs.at(shownMs.size() * 99 / 100), shownMs.last(), int(shownMs.size()));
    }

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
