// Reads arbitrary bytes as a built firmware: the ELF and its line table must never be read
// outside the bytes, and rows only come from a table that held up.
#include "sim/firmwareElf.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    FirmwareElf elf;
    QString error;
    const bool read = parseFirmwareElf(bytes, &elf, &error);
    if (!read && error.isEmpty())
        std::abort(); // a read that failed says why
    for (const FirmwareElf::Row& row : elf.rows)
        if (row.file < -1 || row.file >= elf.files.size())
            std::abort();
    return 0;
}
