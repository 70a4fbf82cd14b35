/*
 * Runs one simulated chip on simavr and reports its pins, port directions and UART text as lines
 * on standard output, while lines on standard input drive it. After loading, run() repeats one
 * round: a batch of instructions, queued UART bytes, waiting commands, pacing against the wall
 * clock, and a flush when due. During a batch simavr calls the static hooks, which find the object
 * through the pointer registered with them and append to the same output buffer as command
 * replies, so lines keep the order of events. A time bound or a stop command sets m_end, which the
 * loop checks before it runs another batch.
 */
#include "avrSimulator.h"

#include <simavr/avr_adc.h>
#include <simavr/avr_ioport.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_gdb.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Instructions run between looks at standard input, the clock and the output: about 50 us of
// host time, so commands and output stay prompt while the loop stays as tight as bare simavr's.
constexpr int kBatch = 8192;
// A longer input line is dropped up to its newline and answered with a single error.
constexpr size_t kMaxLine = 8192;
// Wall time between flushes, 2 ms, so that many short lines share one write.
constexpr uint64_t kFlushNs = 2000000;
constexpr size_t kUartBatch = 256;
// Bytes closer than this share a "uart" line (down to 600 baud back to back); a pause starts a new one.
constexpr uint64_t kUartGapNs = 20000000;
constexpr uint64_t kNsPerSecond = 1000000000ull;
// The element code of a large device, sent over several "code" lines.
constexpr size_t kMaxCodeRanges = 65536;
// ATmega328P's UCSR0B and its RXEN0 bit: bytes sent before the firmware enables the receiver
// would be dropped by simavr, so they wait.
constexpr uint16_t kUcsr0b = 0xc1;
constexpr uint8_t kRxen0 = 1u << 4;

// The order must match portIndex(), whose result is the row in the per-port arrays.
const char kPorts[] = {'B', 'C', 'D'};

// The monotonic clock keeps pacing steady when the host's date is set during a run.
uint64_t wallNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * kNsPerSecond + uint64_t(ts.tv_nsec);
}

// Messages go to stderr because stdout carries the protocol lines. Levels above LOG_WARNING are
// dropped.
void logToStderr(avr_t*, const int level, const char* format, va_list ap)
{
    if (level <= LOG_WARNING)
        std::vfprintf(stderr, format, ap);
}

// The core's own sleep waits in wall time; pacing is done here, so sleeping only skips ahead.
void skipSleep(avr_t*, avr_cycle_count_t) {}

// Two lower-case digits per byte, high half first, with no separators: the bytes 0x0a 0xff give
// "0aff".
std::string hex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        result.push_back(word);
    return result;
}

// No "0x" and no leading zeros, so 0x0100 becomes "100". The buffer holds the 16 digits of the
// largest 64-bit value and the ending zero.
std::string hexAddress(uint64_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(address));
    return text;
}

// Maps 'B', 'C', 'D' to 0, 1, 2. There is no range check, so a port from a command or option has
// to pass parsePinName() first.
int portIndex(char port)
{
    return port - 'B';
}

} // namespace

AvrSimulator::AvrSimulator(const SimOptions& options)
    : m_options(options), m_speed(options.speed)
{
    // -1 matches neither level, so the first level simavr reports for a pin makes a line even when
    // it is 0.
    for (auto& port : m_lastLevel)
        std::fill(std::begin(port), std::end(port), -1);
    // applyDueInputs() walks this list once from the front, so it must be in time order. The
    // stable sort keeps inputs with equal times in the order they were given, which lets the later
    // one have the last word.
    std::stable_sort(m_options.inputs.begin(), m_options.inputs.end(),
                     [](const TimedInput& a, const TimedInput& b) { return a.ns < b.ns; });
}

// Also runs after a load() that stopped halfway. The firmware struct was zeroed when made, so a
// field that was not filled in is null and free() ignores it. The struct itself came from new,
// while its buffers were allocated by the C library, hence the mix of delete and free().
AvrSimulator::~AvrSimulator()
{
    if (m_avr) {
        avr_terminate(m_avr);
        std::free(m_avr);
    }
    if (m_firmware) {
        std::free(m_firmware->flash);
        std::free(m_firmware->eeprom);
        std::free(m_firmware->fuse);
        std::free(m_firmware->lockbits);
        for (uint32_t i = 0; i < m_firmware->symbolcount; ++i)
            std::free(m_firmware->symbol[i]);
        std::free(m_firmware->symbol);
        delete m_firmware;
    }
}

