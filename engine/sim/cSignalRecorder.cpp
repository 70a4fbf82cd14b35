/*
 * Writes a simulation's pin changes into a signal store and, at each report of time, first adds
 * the scheduled inputs that have fallen due, so that both go in by time.
 */
#include "cSignalRecorder.h"

#include "cSignalStore.h"

#include <algorithm>

cSignalRecorder::cSignalRecorder(cDeviceSimulation* simulation, cSignalStore* store, QObject* parent)
    : QObject(parent), m_simulation(simulation), m_store(store)
{
    connect(simulation, &cDeviceSimulation::pinChanged, this, &cSignalRecorder::record);
    connect(simulation, &cDeviceSimulation::directionChanged, this, [this](qint64 ns) { reached(ns); });
    connect(simulation, &cDeviceSimulation::uartReceived, this, [this](qint64 ns) { reached(ns); });
    connect(simulation, &cDeviceSimulation::finished, this, [this](cDeviceSimulation::End, qint64 ns) { reached(ns); });
}

void cSignalRecorder::schedule(const QList<ScheduledPin>& inputs)
{
    m_scheduled = inputs;
    // Stable, so inputs for the same time keep the order they were given in.
    std::stable_sort(m_scheduled.begin(), m_scheduled.end(),
                     [](const ScheduledPin& a, const ScheduledPin& b) { return a.seconds < b.seconds; });
}

void cSignalRecorder::inputSet(const QString& pin, int level)
{
    const qint64 ns = m_simulation->simulatedNs();
    reached(ns);
    m_store->append(m_store->addSignal(signalName(pin)), ns, level ? 1 : 0);
}

void cSignalRecorder::reached(qint64 ns)
{
    // Taking from the front relies on the sort in schedule. 0.25 s becomes 250000000 ns; the 0.5
    // rounds to the nearest nanosecond instead of cutting.
    while (!m_scheduled.isEmpty() && qint64(m_scheduled.first().seconds * 1e9 + 0.5) <= ns) {
        const ScheduledPin input = m_scheduled.takeFirst();
        m_store->append(m_store->addSignal(signalName(input.pin)), qint64(input.seconds * 1e9 + 0.5), input.level ? 1 : 0);
    }
    m_store->markTime(ns);
}

void cSignalRecorder::record(qint64 ns, const QString& pin, int level)
{
    // Due inputs go first: the store would move an input appended late up to the pin's last time.
    reached(ns);
    m_store->append(m_store->addSignal(signalName(pin)), ns, level ? 1 : 0);
}
