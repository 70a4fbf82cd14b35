#pragma once

#include "simOptions.h"
#include "vcdWriter.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

struct avr_t;
struct avr_irq_t;
struct elf_firmware_t;

// One simulated chip driven by lines on standard input and reporting on standard output.
class AvrSimulator
{
public:
    explicit AvrSimulator(const SimOptions& options);
    ~AvrSimulator();
    AvrSimulator(const AvrSimulator&) = delete;
    AvrSimulator& operator=(const AvrSimulator&) = delete;

    // Returns the process exit code: 1 when the firmware cannot be loaded, 2 for an unusable
    // option value, otherwise 0, or 4 when the core crashed.
    int run();

    struct PinHook
    {
        AvrSimulator* sim;
        char port;
        int bit;
    };
    struct PortHook
    {
        AvrSimulator* sim;
        char port;
    };

private:
    enum class End { None, Time, Stopped, Sleep, Crashed };

    int load();
    void hookPorts();
    void hookUart();
    uint64_t nowNs() const;
    uint64_t cyclesAt(uint64_t ns) const;

    static void onPin(avr_irq_t* irq, uint32_t value, void* param);
    static void onDirection(avr_irq_t* irq, uint32_t value, void* param);
    static void onUartOut(avr_irq_t* irq, uint32_t value, void* param);
    static void onUartXon(avr_irq_t* irq, uint32_t value, void* param);
    static void onUartXoff(avr_irq_t* irq, uint32_t value, void* param);
    static uint64_t onTimeUp(avr_t* avr, uint64_t when, void* param);
    static uint64_t onScheduled(avr_t* avr, uint64_t when, void* param);

    void drivePin(char port, int bit, int level);
    void setAdc(int channel, uint32_t millivolts);
    void feedUart();
    void applyDueInputs();

    int runBatch(int batch);
    void setCode(const std::vector<std::string>& words);

    void readInput(int timeoutMs);
    void handleLine(const std::string& line);
    void pace();
    void restartPacing();

    void emitUartBatch();
    void line(const std::string& text);
    void flush();
    void flushIfDue();
    int finish(End reason);

    SimOptions m_options;
    avr_t* m_avr = nullptr;
    elf_firmware_t* m_firmware = nullptr;
    VcdWriter m_vcd;

    std::vector<PinHook> m_pinHooks;
    std::vector<PortHook> m_portHooks;
    avr_irq_t* m_pinIrq[3][8] = {};
    avr_irq_t* m_adcIrq[8] = {};
    avr_irq_t* m_uartIn = nullptr;
    int m_lastLevel[3][8];
    uint8_t m_lastDdr[3] = {};
    bool m_driving = false;

    std::string m_uartPending;
    uint64_t m_uartPendingNs = 0;
    uint64_t m_uartLastNs = 0;
    std::deque<uint8_t> m_uartQueue;
    bool m_uartXoff = false;

    size_t m_nextInput = 0;
    bool m_interrupted = false;
    End m_end = End::None;

    bool m_stdinOpen = true;
    std::string m_inputLine;
    bool m_inputTooLong = false;
    bool m_paused = false;

    // The firmware's own code, [first, end) byte addresses: the last instruction run inside it
    // is what "pc" tells, so a wait in the runtime or a library still says who called it.
    std::vector<std::pair<uint32_t, uint32_t>> m_code;
    int64_t m_lastOwnPc = -1;

    std::string m_out;
    uint64_t m_lastFlushWallNs = 0;

    double m_speed = 0;
    uint64_t m_paceWallNs = 0;
    uint64_t m_paceSimNs = 0;
};
