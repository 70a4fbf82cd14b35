#pragma once

#include "debug/cChipDebugger.h"
#include "debug/debugMap.h"
#include "documents/cProject.h"
#include "sim/cDeviceSimulation.h"

#include <QProcess>
#include <QString>

#include <memory>

// A device whose one program counts in its port B's low bits and shows the count through a fork
// and a switch, built as "Собрать" builds it and started on its simulated chip with a gdb server:
// tarvik_avrsim for the ATmega328P, QEMU for the LM3S6965 (started here directly).
class DebugRig
{
public:
    // passActions: more actions at the end of every pass; idleActions: a function of that many
    // actions that nothing calls (breakpoints that cost without stopping). For the benchmark.
    explicit DebugRig(const QString& platform, int passActions = 0, int idleActions = 0);
    ~DebugRig();

    // Builds and starts the simulator; false with why().
    bool start();
    QString why() const { return m_why; }

    bool isAvr() const;
    QString outName() const; // the port's output register, as the catalogue names it
    PlatformChip chip() const { return m_chip; }
    QString firmware() const { return m_firmware; }
    int port() const { return m_port; }
    const DebugMap& map() const { return m_map; }
    int element(const QString& text) const; // the element with this text, 0 when none
    cDeviceSimulation* simulation() const { return m_simulation.get(); }
    // Ends the simulator (whichever it is) and waits for it.
    void stopSimulator();
    bool simulatorRunning() const;

    static int freePort();

private:
    QString m_platform;
    int m_passActions = 0;
    int m_idleActions = 0;
    cProject m_project;
    PlatformChip m_chip;
    DebugMap m_map;
    QString m_folder;
    QString m_firmware;
    QString m_why;
    int m_port = 0;
    std::unique_ptr<cDeviceSimulation> m_simulation;
};

// Waits for the debugger to stand still again and gives the stop, or a Reset stop with element
// -1 when it did not within the time.
DebugStop waitForStop(cChipDebugger& debugger, int timeoutMs = 20000);
