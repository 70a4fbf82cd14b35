/*
 * Drives gdb against real firmware in a simulator and checks what the debugger reports: stops,
 * steps, watched values, writes, pauses and endings. A test that needs a chip makes its own rig,
 * and connect() brings the debugger to the reset stop. From there a request such as resume() or
 * step() is followed by waitForStop(), because the next request expects a chip that stands still.
 * The rig is declared before the debugger, so the debugger is destroyed first, while its simulator
 * still exists. Tests that use chips_data() run once for each simulated chip.
 */
#include "debugRig.h"

#include "debug/cChipDebugger.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

const char* const avr = "МК 8 бит (AVR-класс)";
const char* const cortex = "МК 32 бит (Cortex-M)";

// The pointer leads into the stop's own list, so it holds only while that DebugStop lives and is
// not assigned anew. Null means there is no such entry.
const WatchEntry* entryNamed(const DebugStop& stop, const QString& name)
{
    for (const WatchEntry& entry : stop.watch)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The port's value as the watch shows it (a decimal or 0x number).
uint portValue(const DebugStop& stop, const QString& name)
{
    // Base 0 accepts both "12" and "0x0C". A missing entry gives 0xFFFFFFFF, whose low four bits
    // read as 15.
    const WatchEntry* entry = entryNamed(stop, name);
    return entry ? entry->value.toUInt(nullptr, 0) : 0xFFFFFFFFu;
}

} // namespace

// The firmware of a small counting program on each simulated chip, driven through gdb.
class tst_chipdebugger : public QObject
{
    Q_OBJECT

private slots:
    // QtTest does not run a slot whose name ends in _data as a test, and it finds a test's rows by
    // that test's name. Hence the small forwarding slots below, which all lead here.
    void chips_data();
    void breakpointInLoopStopsEachPass_data() { chips_data(); }
    void breakpointInLoopStopsEachPass();
    void stepsGoElementByElement_data() { chips_data(); }
    void stepsGoElementByElement();
    void watchShowsPlatformVariableAfterItsElement_data() { chips_data(); }
    void watchShowsPlatformVariableAfterItsElement();
    void writtenValueReachesTheChip_data() { chips_data(); }
    void writtenValueReachesTheChip();
    void pauseAndContinue_data() { chips_data(); }
    void pauseAndContinue();
    void stopWhilePausedLeavesNoProcess_data() { chips_data(); }
    void stopWhilePausedLeavesNoProcess();
    void simulatorThatDiesIsSaid_data() { chips_data(); }
    void simulatorThatDiesIsSaid();
    void breakpointsOverTheLimitAreSaid();
    void missingDebuggerNamesItsPackage_data();
    void missingDebuggerNamesItsPackage();

private:
    // Starts the rig and a connected debugger; skips when a tool is missing.
    bool connect(DebugRig& rig, cChipDebugger& debugger);
};

void tst_chipdebugger::chips_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("ATmega328P on simavr") << QString::fromUtf8(avr);
    QTest::newRow("LM3S6965 on QEMU") << QString::fromUtf8(cortex);
}

bool tst_chipdebugger::connect(DebugRig& rig, cChipDebugger& debugger)
{
    if (!rig.start()) {
        qWarning("%s", qPrintable(rig.why()));
        return false;
    }
    // The reason for a failure goes to the log, since the caller learns only true or false.
    QObject::connect(&debugger, &cChipDebugger::failed, [](const QString& m) { qWarning("failed: %s", qPrintable(m)); });
    debugger.start(rig.chip(), rig.firmware(), rig.map(), rig.port());
    const DebugStop reset = waitForStop(debugger);
    // Element 0 is the stop at reset, before the program has entered its diagram. A timeout gives
    // -1 and is refused, as is a debugger that has already finished.
    return reset.element == 0 && debugger.state() == cChipDebugger::State::Paused;
}

void tst_chipdebugger::breakpointInLoopStopsEachPass()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    const int add = rig.element(QStringLiteral("Прибавить"));
    // element() gives 0 for an unknown text, and a breakpoint on that would never be met.
    QVERIFY(add > 0);
    debugger.setBreakpoints({add});
    uint previous = 0;
    for (int pass = 0; pass < 4; ++pass) {
        debugger.resume();
        const DebugStop stop = waitForStop(debugger);
        QCOMPARE(stop.reason, DebugStop::Reason::Breakpoint);
        QCOMPARE(stop.element, add);
        // The stop comes before the element runs, so this is still the count of the pass before.
        const uint count = portValue(stop, rig.outName()) & 0x0F;
        // The first stop has nothing to be compared with. From then on the count grows by one per
        // pass and wraps from 15 to 0.
        if (pass > 0)
            QCOMPARE(count, (previous + 1) & 0x0F);
        previous = count;
    }
}

