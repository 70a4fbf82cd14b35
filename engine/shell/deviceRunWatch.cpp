#include "deviceRunWatch.h"

#include "cMainWindow.h"
#include "cVariablesPanel.h"
#include "runTools.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "editors/cAlgEditor.h"
#include "vpl_view/cAlgView.h"

#include <QDockWidget>
#include <QTimer>

namespace {

// A value that changed stays marked this long: one refresh alone would be too short to see.
const qint64 changeShownMs = 500;

} // namespace

DeviceRunWatch::DeviceRunWatch(cMainWindow* window, cDeviceSimulation* simulation, const QString& device,
                               const cFirmwareCodeMap& map, const QVector<ChipVariable>& variables, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_simulation(simulation)
    , m_map(map)
    , m_variables(variables)
    , m_values(variables.size())
    , m_changedAt(variables.size(), -1)
    , m_caption(tr("Переменные платформы устройства «%1» на симуляторе").arg(device))
    , m_timer(new QTimer(this))
{
    m_clock.start();
    connect(simulation, &cDeviceSimulation::programCounterRead, this,
            [this](qint64, quint32 address, bool) { programCounterRead(address); });
    connect(simulation, &cDeviceSimulation::memoryRead, this, &DeviceRunWatch::memoryRead);
    connect(simulation, &cDeviceSimulation::finished, this, [this] {
        // The values read last stay; the chip executes nothing any more.
        m_timer->stop();
        clearExecuting();
        showValues();
    });
    connect(m_timer, &QTimer::timeout, this, &DeviceRunWatch::refresh);
    m_timer->start(refreshMs());

    cVariablesPanel* panel = window->runTools()->variablesPanel();
    QVector<RunVariable> rows;
    for (const ChipVariable& v : variables)
        rows << RunVariable{v.shownName, v.cName, v.cType, RunVariable::Role::Global};
    panel->setVariables(rows);
    panel->setCaption(m_caption);
    if (!variables.isEmpty())
        window->runTools()->variablesDock()->show();
}

DeviceRunWatch::~DeviceRunWatch()
{
    clearExecuting();
}

void DeviceRunWatch::setSpeed(SimulationOptions::Speed speed)
{
    const bool slow = speed == SimulationOptions::Speed::Tenth || speed == SimulationOptions::Speed::Hundredth;
    if (slow == m_slow || !m_simulation)
        return;
    m_slow = slow;
    // Tracking every instruction is for the slow speeds; the fast ones keep their pace.
    m_simulation->trackCode(slow ? m_map.elementCode() : QVector<QPair<quint32, quint32>>());
    if (!slow)
        clearExecuting();
}

void DeviceRunWatch::refresh()
{
    if (!m_simulation || !m_simulation->isRunning())
        return;
    showValues();
    for (const ChipVariable& v : m_variables)
        if (v.size > 0)
            m_simulation->readMemory(v.address, v.size);
    if (m_slow && !m_map.isEmpty())
        m_simulation->readProgramCounter();
}

void DeviceRunWatch::programCounterRead(quint32 address)
{
    if (!m_slow)
        return;
    const UnitPlace place = m_map.placeAt(address);
    // The runtime and the libraries are no element's: the last element stays framed until
    // another one runs, which is the one that called them.
    if (place.elementPath.isEmpty())
        return;
    if (place.itemId != m_executing.itemId || place.elementPath != m_executing.elementPath)
        showExecuting(place);
}

void DeviceRunWatch::memoryRead(quint32 address, const QByteArray& bytes)
{
    for (int i = 0; i < m_variables.size(); ++i) {
        const ChipVariable& v = m_variables.at(i);
        if (v.address != address || v.size != bytes.size())
            continue;
        const QString value = cChipVariables::valueText(v, bytes);
        // The first value read is where the run starts from, not a change.
        if (!m_values.at(i).isEmpty() && value != m_values.at(i))
            m_changedAt[i] = m_clock.elapsed();
        m_values[i] = value;
    }
}

bool DeviceRunWatch::panelIsOurs() const
{
    // A host run started meanwhile has the panel for its own variables.
    return m_window->runTools()->variablesPanel()->caption() == m_caption;
}

void DeviceRunWatch::showValues()
{
    if (!panelIsOurs())
        return;
    QVector<QString> values = m_values;
    QVector<bool> changed(m_values.size());
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isEmpty())
            values[i] = m_variables.at(i).size > 0 ? QString() : tr("нет в прошивке");
        changed[i] = m_changedAt.at(i) >= 0 && m_clock.elapsed() - m_changedAt.at(i) < changeShownMs;
    }
    m_window->runTools()->variablesPanel()->showValues(values, changed);
}

void DeviceRunWatch::showExecuting(const UnitPlace& place)
{
    m_executing = place;
    auto* document = qobject_cast<cAlgDocument*>(m_window->project()->document(place.itemId));
    const QPersistentModelIndex index(document ? document->indexOfPath(place.elementPath) : QModelIndex());
    m_window->showElement(place.itemId, index);
    auto* editor = qobject_cast<cAlgEditor*>(m_window->registeredEditor(place.itemId));
    vpl::cAlgView* view = editor ? editor->algorithmView() : nullptr;
    if (m_executingView && m_executingView != view)
        m_executingView->setExecutingElement(QPersistentModelIndex());
    m_executingView = view;
    if (view)
        view->setExecutingElement(index);
}

void DeviceRunWatch::clearExecuting()
{
    if (m_executingView)
        m_executingView->setExecutingElement(QPersistentModelIndex());
    m_executingView = nullptr;
    m_executing = UnitPlace();
}
