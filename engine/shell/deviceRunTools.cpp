/*
 * Builds a project device's firmware and runs it on a simulated board, with the serial monitor,
 * board and signal docks showing the run. start() either hands an unchanged earlier build straight
 * to run(), or puts the device name in m_device and begins a build whose queued finished signal
 * brings built(), which then calls run(). A non-empty m_device therefore means "a build is
 * awaited" and blocks further starts. run() replaces the objects of the previous run, wires the
 * new simulation to the docks and starts it; ended() reports its end but leaves the last results
 * on view.
 */
#include "deviceRunTools.h"

#include "cMainWindow.h"
#include "deviceRunWatch.h"
#include "codegen/identifierScope.h"
#include "documents/deviceSources.h"
#include "project/projectTree.h"
#include "sim/cChipVariables.h"
#include "sim/cFirmwareCodeMap.h"
#include "sim/firmwareElf.h"
#include "check/cProjectCheck.h"
#include "check/checkSnapshot.h"
#include "check/deviceChecks.h"
#include "documents/cProject.h"
#include "project/platformCatalogue.h"
#include "sim/cBoardState.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cSignalRecorder.h"
#include "sim/cSignalStore.h"
#include "sim_view/cBoardView.h"
#include "sim_view/cSerialMonitor.h"
#include "sim_view/cSignalView.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QDebug>
#include <QInputDialog>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

// Milliseconds a message stays in the status bar.
const int statusTimeout = 5000;

} // namespace

DeviceRunTools::DeviceRunTools(cMainWindow* window, QToolBar* toolBar)
    : QObject(window)
    , m_window(window)
    , m_run(new QAction(window->style()->standardIcon(QStyle::SP_MediaSeekForward), tr("Запустить на устройстве"), this))
    , m_stop(new QAction(window->style()->standardIcon(QStyle::SP_MediaStop), tr("Стоп"), this))
    , m_speeds(new QActionGroup(this))
{
    m_run->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_F5));
    m_run->setToolTip(tr("Собрать прошивку и запустить её на симуляторе платы устройства (Ctrl+F5)"));
    m_stop->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_F5));
    m_stop->setToolTip(tr("Остановить симулятор устройства (Ctrl+Shift+F5)"));
    m_stop->setObjectName(QStringLiteral("deviceStopAction"));
    connect(m_run, &QAction::triggered, this, &DeviceRunTools::start);
    connect(m_stop, &QAction::triggered, this, &DeviceRunTools::stop);
    QMenu* menu = window->menuFor(tr("Запуск"));
    menu->addSeparator();
    menu->addAction(m_run);
    menu->addAction(m_stop);
    buildSpeeds(menu);
    if (toolBar) {
        // After the host run's buttons, before the spacer that keeps "О программе" at the right.
        const QList<QAction*> actions = toolBar->actions();
        // A tool bar with fewer than two actions has no such neighbour; with null, Qt appends the
        // separator and the buttons at the end.
        QAction* before = actions.size() >= 2 ? actions.at(actions.size() - 2) : nullptr;
        toolBar->insertSeparator(before);
        toolBar->insertActions(before, {m_run, m_stop});
    }
    buildDock();
    // Queued: after the window has said what the build made.
    connect(window->projectCheck(), &cProjectCheck::finished, this, &DeviceRunTools::built, Qt::QueuedConnection);
    connect(window->project(), &cProject::projectSetUp, this, &DeviceRunTools::updateActions);
    updateActions();
}

DeviceRunTools::~DeviceRunTools()
{
    // m_simulation is destroyed only after this body, when members declared below it are already
    // gone. A finished signal sent from there would reach ended() in a half-destroyed object.
    if (m_simulation)
        m_simulation->disconnect(this);
}

