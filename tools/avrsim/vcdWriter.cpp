/*
 * Writes pin levels as a value change dump: open() puts out the header and an unknown value for
 * every pin, change() adds a level under a time mark, and close() adds the final time and tells
 * whether the writing worked. They share m_file; while it is null, change() and close() write
 * nothing.
 */
#include "vcdWriter.h"

namespace {

const char kPorts[] = {'B', 'C', 'D'};

// One printable identifier per pin: B0..B7, C0..C6, D0..D7 in that order.
char identifier(char port, int bit)
{
    // Eight codes a port from '!' (33): C0 is 33 + 8 = 41, ')', and D7 is 33 + 16 + 7 = 56, '8'.
    return char('!' + (port - 'B') * 8 + bit);
}

bool exists(char port, int bit)
{
    return !(port == 'C' && bit == 7);
}

} // namespace

VcdWriter::~VcdWriter()
{
    if (m_file)
        std::fclose(m_file);
}

bool VcdWriter::open(const std::string& path, const std::string& mcu)
{
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file)
        return false;
    std::fprintf(m_file, "$version tarvik_avrsim $end\n$timescale 1ns $end\n$scope module %s $end\n", mcu.c_str());
    for (char port : kPorts)
        for (int bit = 0; bit < 8; ++bit)
            if (exists(port, bit))
                std::fprintf(m_file, "$var wire 1 %c P%c%d $end\n", identifier(port, bit), port, bit);
    std::fputs("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n", m_file);
    // Nothing is known of a pin until the firmware drives it.
    for (char port : kPorts)
        for (int bit = 0; bit < 8; ++bit)
            if (exists(port, bit))
                std::fprintf(m_file, "x%c\n", identifier(port, bit));
    std::fputs("$end\n", m_file);
    // The header already holds "#0" and m_lastNs is 0, so a change at time 0 adds no second mark.
    m_stamped = true;
    return true;
}

void VcdWriter::stamp(uint64_t ns)
{
    if (!m_stamped || ns != m_lastNs)
        std::fprintf(m_file, "#%llu\n", static_cast<unsigned long long>(ns));
    m_lastNs = ns;
    m_stamped = true;
}

void VcdWriter::change(uint64_t ns, char port, int bit, int level)
{
    if (!m_file || !exists(port, bit))
        return;
    stamp(ns);
    std::fprintf(m_file, "%d%c\n", level ? 1 : 0, identifier(port, bit));
}

bool VcdWriter::close(uint64_t ns)
{
    if (!m_file)
        return true;
    stamp(ns);
    // The error flag must be read before fclose() ends the stream.
    const bool ok = !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok && closed;
}
