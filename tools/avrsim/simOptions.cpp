/*
 * Turns the command line into a SimOptions and supplies the small parsers that the simulator also
 * uses for its input commands, so both accept the same spellings. Each parser returns false for
 * text it does not accept in full and leaves the message to its caller. Numbers go through
 * parseDecimal() or parseUnsigned(), which check each character before the C library converts it.
 */
#include "simOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Plain decimals only ("1", "0.25", ".5"): strtod alone would also take "inf", "0x1p4" and spaces.
bool parseDecimal(const std::string& text, double* value)
{
    bool digits = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // A lone "." has no digit and is refused. A minus sign already failed in the loop, so results
    // are never negative.
    if (!digits || text.size() > 32)
        return false;
    *value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(*value);
}

// "NAME=VALUE@SECONDS"
bool splitTimed(const std::string& text, std::string* name, std::string* value, uint64_t* ns)
{
    const size_t eq = text.find('=');
    const size_t at = text.find('@', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || at == std::string::npos)
        return false;
    *name = text.substr(0, eq);
    *value = text.substr(eq + 1, at - eq - 1);
    return parseSecondsNs(text.substr(at + 1), ns);
}

} // namespace

bool parsePinName(const std::string& text, char* port, int* bit)
{
    if (text.size() != 2 || text[1] < '0' || text[1] > '7')
        return false;
    // Lower-case ports are accepted and stored in upper case, so "d2" gives 'D' and 2, the form
    // portIndex() needs.
    const char p = text[0] >= 'a' ? char(text[0] - 'a' + 'A') : text[0];
    // PC7 does not exist on the ATmega328P.
    if ((p != 'B' && p != 'C' && p != 'D') || (p == 'C' && text[1] == '7'))
        return false;
    *port = p;
    *bit = text[1] - '0';
    return true;
}

bool parseLevel(const std::string& text, int* level)
{
    if (text != "0" && text != "1")
        return false;
    *level = text[0] - '0';
    return true;
}

// Rounds to the nearest nanosecond, as many decimals have no exact binary form and cutting off
// could lose one. "0.5" gives 500000000. Zero is accepted here and refused by --time.
bool parseSecondsNs(const std::string& text, uint64_t* ns)
{
    double seconds = 0;
    // A million seconds keeps every nanosecond count far inside 64 bits.
    if (!parseDecimal(text, &seconds) || seconds > 1e6)
        return false;
    *ns = uint64_t(std::llround(seconds * 1e9));
    return true;
}

// Takes 0 to 5.5 V and rounds to whole millivolts: "2.5" gives 2500.
bool parseVolts(const std::string& text, uint32_t* millivolts)
{
    double volts = 0;
    if (!parseDecimal(text, &volts) || volts > 5.5)
        return false;
    *millivolts = uint32_t(std::lround(volts * 1000));
    return true;
}

bool parseAdcChannel(const std::string& text, int* channel)
{
    uint64_t value = 0;
    if (!parseUnsigned(text, 10, 7, &value))
        return false;
    *channel = int(value);
    return true;
}

// 0 stands for running without pacing and comes only from "max". A factor of 0 is refused, so what
// is left is above 0 and can be divided by.
bool parseSpeed(const std::string& text, double* speed)
{
    if (text == "max") {
        *speed = 0;
        return true;
    }
    if (text == "realtime") {
        *speed = 1;
        return true;
    }
    double factor = 0;
    if (!parseDecimal(text, &factor) || factor <= 0 || factor > 1e6)
        return false;
    *speed = factor;
    return true;
}