QDockWidget* DeviceRunTools::addDock(const QString& title, const QString& name, QWidget* widget, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(title, m_window);
    // QMainWindow::saveState() and restoreState() know a dock by its object name, so each name
    // must be unique and keep its spelling, or a saved layout no longer finds the dock.
    dock->setObjectName(name);
    dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    dock->setWidget(widget);
    m_window->addDockWidget(area, dock);
    dock->hide();
    // With the other panels, before the diagram's own entries.
    QMenu* view = m_window->menuFor(tr("Вид"));
    // The first separator ends the group of panels. If the menu has none, null makes
    // insertAction() append the entry.
    QAction* before = nullptr;
    for (QAction* action : view->actions())
        if (action->isSeparator()) {
            before = action;
            break;
        }
    QAction* toggle = dock->toggleViewAction();
    toggle->setText(title);
    view->insertAction(before, toggle);
    return dock;
}

void DeviceRunTools::buildDock()
{
    m_monitor = new cSerialMonitor(m_window);
    m_monitorDock = addDock(tr("Монитор порта"), QStringLiteral("serialMonitorDockWidget"), m_monitor, Qt::BottomDockWidgetArea);
    // Lines sent while nothing runs are dropped, not kept for the next run.
    connect(m_monitor, &cSerialMonitor::sendRequested, this, [this](const QByteArray& bytes) {
        if (isRunning())
            m_simulation->sendUart(bytes);
    });
    // Created without a parent: the scroll area takes ownership in setWidget().
    m_boardView = new cBoardView;
    auto* scroll = new QScrollArea(m_window);
    scroll->setWidget(m_boardView);
    scroll->setWidgetResizable(true);
    m_boardDock = addDock(tr("Плата"), QStringLiteral("boardDockWidget"), scroll, Qt::RightDockWidgetArea);
    m_signalView = new cSignalView(m_window);
    m_signalsDock = addDock(tr("Сигналы"), QStringLiteral("signalsDockWidget"), m_signalView, Qt::BottomDockWidgetArea);
    // Under the diagram, one at a time: what the UART says or what the pins did.
    m_window->tabifyDockWidget(m_monitorDock, m_signalsDock);
}

void DeviceRunTools::buildSpeeds(QMenu* menu)
{
    QMenu* speeds = menu->addMenu(tr("Скорость устройства"));
    const QList<QPair<QString, SimulationOptions::Speed>> choices{
        {tr("Как можно быстрее"), SimulationOptions::Speed::Fastest},
        {tr("Реальное время"), SimulationOptions::Speed::RealTime},
        {tr("×0.1"), SimulationOptions::Speed::Tenth},
        {tr("×0.01"), SimulationOptions::Speed::Hundredth}};
    for (const auto& choice : choices) {
        QAction* action = speeds->addAction(choice.first);
        action->setCheckable(true);
        // The enum travels as an int in the action's data; chosenSpeed() reads it back, and its
        // callers cast it to Speed again.
        action->setData(int(choice.second));
        action->setChecked(choice.second == SimulationOptions::Speed::RealTime);
        // A QActionGroup is exclusive by default, which keeps one speed checked at a time.
        m_speeds->addAction(action);
    }
    // While idle a choice needs no action, as run() and startWatch() read the checked speed
    // themselves. During a run it has to reach both the simulation and the watch.
    connect(m_speeds, &QActionGroup::triggered, this, [this] {
        if (!isRunning())
            return;
        m_simulation->setSpeed(SimulationOptions::Speed(chosenSpeed()));
        // A run under gdb has no watch.
        if (m_watch)
            m_watch->setSlow(slowSpeedChosen());
    });
}

QList<QAction*> DeviceRunTools::speedActions() const
{
    return m_speeds->actions();
}

int DeviceRunTools::chosenSpeed() const
{
    // Real time is also the fallback if no action is checked, the same speed that buildSpeeds()
    // checks at first.
    return m_speeds->checkedAction() ? m_speeds->checkedAction()->data().toInt() : int(SimulationOptions::Speed::RealTime);
}

bool DeviceRunTools::slowSpeedChosen() const
{
    const auto speed = SimulationOptions::Speed(chosenSpeed());
    return speed == SimulationOptions::Speed::Tenth || speed == SimulationOptions::Speed::Hundredth;
}

bool DeviceRunTools::isRunning() const
{
    // The simulation object is kept after its run ends, so the pointer alone does not tell that
    // something runs.
    return m_simulation && m_simulation->isRunning();
}