// Whole seconds and the rest are converted apart, because cycle * 1e9 would overflow 64 bits after
// some 19 minutes at 16 MHz. The rest is below f, at most 1e8, so its product fits. At 16 MHz
// cycle 24000001 gives 1 s + 500000062 ns, rounded down.
uint64_t AvrSimulator::nowNs() const
{
    const uint64_t f = m_options.frequency;
    const uint64_t c = m_avr->cycle;
    return c / f * kNsPerSecond + c % f * kNsPerSecond / f;
}

// The inverse of nowNs(), but rounded up, so that the cycle returned is never earlier than the
// time asked for. At 16 MHz 100 ns is 1.6 cycles and gives 2, which nowNs() reads back as 125 ns.
uint64_t AvrSimulator::cyclesAt(uint64_t ns) const
{
    const uint64_t f = m_options.frequency;
    return ns / kNsPerSecond * f + (ns % kNsPerSecond * f + kNsPerSecond - 1) / kNsPerSecond;
}

// Returns 0 or the exit code for run(). The steps depend on each other: the core must exist before
// the firmware goes in, and the hooks must be in place before any instruction runs.
int AvrSimulator::load()
{
    avr_global_logger_set(logToStderr);
    struct stat info;
    // Tested before simavr sees the path, so that an unreadable file and a file that is no
    // firmware get different messages.
    if (::stat(m_options.firmware.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || ::access(m_options.firmware.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "tarvik_avrsim: cannot read the firmware %s\n", m_options.firmware.c_str());
        return 1;
    }
    m_firmware = new elf_firmware_t();
    if (elf_read_firmware(m_options.firmware.c_str(), m_firmware) != 0 || m_firmware->flashsize == 0) {
        std::fprintf(stderr, "tarvik_avrsim: %s is no AVR ELF firmware\n", m_options.firmware.c_str());
        return 1;
    }
    m_avr = avr_make_mcu_by_name(m_options.mcu.c_str());
    if (!m_avr || avr_init(m_avr) != 0) {
        std::fprintf(stderr, "tarvik_avrsim: simavr cannot make an %s\n", m_options.mcu.c_str());
        return 1;
    }
    // flashend is the last valid address, not the size, hence the + 1.
    if (m_firmware->flashbase + m_firmware->flashsize > m_avr->flashend + 1) {
        std::fprintf(stderr, "tarvik_avrsim: %s does not fit the %s's flash\n", m_options.firmware.c_str(),
                     m_options.mcu.c_str());
        return 1;
    }
    // The chosen clock is set before and after loading, so a frequency carried by the firmware
    // file does not replace it. nowNs() and cyclesAt() count with the option's value and must
    // agree with the core.
    m_firmware->frequency = m_options.frequency;
    avr_load_firmware(m_avr, m_firmware);
    m_avr->frequency = m_options.frequency;
    // AVcc and AREF at 5 V, as on a board, unless the firmware's own section says otherwise.
    for (uint32_t* volts : {&m_avr->vcc, &m_avr->avcc, &m_avr->aref})
        if (*volts == 0)
            *volts = 5000;
    m_avr->sleep = skipSleep;
    hookPorts();
    hookUart();
    for (int channel = 0; channel < 8; ++channel)
        m_adcIrq[channel] = avr_io_getirq(m_avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + channel);

    if (!m_options.vcdPath.empty() && !m_vcd.open(m_options.vcdPath, m_options.mcu)) {
        std::fprintf(stderr, "tarvik_avrsim: cannot write %s: %s\n", m_options.vcdPath.c_str(), std::strerror(errno));
        return 2;
    }
    if (m_options.gdbPort) {
        m_avr->gdb_port = m_options.gdbPort;
        if (avr_gdb_init(m_avr) != 0) {
            std::fprintf(stderr, "tarvik_avrsim: cannot start the gdb server on port %d\n", m_options.gdbPort);
            return 1;
        }
        // Held at the reset vector until the debugger says "continue".
        m_avr->state = cpu_Stopped;
    }
    // The timer takes a delay from the current cycle. The core has not run yet, so the absolute
    // end cycle can be passed as it is.
    if (m_options.timeBound)
        avr_cycle_timer_register(m_avr, cyclesAt(m_options.endNs), onTimeUp, this);
    // Inputs timed at 0 take effect here, before the first instruction, and the first later one
    // gets its timer.
    applyDueInputs();
    // Only queued here; run() passes the bytes on once the firmware has enabled its receiver.
    for (unsigned char c : m_options.uartIn)
        m_uartQueue.push_back(c);
    return 0;
}

void AvrSimulator::hookPorts()
{
    // simavr keeps pointers to the elements pushed below, so the vectors must not reallocate. 24
    // is 3 ports of 8 pins; another port needs larger numbers here and more rows in the arrays.
    m_pinHooks.reserve(24);
    m_portHooks.reserve(3);
    for (char port : kPorts) {
        const int p = portIndex(port);
        m_portHooks.push_back({this, port});
        avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ(port), IOPORT_IRQ_DIRECTION_ALL),
                                onDirection, &m_portHooks.back());
        for (int bit = 0; bit < 8; ++bit) {
            // The same IRQ serves both ways: onPin() listens to it, and drivePin() raises it to
            // set a level from outside.
            m_pinIrq[p][bit] = avr_io_getirq(m_avr, AVR_IOCTL_IOPORT_GETIRQ(port), IOPORT_IRQ_PIN0 + bit);
            m_pinHooks.push_back({this, port, bit});
            avr_irq_register_notify(m_pinIrq[p][bit], onPin, &m_pinHooks.back());
        }
    }
}

