#pragma once

#include "sim/cChipVariables.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cFirmwareCodeMap.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QVector>

class QTimer;
class cMainWindow;
class cVariablesPanel;

namespace vpl {
class cAlgView;
}

// What a run on the simulated chip shows while it goes, a refresh at most 30 times a second:
// the platform variables' values in "Переменные", and at the slow speeds the element now
// executing, framed on its diagram as the host run frames it.
class DeviceRunWatch : public QObject
{
    Q_OBJECT

public:
    DeviceRunWatch(cMainWindow* window, cDeviceSimulation* simulation, const QString& device,
                   const cFirmwareCodeMap& map, const QVector<ChipVariable>& variables, QObject* parent);
    ~DeviceRunWatch() override;

    void setSpeed(SimulationOptions::Speed speed);
    // The element framed now; an empty place for none.
    UnitPlace executing() const { return m_executing; }
    static int refreshMs() { return 33; }

private:
    void refresh();
    void programCounterRead(quint32 address);
    void memoryRead(quint32 address, const QByteArray& bytes);
    void showExecuting(const UnitPlace& place);
    void clearExecuting();
    void showValues();
    bool panelIsOurs() const;

    cMainWindow* m_window;
    QPointer<cDeviceSimulation> m_simulation;
    cFirmwareCodeMap m_map;
    QVector<ChipVariable> m_variables;
    QVector<QString> m_values;
    QVector<qint64> m_changedAt; // wall ms of each value's last change, -1 for never
    QElapsedTimer m_clock;
    QString m_caption;
    QTimer* m_timer;
    bool m_slow = false;
    UnitPlace m_executing;
    QPointer<vpl::cAlgView> m_executingView;
};
