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
    enum class Board { None, Uno, StellarisEvaluation };

    struct Pin
    {
        enum class Kind {
            Header, // on a header: an LED while an output, a switch while an input
            Button, // the board's push button: its pin low while held
            Led     // the board's own LED
        };
        QString label;   // on the board: "D8", "A0", "PB0"
        QString chipPin; // the chip's: "B0"
        int adc = -1;    // ADC channel, -1 for none
        bool output = false;
        int level = 0;
        Kind kind = Kind::Header;
        QString fixed;   // why the simulator cannot set this input; empty when it can
    };

    // The board of the chip; no pins for a chip without a known board.
    explicit cBoardState(const PlatformChip& chip, QObject* parent = nullptr);

    Board board() const { return m_board; }
    QString chipName() const { return m_chipName; }

    // Follows the simulation from its start, inputs low and at 0 V; null detaches.
    void attach(cDeviceSimulation* simulation);
    const QVector<Pin>& pins() const { return m_pins; }
    int indexOf(const QString& chipPin) const;
    // The board's own LED ("L" on D13, "STATUS" on PF0), -1 when it has none.
    int boardLed() const { return m_boardLed; }
    // An input pin goes to the other level; an output is the firmware's and stays, and so does
    // an input the simulator cannot set.
    void toggleInput(int index);
    // A button held (its pin low) or let go (high).
    void holdButton(int index, bool held);
    void setVolts(int adc, double volts);
    double volts(int adc) const { return m_volts.value(adc); }
    int adcCount() const { return m_volts.size(); }
    QString adcLabel(int adc) const;
    double adcMaxVolts() const { return m_adcMaxVolts; }
    // Why the simulator cannot set the ADC's inputs; empty when it can.
    QString adcFixed() const { return m_adcFixed; }

signals:
    void changed();
    // An input given here, as it goes to the simulation.
    void inputGiven(const QString& chipPin, int level);

private:
    void pinChanged(const QString& chipPin, int level);
    void directionChanged(const QString& port, int mask);
    void makeUno();
    void makeStellarisEvaluation();
    void setIdle();

    Board m_board = Board::None;
    QString m_chipName;
    QVector<Pin> m_pins;
    QString m_adcPrefix;
    double m_adcMaxVolts = 5.0;
    QString m_adcFixed;
    QVector<double> m_volts;
    int m_boardLed = -1;
    cDeviceSimulation* m_simulation = nullptr;
};