void DeviceRunTools::updateActions()
{
    const bool project = m_window->project()->projectType() == cProject::Type::Project;
    // The run action is off from the moment a build is awaited until built() clears m_device, and
    // again while the simulation runs.
    m_run->setEnabled(project && !isRunning() && m_device.isEmpty());
    m_stop->setEnabled(isRunning());
}

void DeviceRunTools::start()
{
    // built() takes the next finished check as the awaited one, whatever started it. Starting
    // during another check would let that check's end be mistaken for this device's build.
    if (isRunning() || !m_device.isEmpty() || m_window->projectCheck()->isRunning())
        return;
    const QString device = chooseDevice(m_window, tr("Запустить на устройстве"),
                                        tr("Ни одно устройство проекта нельзя запустить: у их платформ нет "
                                           "симулятора платы"));
    if (device.isEmpty())
        return;
    if (runIfBuilt(device))
        return;
    // Set before the build is asked for, so that built() knows which device to run when the signal
    // arrives.
    m_device = device;
    m_window->buildFirmware();
    // No build began (an unsaved project says why in the status bar).
    if (!m_window->projectCheck()->isRunning()) {
        // With no build there is no finished signal to clear the name, and a name left here would
        // block every later start.
        m_device.clear();
        return;
    }
    m_monitor->clear();
    m_monitor->setStatus(tr("Сборка «%1»…").arg(device));
    showDocks();
    updateActions();
}

QString DeviceRunTools::chooseDevice(cMainWindow* window, const QString& title, const QString& none)
{
    QStringList devices;
    // Only platforms whose chip names a simulator count, and a platform listed twice is offered
    // once.
    for (const QString& platform : window->hostPlatforms())
        if (!platformToolchain(platform).chip.simulator.isEmpty() && !devices.contains(platform))
            devices << platform;
    if (devices.isEmpty()) {
        window->statusBar()->showMessage(none, statusTimeout);
        return QString();
    }
    if (devices.size() == 1)
        return devices.first();
    bool ok = true;
    const QString device = QInputDialog::getItem(window, title, tr("Устройство:"), devices, 0, false, &ok);
    // The text returned does not tell a cancel from a choice, only ok does. A cancel gives an
    // empty name, which start() treats like having no device.
    return ok ? device : QString();
}

void DeviceRunTools::showDocks()
{
    // The order matters: signals and monitor share one tab area, and the one raised later ends in
    // front, so a run opens on the monitor.
    for (QDockWidget* dock : {m_signalsDock, m_monitorDock, m_boardDock}) {
        dock->show();
        dock->raise();
    }
}

QString DeviceRunTools::unitKey(const CheckUnit& unit)
{
    // Compiler, compile flags, link flags and source text, one after another: flags "-Os" and "-g"
    // give the line "-Os -g". A change in one of them gives another key and so a new build. The
    // device is not part of the key, because m_built is already keyed by it.
    return QStringList{unit.toolchain.compiler, unit.toolchain.flags.join(QLatin1Char(' ')),
                       unit.toolchain.linkFlags.join(QLatin1Char(' ')), unit.text}
        .join(QLatin1Char('\n'));
}

// As an IDE does: the firmware is built again only when what it is made from changed (or its file
// did), so a second run of an unchanged device starts at once.
bool DeviceRunTools::runIfBuilt(const QString& device)
{
    const auto built = m_built.constFind(device);
    // A deleted firmware file has an invalid modification time, which differs from the stored
    // stamp, so it leads to a build just as a rewritten file does.
    if (built == m_built.constEnd() || QFileInfo(built->firmware).lastModified() != built->stamp)
        return false;
    // The unit is generated afresh from the project as it is now, unsaved compilation results
    // playing no part, and its key is compared with that of the last build.
    for (const CheckUnit& unit : prepareCheck(deviceCheckSnapshots(*m_window->project(), device)).units) {
        if (unit.device != device || unitKey(unit) != built->unitKey)
            continue;
        m_monitor->clear();
        // The docks are shown before run(), which widens the board dock only if it is visible.
        showDocks();
        run(device, built->firmware, unit);
        updateActions();
        // True means that no build is needed, even if the simulator then failed to start: run()
        // has reported that itself, and building again would not help.
        return true;
    }
    return false;
}

