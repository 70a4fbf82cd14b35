#pragma once

#include "check/checkUnit.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

// An element of the device as the debugger knows it: numbered 1.. in the order of the unit's
// text, with the line of unit.c its code begins on.
struct DebugElement
{
    int number = 0;
    QString itemId;
    QString itemName;
    QVector<QPair<int, int>> elementPath;
    QString text;
    int line = 0;
};

// A variable of the device's file scope, watched at every stop.
struct DebugGlobal
{
    QString identifier; // in the C text
    QString shownName;
    QString typeLabel;  // as the catalogue or the panel gives it
    bool platform = false;
    // What gdb reads and writes: the identifier, or for a chip register that the linker places
    // without debug information the register itself through its C type.
    QString expression;
};

// Where the elements of a device's firmware are in its C text and back: what a debugger needs to
// stop before an element and to say which element a stop is in.
class DebugMap
{
public:
    DebugMap() = default;
    DebugMap(const CheckUnit& unit, const DeviceSource& source);

    QString sourceName() const { return QStringLiteral("unit.c"); }
    const QVector<DebugElement>& elements() const { return m_elements; }
    const QVector<DebugGlobal>& globals() const { return m_globals; }
    const DebugElement* element(int number) const;
    // The element whose code begins on the line, 0 when none does.
    int elementStartingAt(int line) const { return m_starts.value(line); }
    // The element whose code holds the line, 0 outside every element.
    int elementAt(int line) const;
    // The number of the element at that path of that item's diagram, 0 when there is none.
    int elementNumber(const QString& itemId, const QVector<QPair<int, int>>& path) const;
    // The name the user typed for an identifier of the text; the identifier itself otherwise.
    QString shownName(const QString& identifier) const;

private:
    static QString key(const QString& itemId, const QVector<QPair<int, int>>& path);

    CheckUnit m_unit;
    QVector<DebugElement> m_elements;
    QVector<DebugGlobal> m_globals;
    QHash<int, int> m_starts;     // line -> element
    QHash<QString, int> m_byPath; // key() -> element
};