void AvrSimulator::hookUart()
{
    // Without this simavr prints the chip's text on its own stdout, among the protocol lines, and
    // sleeps in wall time while the firmware polls the receiver.
    uint32_t flags = 0;
    avr_ioctl(m_avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~uint32_t(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
    avr_ioctl(m_avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), onUartOut, this);
    // These two keep m_uartXoff in step with the room in simavr's receive buffer, which feedUart()
    // checks before each byte.
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON), onUartXon, this);
    avr_irq_register_notify(avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF), onUartXoff, this);
    m_uartIn = avr_io_getirq(m_avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
}

// Writes a line such as "pin 1500 B5 1" and a VCD change, but only when the level differs from the
// last one reported for that pin. Levels set by drivePin() are skipped through m_driving, so a
// command is not echoed as if the chip had done it.
void AvrSimulator::onPin(avr_irq_t*, uint32_t value, void* param)
{
    auto* hook = static_cast<PinHook*>(param);
    AvrSimulator* sim = hook->sim;
    if (sim->m_driving || (hook->port == 'C' && hook->bit == 7))
        return;
    // Only the low byte counts as the level: 0x100 is low, 0x101 is high.
    const int level = (value & 0xff) ? 1 : 0;
    int& last = sim->m_lastLevel[portIndex(hook->port)][hook->bit];
    if (last == level)
        return;
    last = level;
    const uint64_t ns = sim->nowNs();
    sim->line("pin " + std::to_string(ns) + ' ' + hook->port + char('0' + hook->bit) + ' ' + char('0' + level));
    sim->m_vcd.change(ns, hook->port, hook->bit, level);
}

// Reports the whole direction register as two hex digits, such as "ddr 1500 B 20" when only bit 5
// is an output. m_lastDdr starts at 0, so a port whose pins are all still inputs makes no line.
void AvrSimulator::onDirection(avr_irq_t*, uint32_t value, void* param)
{
    auto* hook = static_cast<PortHook*>(param);
    AvrSimulator* sim = hook->sim;
    const uint8_t ddr = uint8_t(value);
    uint8_t& last = sim->m_lastDdr[portIndex(hook->port)];
    if (ddr == last)
        return;
    last = ddr;
    sim->line("ddr " + std::to_string(sim->nowNs()) + ' ' + hook->port + ' ' + hex(&ddr, 1));
}

// Collects bytes into one "uart" line, stamped with the time of its first byte. The pause is
// measured from the previous byte, so a steady stream is split by kUartBatch and not by its total
// duration.
void AvrSimulator::onUartOut(avr_irq_t*, uint32_t value, void* param)
{
    auto* sim = static_cast<AvrSimulator*>(param);
    const uint64_t ns = sim->nowNs();
    if (!sim->m_uartPending.empty() && ns - sim->m_uartLastNs > kUartGapNs)
        sim->emitUartBatch();
    if (sim->m_uartPending.empty())
        sim->m_uartPendingNs = ns;
    sim->m_uartLastNs = ns;
    sim->m_uartPending.push_back(char(value));
    if (sim->m_uartPending.size() >= kUartBatch)
        sim->emitUartBatch();
}

