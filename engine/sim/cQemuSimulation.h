#pragma once

#include "cDeviceSimulation.h"

#include <QElapsedTimer>
#include <QProcess>

#include <memory>

class QTemporaryDir;
class QTimer;
class QemuTraceReader;
class QmpClient;
class cContainedProcess;

// A Stellaris chip (the LM3S6965) on qemu-system-arm: UART0 on its standard input and output,
// output levels and UART bytes from its trace of the GPIO ports, UART and SysTick (times on its
// deterministic virtual clock, -icount), and commands through its QMP socket: the board's
// buttons as the keys QEMU maps to them, memory and the ports' directions through the monitor's
// "xp", pause and resume to pace it. QEMU's GPIO inputs other than the buttons, and its ADC, cannot be driven from outside.
class cQemuSimulation : public cDeviceSimulation
{
    Q_OBJECT

public:
    cQemuSimulation(const PlatformChip& chip, const QString& program);
    ~cQemuSimulation() override;

    bool start(const QString& firmware, const SimulationOptions& options) override;
    void setPin(const QString& pin, int level) override;
    void setAdc(int channel, double volts) override;
    void sendUart(const QByteArray& bytes) override;
    void setSpeed(SimulationOptions::Speed speed) override;
    void readMemory(quint32 address, int length) override;
    bool readProgramCounter() override;
    void stop() override;
    bool isRunning() const override;

    // QEMU's arguments for a firmware copied to firmware, its QMP socket at socket.
    QStringList arguments(const QString& firmware, const QString& socket) const;
    // The pins the board's buttons are wired to, which setPin can drive ("E0".."E3", "F1").
    static QStringList buttonPins();
    // "xp" output ("0000000020000000: 0x00 0x01 ...") as bytes.
    static QByteArray memoryFromMonitor(const QString& text);
    // The exception the core is handling, from "info registers" (its XPSR); -1 when not said.
    static int exceptionFromRegisters(const QString& text);
    // The program counter (R15) from "info registers"; false when not said.
    static bool programCounterFromRegisters(const QString& text, quint32* pc);

private:
    void launch(const QStringList& arguments);
    void connected();
    void portsFound();
    void readTrace();
    void applyScheduled();
    void pace();
    void poll();
    void virtualClock(qint64 ns);
    QString crashMessage(int exception) const;
    void readDirections();
    void endWith(End end, const QString& message);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processFailed(QProcess::ProcessError error);
    void key(const QString& pin, bool down);

    QString m_program;
    SimulationOptions m_options;
    cContainedProcess* m_process; // a child of this object
    QmpClient* m_qmp;             // a child of this object
    std::unique_ptr<QemuTraceReader> m_trace;
    std::unique_ptr<QTemporaryDir> m_folder; // the firmware's copy and the socket
    QTimer* m_stopTimer;
    QTimer* m_paceTimer;
    QTimer* m_pollTimer;
    QElapsedTimer m_wall;      // since the pace last changed
    qint64 m_paceFromNs = 0;
    qint64 m_lastVirtualNs = -1;
    QElapsedTimer m_stillSince; // since QEMU's clock last moved, unpaced
    QList<ScheduledPin> m_scheduled;
    QList<QPair<QString, quint32>> m_ports; // letter and address of each GPIO port
    QHash<QString, int> m_directions;       // the last GPIODIR read of each port
    int m_directionReads = 0;               // asked and not yet answered
    QByteArray m_errors;       // QEMU's own messages, bounded
    End m_end = End::Failed;
    QString m_endMessage;
    bool m_ending = false;     // the end is known; QEMU is being let go
    bool m_paused = false;
    bool m_started = false;    // the firmware runs (the ports are known)
    bool m_uartOpen = false;   // the runtime has set UART0 up: bytes sent now are kept
    QByteArray m_uartWaiting;
    bool m_running = false;
};
