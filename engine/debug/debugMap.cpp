/*
 * Ties the numbered elements of a device to the lines of its C text and lists the globals a
 * debugger watches. The constructor builds every table once and the lookups only read them. A line
 * is looked up first among the starting lines; failing that, the unit gives its item and path, and
 * their text key leads back to the number.
 */
#include "debugMap.h"

#include "codegen/identifierScope.h"
#include "codegen/typeCatalogue.h"
#include "documents/deviceSources.h"

DebugMap::DebugMap(const CheckUnit& unit, const DeviceSource& source) : m_unit(unit)
{
    for (const auto& start : unit.elementStarts()) {
        DebugElement element;
        // Numbers are positions plus one, so 0 stays free for "no element" and element() indexes
        // with number - 1.
        element.number = m_elements.size() + 1;
        element.itemId = start.second.itemId;
        element.itemName = start.second.itemName;
        element.elementPath = start.second.elementPath;
        element.text = start.second.elementText;
        element.line = start.first;
        m_byPath.insert(key(element.itemId, element.elementPath), element.number);
        // Two elements on one line: a stop there is the first one's.
        if (!m_starts.contains(element.line))
            m_starts.insert(element.line, element.number);
        m_elements.append(element);
    }
    const QStringList identifiers = IdentifierScope().assign(fileScopeNames(source));
    // Identifiers and variables are matched by index, so this joined list has to keep the order of
    // fileScopeNames().
    const QList<GlobalVariable> variables = source.platformVariables + source.userVariables;
    QHash<QString, QString> registers; // identifier -> its address in the chip's data space
    // A symbol reads name=address; one without '=' gives an empty address, and the plain
    // identifier is used below.
    for (const QString& symbol : unit.registerSymbols)
        registers.insert(symbol.section(QLatin1Char('='), 0, 0), symbol.section(QLatin1Char('='), 1));
    for (int i = 0; i < variables.size() && i < identifiers.size(); ++i) {
        const QString& identifier = identifiers.at(i);
        const QString address = registers.value(identifier);
        const QString type = declarableCType(variables.at(i).typeLabel);
        // With type uint8_t and address 0x3B the expression becomes *(volatile uint8_t*)0x3B.
        m_globals.append(DebugGlobal{identifier, variables.at(i).name, variables.at(i).typeLabel,
                                     i < source.platformVariables.size(),
                                     address.isEmpty() || type.isEmpty()
                                         ? identifier
                                         : QStringLiteral("*(volatile %1*)%2").arg(type, address)});
    }
}

const DebugElement* DebugMap::element(int number) const
{
    return number >= 1 && number <= m_elements.size() ? &m_elements.at(number - 1) : nullptr;
}

int DebugMap::elementAt(int line) const
{
    if (const int starting = elementStartingAt(line))
        return starting;
    const UnitPlace place = m_unit.placeAt(line, 1);
    // A path of one step or none counts as outside every element.
    return place.elementPath.size() > 1 ? elementNumber(place.itemId, place.elementPath) : 0;
}

int DebugMap::elementNumber(const QString& itemId, const QVector<QPair<int, int>>& path) const
{
    return m_byPath.value(key(itemId, path));
}

QString DebugMap::shownName(const QString& identifier) const
{
    const QString shown = m_unit.shownName(identifier);
    return shown.isEmpty() ? identifier : shown;
}

QString DebugMap::key(const QString& itemId, const QVector<QPair<int, int>>& path)
{
    // Item "a" with the steps (0,0) and (2,1) gives "a/0,0/2,1".
    QString text = itemId;
    for (const auto& step : path)
        text += QStringLiteral("/%1,%2").arg(step.first).arg(step.second);
    return text;
}