void tst_chipdebugger::stepsGoElementByElement()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    const int add = rig.element(QStringLiteral("Прибавить"));
    debugger.setBreakpoints({add});
    debugger.resume();
    DebugStop stop = waitForStop(debugger);
    QCOMPARE(stop.element, add);
    // With the breakpoint left in place, the step that reaches "Прибавить" could be reported as a
    // breakpoint stop and fail the reason check below.
    debugger.setBreakpoints({});
    // Six passes: the fork goes both ways, the switch takes each of its cases.
    QStringList seen;
    QStringList expected;
    uint count = portValue(stop, rig.outName()) & 0x0F;
    const QStringList cases{QStringLiteral("Ноль"), QStringLiteral("Один"), QStringLiteral("Два")};
    const QSet<QString> named{QStringLiteral("Прибавить"), QStringLiteral("Нечётное?"), QStringLiteral("Нечёт"),
                              QStringLiteral("Чёт"), QStringLiteral("Остаток"), QStringLiteral("Настроить"),
                              cases.at(0), cases.at(1), cases.at(2)};
    for (int pass = 0; pass < 6; ++pass) {
        // The count was read before the add ran, so it is raised first. From 0 the passes expect 1
        // with "Нечёт" and "Один", 2 with "Чёт" and "Два", 3 with "Нечёт" and "Ноль". The list
        // ends each pass with the first two actions of the next one.
        count = (count + 1) & 0x0F;
        expected << QStringLiteral("Нечётное?") << (count & 1 ? QStringLiteral("Нечёт") : QStringLiteral("Чёт"))
                 << QStringLiteral("Остаток") << cases.at(int(count % 3)) << QStringLiteral("Настроить")
                 << QStringLiteral("Прибавить");
    }
    // Six names in each of six passes make 36. A step that does not end comes back as a reset stop
    // and fails the reason check, so the loop cannot wait forever.
    while (seen.size() < expected.size()) {
        debugger.step();
        stop = waitForStop(debugger);
        QCOMPARE(stop.reason, DebugStop::Reason::Step);
        const DebugElement* element = rig.map().element(stop.element);
        QVERIFY2(element, qPrintable(QStringLiteral("a step ended outside every element, line %1").arg(stop.line)));
        // The branch's end and the title are elements too; only these are checked.
        if (named.contains(element->text))
            seen << element->text;
    }
    QCOMPARE(seen, expected);
}

void tst_chipdebugger::watchShowsPlatformVariableAfterItsElement()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    debugger.setBreakpoints({rig.element(QStringLiteral("Прибавить"))});
    debugger.resume();
    // Kept in a variable of its own because port points into it and is read again after the step.
    const DebugStop before = waitForStop(debugger);
    const WatchEntry* port = entryNamed(before, rig.outName());
    QVERIFY(port);
    QCOMPARE(port->group, WatchEntry::Group::Platform);
    debugger.step();
    const DebugStop after = waitForStop(debugger);
    QCOMPARE(after.element, rig.element(QStringLiteral("Нечётное?")));
    const WatchEntry* changed = entryNamed(after, rig.outName());
    QVERIFY(changed);
    // Only the low four bits hold the count; masking after the addition lets 15 turn into 0.
    QCOMPARE(changed->value.toUInt(nullptr, 0) & 0x0F, (port->value.toUInt(nullptr, 0) + 1) & 0x0F);
    QVERIFY(changed->changed);
    const WatchEntry* direction = entryNamed(after, rig.isAvr() ? QStringLiteral("DIR_B") : QStringLiteral("GPIOB_MODE"));
    QVERIFY(direction);
    // The direction was set before the first stop and this step does not touch it. An entry is
    // marked only if its value differs from the previous stop, not because it was read again.
    QVERIFY(!direction->changed);
    // The chip's own registers, in a group of their own, with the program counter moved on.
    QStringList registers;
    for (const WatchEntry& entry : after.watch)
        if (entry.group == WatchEntry::Group::Registers)
            registers << entry.name;
    QCOMPARE(registers.size(), 3);
    // The program counter is taken to be the first of the three registers, so their order matters
    // here.
    const WatchEntry* pc = entryNamed(after, registers.first());
    QVERIFY(pc && pc->changed);
}

