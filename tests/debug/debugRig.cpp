/*
 * Writes a small counting program into a project, builds it with the debugger's flags and runs the
 * firmware on a simulated chip that listens for gdb. start() goes through program, debug map,
 * build, port and simulator in this order; a step that fails leaves its text for why() and returns
 * false. The map and the firmware come from the same project, so the numbers element() finds are
 * those the debugger reports. The build folder has to outlive start(), and the destructor removes
 * it once the simulator is stopped. waitForStop() turns the debugger's signals into a blocking
 * call for the tests.
 */
#include "debugRig.h"

#include "support/checkFixture.h"
#include "check/checkUnit.h"
#include "check/deviceChecks.h"
#include "support/generatorFixture.h"
#include "documents/cAlgDocument.h"
#include "documents/deviceSources.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "project/projectTree.h"
#include "sim/cAvrSimulation.h"
#include "sim/simulatorProgram.h"
#include "vpl/cAlgModel.h"
#include "check/cProjectCheck.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace checkFixture;

namespace {

// Each pass sets the direction, counts, then shows the count through the fork and the switch. From
// 0x00 the first pass counts to 1: odd sets 0x10, remainder 1 clears 0x20, giving 0x11. The second
// counts to 2: even clears 0x10, remainder 2 flips 0x40, giving 0x42. Tests predict the path from
// this, so a changed expression changes their expectations.
void buildProgram(cProject& project, const QString& platform, const QString& dir, const QString& out, int passActions,
                  int idleActions)
{
    setUp(project, {platform});
    cAlgDocument* document = addFunction(project, 0, QStringLiteral("Счёт"), PROGRAM);
    vpl::cAlgModel& d = *document->algorithmModel();
    QStandardItem* first = branchAt(d, 0);
    const QString o = out;
    appendAction(d, first, 0, QStringLiteral("Настроить"), QStringLiteral("%1 = 0xFF;").arg(dir));
    // The upper four bits are kept and the lower four wrap: 0x5F becomes 0x50.
    appendAction(d, first, 0, QStringLiteral("Прибавить"),
                 QStringLiteral("%1 = (%1 & 0xF0) | ((%1 + 1) & 0x0F);").arg(o));
    vpl::cAlgItem* fork = appendElement(d, first, 0, vpl::FORK);
    setExpression(fork, QStringLiteral("Нечётное?"), QStringLiteral("(%1 & 1) != 0").arg(o));
    appendAction(d, fork, 0, QStringLiteral("Нечёт"), QStringLiteral("%1 = %1 | 0x10;").arg(o));
    appendAction(d, fork, 1, QStringLiteral("Чёт"), QStringLiteral("%1 = %1 & ~0x10;").arg(o));
    vpl::cAlgItem* choice = appendElement(d, first, 0, vpl::SWITCH);
    setExpression(choice, QStringLiteral("Остаток"), QStringLiteral("(%1 & 0x0F) % 3").arg(o));
    // Another case is inserted so that there is one for each remainder 0, 1 and 2; the loop below
    // fills all three.
    d.insertCase(choice->child(0, 1));
    const QStringList names{QStringLiteral("Ноль"), QStringLiteral("Один"), QStringLiteral("Два")};
    const QStringList codes{QStringLiteral("%1 = %1 | 0x20;"), QStringLiteral("%1 = %1 & ~0x20;"),
                            QStringLiteral("%1 = %1 ^ 0x40;")};
    for (int i = 0; i < 3; ++i) {
        QStandardItem* c = caseAt(choice, i);
        setExpression(c, QString(), QString::number(i));
        appendAction(d, c, 0, names.at(i), codes.at(i).arg(o));
    }
    // These extra actions flip only bit 0x80, which neither the count nor the fork and switch use,
    // so the path through a pass stays the same.
    for (int i = 0; i < passActions; ++i)
        appendAction(d, first, 0, QStringLiteral("Ещё %1").arg(i + 1), QStringLiteral("%1 = %1 ^ 0x80;").arg(o));
    if (idleActions > 0) {
        cAlgDocument* idle = addFunction(project, 0, QStringLiteral("Запас"));
        vpl::cAlgModel& f = *idle->algorithmModel();
        for (int i = 0; i < idleActions; ++i)
            appendAction(f, branchAt(f, 0), 0, QStringLiteral("Запас %1").arg(i + 1), QStringLiteral("%1 = %1 ^ 0x40;").arg(o));
    }
}

} // namespace

DebugRig::DebugRig(const QString& platform, int passActions, int idleActions)
    : m_platform(platform), m_passActions(passActions), m_idleActions(idleActions)
{
}

