#include "deviceRunWatch.h"

#include "cMainWindow.h"
#include "cVariablesPanel.h"
#include "runTools.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "editors/cAlgEditor.h"
#include "run/cItemRun.h"
#include "sim/cChipVariables.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cFirmwareCodeMap.h"
#include "vpl_view/cAlgView.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

// A value that changed stays marked this long: one refresh alone would be too short to see.
const qint64 changeShownMs = 500;

} // namespace

struct DeviceRunWatch::Private
{
    Private(cMainWindow* w, cDeviceSimulation* s, const cFirmwareCodeMap& m, const QVector<ChipVariable>& v,
            const QString& c, QTimer* t)
        : window(w), simulation(s), map(m), variables(v), values(v.size()), changedAt(v.size(), -1), caption(c), timer(t)
    {
    }

    cMainWindow* window;
    QPointer<cDeviceSimulation> simulation;
    cFirmwareCodeMap map;
    QVector<ChipVariable> variables;
    QVector<QString> values;
    QVector<qint64> changedAt; // wall ms of each value's last change, -1 for never
    QElapsedTimer clock;
    QString caption;
    QTimer* timer;
    bool slow = false;
    UnitPlace executing;
    QPointer<vpl::cAlgView> executingView;
};

DeviceRunWatch::DeviceRunWatch(cMainWindow* window, cDeviceSimulation* simulation, const QString& device,
                               const cFirmwareCodeMap& map, const QVector<ChipVariable>& variables)
    : d(std::make_unique<Private>(window, simulation, map, variables,
                                  tr("Переменные платформы устройства «%1» на симуляторе").arg(device), new QTimer(this)))
{
    d->clock.start();
    connect(simulation, &cDeviceSimulation::programCounterRead, this,
            [this](qint64, quint32 address, bool) { programCounterRead(address); });
    connect(simulation, &cDeviceSimulation::memoryRead, this, &DeviceRunWatch::memoryRead);
    connect(simulation, &cDeviceSimulation::finished, this, [this] {
        // The values read last stay; the chip executes nothing any more.
        d->timer->stop();
        clearExecuting();
        showValues();
    });
    connect(d->timer, &QTimer::timeout, this, &DeviceRunWatch::refresh);
    d->timer->start(refreshMs());

    // A host run still going or paused keeps the panel: its steps are shown on its own rows.
    const cItemRun* hostRun = window->runTools()->currentRun();
    if (hostRun && (hostRun->isRunning() || hostRun->isPaused()))
        return;
    cVariablesPanel* panel = window->runTools()->variablesPanel();
    QVector<RunVariable> rows;
    for (const ChipVariable& v : variables)
        rows << RunVariable{v.shownName, v.cName, v.cType, RunVariable::Role::Global};
    panel->setVariables(rows);
    panel->setCaption(d->caption);
    if (!variables.isEmpty())
        window->runTools()->variablesDock()->show();
}

DeviceRunWatch::~DeviceRunWatch()
{
    clearExecuting();
}

void DeviceRunWatch::setSlow(bool slow)
{
    if (slow == d->slow || !d->simulation)
        return;
    d->slow = slow;
    // Tracking every instruction is for the slow speeds; the fast ones keep their pace.
    d->simulation->trackCode(slow ? d->map.elementCode() : QVector<QPair<quint32, quint32>>());
    if (!slow)
        clearExecuting();
}

UnitPlace DeviceRunWatch::executing() const
{
    return d->executing;
}

void DeviceRunWatch::refresh()
{
    if (!d->simulation || !d->simulation->isRunning())
        return;
    showValues();
    for (const ChipVariable& v : d->variables)
        if (v.size > 0)
            d->simulation->readMemory(v.address, v.size);
    if (d->slow && !d->map.isEmpty())
        d->simulation->readProgramCounter();
}

void DeviceRunWatch::programCounterRead(quint32 address)
{
    if (!d->slow)
        return;
    const UnitPlace place = d->map.placeAt(address);
    // The runtime and the libraries are no element's: the last element stays framed until
    // another one runs, which is the one that called them.
    if (place.elementPath.isEmpty())
        return;
    if (place.itemId != d->executing.itemId || place.elementPath != d->executing.elementPath)
        showExecuting(place);
}

void DeviceRunWatch::memoryRead(quint32 address, const QByteArray& bytes)
{
    for (int i = 0; i < d->variables.size(); ++i) {
        const ChipVariable& v = d->variables.at(i);
        if (v.address != address || v.size != bytes.size())
            continue;
        const QString value = cChipVariables::valueText(v, bytes);
        // The first value read is where the run starts from, not a change.
        if (!d->values.at(i).isEmpty() && value != d->values.at(i))
            d->changedAt[i] = d->clock.elapsed();
        d->values[i] = value;
    }
}

bool DeviceRunWatch::panelIsOurs() const
{
    // A host run started meanwhile has the panel for its own variables.
    return d->window->runTools()->variablesPanel()->caption() == d->caption;
}

void DeviceRunWatch::showValues()
{
    if (!panelIsOurs())
        return;
    QVector<QString> values = d->values;
    QVector<bool> changed(d->values.size());
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).isEmpty())
            values[i] = d->variables.at(i).size > 0 ? QString() : tr("нет в прошивке");
        changed[i] = d->changedAt.at(i) >= 0 && d->clock.elapsed() - d->changedAt.at(i) < changeShownMs;
    }
    d->window->runTools()->variablesPanel()->showValues(values, changed);
}

void DeviceRunWatch::showExecuting(const UnitPlace& place)
{
    d->executing = place;
    auto* document = qobject_cast<cAlgDocument*>(d->window->project()->document(place.itemId));
    const QPersistentModelIndex index(document ? document->indexOfPath(place.elementPath) : QModelIndex());
    d->window->showElement(place.itemId, index);
    auto* editor = qobject_cast<cAlgEditor*>(d->window->registeredEditor(place.itemId));
    vpl::cAlgView* view = editor ? editor->algorithmView() : nullptr;
    if (d->executingView && d->executingView != view)
        d->executingView->setExecutingElement(QPersistentModelIndex());
    d->executingView = view;
    if (view)
        view->setExecutingElement(index);
}

void DeviceRunWatch::clearExecuting()
{
    if (d->executingView)
        d->executingView->setExecutingElement(QPersistentModelIndex());
    d->executingView = nullptr;
    d->executing = UnitPlace();
}