void tst_chipdebugger::writtenValueReachesTheChip()
{
    QFETCH(QString, platform);
    // Declared before the rig, because the lambda below writes to it by reference for as long as
    // the rig's simulation sends signals.
    QList<QPair<QString, int>> pins;
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    if (rig.simulation())
        QObject::connect(rig.simulation(), &cDeviceSimulation::pinChanged,
                         [&](qint64, const QString& pin, int level) { pins << qMakePair(pin, level); });
    const int fork = rig.element(QStringLiteral("Нечётное?"));
    // The stop lies before the fork reads the port, so a value written here decides which branch
    // is taken.
    debugger.setBreakpoints({fork});
    debugger.resume();
    const DebugStop stop = waitForStop(debugger);
    QCOMPARE(stop.element, fork);
    QSignalSpy written(&debugger, &cChipDebugger::valueWritten);
    QSignalSpy refused(&debugger, &cChipDebugger::writeFailed);

    // Memory: the runtime's millisecond count, read back at the next stop.
    const WatchEntry* ticks = entryNamed(stop, QStringLiteral("SYS_TICK_MS"));
    QVERIFY(ticks);
    // The diagrams' truth values are numbers to the chip.
    debugger.writeValue(*ticks, QStringLiteral("ИСТИНА"));
    QVERIFY(written.wait(5000));
    // The signal's second argument is the value now in place: the word for true has become 1.
    QCOMPARE(written.last().at(1).toString(), QStringLiteral("1"));
    // 40000 is above 32767, so a signed 16-bit reading along the way would return it as a negative
    // number.
    debugger.writeValue(*ticks, QStringLiteral("40000"));
    QVERIFY(written.wait(5000));
    QCOMPARE(written.last().at(1).toString(), QStringLiteral("40000"));

    const WatchEntry* port = entryNamed(stop, rig.outName());
    QVERIFY(port);
    // 0x0C sets bits 2 and 3 and leaves bit 0 clear, so the fork's test for odd is false.
    debugger.writeValue(*port, QStringLiteral("0x0C"));
    if (rig.isAvr()) {
        QVERIFY(written.wait(5000));
    } else {
        // A device register on QEMU cannot be written by the debugger: said, not pretended.
        QCOMPARE(refused.count(), 1);
        // There is no wait before these checks: the refusal has to arrive before writeValue()
        // returns.
        QVERIFY(refused.last().first().toString().contains(QStringLiteral("только в память")));
    }
    debugger.step();
    const DebugStop next = waitForStop(debugger);
    const quint64 now = entryNamed(next, QStringLiteral("SYS_TICK_MS"))->value.toULongLong();
    // The chip's clock goes on during the step, so the count may have grown, but by less than a
    // second.
    QVERIFY2(now >= 40000 && now < 41000, qPrintable(QString::number(now)));
    if (rig.isAvr()) {
        // The fork read the value written: even, so the step went to "Чёт"; the port's next
        // write by the firmware puts PB2 and PB3 on the pins.
        QCOMPARE(rig.map().element(next.element)->text, QStringLiteral("Чёт"));
        // The fork only reads the port, so the written bits are still there until the next action
        // runs.
        QCOMPARE(portValue(next, rig.outName()) & 0x0F, 0x0Cu);
        debugger.step();
        QCOMPARE(waitForStop(debugger).reason, DebugStop::Reason::Step);
        // The levels are reported by the simulator on its own channel and may arrive after the
        // debugger's stop, so they are waited for.
        QTRY_VERIFY(pins.contains(qMakePair(QStringLiteral("B2"), 1)) && pins.contains(qMakePair(QStringLiteral("B3"), 1)));
    }
    const int refusals = refused.count();
    // The text begins with a digit but is not a number as a whole, and it is refused at once,
    // adding one writeFailed(). ticks still points into the first stop, which is why that variable
    // is not reused for the later one.
    debugger.writeValue(*ticks, QStringLiteral("1; -gdb-exit"));
    QCOMPARE(refused.count(), refusals + 1);
    QVERIFY(refused.last().first().toString().contains(QStringLiteral("введите число")));
}

void tst_chipdebugger::pauseAndContinue()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    QSignalSpy resumed(&debugger, &cChipDebugger::resumed);
    debugger.resume();
    // The chip must be known to run before it is asked to pause.
    QVERIFY(resumed.wait(5000));
    QTest::qWait(200);
    debugger.pause();
    const DebugStop first = waitForStop(debugger);
    QCOMPARE(first.reason, DebugStop::Reason::Pause);
    QVERIFY(!first.watch.isEmpty());
    debugger.resume();
    QVERIFY(resumed.wait(5000));
    // The chip runs for a while between the pauses, so that its millisecond count can grow
    // measurably.
    QTest::qWait(200);
    debugger.pause();
    const DebugStop second = waitForStop(debugger);
    QCOMPARE(second.reason, DebugStop::Reason::Pause);
    // The firmware went on between the pauses: its millisecond count grew.
    const WatchEntry* before = entryNamed(first, QStringLiteral("SYS_TICK_MS"));
    const WatchEntry* after = entryNamed(second, QStringLiteral("SYS_TICK_MS"));
    QVERIFY(before && after);
    QVERIFY2(after->value.toULongLong() > before->value.toULongLong(), qPrintable(before->value + " " + after->value));
}