void AvrSimulator::onUartXon(avr_irq_t*, uint32_t, void* param)
{
    auto* sim = static_cast<AvrSimulator*>(param);
    sim->m_uartXoff = false;
    sim->feedUart();
}

// Called while feedUart() is raising a byte, this ends its loop before the next one.
void AvrSimulator::onUartXoff(avr_irq_t*, uint32_t, void* param)
{
    static_cast<AvrSimulator*>(param)->m_uartXoff = true;
}

// Setting m_interrupted ends the batch after the current instruction instead of up to kBatch
// later. Returning 0 tells simavr not to repeat the timer.
uint64_t AvrSimulator::onTimeUp(avr_t*, uint64_t, void* param)
{
    auto* sim = static_cast<AvrSimulator*>(param);
    sim->m_end = End::Time;
    sim->m_interrupted = true;
    return 0;
}

// Returns 0 because applyDueInputs() registers the timer anew for the next input.
uint64_t AvrSimulator::onScheduled(avr_t*, uint64_t, void* param)
{
    auto* sim = static_cast<AvrSimulator*>(param);
    sim->applyDueInputs();
    return 0;
}

// Applies each input whose cycle has come, then sets a timer for the next. Times are compared as
// cycles, the unit the timer uses, so rounding cannot make it fire just before its input counts as
// due.
void AvrSimulator::applyDueInputs()
{
    // One cycle timer walks the sorted list: simavr has only 64 timers for everything.
    const uint64_t now = m_avr->cycle;
    while (m_nextInput < m_options.inputs.size() && cyclesAt(m_options.inputs[m_nextInput].ns) <= now) {
        const TimedInput& input = m_options.inputs[m_nextInput++];
        if (input.adc)
            setAdc(input.channel, input.millivolts);
        else
            drivePin(input.port, input.bit, input.level);
    }
    // The loop took everything up to now, so this delay is at least one cycle.
    if (m_nextInput < m_options.inputs.size())
        avr_cycle_timer_register(m_avr, cyclesAt(m_options.inputs[m_nextInput].ns) - now, onScheduled, this);
}

// The IRQ calls its hooks before avr_raise_irq() returns, so the flag covers just this change.
// onPin() ignores it, which is why the VCD change is written here.
void AvrSimulator::drivePin(char port, int bit, int level)
{
    m_driving = true;
    avr_raise_irq(m_pinIrq[portIndex(port)][bit], uint32_t(level));
    m_driving = false;
    m_vcd.change(nowNs(), port, bit, level);
}

// simavr's ADC inputs take millivolts, so the value passes through unscaled.
void AvrSimulator::setAdc(int channel, uint32_t millivolts)
{
    avr_raise_irq(m_adcIrq[channel], millivolts);
}

// Hands queued bytes to the receiver until simavr reports that it is full. What is left stays
// queued for onUartXon() or for the next round of run().
void AvrSimulator::feedUart()
{
    if (!(m_avr->data[kUcsr0b] & kRxen0))
        return;
    while (!m_uartQueue.empty() && !m_uartXoff) {
        const uint8_t byte = m_uartQueue.front();
        // Taken off the queue before the IRQ is raised: if that leads back here through
        // onUartXon(), the nested call starts with the next byte.
        m_uartQueue.pop_front();
        avr_raise_irq(m_uartIn, byte);
    }
}

// Waits up to timeoutMs, or without limit for -1, then takes one read and handles each complete
// line in it. A line split over several reads is gathered in m_inputLine.
void AvrSimulator::readInput(int timeoutMs)
{
    // poll() ignores a negative descriptor, so after the end of input this still waits out the
    // timeout, which pace() relies on. A timeout of -1 would then never return; run() checks
    // m_stdinOpen first.
    pollfd fd = {m_stdinOpen ? 0 : -1, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR)))
        return;
    char buffer[65536];
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    // An interrupted or empty read is not the end of input, so the stream stays open.
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        m_stdinOpen = false;
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        if (c == '\n') {
            if (m_inputTooLong)
                line("error line longer than " + std::to_string(kMaxLine) + " characters");
            else
                handleLine(m_inputLine);
            m_inputLine.clear();
            m_inputTooLong = false;
        } else if (m_inputLine.size() >= kMaxLine) {
            m_inputTooLong = true;
        } else if (c != '\r') {
            m_inputLine.push_back(c);
        }
    }
}

