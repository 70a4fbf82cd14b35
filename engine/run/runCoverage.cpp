/*
 * Adds up how often each diagram element ran and how often each of its ways was taken, keyed by
 * item ID and then by the element's path. add() folds in the counters of one child, merge() the
 * contents of another RunCoverage. Both append a key to m_order exactly when they insert it into
 * m_items, and elementsOf() relies on that pairing to get an order out of an unordered hash.
 * Totals are worked out from these tables on each call.
 */
#include "runCoverage.h"

#include "vpl/cAlgItem.h"

#include <QSet>

#include <algorithm>

namespace {

// A loop has two ways, into its body and past it; the child tells only where the body begins.
int waysShown(const RunElement& element)
{
    return element.kind == vpl::LOOP ? 2 : element.ways.size();
}

} // namespace

QString RunCoverage::pathKey(const QVector<QPair<int, int>>& path)
{
    // The separators keep paths apart: (1,12) gives "1,12;" and (11,2) gives "11,2;", where bare
    // digits would give "112" for both.
    QString key;
    for (const auto& step : path)
        key += QString::number(step.first) + QLatin1Char(',') + QString::number(step.second) + QLatin1Char(';');
    return key;
}

void RunCoverage::add(const RunUnit& unit, const QVector<quint32>& hits, const QVector<quint32>& waySlots)
{
    // The run item always counts; another item of the unit only when one of its elements ran.
    QSet<QString> shown{unit.itemId};
    // Elements are numbered from 1, so element n has its counter at n - 1; value() reads a counter
    // that is not there as 0.
    for (const RunElement& element : unit.elements)
        if (hits.value(element.number - 1) > 0)
            shown.insert(element.itemId);
    int slot = 0;
    for (const RunElement& element : unit.elements) {
        // The same slot layout as RunHarness::wayTables(): none for an element without ways,
        // otherwise one per way plus one. A fork with two ways at slot 0 takes 0 to 2, so the next
        // decision starts at 3. The slot must move on before the skip below, or every later
        // decision would read its neighbour's counts.
        const int own = element.ways.isEmpty() ? 0 : element.ways.size() + 1;
        const int base = slot;
        slot += own;
        if (!shown.contains(element.itemId))
            continue;
        const QString key = pathKey(element.elementPath);
        QHash<QString, Element>& item = m_items[element.itemId];
        auto it = item.find(key);
        if (it == item.end()) {
            Element fresh;
            fresh.path = element.elementPath;
            fresh.text = element.text;
            fresh.kind = element.kind;
            fresh.ways.fill(0, waysShown(element));
            it = item.insert(key, fresh);
            m_order[element.itemId] << key;
        }
        it->hits += hits.value(element.number - 1);
        // A way with nothing traced in it shows as the decision's "other" next element; so does
        // leaving a loop, whatever comes after it.
        for (int w = 0; w < it->ways.size(); ++w) {
            // A loop with one recorded way reads base + 0 for its body and base + 1, the extra
            // slot, for the way past it.
            const bool own = w < element.ways.size() && element.ways.at(w) != 0;
            it->ways[w] += waySlots.value(base + (own ? w : element.ways.size()));
        }
    }
}

void RunCoverage::merge(const RunCoverage& other)
{
    for (auto item = other.m_items.constBegin(); item != other.m_items.constEnd(); ++item) {
        QHash<QString, Element>& mine = m_items[item.key()];
        for (const QString& key : other.m_order.value(item.key())) {
            const Element& theirs = item.value().value(key);
            auto it = mine.find(key);
            if (it == mine.end()) {
                mine.insert(key, theirs);
                m_order[item.key()] << key;
                continue;
            }
            it->hits += theirs.hits;
            for (int w = 0; w < it->ways.size() && w < theirs.ways.size(); ++w)
                it->ways[w] += theirs.ways.at(w);
        }
    }
}

QStringList RunCoverage::itemIds() const
{
    QStringList ids = m_items.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QVector<RunCoverage::Element> RunCoverage::elementsOf(const QString& itemId) const
{
    QVector<Element> out;
    const QHash<QString, Element> item = m_items.value(itemId);
    for (const QString& key : m_order.value(itemId))
        out << item.value(key);
    return out;
}

RunCoverage::Mark RunCoverage::markOf(const Element& element)
{
    // Tested first because an element without ways passes the loop below and would otherwise read
    // as Reached.
    if (element.hits == 0)
        return Mark::Missed;
    for (quint64 way : element.ways)
        if (way == 0)
            return Mark::Partly;
    return Mark::Reached;
}

int RunCoverage::Totals::percent() const
{
    const int all = elements + ways;
    // The division rounds down, so 199 of 200 gives 99 and only full coverage gives 100. The
    // product is 64 bits wide to keep the multiplication from overflowing.
    return all == 0 ? 100 : int((qint64(reached + waysTaken) * 100) / all);
}

RunCoverage::Totals RunCoverage::totalsOf(const QString& itemId) const
{
    Totals totals;
    for (const Element& element : elementsOf(itemId)) {
        ++totals.elements;
        totals.reached += element.hits > 0 ? 1 : 0;
        totals.ways += element.ways.size();
        for (quint64 way : element.ways)
            totals.waysTaken += way > 0 ? 1 : 0;
    }
    return totals;
}

RunCoverage::Totals RunCoverage::totals() const
{
    Totals sum;
    for (const QString& id : itemIds()) {
        const Totals one = totalsOf(id);
        sum.elements += one.elements;
        sum.reached += one.reached;
        sum.ways += one.ways;
        sum.waysTaken += one.waysTaken;
    }
    return sum;
}
