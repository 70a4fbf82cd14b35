#include "debugRig.h"

#include "debug/cChipDebugger.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const char* const avr = "МК 8 бит (AVR-класс)";
const char* const cortex = "МК 32 бит (Cortex-M)";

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
    const WatchEntry* entry = entryNamed(stop, name);
    return entry ? entry->value.toUInt(nullptr, 0) : 0xFFFFFFFFu;
}

} // namespace

// The firmware of a small counting program on each simulated chip, driven through gdb.
class tst_chipdebugger : public QObject
{
    Q_OBJECT

private slots:
    void chips_data();
    void breakpointInLoopStopsEachPass_data() { chips_data(); }
    void breakpointInLoopStopsEachPass();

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
    QObject::connect(&debugger, &cChipDebugger::failed, [](const QString& m) { qWarning("failed: %s", qPrintable(m)); });
    debugger.start(rig.chip(), rig.firmware(), rig.map(), rig.port());
    const DebugStop reset = waitForStop(debugger);
    return reset.element == 0 && debugger.state() == cChipDebugger::State::Paused;
}

void tst_chipdebugger::breakpointInLoopStopsEachPass()
{
    QFETCH(QString, platform);
    DebugRig rig(platform);
    cChipDebugger debugger;
    QVERIFY(connect(rig, debugger));
    const int add = rig.element(QStringLiteral("Прибавить"));
    QVERIFY(add > 0);
    debugger.setBreakpoints({add});
    uint previous = 0;
    for (int pass = 0; pass < 4; ++pass) {
        debugger.resume();
        const DebugStop stop = waitForStop(debugger);
        QCOMPARE(stop.reason, DebugStop::Reason::Breakpoint);
        QCOMPARE(stop.element, add);
        const uint count = portValue(stop, rig.outName()) & 0x0F;
        if (pass > 0)
            QCOMPARE(count, (previous + 1) & 0x0F);
        previous = count;
    }
}

QTEST_MAIN(tst_chipdebugger)
#include "tst_chipdebugger.moc"