// Carries out one command between instructions, never in the middle of one. A blank line is
// ignored, and a bad command gets one "error" line and changes nothing in the chip.
void AvrSimulator::handleLine(const std::string& text)
{
    const std::vector<std::string> w = words(text);
    if (w.empty())
        return;
    const std::string& command = w[0];
    auto argumentsAre = [&](size_t count, const char* usage) {
        if (w.size() == count + 1)
            return true;
        line(std::string("error usage: ") + usage);
        return false;
    };
    if (command == "pin") {
        char port = 0;
        int bit = 0;
        int level = 0;
        if (!argumentsAre(2, "pin <PORT><BIT> <0|1>"))
            return;
        if (!parsePinName(w[1], &port, &bit) || !parseLevel(w[2], &level))
            return line("error bad pin " + w[1] + ' ' + w[2]);
        drivePin(port, bit, level);
    } else if (command == "adc") {
        int channel = 0;
        uint32_t millivolts = 0;
        if (!argumentsAre(2, "adc <0..7> <VOLTS>"))
            return;
        if (!parseAdcChannel(w[1], &channel) || !parseVolts(w[2], &millivolts))
            return line("error bad adc " + w[1] + ' ' + w[2]);
        setAdc(channel, millivolts);
    } else if (command == "uart") {
        std::string bytes;
        if (!argumentsAre(1, "uart <HEX BYTES>"))
            return;
        if (!parseHexBytes(w[1], &bytes))
            return line("error bad hex bytes " + w[1]);
        for (unsigned char c : bytes)
            m_uartQueue.push_back(c);
        feedUart();
    } else if (command == "read" || command == "write") {
        // ramend is the last data address. With a size of 0x900, a read at 8f0 may ask for 1 to 16
        // bytes. The address is limited to size - 1 first, so size - address below is at least 1
        // and cannot wrap.
        const uint64_t size = uint64_t(m_avr->ramend) + 1;
        uint64_t address = 0;
        uint64_t length = 0;
        std::string bytes;
        if (!argumentsAre(2, command == "read" ? "read <HEXADDR> <LEN>" : "write <HEXADDR> <HEX BYTES>"))
            return;
        if (!parseUnsigned(w[1], 16, size - 1, &address))
            return line("error bad address " + w[1]);
        if (command == "read" ? !parseUnsigned(w[2], 10, size - address, &length) || length == 0
                              : !parseHexBytes(w[2], &bytes) || bytes.size() > size - address)
            return line("error bad " + std::string(command == "read" ? "length " : "bytes ") + w[2]);
        if (command == "read") {
            line("mem " + hexAddress(address) + ' ' + hex(m_avr->data + address, size_t(length)));
            flush();
        } else {
            // Goes straight into the data array, as the read does, so a write to an I/O register's
            // address does not run the peripheral's own write handler.
            std::memcpy(m_avr->data + address, bytes.data(), bytes.size());
        }
    } else if (command == "code") {
        setCode(w);
    } else if (command == "pc") {
        if (!argumentsAre(0, "pc"))
            return;
        char text[64];
        std::snprintf(text, sizeof text, "pc %llu %x ", static_cast<unsigned long long>(nowNs()), unsigned(m_avr->pc));
        // "-" means that no instruction inside the ranges given by "code" has run yet.
        line(std::string(text) + (m_lastOwnPc < 0 ? std::string("-") : hexAddress(uint64_t(m_lastOwnPc))));
        flush();
    } else if (command == "speed") {
        if (!argumentsAre(1, "speed max|realtime|FACTOR"))
            return;
        if (!parseSpeed(w[1], &m_speed))
            return line("error bad speed " + w[1]);
        // Without a new base, the time already run would be measured at the new speed: going from
        // 1 to 0.5 after 10 s would put the target 10 s ahead of the clock.
        restartPacing();
    } else if (command == "pause" || command == "resume" || command == "stop") {
        if (!argumentsAre(0, command.c_str()))
            return;
        if (command == "stop")
            m_end = End::Stopped;
        else if ((command == "pause") != m_paused)
            m_paused = !m_paused;
        restartPacing();
    } else {
        line("error unknown command " + command);
    }
}

