/*
 * Holds what a board's pins and analog inputs show, changed from two sides: by the user's clicks
 * and by the signals of the attached simulation. The chip's name picks the pin table, which is
 * built once; another name adds no pins. User input is stored here first, then passed to the
 * simulation if there is one, so the board also responds without a run. Changes that are accepted
 * end in changed(), while refused ones return silently.
 */
#include "cBoardState.h"

#include "cDeviceSimulation.h"

namespace {

using Pin = cBoardState::Pin;

// An adc of -1 means no analog input. A non-empty fixed text both locks the pin against
// toggleInput() and holds the reason.
Pin made(const QString& label, const QString& chipPin, int adc = -1, Pin::Kind kind = Pin::Kind::Header,
         const QString& fixed = QString())
{
    Pin pin;
    pin.label = label;
    pin.chipPin = chipPin;
    pin.adc = adc;
    pin.kind = kind;
    pin.fixed = fixed;
    return pin;
}

} // namespace

cBoardState::cBoardState(const PlatformChip& chip, QObject* parent) : QObject(parent), m_chipName(chip.name)
{
    if (chip.name == QLatin1String("ATmega328P"))
        makeUno();
    else if (chip.name == QLatin1String("LM3S6965"))
        makeStellarisEvaluation();
    // Comes after the tables are built, since the idle level depends on each pin's kind.
    setIdle();
}

void cBoardState::makeUno()
{
    m_board = Board::Uno;
    // The Uno's headers: D0-D7 on port D, D8-D13 on port B, A0-A5 on port C (the ADC's inputs).
    for (int i = 0; i < 8; ++i)
        m_pins.append(made(QStringLiteral("D%1").arg(i), QStringLiteral("D%1").arg(i)));
    for (int i = 0; i < 6; ++i)
        m_pins.append(made(QStringLiteral("D%1").arg(8 + i), QStringLiteral("B%1").arg(i)));
    for (int i = 0; i < 6; ++i)
        m_pins.append(made(QStringLiteral("A%1").arg(i), QStringLiteral("C%1").arg(i), i));
    m_volts.fill(0.0, 6);
    m_adcPrefix = QStringLiteral("A");
    // The lookup goes by chip pin, not by label, and needs the pins already in the list: B5 is the
    // pin labelled D13, at index 13.
    m_boardLed = indexOf(QStringLiteral("B5"));
}

void cBoardState::makeStellarisEvaluation()
{
    m_board = Board::StellarisEvaluation;
    // The ports the platform's variables name: PA2-PA7 (PA0, PA1 carry UART0) and PB0-PB7. QEMU
    // wires nothing to their inputs, so they read low, whatever is clicked.
    const QString fixed = tr("QEMU не даёт задать уровень этого входа снаружи: прошивка читает на нём 0.");
    for (int i = 2; i < 8; ++i)
        m_pins.append(made(QStringLiteral("PA%1").arg(i), QStringLiteral("A%1").arg(i), -1, Pin::Kind::Header, fixed));
    for (int i = 0; i < 8; ++i)
        m_pins.append(made(QStringLiteral("PB%1").arg(i), QStringLiteral("B%1").arg(i), -1, Pin::Kind::Header, fixed));
    // The navigation buttons and "select", wired as on the board (and in QEMU's model of it).
    const QList<QPair<QString, QString>> buttons{{tr("Вверх"), QStringLiteral("E0")},  {tr("Вниз"), QStringLiteral("E1")},
                                                 {tr("Влево"), QStringLiteral("E2")},  {tr("Вправо"), QStringLiteral("E3")},
                                                 {tr("Выбор"), QStringLiteral("F1")}};
    for (const auto& button : buttons)
        m_pins.append(made(button.first, button.second, -1, Pin::Kind::Button));
    m_pins.append(made(QStringLiteral("STATUS"), QStringLiteral("F0"), -1, Pin::Kind::Led));
    // Taken right after the LED is appended, so it is the last index; a pin added in between would
    // shift it.
    m_boardLed = m_pins.size() - 1;
    m_volts.fill(0.0, 4);
    m_adcPrefix = QStringLiteral("ADC");
    m_adcMaxVolts = 3.0;
    m_adcFixed = tr("Модель АЦП в QEMU не берёт напряжение снаружи: вход задать нельзя.");
}

