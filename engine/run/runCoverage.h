#pragma once

#include "runUnit.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What test runs reached, by item and element: how often each element ran and, for forks,
// loops and switches, how often each way was taken. Runs of several items add up, so an item
// reached through another one's cases counts too.
class RunCoverage
{
public:
    enum class Mark { Reached, Partly, Missed }; // green, orange, red

    struct Element
    {
        QVector<QPair<int, int>> path; // (row, column) from the top of its item's diagram
        QString text;
        int kind = 0;
        quint64 hits = 0;
        QVector<quint64> ways; // fork: yes, no; loop: into the body, past it; switch: each case
    };

    // The counts of one child of that unit: hits of elements 1..N, then the child's way slots
    // (per decision one per way and one for any other next element; see RunHarness).
    void add(const RunUnit& unit, const QVector<quint32>& hits, const QVector<quint32>& waySlots);
    void merge(const RunCoverage& other);
    void clear()
    {
        m_items.clear();
        m_order.clear();
    }
    bool isEmpty() const { return m_items.isEmpty(); }

    QStringList itemIds() const; // sorted
    QVector<Element> elementsOf(const QString& itemId) const; // in diagram order
    static Mark markOf(const Element& element);

    struct Totals
    {
        int elements = 0;
        int reached = 0;
        int ways = 0;
        int waysTaken = 0;
        // Both counted: an element and each way of a decision is one thing to reach.
        int percent() const;
    };
    Totals totalsOf(const QString& itemId) const;
    Totals totals() const;

private:
    static QString pathKey(const QVector<QPair<int, int>>& path);
    QHash<QString, QHash<QString, Element>> m_items; // item ID -> path key -> element
    QHash<QString, QStringList> m_order;             // item ID -> path keys in diagram order
};