// "code" alone forgets the ranges and the last own address; with arguments it adds to what earlier
// lines gave. The work is done on a copy, so one bad range leaves m_code as it was.
void AvrSimulator::setCode(const std::vector<std::string>& w)
{
    if (w.size() == 1) {
        m_code.clear();
        m_lastOwnPc = -1;
        return;
    }
    std::vector<std::pair<uint32_t, uint32_t>> ranges = m_code;
    const uint64_t flashEnd = uint64_t(m_avr->flashend) + 1;
    if (ranges.size() + w.size() - 1 > kMaxCodeRanges)
        return line("error more than " + std::to_string(kMaxCodeRanges) + " code ranges");
    for (size_t i = 1; i < w.size(); ++i) {
        const size_t dash = w[i].find('-');
        uint64_t first = 0;
        uint64_t end = 0;
        if (dash == std::string::npos || !parseUnsigned(w[i].substr(0, dash), 16, flashEnd, &first)
            || !parseUnsigned(w[i].substr(dash + 1), 16, flashEnd, &end) || end <= first)
            return line("error bad code range " + w[i]);
        ranges.emplace_back(uint32_t(first), uint32_t(end));
    }
    // Sorted and merged, so that a look at the program counter is one binary search.
    std::sort(ranges.begin(), ranges.end());
    // In start order a range either touches the last merged one or begins a new one: 100-200,
    // 180-300 and 300-380 become 100-380. The end is the larger of the two, since a range may lie
    // wholly inside the one before.
    m_code.clear();
    for (const auto& range : ranges)
        if (!m_code.empty() && range.first <= m_code.back().second)
            m_code.back().second = std::max(m_code.back().second, range.second);
        else
            m_code.push_back(range);
}

// Runs up to batch instructions and returns the last core state. It stops early when the core is
// done or crashed, or when onTimeUp() sets m_interrupted.
int AvrSimulator::runBatch(int batch)
{
    int state = cpu_Running;
    if (m_code.empty()) {
        for (int i = 0; i < batch && !m_interrupted; ++i) {
            state = avr_run(m_avr);
            if (state == cpu_Done || state == cpu_Crashed)
                break;
        }
        return state;
    }
    // Only a slow run asks for this, so the look at every instruction costs nothing that shows.
    for (int i = 0; i < batch && !m_interrupted; ++i) {
        // Read before avr_run(), which moves it on to the next instruction.
        const uint32_t pc = m_avr->pc;
        // Finds the first range that starts after pc; the one before it is the only one that can
        // hold pc, as ranges do not overlap. With 100-200 and 300-400, pc 250 leads back to
        // 100-200, whose end is not above it, so m_lastOwnPc stays.
        const auto after = std::upper_bound(m_code.begin(), m_code.end(), pc,
                                            [](uint32_t at, const std::pair<uint32_t, uint32_t>& range) {
                                                return at < range.first;
                                            });
        if (after != m_code.begin() && pc < std::prev(after)->second)
            m_lastOwnPc = pc;
        state = avr_run(m_avr);
        if (state == cpu_Done || state == cpu_Crashed)
            break;
    }
    return state;
}

// Makes this moment the common zero of wall time and simulated time. Needed whenever the relation
// between the two breaks: at the start, on pause, resume or a new speed, and after falling far
// behind.
void AvrSimulator::restartPacing()
{
    m_paceWallNs = wallNs();
    m_paceSimNs = nowNs();
}

// Compares the clock with where the simulation should be: at speed 2, 10 ms simulated since the
// base are due after 5 ms. The caller makes sure that m_speed is above 0, as it is a divisor here.
void AvrSimulator::pace()
{
    const uint64_t sim = nowNs() - m_paceSimNs;
    const uint64_t target = m_paceWallNs + uint64_t(double(sim) / m_speed);
    const uint64_t now = wallNs();
    if (now > target + 100000000) {
        // Far behind (a slow host or a stopped process): catch up from here, not in a burst.
        restartPacing();
        return;
    }
    // A lead of up to 1 ms is left alone, since poll() counts in whole milliseconds. A longer one
    // is waited off in steps of at most 20 ms, with output sent first so that it is not held back.
    if (target > now + 1000000) {
        flush();
        // Waiting on standard input answers commands while the simulation is ahead of the clock.
        readInput(int(std::min<uint64_t>((target - now) / 1000000, 20)));
    }
}

