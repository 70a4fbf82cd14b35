#pragma once

#include "project/platformCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class cContainedProcess;

// An input applied at a simulated time, from the start of the run.
struct ScheduledPin
{
    QString pin; // "B0".."D7"
    int level = 0;
    double seconds = 0;
};

struct SimulationOptions
{
    enum class Speed { Fastest, RealTime, Tenth, Hundredth };
    double seconds = 0; // simulated time to run; 0 runs until stopped
    Speed speed = Speed::Fastest;
    QList<ScheduledPin> pins;
    QByteArray uartIn; // sent to the UART receiver once the firmware enables it
    // A gdb server on this port of localhost holds the chip at reset until a debugger continues it; 0: none.
    int gdbPort = 0;
};

// Firmware running on a device's simulated chip in a child process, whatever simulates it:
// pin, direction and UART changes come as signals with their simulated times, commands go in,
// and the end is said once with its reason. Nothing here ever waits on the child.
class cDeviceSimulation : public QObject
{
    Q_OBJECT

public:
    enum class End {
        Time,    // ran for the time asked
        Stopped, // stop() or the simulator's own stop
        Sleep,   // the chip went to sleep with nothing to wake it
        Crashed, // the simulated chip crashed
        Failed   // the simulator could not start, refused the firmware or died
    };

    // The simulation of a platform's chip, or null with the reason in Russian: the platform has
    // no chip, no simulator of ours drives it, or its program is not installed.
    static std::unique_ptr<cDeviceSimulation> create(const PlatformChip& chip, QString* error);
    // The pins whose level the simulator of chip lets an input set ("B0", "E1"), in order.
    static QStringList drivablePins(const PlatformChip& chip);

    ~cDeviceSimulation() override = default;

    // Starts the firmware (an ELF); false with errorString() when it cannot even begin.
    virtual bool start(const QString& firmware, const SimulationOptions& options) = 0;
    virtual void setPin(const QString& pin, int level) = 0;
    virtual void setAdc(int channel, double volts) = 0;
    virtual void sendUart(const QByteArray& bytes) = 0;
    virtual void setSpeed(SimulationOptions::Speed speed) = 0;
    // Asks for bytes of the chip's data space (registers, IO, RAM); memoryRead answers.
    virtual void readMemory(quint32 address, int length) = 0;
    // Where the code of the firmware's elements lies (byte addresses, [first, end)). While set,
    // the address programCounterRead() tells is the last instruction run inside it, so that a
    // wait in the runtime or a library still shows the element that called it; tracking every
    // instruction slows the simulator, so only slow runs set it, and an empty list ends it.
    virtual void trackCode(const QVector<QPair<quint32, quint32>>& ranges) { Q_UNUSED(ranges) }
    // Asks where the chip executes; programCounterRead answers. False (and no answer) when this
    // simulator cannot tell.
    virtual bool readProgramCounter() { return false; }
    // Asks the simulator to end; one that does not within a second is killed.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    QString errorString() const { return m_error; }
    PlatformChip chip() const { return m_chip; }
    // The latest simulated time the simulator has reported.
    qint64 simulatedNs() const { return m_ns; }

signals:
    void ready(qint64 clockHz);
    void pinChanged(qint64 ns, const QString& pin, int level);
    // Bits set in mask are outputs of port ("B", "C", "D" on the AVR, "A".."G" on the LM3S).
    void directionChanged(qint64 ns, const QString& port, int mask);
    void uartReceived(qint64 ns, const QByteArray& bytes);
    void memoryRead(quint32 address, const QByteArray& bytes);
    // tracked: address is the last instruction run in the tracked code; otherwise it is the
    // program counter (nothing tracked, or nothing of it run yet).
    void programCounterRead(qint64 ns, quint32 address, bool tracked);
    // The rate the firmware set its UART to, when it changes; 0 while it is off.
    void uartBaudChanged(int baud);
    // A command the simulator refused, said in its own words.
    void refused(const QString& text);
    // Once per start, last; message says why in Russian for Crashed and Failed.
    void finished(cDeviceSimulation::End end, qint64 ns, const QString& message);

protected:
    explicit cDeviceSimulation(const PlatformChip& chip) : m_chip(chip) {}
    void setErrorString(const QString& error) { m_error = error; }
    void reachTime(qint64 ns) { m_ns = qMax(m_ns, ns); }
    void resetTime() { m_ns = 0; }
    // The limits every simulator runs under (see the .cpp for why these).
    static void containSimulator(cContainedProcess* process);

private:
    PlatformChip m_chip;
    QString m_error;
    qint64 m_ns = 0;
};