void DeviceRunTools::built(bool cancelled)
{
    // Every finished check arrives here; without a waiting device it was not started for a run.
    if (m_device.isEmpty())
        return;
    const QString device = m_device;
    // Cleared before the outcome is looked at, so that a cancelled or failed build also frees the
    // run action.
    m_device.clear();
    updateActions();
    if (cancelled) {
        m_monitor->setStatus(tr("Сборка прервана"));
        return;
    }
    CheckUnit unit;
    for (const CheckUnit& built : m_window->projectCheck()->units())
        if (built.device == device)
            unit = built;
    // The first file of the device's image is the one run. Its key and modification time are
    // stored with it, which is what lets runIfBuilt() skip the next build.
    for (const FirmwareImage& image : m_window->projectCheck()->images())
        if (image.device == device && !image.files.isEmpty()) {
            const QString firmware = QDir(image.folder).filePath(image.files.first());
            m_built.insert(device, Built{unitKey(unit), firmware, QFileInfo(firmware).lastModified()});
            run(device, firmware, unit);
            return;
        }
    // Reached when the check ended without an image for this device.
    m_monitor->setStatus(tr("Прошивка «%1» не собрана: ошибки в «Проблемы»").arg(device));
}

void DeviceRunTools::runWithGdb(const QString& device, const QString& firmware, int gdbPort)
{
    if (isRunning() || !m_device.isEmpty())
        return;
    m_monitor->clear();
    showDocks();
    // The empty unit is enough because only startWatch() reads it, and run() skips that for a
    // nonzero port. The port must therefore not be 0 here.
    run(device, firmware, CheckUnit(), gdbPort);
}

void DeviceRunTools::run(const QString& device, const QString& firmware, const CheckUnit& unit, int gdbPort)
{
    const PlatformChip chip = platformToolchain(device).chip;
    QString error;
    m_simulation = cDeviceSimulation::create(chip, &error);
    if (!m_simulation) {
        m_monitor->setStatus(error);
        m_window->statusBar()->showMessage(error, statusTimeout);
        return;
    }
    cDeviceSimulation* simulation = m_simulation.get();
    // Both views let go of the old run first. The old recorder was given a pointer to the old
    // store, so it is destroyed before the store is replaced below.
    m_boardView->setBoard(nullptr);
    m_signalView->setStore(nullptr, QString());
    m_recorder.reset();
    m_watch.reset();
    // The assignment destroys the old board, whose destroyed signal sets the view's board to null.
    // The new board must be given to the view after this line, or that signal would blank it
    // again.
    m_board = std::make_unique<cBoardState>(chip);
    m_board->attach(simulation);
    m_boardView->setBoard(m_board.get());
    // The dock's first width is the window's guess: room for the whole board when it can have it.
    if (auto* scroll = qobject_cast<QScrollArea*>(m_boardDock->widget())) {
        // At most half the window: the diagram keeps its room, and the board scrolls.
        const int whole = qMin(m_boardView->sizeHint().width() + 2 * scroll->frameWidth()
                                   + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                               m_window->width() / 2);
        // Only ever widens: a dock the user has made wider, floated or closed is left as it is.
        if (m_boardDock->isVisible() && !m_boardDock->isFloating() && scroll->width() < whole)
            m_window->resizeDocks({m_boardDock}, {whole}, Qt::Horizontal);
    }
    m_store = std::make_unique<cSignalStore>();
    m_recorder = std::make_unique<cSignalRecorder>(simulation, m_store.get());
    // Inputs given on the board are passed to the recorder as well, so they come into the
    // recording with the rest.
    connect(m_board.get(), &cBoardState::inputGiven, m_recorder.get(), &cSignalRecorder::inputSet);
    m_signalView->setStore(m_store.get(), chip.name);
    // The views let go of what they show when it goes (a new run, or this object with the window);
    // a view the window took down first has lost these connections already.
    connect(m_board.get(), &QObject::destroyed, m_boardView, [view = m_boardView] { view->setBoard(nullptr); });
    connect(m_recorder.get(), &QObject::destroyed, m_signalView, [view = m_signalView] { view->setStore(nullptr, QString()); });
    m_signalView->setLive(true);
    // Connected before start(), so that nothing the simulation sends from its first moment is
    // missed.
    connect(simulation, &cDeviceSimulation::uartReceived, m_monitor, &cSerialMonitor::receive);
    connect(simulation, &cDeviceSimulation::uartBaudChanged, m_monitor, &cSerialMonitor::setBaud);
    connect(simulation, &cDeviceSimulation::finished, this,
            [this](cDeviceSimulation::End end, qint64, const QString& message) { ended(int(end), message); });
    SimulationOptions options;
    options.speed = SimulationOptions::Speed(chosenSpeed());
    options.gdbPort = gdbPort;
    // On failure the simulation object stays, not running, and supplies the error text.
    if (!simulation->start(firmware, options)) {
        m_monitor->setStatus(simulation->errorString());
        return;
    }
    // Under the debugger its stops frame the element and fill "Переменные".
    if (!gdbPort)
        startWatch(device, firmware, unit);
    m_monitor->setStatus(tr("«%1» работает на симуляторе: %2, %3").arg(device, chip.name, chip.board));
    m_window->statusBar()->showMessage(tr("Устройство «%1» запущено на симуляторе").arg(device), statusTimeout);
    updateActions();
}

