#include "cBoardState.h"

#include "cDeviceSimulation.h"

cBoardState::cBoardState(const PlatformChip& chip, QObject* parent) : QObject(parent)
{
    if (chip.name != QLatin1String("ATmega328P"))
        return;
    // The Uno's headers: D0-D7 on port D, D8-D13 on port B, A0-A5 on port C (the ADC's inputs).
    for (int i = 0; i < 8; ++i)
        m_pins.append(Pin{QStringLiteral("D%1").arg(i), QStringLiteral("D%1").arg(i)});
    for (int i = 0; i < 6; ++i)
        m_pins.append(Pin{QStringLiteral("D%1").arg(8 + i), QStringLiteral("B%1").arg(i)});
    for (int i = 0; i < 6; ++i)
        m_pins.append(Pin{QStringLiteral("A%1").arg(i), QStringLiteral("C%1").arg(i), i});
    m_volts.fill(0.0, 6);
    m_boardLed = indexOf(QStringLiteral("B5"));
}

void cBoardState::attach(cDeviceSimulation* simulation)
{
    if (m_simulation)
        m_simulation->disconnect(this);
    m_simulation = simulation;
    for (Pin& pin : m_pins) {
        pin.output = false;
        pin.level = 0;
    }
    m_volts.fill(0.0);
    if (simulation) {
        connect(simulation, &cDeviceSimulation::pinChanged, this,
                [this](qint64, const QString& pin, int level) { pinChanged(pin, level); });
        connect(simulation, &cDeviceSimulation::directionChanged, this,
                [this](qint64, const QString& port, int mask) { directionChanged(port, mask); });
        connect(simulation, &QObject::destroyed, this, [this] { m_simulation = nullptr; });
    }
    emit changed();
}

int cBoardState::indexOf(const QString& chipPin) const
{
    for (int i = 0; i < m_pins.size(); ++i)
        if (m_pins.at(i).chipPin == chipPin)
            return i;
    return -1;
}

void cBoardState::toggleInput(int index)
{
    if (index < 0 || index >= m_pins.size() || m_pins.at(index).output)
        return;
    Pin& pin = m_pins[index];
    pin.level = pin.level ? 0 : 1;
    if (m_simulation)
        m_simulation->setPin(pin.chipPin, pin.level);
    emit inputGiven(pin.chipPin, pin.level);
    emit changed();
}

void cBoardState::setVolts(int adc, double volts)
{
    if (adc < 0 || adc >= m_volts.size())
        return;
    m_volts[adc] = qBound(0.0, volts, 5.0);
    if (m_simulation)
        m_simulation->setAdc(adc, m_volts.at(adc));
    emit changed();
}

void cBoardState::pinChanged(const QString& chipPin, int level)
{
    const int index = indexOf(chipPin);
    if (index < 0)
        return;
    m_pins[index].level = level ? 1 : 0;
    emit changed();
}

void cBoardState::directionChanged(const QString& port, int mask)
{
    for (Pin& pin : m_pins)
        if (pin.chipPin.startsWith(port)) {
            const int bit = pin.chipPin.mid(1).toInt();
            pin.output = (mask >> bit) & 1;
        }
    emit changed();
}