DebugRig::~DebugRig()
{
    // The simulator goes first, since it runs the firmware that lies in the folder removed next.
    stopSimulator();
    // The path is empty when start() did not get as far as making the folder, and QDir with an
    // empty path means the current directory, which must not be removed.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool DebugRig::isAvr() const
{
    return m_platform.contains(QStringLiteral("AVR"));
}

QString DebugRig::outName() const
{
    return isAvr() ? QStringLiteral("PORT_B") : QStringLiteral("GPIOB_OUT");
}

int DebugRig::freePort()
{
    QTcpServer server;
    // Port 0 lets the system choose an unused port. The server closes on return, leaving the
    // number to the simulator; 0 means that listening failed.
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool DebugRig::start()
{
    buildProgram(m_project, m_platform, isAvr() ? QStringLiteral("DIR_B") : QStringLiteral("GPIOB_MODE"), outName(),
                 m_passActions, m_idleActions);
    QStandardItem* device = deviceItems(m_project.model()).value(0);
    const DeviceSource source = deviceSource(m_project, device);
    const CheckUnit unit = CheckUnit::make(m_project, device->text(), source);
    m_chip = unit.toolchain.chip;
    m_map = DebugMap(unit, source);
    QTemporaryDir folder;
    // The folder object ends with start(), but the simulator and gdb need the firmware afterwards,
    // so removal is left to the destructor.
    folder.setAutoRemove(false);
    m_folder = folder.path();
    QList<CheckUnit> units = deviceCheckUnits(m_project, nullptr);
    for (CheckUnit& built : units)
        built.toolchain.flags = cChipDebugger::debugFlags(built.toolchain.flags);
    cProjectCheck build;
    QSignalSpy finished(&build, &cProjectCheck::finished);
    build.startBuild(units, m_folder);
    // The project has one device, so exactly one image is expected; a timeout or any other count
    // ends with the build's problems in why().
    if (!finished.wait(120000) || build.images().size() != 1) {
        m_why = QStringLiteral("build failed: ") + describe(build.problems());
        return false;
    }
    m_firmware = QDir(build.images().first().folder).filePath(QStringLiteral("firmware.elf"));
    m_port = freePort();
    if (isAvr()) {
        m_simulation = std::make_unique<cAvrSimulation>(
            m_chip, QDir(QStringLiteral(TARVIK_AVRSIM_DIR)).filePath(QStringLiteral("tarvik_avrsim")));
        QSignalSpy ready(m_simulation.get(), &cDeviceSimulation::ready);
        SimulationOptions options;
        options.gdbPort = m_port;
        // When start() is refused, the wait for ready() is skipped; otherwise the simulator has 20
        // seconds to report.
        if (!m_simulation->start(m_firmware, options) || !ready.wait(20000)) {
            m_why = QStringLiteral("tarvik_avrsim did not start: ") + m_simulation->errorString();
            return false;
        }
        return true;
    }
    // The LM3S6965 as the window runs it: QEMU with its gdb server, held until the debugger starts it.
    QString error;
    m_simulation = cDeviceSimulation::create(m_chip, &error);
    if (!m_simulation) {
        m_why = error;
        return false;
    }
    QSignalSpy ready(m_simulation.get(), &cDeviceSimulation::ready);
    SimulationOptions options;
    options.gdbPort = m_port;
    if (!m_simulation->start(m_firmware, options) || !ready.wait(20000)) {
        m_why = QStringLiteral("qemu-system-arm did not start: ") + m_simulation->errorString();
        return false;
    }
    return true;
}

void DebugRig::stopSimulator()
{
    if (m_simulation && m_simulation->isRunning()) {
        // stop() may return before the process has ended, so the event loop runs for up to 5
        // seconds until it has.
        m_simulation->stop();
        (void)QTest::qWaitFor([this] { return !m_simulation->isRunning(); }, 5000); // simulatorRunning() tells
    }
}

bool DebugRig::simulatorRunning() const
{
    return m_simulation && m_simulation->isRunning();
}

int DebugRig::element(const QString& text) const
{
    for (const DebugElement& e : m_map.elements())
        if (e.text == text)
            return e.number;
    return 0;
}

DebugStop waitForStop(cChipDebugger& debugger, int timeoutMs)
{
    DebugStop stop;
    // Stays -1 unless a signal brings a real stop, so callers can tell a timeout from the reset
    // stop with element 0.
    stop.element = -1;
    bool got = false;
    const auto take = [&](const DebugStop& s) {
        stop = s;
        got = true;
    };
    const QMetaObject::Connection a = QObject::connect(&debugger, &cChipDebugger::paused, take);
    // The first stop after start() is announced by connected(), later ones by paused(). A debugger
    // that finishes ends the wait too, instead of using up the whole timeout.
    const QMetaObject::Connection b = QObject::connect(&debugger, &cChipDebugger::connected, take);
    (void)QTest::qWaitFor([&] { return got || debugger.state() == cChipDebugger::State::Finished; }, timeoutMs); // element -1 tells
    // Both connections write to local variables through references, so they must be cut before the
    // function returns.
    QObject::disconnect(a);
    QObject::disconnect(b);
    return stop;
}
