#pragma once

#include "cDeviceSimulation.h"

#include <QObject>

class cSignalStore;

// Keeps what a simulation's pins do in a signal store, one signal a pin ("PB0"), added as each
// first changes; inputs scheduled at the start go in at their times, in order with the chip's own
// changes. Every report moves the store's end time on.
class cSignalRecorder : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; both must outlive the recorder.
    cSignalRecorder(cDeviceSimulation* simulation, cSignalStore* store, QObject* parent = nullptr);

    void schedule(const QList<ScheduledPin>& inputs);
    // An input set while running, recorded at the latest simulated time heard of.
    void inputSet(const QString& pin, int level);
    static QString signalName(const QString& pin) { return QLatin1Char('P') + pin; }

private:
    void reached(qint64 ns);
    void record(qint64 ns, const QString& pin, int level);

    cDeviceSimulation* m_simulation;
    cSignalStore* m_store;
    QList<ScheduledPin> m_scheduled; // by time, the earliest first
};
