#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A value change dump of the port pins, in nanoseconds of simulated time, for GTKWave and the like.
class VcdWriter
{
public:
    VcdWriter() = default;
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    bool open(const std::string& path, const std::string& mcu);
    void change(uint64_t ns, char port, int bit, int level);
    // Ends the dump at the given time, so viewers show the last levels up to the end.
    bool close(uint64_t ns);

private:
    void stamp(uint64_t ns);

    FILE* m_file = nullptr;
    uint64_t m_lastNs = 0;
    bool m_stamped = false;
};
