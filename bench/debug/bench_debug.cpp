// bench_debug: the firmware on its simulated chip under gdb, for each chip (tarvik_avrsim for
// the ATmega328P, QEMU for the LM3S6965):
//  - one element step at a 1,000-element device, from step() to the stop with its element and
//    the whole watch (parameters, locals, globals, platform registers, PC, SP, status), median
//    and 90th percentile of 200;
//  - the firmware's speed under gdb in simulated milliseconds per wall second (the runtime's
//    SYS_TICK_MS), with no breakpoint and with breakpoints asked on 100 elements that never run
//    (each chip keeps what its limit allows), against the simulator without gdb.
// Run from the repository root with QT_QPA_PLATFORM=offscreen.
#include "debug/debugRig.h"

#include "debug/cChipDebugger.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char* const chips[] = {"МК 8 бит (AVR-класс)", "МК 32 бит (Cortex-M)"};

// The next stop, waited for in an event loop of its own (QTest's waits sleep in 10 ms slices).
DebugStop nextStop(cChipDebugger& debugger)
{
    DebugStop stop;
    stop.element = -1;
    QEventLoop loop;
    const auto a = QObject::connect(&debugger, &cChipDebugger::paused, &loop, [&](const DebugStop& s) {
        stop = s;
        loop.quit();
    });
    const auto b = QObject::connect(&debugger, &cChipDebugger::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return stop;
}

bool connectTo(DebugRig& rig, cChipDebugger& debugger)
{
    if (!rig.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(rig.why()));
        return false;
    }
    debugger.start(rig.chip(), rig.firmware(), rig.map(), rig.port());
    return waitForStop(debugger).element == 0;
}

quint64 ticks(const DebugStop& stop)
{
    for (const WatchEntry& entry : stop.watch)
        if (entry.name == QLatin1String("SYS_TICK_MS"))
            return entry.value.toULongLong();
    return 0;
}

void stepFigures(const QString& platform)
{
    DebugRig rig(platform, 990);
    cChipDebugger debugger;
    if (!connectTo(rig, debugger))
        return;
    debugger.setBreakpoints({rig.element(QStringLiteral("Прибавить"))});
    debugger.resume();
    waitForStop(debugger);
    debugger.setBreakpoints({});
    QVector<qint64> times;
    int watched = 0;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        debugger.step();
        const DebugStop stop = nextStop(debugger);
        times << clock.nsecsElapsed() / 1000;
        watched = stop.watch.size();
        if (stop.element <= 0)
            std::fprintf(stderr, "a step ended outside the elements\n");
    }
    std::sort(times.begin(), times.end());
    std::printf("%s, %d elements: one element step with %d watched values: median %.1f ms, 90%% %.1f ms\n",
                qPrintable(rig.chip().name), rig.map().elements().size(), watched, times.at(times.size() / 2) / 1000.0,
                times.at(times.size() * 9 / 10) / 1000.0);
    debugger.stop();
}

// Simulated milliseconds per wall second while the firmware runs freely for two seconds.
double runSpeed(cChipDebugger& debugger)
{
    debugger.resume();
    QTest::qWait(200);
    debugger.pause();
    const quint64 from = ticks(waitForStop(debugger));
    QElapsedTimer clock;
    clock.start();
    debugger.resume();
    QTest::qWait(2000);
    debugger.pause();
    const quint64 to = ticks(waitForStop(debugger));
    return double(to - from) / (clock.elapsed() / 1000.0);
}

void speedFigures(const QString& platform)
{
    DebugRig rig(platform, 0, 100);
    cChipDebugger debugger;
    if (!connectTo(rig, debugger))
        return;
    const double bare = runSpeed(debugger);
    QSet<int> idle;
    for (const DebugElement& element : rig.map().elements())
        if (element.text.startsWith(QStringLiteral("Запас ")))
            idle << element.number;
    QString limited;
    QObject::connect(&debugger, &cChipDebugger::breakpointsLimited, [&](const QString& message) { limited = message; });
    debugger.setBreakpoints(idle);
    const double with = runSpeed(debugger);
    std::printf("%s under gdb: %.0f simulated ms/s without breakpoints, %.0f with %d asked on elements that never run "
                "(%.2f x)%s%s\n",
                qPrintable(rig.chip().name), bare, with, idle.size(), with / bare, limited.isEmpty() ? "" : "; said: ",
                qPrintable(limited));
    debugger.stop();
    rig.stopSimulator();
    if (!rig.isAvr())
        return;
    // The same firmware on the simulator without gdb.
    QProcess plain;
    QElapsedTimer clock;
    clock.start();
    plain.start(QStringLiteral(TARVIK_AVRSIM_DIR "/tarvik_avrsim"), {QStringLiteral("--time"), QStringLiteral("20"), rig.firmware()});
    plain.closeWriteChannel();
    while (plain.state() != QProcess::NotRunning) {
        plain.waitForReadyRead(100);
        plain.readAll();
    }
    std::printf("%s without gdb: %.0f simulated ms/s\n", qPrintable(rig.chip().name), 20000.0 / (clock.elapsed() / 1000.0));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TARVIK_PLATFORMS"))
        qputenv("TARVIK_PLATFORMS", QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("etc/platforms.xml"))));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    for (const char* chip : chips) {
        stepFigures(QString::fromUtf8(chip));
        speedFigures(QString::fromUtf8(chip));
    }
    return 0;
}
