#pragma once

#include "project/platformCatalogue.h"

#include <QObject>
#include <QString>
#include <QVector>

class cDeviceSimulation;

// The pins of the board a chip sits on, as its user knows them ("D8", "A0"), and what each does
// while the firmware runs: an output and its level, or an input and the level or voltage given
// to it. Inputs given here go to the simulation. No widgets: the "Плата" view paints this.
class cBoardState : public QObject
{
    Q_OBJECT

public:
    struct Pin
    {
        QString label;   // on the board: "D8", "A0"
        QString chipPin; // the chip's: "B0"
        int adc = -1;    // ADC channel, -1 for none
        bool output = false;
        int level = 0;
    };

    // The board of the chip; no pins for a chip without a known board.
    explicit cBoardState(const PlatformChip& chip, QObject* parent = nullptr);

    // Follows the simulation from its start, inputs low and at 0 V; null detaches.
    void attach(cDeviceSimulation* simulation);
    const QVector<Pin>& pins() const { return m_pins; }
    int indexOf(const QString& chipPin) const;
    // The board's own LED ("L" on D13), -1 when it has none.
    int boardLed() const { return m_boardLed; }
    // An input pin goes to the other level; an output is the firmware's and stays.
    void toggleInput(int index);
    void setVolts(int adc, double volts);
    double volts(int adc) const { return m_volts.value(adc); }
    int adcCount() const { return m_volts.size(); }

signals:
    void changed();
    // An input given here, as it goes to the simulation.
    void inputGiven(const QString& chipPin, int level);

private:
    void pinChanged(const QString& chipPin, int level);
    void directionChanged(const QString& port, int mask);

    QVector<Pin> m_pins;
    QVector<double> m_volts;
    int m_boardLed = -1;
    cDeviceSimulation* m_simulation = nullptr;
};
