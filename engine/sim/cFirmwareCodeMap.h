#pragma once

#include "check/checkUnit.h"
#include "firmwareElf.h"

#include <QPair>
#include <QVector>

// Where each instruction of a built firmware came from among the diagrams: the firmware's line
// table takes an address to a line of the unit the compiler read, and the unit's own line map
// takes that line to the element whose code it is. Read once per build.
class cFirmwareCodeMap
{
public:
    // sourceName: the file the unit was compiled as. An empty map when the firmware has no line
    // table for it (built without debug information).
    void build(const FirmwareElf& elf, const CheckUnit& unit, const QString& sourceName = QStringLiteral("unit.c"));

    bool isEmpty() const { return m_spans.isEmpty(); }
    // The element whose code holds the address; an empty place for the runtime, the libraries
    // and the parts of a function that are no element's.
    UnitPlace placeAt(quint32 address) const;
    // The code of every element, ascending, adjacent spans joined.
    QVector<QPair<quint32, quint32>> elementCode() const;

private:
    struct Span
    {
        quint32 first;
        quint32 end;
        int place; // into m_places
    };
    QVector<Span> m_spans; // ascending, not overlapping
    QVector<UnitPlace> m_places;
};
