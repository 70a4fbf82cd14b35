/*
 * Takes a device from build to debugging session and shows its stops in the window. start() builds
 * the firmware and keeps the map from element numbers to diagram elements; built() starts the
 * simulation with a gdb port, and once that is ready the debugger attaches to the same port. After
 * connecting, breakpoints are set and the firmware is let go. Each stop is stored, since the
 * watch, typed values and the results of writing them all work on that copy. The session winds
 * down when the simulation finishes, whoever ended it.
 */
#include "chipDebugTools.h"

#include "cMainWindow.h"
#include "cVariablesPanel.h"
#include "deviceRunTools.h"
#include "runTools.h"
#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "documents/deviceSources.h"
#include "editors/cAlgEditor.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "sim/cDeviceSimulation.h"
#include "vpl_view/cAlgView.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

const int statusTimeout = 8000;

// The title is also a key: the panel hands it back with an edited value and writeTyped() compares
// it with the titles made here, so each group needs a title of its own.
QString groupTitle(WatchEntry::Group group)
{
    switch (group) {
    case WatchEntry::Group::Parameters:
        return ChipDebugTools::tr("Параметры");
    case WatchEntry::Group::Locals:
        return ChipDebugTools::tr("Локальные");
    case WatchEntry::Group::Globals:
        return ChipDebugTools::tr("Глобальные");
    case WatchEntry::Group::Platform:
        return ChipDebugTools::tr("Платформа");
    case WatchEntry::Group::Registers:
        return ChipDebugTools::tr("Регистры микросхемы");
    }
    return QString();
}

} // namespace

ChipDebugTools::ChipDebugTools(cMainWindow* window, RunTools* run, DeviceRunTools* device, QToolBar* toolBar)
    : QObject(window)
    , m_window(window)
    , m_run(run)
    , m_device(device)
    , m_debug(new QAction(window->style()->standardIcon(QStyle::SP_MediaSkipForward), tr("Отладить на устройстве"), this))
    , m_pause(new QAction(window->style()->standardIcon(QStyle::SP_MediaPause), tr("Пауза"), this))
    , m_debugger(new cChipDebugger(this))
    , m_check(new cProjectCheck(this))
{
    m_debug->setObjectName(QStringLiteral("deviceDebugAction"));
    // Not Ctrl+Alt+F5: X takes that to switch consoles.
    m_debug->setShortcut(QKeySequence(Qt::ALT + Qt::Key_F5));
    m_debug->setToolTip(tr("Собрать прошивку для отладки и запустить её на симуляторе платы: точки останова, "
                           "шаги по элементам и переменные микросхемы (Alt+F5)"));
    m_pause->setObjectName(QStringLiteral("devicePauseAction"));
    m_pause->setShortcut(QKeySequence(Qt::Key_Pause));
    m_pause->setToolTip(tr("Остановить прошивку там, где она выполняется (Pause)"));
    connect(m_debug, &QAction::triggered, this, &ChipDebugTools::start);
    connect(m_pause, &QAction::triggered, this, &ChipDebugTools::pause);
    QMenu* menu = window->menuFor(tr("Запуск"));
    menu->addAction(m_debug);
    menu->addAction(m_pause);
    if (toolBar) {
        const QList<QAction*> actions = toolBar->actions();
        // The new actions go before the last two of the toolbar: with five actions, before index
        // 3. With fewer than two, the null pointer makes insertActions() append them.
        QAction* before = actions.size() >= 2 ? actions.at(actions.size() - 2) : nullptr;
        toolBar->insertActions(before, {m_debug, m_pause});
    }
    // Queued, so built() runs from the event loop and not inside the emission, even if the build
    // were to finish while start() is still in startBuild().
    connect(m_check, &cProjectCheck::finished, this, &ChipDebugTools::built, Qt::QueuedConnection);
    connect(m_debugger, &cChipDebugger::connected, this, &ChipDebugTools::connected);
    connect(m_debugger, &cChipDebugger::paused, this, &ChipDebugTools::paused);
    connect(m_debugger, &cChipDebugger::resumed, this, [this] {
        clearExecuting();
        m_window->statusBar()->showMessage(tr("Прошивка выполняется на симуляторе…"));
        updateActions();
    });
    connect(m_debugger, &cChipDebugger::breakpointsLimited, this,
            [this](const QString& message) { m_window->statusBar()->showMessage(message, statusTimeout); });
    connect(m_debugger, &cChipDebugger::writeFailed, this, [this](const QString& message) {
        m_window->statusBar()->showMessage(message, statusTimeout);
        showWatch(m_stop); // the value the chip still has
    });
    // The stored stop is updated before the redraw, because the panel is rebuilt from it and would
    // otherwise return to the old value. Group and expression together identify the entry.
    connect(m_debugger, &cChipDebugger::valueWritten, this, [this](const WatchEntry& entry, const QString& value) {
        for (WatchEntry& shown : m_stop.watch)
            if (shown.group == entry.group && shown.expression == entry.expression)
                shown.value = value;
        showWatch(m_stop);
    });
    connect(m_debugger, &cChipDebugger::failed, this, [this](const QString& message) {
        m_window->statusBar()->showMessage(message);
        m_device->stop();
    });
    connect(m_debugger, &cChipDebugger::finished, this, &ChipDebugTools::updateActions);
    connect(run->variablesPanel(), &cVariablesPanel::valueEdited, this, &ChipDebugTools::writeTyped);
    connect(window->project(), &cProject::projectSetUp, this, &ChipDebugTools::updateActions);
    updateActions();
}

