/*
 * Joins the firmware's line table to the unit's line map, so an address leads to the element it
 * was generated from. Building gathers one span per usable row, then sorts and trims them into a
 * disjoint ascending list. Both lookups rely on that order, so they answer from the latest build
 * and find nothing before it.
 */
#include "cFirmwareCodeMap.h"

#include <algorithm>

void cFirmwareCodeMap::build(const FirmwareElf& elf, const CheckUnit& unit, const QString& sourceName)
{
    m_spans.clear();
    m_places.clear();
    QHash<QString, int> placeOf; // item id and element path, as one key
    QVector<Span> spans;
    // A row has no length of its own: its code ends where the next row starts, so the last row
    // only closes the one before.
    for (int i = 0; i + 1 < elf.rows.size(); ++i) {
        const FirmwareElf::Row& row = elf.rows.at(i);
        const FirmwareElf::Row& next = elf.rows.at(i + 1);
        if (row.endSequence || next.address <= row.address || row.file < 0
            || elf.files.value(row.file) != sourceName)
            continue;
        const UnitPlace place = unit.placeAt(row.line, row.column);
        if (place.elementPath.isEmpty())
            continue;
        QString key = place.itemId;
        for (const auto& step : place.elementPath)
            key += QStringLiteral("/%1,%2").arg(step.first).arg(step.second);
        // Rows of one element share a single place index, which lets the merge below compare
        // places as integers.
        auto known = placeOf.constFind(key);
        if (known == placeOf.constEnd()) {
            known = placeOf.insert(key, m_places.size());
            m_places << place;
        }
        spans << Span{row.address, next.address, known.value()};
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    for (const Span& span : spans) {
        // Two sequences never share code; should a table say so, the first word wins.
        if (!m_spans.isEmpty() && span.first < m_spans.last().end) {
            if (span.end <= m_spans.last().end)
                continue;
            // Only the uncovered tail is kept: after [0x100, 0x110), a span [0x108, 0x120) becomes
            // [0x110, 0x120).
            m_spans << Span{m_spans.last().end, span.end, span.place};
        } else if (!m_spans.isEmpty() && span.first == m_spans.last().end && span.place == m_spans.last().place) {
            m_spans.last().end = span.end;
        } else {
            m_spans << span;
        }
    }
}

UnitPlace cFirmwareCodeMap::placeAt(quint32 address) const
{
    const auto after = std::upper_bound(m_spans.cbegin(), m_spans.cend(), address,
                                        [](quint32 at, const Span& span) { return at < span.first; });
    // The candidate is the last span starting at or before the address; the end check rejects gaps
    // between spans.
    if (after == m_spans.cbegin() || address >= std::prev(after)->end)
        return UnitPlace();
    return m_places.at(std::prev(after)->place);
}

QVector<QPair<quint32, quint32>> cFirmwareCodeMap::elementCode() const
{
    QVector<QPair<quint32, quint32>> ranges;
    for (const Span& span : m_spans) {
        // Unlike in build, touching spans join here even when their elements differ.
        if (!ranges.isEmpty() && ranges.last().second == span.first)
            ranges.last().second = span.end;
        else
            ranges << qMakePair(span.first, span.end);
    }
    return ranges;
}