void DeviceRunTools::startWatch(const QString& device, const QString& firmware, const CheckUnit& unit)
{
    FirmwareElf elf;
    QString error;
    // Without its tables the run goes on as before, only without variables and elements.
    if (!readFirmwareElf(firmware, &elf, &error)) {
        qWarning().noquote() << "firmware" << firmware << "not read:" << error;
        m_window->statusBar()->showMessage(tr("Не удалось прочитать сведения прошивки: переменные платформы и "
                                              "выполняемый элемент не показываются"),
                                           statusTimeout);
    }
    cFirmwareCodeMap map;
    map.build(elf, unit);
    QVector<ChipVariable> variables;
    // Finds the device's item by its name. If none matches, the variables stay empty and the watch
    // can still follow elements.
    for (QStandardItem* item : deviceItems(m_window->project()->model()))
        if (item->text() == device) {
            const DeviceSource source = deviceSource(*m_window->project(), item);
            // Shown names need not be valid C names. A fresh scope assigns identifiers to all file
            // scope names together, and the variables are looked up in the firmware by those.
            const QStringList identifiers = IdentifierScope().assign(fileScopeNames(source));
            variables = cChipVariables::find(source.platformVariables, identifiers, elf, m_simulation->chip(),
                                             source.cTypes);
            break;
        }
    m_watch = std::make_unique<DeviceRunWatch>(m_window, m_simulation.get(), device, map, variables);
    // A new watch begins as not slow, so this does nothing at the fast speeds and turns on code
    // tracking at ×0.1 and ×0.01.
    m_watch->setSlow(slowSpeedChosen());
}

void DeviceRunTools::stop()
{
    // Only asks the simulation to stop; the docks and actions change in ended(), once its finished
    // signal comes. A build being awaited is not affected.
    if (isRunning())
        m_simulation->stop();
}

// The end reason comes as an int because the header only forward-declares cDeviceSimulation, and
// an enum nested in an incomplete class cannot be named there.
void DeviceRunTools::ended(int end, const QString& message)
{
    m_signalView->setLive(false);
    QString said = message;
    // The simulation's own message goes first. Running out of time without one still gets a
    // reason, while other ends without a message are reported plainly.
    if (said.isEmpty() && cDeviceSimulation::End(end) == cDeviceSimulation::End::Time)
        said = tr("время вышло");
    m_monitor->setStatus(said.isEmpty() ? tr("Устройство остановлено") : tr("Устройство остановлено: %1").arg(said));
    m_window->statusBar()->showMessage(tr("Устройство остановлено"), statusTimeout);
    updateActions();
}