// The debugger is a child and outlives this destructor's body, being deleted by the QObject base.
// Its connections are cut first, so that none of its signals reaches handlers that use members
// already gone.
ChipDebugTools::~ChipDebugTools()
{
    m_debugger->disconnect(this);
}

// Every state between Idle and Finished counts, a paused chip included.
bool ChipDebugTools::isActive() const
{
    const cChipDebugger::State state = m_debugger->state();
    return state != cChipDebugger::State::Idle && state != cChipDebugger::State::Finished;
}

bool ChipDebugTools::isPaused() const
{
    return m_debugger->state() == cChipDebugger::State::Paused;
}

// To be called after each change of the session, the pending build or the device's run. RunTools
// is told as well, since its own actions serve the chip during a session.
void ChipDebugTools::updateActions()
{
    const bool project = m_window->project()->projectType() == cProject::Type::Project;
    m_debug->setEnabled(project && !isActive() && m_building.isEmpty() && !m_device->isRunning());
    m_pause->setEnabled(m_debugger->state() == cChipDebugger::State::Running);
    m_run->chipStateChanged();
}

void ChipDebugTools::start()
{
    if (isActive() || !m_building.isEmpty() || m_device->isRunning())
        return;
    const QString device = DeviceRunTools::chooseDevice(m_window, tr("Отладить на устройстве"),
                                                        tr("Ни одно устройство проекта нельзя отладить: у их платформ "
                                                           "нет симулятора платы"));
    if (device.isEmpty())
        return;
    const cProject& project = *m_window->project();
    QList<CheckProblem> found;
    QList<CheckUnit> units = deviceCheckUnits(project, &found, device);
    // Replacing the pointer deletes the previous build's folder with its files. The new one has to
    // last beyond the build, as the simulation and the debugger are given the firmware's path
    // inside it.
    m_folder = std::make_unique<QTemporaryDir>();
    if (units.size() != 1 || !m_folder->isValid()) {
        m_window->statusBar()->showMessage(tr("Прошивку «%1» для отладки не собрать").arg(device), statusTimeout);
        return;
    }
    // The flags are changed before the map is made, so that the map and the build start from the
    // same unit.
    units.first().toolchain.flags = cChipDebugger::debugFlags(units.first().toolchain.flags);
    m_map = DebugMap(units.first(), deviceSource(project, project.model()->deviceItem(device)));
    // From here until built() clears it, the name blocks a second start and keeps the debug action
    // disabled.
    m_building = device;
    m_check->startBuild(units, m_folder->path(), found);
    m_window->statusBar()->showMessage(tr("Сборка «%1» для отладки…").arg(device));
    updateActions();
}

// Runs when the build ends, well or not. The pending name is cleared first, so a failed build
// leaves the action usable again; the message then quotes the first error only.
void ChipDebugTools::built()
{
    const QString device = m_building;
    m_building.clear();
    updateActions();
    QString firmware;
    for (const FirmwareImage& image : m_check->images())
        if (image.device == device && !image.files.isEmpty())
            firmware = QDir(image.folder).filePath(image.files.first());
    if (firmware.isEmpty()) {
        QString first;
        for (const CheckProblem& problem : m_check->problems())
            if (problem.severity == CheckProblem::Error && first.isEmpty())
                first = problem.message;
        m_window->statusBar()->showMessage(tr("Прошивка «%1» для отладки не собрана: %2").arg(device, first));
        return;
    }
    // One port for both sides: the simulation opens gdb on it and the debugger connects to it
    // later.
    const int port = cChipDebugger::freePort();
    m_device->runWithGdb(device, firmware, port);
    cDeviceSimulation* simulation = m_device->simulation();
    if (!simulation || !simulation->isRunning())
        return;
    const PlatformChip chip = simulation->chip();
    // The chip, path and port are captured by value because the lambda runs after this method has
    // returned; the map is a member and is read at that moment.
    connect(simulation, &cDeviceSimulation::ready, this,
            [this, chip, firmware, port] { m_debugger->start(chip, firmware, m_map, port); });
    connect(simulation, &cDeviceSimulation::finished, this, &ChipDebugTools::ended);
    updateActions();
}

// Breakpoints go in before the firmware is let go, or it could run past the first of them.
void ChipDebugTools::connected()
{
    breakpointsChanged();
    m_debugger->resume();
}