// Accepts bare digits up to max, in base 16 also after "0x". strtoull() alone would take spaces
// and signs, so "-1" would turn into a huge number. The 16-digit limit keeps either base within 64
// bits, and *value is untouched on failure.
bool parseUnsigned(const std::string& text, int base, uint64_t max, uint64_t* value)
{
    std::string digits = text;
    if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    if (digits.empty() || digits.size() > 16)
        return false;
    for (char c : digits) {
        const bool ok = base == 16 ? std::strchr("0123456789abcdefABCDEF", c) != nullptr : (c >= '0' && c <= '9');
        // strchr() also finds the ending zero of its string, so a zero character needs its own
        // test.
        if (!ok || c == 0)
            return false;
    }
    errno = 0;
    const unsigned long long v = std::strtoull(digits.c_str(), nullptr, base);
    if (errno != 0 || v > max)
        return false;
    *value = v;
    return true;
}

// Two digits make one byte: "4a0D" gives 0x4a 0x0d. A "0x" in front is refused, because the pair
// "0x" is too short for parseUnsigned() to strip as a prefix and 'x' is no digit.
bool parseHexBytes(const std::string& text, std::string* bytes)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        uint64_t byte = 0;
        if (!parseUnsigned(text.substr(i, 2), 16, 0xff, &byte))
            return false;
        bytes->push_back(char(byte));
    }
    return true;
}

// Takes options in any order around one firmware path. For a repeated single-value option the last
// one wins, while --pin, --adc and --uart-in add up. On failure *error holds the message and
// *options may be partly filled.
bool parseSimOptions(int argc, char** argv, SimOptions* options, std::string* error)
{
    auto bad = [error](const std::string& message) {
        *error = message;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is too short for an option and counts as the firmware path.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!options->firmware.empty())
                return bad("only one firmware file: " + arg);
            options->firmware = arg;
            continue;
        }
        if (i + 1 >= argc)
            return bad(arg + " needs a value");
        // Each option takes the next argument whatever it looks like, even one that starts with
        // '-'.
        const std::string value = argv[++i];
        uint64_t number = 0;
        if (arg == "--mcu") {
            // The pin, UART and register constants here are the ATmega328P's.
            if (value != "atmega328p")
                return bad("only atmega328p is simulated: " + value);
            options->mcu = value;
        } else if (arg == "--freq") {
            // The lower limit also keeps the frequency from being 0, which nowNs() divides by.
            if (!parseUnsigned(value, 10, 100000000, &number) || number < 1000)
                return bad("bad --freq (1000..100000000 Hz): " + value);
            options->frequency = uint32_t(number);
        } else if (arg == "--time") {
            if (!parseSecondsNs(value, &options->endNs) || options->endNs == 0)
                return bad("bad --time (seconds): " + value);
            options->timeBound = true;
        } else if (arg == "--vcd") {
            options->vcdPath = value;
        } else if (arg == "--gdb") {
            if (!parseUnsigned(value, 10, 65535, &number) || number == 0)
                return bad("bad --gdb port: " + value);
            options->gdbPort = int(number);
        } else if (arg == "--speed") {
            if (!parseSpeed(value, &options->speed))
                return bad("bad --speed (max, realtime or a factor): " + value);
        } else if (arg == "--pin") {
            TimedInput input;
            std::string name, level;
            if (!splitTimed(value, &name, &level, &input.ns) || !parsePinName(name, &input.port, &input.bit)
                || !parseLevel(level, &input.level))
                return bad("bad --pin (NAME=0|1@SECONDS, e.g. D2=1@0.5): " + value);
            // Kept in command-line order here; the simulator sorts by time.
            options->inputs.push_back(input);
        } else if (arg == "--adc") {
            TimedInput input;
            input.adc = true;
            std::string channel, volts;
            if (!splitTimed(value, &channel, &volts, &input.ns) || !parseAdcChannel(channel, &input.channel)
                || !parseVolts(volts, &input.millivolts))
                return bad("bad --adc (CHANNEL=VOLTS@SECONDS, e.g. 0=2.5@0): " + value);
            options->inputs.push_back(input);
        } else if (arg == "--uart-in") {
            // The characters are taken as they are, with no escapes decoded and nothing put
            // between repeated options.
            options->uartIn += value;
        } else {
            return bad("unknown option " + arg);
        }
    }
    if (options->firmware.empty())
        return bad("no firmware file given");
    return true;
}
