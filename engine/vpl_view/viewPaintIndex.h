#pragma once

#include <QRect>
#include <QVector>

#include <vector>

namespace vpl {

// Finds the things of a laid-out diagram that may meet a rectangle without visiting the others:
// each is sorted by its bounds into bands of rows (content coordinates, the layout at scroll
// position zero), so a paint or a hit test of a large diagram reads only the bands it shows.
class ViewPaintIndex
{
public:
    enum Layer { Elements, Lines, Labels, LayerCount };

    void clear();
    // Numbers each layer's things 0, 1, ... in the order they are added.
    int add(Layer layer, const QRect& bounds);
    int count(Layer layer) const { return m_bounds[layer].size(); }
    // The thing is never found again; its number is not reused. Numbers removed so far, of all
    // layers, tell when a fresh index would be smaller.
    void remove(Layer layer, int number);
    // The thing now has these bounds, under the same number.
    void move(Layer layer, int number, const QRect& bounds);
    int removedCount() const { return m_removed; }
    // Empty for a thing removed.
    QRect bounds(Layer layer, int number) const
    {
        return number >= 0 && number < m_bounds[layer].size() ? m_bounds[layer].at(number) : QRect();
    }
    // The numbers of the layer's things whose bounds meet the rectangle, each once, ascending.
    QVector<int> find(Layer layer, const QRect& rect) const;

private:
    void list(Layer layer, int number, const QRect& bounds);
    void relist();
    static constexpr int bandHeight = 256;
    static int bandOf(int y) { return y < 0 ? 0 : y / bandHeight; }

    struct Band
    {
        QVector<int> things[LayerCount];
    };
    std::vector<Band> m_bands;
    QVector<QRect> m_bounds[LayerCount];
    int m_removed = 0;
    // A thing that moves stays listed in the bands it left (find passes over it there), so that
    // a move costs only the bands it comes into; the bands are listed anew once those listings
    // outnumber the others.
    int m_listings = 0;
    int m_stale = 0;
};

} // namespace vpl