// Sends the complete set each time, not the difference. Without a session it does nothing, which
// loses no breakpoint: the documents keep them and connected() calls this again.
void ChipDebugTools::breakpointsChanged()
{
    if (!isActive())
        return;
    QSet<QString> items;
    for (const DebugElement& element : m_map.elements())
        items.insert(element.itemId);
    // Breakpoints are kept as paths within a document, while the debugger takes element numbers. A
    // number of 0 means the map has no such element, and that breakpoint is left out.
    QSet<int> numbers;
    for (const QString& id : qAsConst(items)) {
        auto* document = qobject_cast<cAlgDocument*>(m_window->project()->document(id));
        if (!document)
            continue;
        for (const auto& path : document->breakpointPaths())
            if (const int number = m_map.elementNumber(id, path))
                numbers.insert(number);
    }
    m_debugger->setBreakpoints(numbers);
}

void ChipDebugTools::resume()
{
    m_debugger->resume();
}

void ChipDebugTools::step()
{
    // The mark is removed at once, as the chip is leaving that element; paused() sets it at the
    // next stop.
    clearExecuting();
    m_debugger->step();
    updateActions();
}

void ChipDebugTools::pause()
{
    m_debugger->pause();
}

void ChipDebugTools::stop()
{
    m_debugger->stop();
    m_device->stop();
}

void ChipDebugTools::paused(const DebugStop& stop)
{
    // Stored first: writeTyped() and the handlers of a written or refused value use this copy
    // until the next stop.
    m_stop = stop;
    showExecuting(stop.element);
    showWatch(stop);
    m_run->variablesDock()->show();
    m_run->variablesDock()->raise();
    // Null when the chip stopped in code that belongs to no diagram element; the message and the
    // caption then name none.
    const DebugElement* element = m_map.element(stop.element);
    m_window->statusBar()->showMessage(element ? tr("Остановлено перед элементом «%1»").arg(element->text)
                                               : tr("Остановлено вне элементов диаграмм"));
    updateActions();
}

void ChipDebugTools::showWatch(const DebugStop& stop)
{
    QVector<QPair<QString, QVector<cVariablesPanel::WatchRow>>> groups;
    for (const WatchEntry& entry : stop.watch) {
        const QString title = groupTitle(entry.group);
        // Only neighbouring entries share a heading: two parameters and then a global give two
        // groups, but locals, globals, locals would give three.
        if (groups.isEmpty() || groups.last().first != title)
            groups.append({title, {}});
        // A register read through its address shows by its name; the cast is gdb's business.
        const QString cName = entry.expression.startsWith(QLatin1String("*(")) ? entry.name : entry.expression;
        groups.last().second.append({entry.name, cName, entry.type, entry.value, entry.changed});
    }
    cVariablesPanel* panel = m_run->variablesPanel();
    panel->showWatch(groups);
    const DebugElement* element = m_map.element(stop.element);
    panel->setCaption(element ? tr("Микросхема, перед элементом «%1»").arg(element->text) : tr("Микросхема"));
}

// Turns the texts of the edited row back into a watch entry, as the panel knows only titles and
// names. Values typed while the chip is not paused are dropped.
void ChipDebugTools::writeTyped(const QString& group, const QString& name, const QString& value)
{
    if (!isPaused())
        return;
    for (const WatchEntry& entry : qAsConst(m_stop.watch))
        if (groupTitle(entry.group) == group && entry.name == name) {
            m_debugger->writeValue(entry, value);
            return;
        }
}

// Moves the execution mark to the element with this number, which may be in another item's
// diagram; an unknown number just removes the mark.
void ChipDebugTools::showExecuting(int number)
{
    const DebugElement* element = m_map.element(number);
    if (!element) {
        clearExecuting();
        return;
    }
    auto* document = qobject_cast<cAlgDocument*>(m_window->project()->document(element->itemId));
    const QPersistentModelIndex index(document ? document->indexOfPath(element->elementPath) : QModelIndex());
    m_window->showElement(element->itemId, index);
    // Looked up after showElement(), so an editor registered by that call is found too. Without an
    // editor the view is null and nothing is marked.
    auto* editor = qobject_cast<cAlgEditor*>(m_window->registeredEditor(element->itemId));
    vpl::cAlgView* view = editor ? editor->algorithmView() : nullptr;
    // Without this the previous diagram would keep its mark when execution moves to another one.
    // The guarded pointer is null if that view has been destroyed.
    if (m_executingView && m_executingView != view)
        m_executingView->setExecutingElement(QPersistentModelIndex());
    m_executingView = view;
    if (view)
        view->setExecutingElement(index);
}

void ChipDebugTools::clearExecuting()
{
    if (m_executingView)
        m_executingView->setExecutingElement(QPersistentModelIndex());
    m_executingView = nullptr;
}

// Reached when the simulation finishes, also after stop(), so the debugger may be told to stop a
// second time.
void ChipDebugTools::ended()
{
    m_debugger->stop();
    clearExecuting();
    updateActions();
}
