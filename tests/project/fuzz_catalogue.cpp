// Feeds arbitrary bytes to the platform catalogue reader and checks what it hands to the tree.
#include "project/platformCatalogue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QString error;
    const PlatformCatalogueData catalogue = readPlatformCatalogue(bytes, &error);

    if (!catalogue.loaded && (!catalogue.names.isEmpty() || !catalogue.variables.isEmpty()))
        std::abort();
    for (auto it = catalogue.variables.cbegin(); it != catalogue.variables.cend(); ++it) {
        // Only listed platforms carry variables, and never an empty list.
        if (!catalogue.names.contains(it.key()) || it.value().isEmpty())
            std::abort();
    }
    return 0;
}