void AvrSimulator::emitUartBatch()
{
    if (m_uartPending.empty())
        return;
    // Appended directly, because line() calls this method first and would recurse without end
    // while bytes are pending.
    m_out += "uart " + std::to_string(m_uartPendingNs) + ' '
        + hex(reinterpret_cast<const uint8_t*>(m_uartPending.data()), m_uartPending.size()) + '\n';
    m_uartPending.clear();
}

void AvrSimulator::line(const std::string& text)
{
    // Bytes received before this event must come out before its line.
    emitUartBatch();
    m_out += text;
    m_out += '\n';
}

// Sends everything, pending UART bytes included. write() may take only part of the buffer, hence
// the loop.
void AvrSimulator::flush()
{
    emitUartBatch();
    size_t done = 0;
    while (done < m_out.size()) {
        const ssize_t wrote = ::write(1, m_out.data() + done, m_out.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            std::exit(1); // nobody reads what the chip does any more
        done += size_t(wrote);
    }
    m_out.clear();
    m_lastFlushWallNs = wallNs();
}

void AvrSimulator::flushIfDue()
{
    // With nothing to send, the clock is not even read.
    if (m_out.empty() && m_uartPending.empty())
        return;
    if (m_out.size() > 16384 || wallNs() - m_lastFlushWallNs >= kFlushNs)
        flush();
}

// Writes the "end" line, closes the VCD file and returns the exit code. A run that reached its
// bound reports exactly endNs, since the cycle it stopped at was rounded up and may lie a little
// later.
int AvrSimulator::finish(End reason)
{
    const uint64_t ns = reason == End::Time ? m_options.endNs : nowNs();
    if (reason == End::Time && m_speed > 0) {
        // Pacing lets the run be up to a millisecond ahead; a paced run lasts its whole time.
        const uint64_t target = m_paceWallNs + uint64_t(double(ns - m_paceSimNs) / m_speed);
        // The clock is read again after each sleep, because a signal can cut nanosleep() short.
        for (uint64_t now = wallNs(); now < target; now = wallNs()) {
            const timespec rest = {time_t((target - now) / kNsPerSecond), long((target - now) % kNsPerSecond)};
            nanosleep(&rest, nullptr);
        }
    }
    // Indexed by End, so the order must follow the enum.
    static const char* const names[] = {"", "time", "stopped", "sleep", "crashed"};
    line("end " + std::to_string(ns) + ' ' + names[int(reason)]);
    flush();
    if (!m_vcd.close(ns))
        std::fprintf(stderr, "tarvik_avrsim: writing %s failed\n", m_options.vcdPath.c_str());
    return reason == End::Crashed ? 4 : 0;
}

int AvrSimulator::run()
{
    if (const int code = load())
        return code;
    line("ready " + m_options.mcu + ' ' + std::to_string(m_options.frequency));
    if (m_options.gdbPort)
        line("gdb " + std::to_string(m_options.gdbPort));
    flush();
    // 0 means no bound. It cannot be a real one, since --time refuses 0 and cyclesAt() rounds up
    // to at least 1.
    const uint64_t endCycle = m_options.timeBound ? cyclesAt(m_options.endNs) : 0;
    restartPacing();
    for (;;) {
        if (m_end != End::None)
            return finish(m_end);
        if (m_paused) {
            // Nothing could ever resume it once standard input is closed.
            if (!m_stdinOpen)
                return finish(End::Stopped);
            flush();
            readInput(-1);
            continue;
        }
        // While gdb holds the core each run waits on its socket, so look at the input every time.
        const int batch = m_avr->state == cpu_Stopped ? 1 : kBatch;
        const int state = runBatch(batch);
        // The bound may be reached in the same batch that ends in sleep or a crash; m_end then
        // decides the reason.
        if (m_end != End::None)
            continue;
        if (state == cpu_Done)
            return finish(End::Sleep);
        if (state == cpu_Crashed)
            return finish(End::Crashed);
        // A watchdog reset clears the cycle timers; the bound still holds.
        if (endCycle && m_avr->cycle >= endCycle)
            return finish(End::Time);
        // Enabling the receiver triggers no hook here, so the queue is tried again after each
        // batch.
        if (!m_uartQueue.empty())
            feedUart();
        if (m_stdinOpen)
            readInput(0);
        // Checked after readInput(), which may just have paused or stopped the run, or set the
        // speed to 0.
        if (m_speed > 0 && !m_paused && m_end == End::None)
            pace();
        flushIfDue();
    }
}
