#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A write the firmware made to a GPIO port's data register, as QEMU traced it.
struct QemuPinWrite
{
    int tick = 0;        // SysTick expiries QEMU traced before it
    qint64 timeNs = 0;   // simulated time: tick times the tick period
    quint32 port = 0;    // the port's base address (0x40004000 is port A)
    quint32 offset = 0;  // within GPIODATA: bits 9..2 are the mask of the pins written
    quint32 value = 0;
};

// A button of the board pressed through QEMU's keyboard once the simulated time reaches atMs.
struct QemuKeyPress
{
    int atMs = 0;
    // QEMU's key name: "up", "down", "left", "right" are PE0..PE3 on lm3s6965evb, "ctrl" is PF1.
    // A press sets the pin to 1; QEMU 7.2 never sets it back, whatever the release.
    QString qcode;
};

struct QemuRun
{
    QString error;      // empty when QEMU started and ran to the bound; else why not, in Russian
    QByteArray uart;    // what UART0 sent, as -serial received it
    QVector<QemuPinWrite> pinWrites;
    int ticks = 0;      // SysTick expiries within the bound
    quint32 sysTickReload = 0;
    qint64 virtualNs = 0; // QEMU's virtual clock when it was stopped (instructions << shift)
};

// Runs a firmware on QEMU's lm3s6965evb for a bounded simulated time with a deterministic
// virtual clock (-icount), and reports the UART's text and the port writes with their times.
// Times come from QEMU's own SysTick expiries (its virtual clock), not from the firmware.
class QemuMachine
{
public:
    explicit QemuMachine(const QString& firmwarePath);

    void setCoreClockHz(quint32 hz) { m_coreClockHz = hz; }
    // Each instruction takes 2^shift ns of virtual time; 4 is 62.5 million a second.
    void setIcountShift(int shift) { m_icountShift = shift; }
    void setKeyPresses(const QVector<QemuKeyPress>& presses) { m_presses = presses; }
    // Bytes the serial port receives once the tick runs, i.e. once the runtime has set UART0 up
    // (QEMU feeds them as the FIFO has room).
    void setUartInput(const QByteArray& bytes) { m_uartInput = bytes; }

    static QString program() { return QStringLiteral("qemu-system-arm"); }
    QStringList arguments(const QString& qmpSocket) const;
    // Runs until the SysTick has expired simulatedMs times (1 ms each once the runtime set it
    // up), or until wallTimeoutMs have passed.
    QemuRun run(int simulatedMs, int wallTimeoutMs = 60000) const;

private:
    QString m_firmwarePath;
    quint32 m_coreClockHz = 50000000;
    int m_icountShift = 4;
    QVector<QemuKeyPress> m_presses;
    QByteArray m_uartInput;
};
