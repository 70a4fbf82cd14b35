#pragma once

#include "check/checkUnit.h"

#include <QObject>
#include <QVector>

#include <memory>

class cDeviceSimulation;
class cFirmwareCodeMap;
class cMainWindow;
struct ChipVariable;

// What a run on the simulated chip shows while it goes, a refresh at most 30 times a second:
// the platform variables' values in "Переменные", and at the slow speeds the element now
// executing, framed on its diagram as the host run frames it.
class DeviceRunWatch : public QObject
{
    Q_OBJECT

public:
    DeviceRunWatch(cMainWindow* window, cDeviceSimulation* simulation, const QString& device,
                   const cFirmwareCodeMap& map, const QVector<ChipVariable>& variables);
    ~DeviceRunWatch() override;

    // At ×0.1 and ×0.01: the element executing is followed; faster, nothing is framed.
    void setSlow(bool slow);
    // The element framed now; an empty place for none.
    UnitPlace executing() const;
    static int refreshMs() { return 33; }

private:
    struct Private;
    void refresh();
    void programCounterRead(quint32 address);
    void memoryRead(quint32 address, const QByteArray& bytes);
    void showExecuting(const UnitPlace& place);
    void clearExecuting();
    void showValues();
    bool panelIsOurs() const;

    std::unique_ptr<Private> d;
};