void tst_chipdebugger::stopWhilePausedLeavesNoProcess()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    debugger.setBreakpoints({rig.element(QStringLiteral("Остаток"))});
    debugger.resume();
    QCOMPARE(waitForStop(debugger).reason, DebugStop::Reason::Breakpoint);
    // The process number is taken while gdb still runs; it is needed after the end to look the
    // process up.
    const qint64 gdb = debugger.processId();
    QVERIFY(gdb > 0);
    QSignalSpy finished(&debugger, &cChipDebugger::finished);
    QSignalSpy failed(&debugger, &cChipDebugger::failed);
    debugger.stop();
    QVERIFY(finished.wait(5000));
    // An end that was asked for is not reported as a failure.
    QCOMPARE(failed.count(), 0);
    rig.stopSimulator();
    QVERIFY(!rig.simulatorRunning());
    // On Linux the entry under /proc stays until the ended process has been collected by its
    // parent, so its absence shows that no zombie is left either.
    QTRY_VERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(gdb)));
}

void tst_chipdebugger::simulatorThatDiesIsSaid()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    QSignalSpy resumed(&debugger, &cChipDebugger::resumed);
    QSignalSpy failed(&debugger, &cChipDebugger::failed);
    QSignalSpy finished(&debugger, &cChipDebugger::finished);
    debugger.resume();
    QVERIFY(resumed.wait(5000));
    // The simulator is ended while the chip runs, so the debugger has to notice the loss by
    // itself.
    rig.stopSimulator();
    // Said while the simulator was being waited for, or later.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // However the loss is noticed, it may be reported only once.
    QCOMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(QStringLiteral("симулятор")), qPrintable(message));
    QCOMPARE(debugger.state(), cChipDebugger::State::Finished);
}

void tst_chipdebugger::breakpointsOverTheLimitAreSaid()
{
    DebugRig rig(QString::fromUtf8(cortex));
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    QSet<int> all;
    for (const DebugElement& element : rig.map().elements())
        all << element.number;
    const int limit = cChipDebugger::breakpointLimit(rig.chip());
    // The program must have more elements than the chip has breakpoints, or the limit would not be
    // reached.
    QVERIFY(all.size() > limit);
    QSignalSpy limited(&debugger, &cChipDebugger::breakpointsLimited);
    debugger.setBreakpoints(all);
    // The signal has to come from within setBreakpoints(), as nothing waits for it here.
    QCOMPARE(limited.count(), 1);
    QVERIFY(limited.first().first().toString().contains(QString::number(limit)));
    // It still stops, on one of the kept ones.
    debugger.resume();
    const DebugStop stop = waitForStop(debugger);
    QCOMPARE(stop.reason, DebugStop::Reason::Breakpoint);
    // The elements with the lowest numbers are kept, from 1 up to the limit.
    QVERIFY(stop.element >= 1 && stop.element <= limit);
}

void tst_chipdebugger::missingDebuggerNamesItsPackage_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("package");
    QTest::newRow("AVR") << "atmega328p" << "gdb-avr";
    QTest::newRow("Cortex-M") << "lm3s6965" << "gdb-multiarch";
}

void tst_chipdebugger::missingDebuggerNamesItsPackage()
{
    QFETCH(QString, runtime);
    QFETCH(QString, package);
    PlatformChip chip;
    // Only the runtime is filled in; the package named in the message has to follow from it.
    chip.runtime = runtime;
    cChipDebugger debugger;
    // No program of this name exists, so starting gdb is what fails, and no simulator is needed.
    debugger.setProgram(QStringLiteral("tarvik-no-such-gdb"));
    QSignalSpy failed(&debugger, &cChipDebugger::failed);
    QSignalSpy finished(&debugger, &cChipDebugger::finished);
    debugger.start(chip, QStringLiteral("/nonexistent/firmware.elf"), DebugMap(), 1);
    // wait() counts only signals sent after it is called, so finished() has to come through the
    // event loop and not from inside start().
    QVERIFY(finished.wait(5000));
    QCOMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(package) && message.contains(QStringLiteral("Установите")), qPrintable(message));
    QCOMPARE(debugger.state(), cChipDebugger::State::Finished);
}

QTEST_MAIN(tst_chipdebugger)
#include "tst_chipdebugger.moc"
