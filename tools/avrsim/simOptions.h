#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An input applied at a simulated time: a pin level or an ADC voltage.
struct TimedInput
{
    uint64_t ns = 0;
    bool adc = false;
    char port = 0;
    int bit = 0;
    int level = 0;
    int channel = 0;
    uint32_t millivolts = 0;
};

struct SimOptions
{
    std::string mcu = "atmega328p";
    uint32_t frequency = 16000000;
    bool timeBound = false;
    uint64_t endNs = 0;
    std::string vcdPath;
    int gdbPort = 0;
    double speed = 0; // 0: as fast as possible; otherwise simulated seconds per wall second
    std::vector<TimedInput> inputs;
    std::string uartIn;
    std::string firmware;
};

// Parsers shared by the command line and the commands on standard input; each returns false for
// anything but a complete, in-range value.
bool parsePinName(const std::string& text, char* port, int* bit);
bool parseLevel(const std::string& text, int* level);
bool parseSecondsNs(const std::string& text, uint64_t* ns);
bool parseVolts(const std::string& text, uint32_t* millivolts);
bool parseAdcChannel(const std::string& text, int* channel);
bool parseSpeed(const std::string& text, double* speed);
bool parseUnsigned(const std::string& text, int base, uint64_t max, uint64_t* value);
bool parseHexBytes(const std::string& text, std::string* bytes);

// Fills options from the command line; on failure returns false with the reason in error.
bool parseSimOptions(int argc, char** argv, SimOptions* options, std::string* error);