// Emits nothing itself; attach() does so once the whole state is in place.
void cBoardState::setIdle()
{
    // Inputs low, except buttons, which their pull-ups hold high until pressed.
    for (Pin& pin : m_pins) {
        pin.output = false;
        pin.level = pin.kind == Pin::Kind::Button ? 1 : 0;
    }
    m_volts.fill(0.0);
}

QString cBoardState::adcLabel(int adc) const
{
    return m_adcPrefix + QString::number(adc);
}

// Also takes null, which detaches. Either way the board goes back to idle, and levels and voltages
// the user had set are lost, not passed to the new simulation.
void cBoardState::attach(cDeviceSimulation* simulation)
{
    // Drops the destroyed connection too: otherwise the old simulation, deleted later, would clear
    // the pointer to the new one.
    if (m_simulation)
        m_simulation->disconnect(this);
    m_simulation = simulation;
    setIdle();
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

// Only a header pin that is currently an input and not fixed can be toggled. Buttons go through
// holdButton(), and LEDs take no input.
void cBoardState::toggleInput(int index)
{
    if (index < 0 || index >= m_pins.size() || m_pins.at(index).output || m_pins.at(index).kind != Pin::Kind::Header
        || !m_pins.at(index).fixed.isEmpty())
        return;
    Pin& pin = m_pins[index];
    pin.level = pin.level ? 0 : 1;
    if (m_simulation)
        m_simulation->setPin(pin.chipPin, pin.level);
    emit inputGiven(pin.chipPin, pin.level);
    emit changed();
}

void cBoardState::holdButton(int index, bool held)
{
    if (index < 0 || index >= m_pins.size() || m_pins.at(index).kind != Pin::Kind::Button)
        return;
    Pin& pin = m_pins[index];
    // Buttons are active low: held is 0, released is 1. Repeating the current state sends nothing,
    // so one press gives one inputGiven.
    if (pin.level == (held ? 0 : 1))
        return;
    pin.level = held ? 0 : 1;
    if (m_simulation)
        m_simulation->setPin(pin.chipPin, pin.level);
    emit inputGiven(pin.chipPin, pin.level);
    emit changed();
}

void cBoardState::setVolts(int adc, double volts)
{
    if (adc < 0 || adc >= m_volts.size() || !m_adcFixed.isEmpty())
        return;
    // The clamped value is what is stored and sent: with a limit of 3.0, a request for 4 would
    // become 3.0.
    m_volts[adc] = qBound(0.0, volts, m_adcMaxVolts);
    if (m_simulation)
        m_simulation->setAdc(adc, m_volts.at(adc));
    emit changed();
}

void cBoardState::pinChanged(const QString& chipPin, int level)
{
    const int index = indexOf(chipPin);
    // A button's level belongs to holdButton(); a report from the simulation must not release or
    // press it. Pins the board does not have are skipped.
    if (index < 0 || m_pins.at(index).kind == Pin::Kind::Button)
        return;
    m_pins[index].level = level ? 1 : 0;
    emit changed();
}

// The mask covers the whole port, one bit per pin, with 1 for output. For port "B" and mask 0x20
// only B5 becomes an output, and the other B pins become inputs. Levels are left as they were.
void cBoardState::directionChanged(const QString& port, int mask)
{
    for (Pin& pin : m_pins)
        if (pin.kind != Pin::Kind::Button && pin.chipPin.startsWith(port)) {
            const int bit = pin.chipPin.mid(1).toInt();
            pin.output = (mask >> bit) & 1;
        }
    emit changed();
}
