#pragma once

#include <QStringList>

namespace vpl {

// What reading a diagram could not take over whole.
struct LoadReport
{
    // The bytes break the format (cut short, changed): the diagram holds what could be read.
    bool damaged = false;
    // Type names of values left out of items that were kept.
    QStringList refusedTypes;
    // Elements of kinds a later version added: kept as they are, but not shown or generated.
    int unknownElements = 0;

    bool isWhole() const { return !damaged && refusedTypes.isEmpty() && unknownElements == 0; }
    void add(const LoadReport& other)
    {
        damaged = damaged || other.damaged;
        unknownElements += other.unknownElements;
        for (const QString& type : other.refusedTypes)
            if (!refusedTypes.contains(type))
                refusedTypes.append(type);
    }
};

} // namespace vpl
