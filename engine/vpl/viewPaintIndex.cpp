/*
 * Finds the things that meet a rectangle without testing all of them: each layer's bounds are
 * listed by horizontal band, and find() reads only the bands the rectangle crosses. The number
 * add() returns is a position in the layer's bounds, so remove() blanks an entry instead of
 * erasing it, which would renumber those after it.
 */
#include "viewPaintIndex.h"

#include <algorithm>

namespace vpl {

void ViewPaintIndex::clear()
{
    m_bands.clear();
    for (QVector<QRect>& bounds : m_bounds)
        bounds.clear();
    m_removed = 0;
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
    // Such a thing has its number but stands in no band until move() gives it an area.
    if (bounds.isEmpty())
        return;
    const int last = bandOf(bounds.bottom());
    if (size_t(last) >= m_bands.size())
        m_bands.resize(size_t(last) + 1);
    for (int band = bandOf(bounds.top()); band <= last; ++band)
        m_bands[size_t(band)].things[layer].append(number);
}

void ViewPaintIndex::move(Layer layer, int number, const QRect& bounds)
{
    if (number < 0 || number >= m_bounds[layer].size())
        return;
    QRect& known = m_bounds[layer][number];
    if (known == bounds)
        return;
    // Only the bands it leaves and those it comes into change: most moves stay within their bands.
    const int oldFirst = known.isEmpty() ? 1 : bandOf(known.top());
    // An empty rectangle gets the range 1 to 0, which holds no band, so the loops below need no
    // special case for it.
    const int oldLast = known.isEmpty() ? 0 : bandOf(known.bottom());
    const int newFirst = bounds.isEmpty() ? 1 : bandOf(bounds.top());
    const int newLast = bounds.isEmpty() ? 0 : bandOf(bounds.bottom());
    known = bounds;
    for (int band = oldFirst; band <= qMin(oldLast, int(m_bands.size()) - 1); ++band) {
        if (band >= newFirst && band <= newLast)
            continue;
        QVector<int>& things = m_bands[size_t(band)].things[layer];
        const int at = things.lastIndexOf(number);
        if (at >= 0)
            things.remove(at);
    }
    if (newLast >= newFirst && size_t(newLast) >= m_bands.size())
        m_bands.resize(size_t(newLast) + 1);
    // Going from bands 2 to 4 to bands 3 to 5, a thing is taken out of 2 and added to 5, while 3
    // and 4 stay untouched. The order inside a band is free, as find() sorts.
    for (int band = newFirst; band <= newLast; ++band)
        if (band < oldFirst || band > oldLast)
            m_bands[size_t(band)].things[layer].append(number);
}

QVector<int> ViewPaintIndex::find(Layer layer, const QRect& rect) const
{
    QVector<int> found;
    if (rect.isEmpty() || m_bands.empty())
        return found;
    // A rectangle wholly below the last band leaves first above last, and the loop does not run.
    const int last = qMin(bandOf(rect.bottom()), int(m_bands.size()) - 1);
    const int first = bandOf(rect.top());
    for (int band = first; band <= last; ++band) {
        for (int number : m_bands[size_t(band)].things[layer]) {
            // A thing in several bands is taken in the first of them that the rectangle meets.
            const QRect& bounds = m_bounds[layer].at(number);
            // For a thing in bands 2 to 5 and a search over 3 to 6, band 3 takes it; in 4 and 5
            // its top band, 2, is lower, so it is not taken twice.
            if (band > first && bandOf(bounds.top()) < band)
                continue;
            if (bounds.intersects(rect))
                found.append(number);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace vpl
