#include "debug/gdbMiRecord.h"

#include <cstddef>
#include <cstdint>

// Lines from gdb are outside bytes: any of them parses, bounded, or is Invalid.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), int(size));
    const MiRecord record = parseMiRecord(line);
    if (record.kind == MiRecord::Kind::Result)
        (void)record.results["frame"].field(QStringLiteral("line"));
    return 0;
}
