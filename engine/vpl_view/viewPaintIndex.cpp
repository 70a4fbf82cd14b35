#include "viewPaintIndex.h"

#include <algorithm>

namespace vpl {

void ViewPaintIndex::clear()
{
    m_bands.clear();
    for (QVector<QRect>& bounds : m_bounds)
        bounds.clear();
    m_removed = 0;
    m_listings = 0;
    m_stale = 0;
}

void ViewPaintIndex::remove(Layer layer, int number)
{
    if (number < 0 || number >= m_bounds[layer].size())
        return;
    // An empty rectangle meets nothing, so find() passes over it in every band it is listed in.
    m_bounds[layer][number] = QRect();
    ++m_removed;
}

int ViewPaintIndex::add(Layer layer, const QRect& bounds)
{
    const int number = m_bounds[layer].size();
    m_bounds[layer].append(bounds);
    list(layer, number, bounds);
    return number;
}

void ViewPaintIndex::list(Layer layer, int number, const QRect& bounds)
{
    if (bounds.isEmpty())
        return;
    const int last = bandOf(bounds.bottom());
    if (size_t(last) >= m_bands.size())
        m_bands.resize(size_t(last) + 1);
    for (int band = bandOf(bounds.top()); band <= last; ++band)
        m_bands[size_t(band)].things[layer].append(number);
    m_listings += last - bandOf(bounds.top()) + 1;
}

void ViewPaintIndex::move(Layer layer, int number, const QRect& bounds)
{
    if (number < 0 || number >= m_bounds[layer].size())
        return;
    QRect& known = m_bounds[layer][number];
    if (known == bounds)
        return;
    // Only the bands it comes into are listed; those it leaves keep it until they are listed anew.
    const int oldFirst = known.isEmpty() ? 1 : bandOf(known.top());
    const int oldLast = known.isEmpty() ? 0 : bandOf(known.bottom());
    known = bounds;
    if (bounds.isEmpty())
        return;
    const int newFirst = bandOf(bounds.top());
    const int newLast = bandOf(bounds.bottom());
    if (size_t(newLast) >= m_bands.size())
        m_bands.resize(size_t(newLast) + 1);
    // Only the bands outside the old range are walked: a tall thing that moves a little costs
    // the few bands it gains, not all it spans.
    const auto listIn = [&](int first, int last) {
        for (int band = first; band <= last; ++band) {
            m_bands[size_t(band)].things[layer].append(number);
            ++m_listings;
            ++m_stale; // at most one listing it left behind for each it gained
        }
    };
    if (oldFirst > oldLast || newLast < oldFirst || newFirst > oldLast) {
        listIn(newFirst, newLast);
    } else {
        listIn(newFirst, oldFirst - 1);
        listIn(oldLast + 1, newLast);
    }
    if (m_stale > m_listings / 2 && m_stale > 1024)
        relist();
}

void ViewPaintIndex::relist()
{
    for (Band& band : m_bands)
        for (QVector<int>& things : band.things)
            things.clear();
    m_listings = 0;
    m_stale = 0;
    for (int layer = 0; layer < LayerCount; ++layer)
        for (int number = 0; number < m_bounds[layer].size(); ++number)
            list(Layer(layer), number, m_bounds[layer].at(number));
}

QVector<int> ViewPaintIndex::find(Layer layer, const QRect& rect) const
{
    QVector<int> found;
    if (rect.isEmpty() || m_bands.empty())
        return found;
    const int last = qMin(bandOf(rect.bottom()), int(m_bands.size()) - 1);
    const int first = bandOf(rect.top());
    for (int band = first; band <= last; ++band) {
        for (int number : m_bands[size_t(band)].things[layer]) {
            // A thing in several bands is taken in the first of them that the rectangle meets;
            // one listed in a band it has left since is taken in none.
            const QRect& bounds = m_bounds[layer].at(number);
            const int top = bandOf(bounds.top());
            if (band != qMax(first, top) || band > bandOf(bounds.bottom()))
                continue;
            if (bounds.intersects(rect))
                found.append(number);
        }
    }
    // Listed twice in a band it left and came back to: found twice there.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace vpl
