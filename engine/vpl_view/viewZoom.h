#pragma once

#include <QPoint>
#include <QRect>

namespace vpl {

// How far a diagram is zoomed, the steps zooming goes through, and rectangles between the layout
// (always at 100 %) and what is shown.
class ViewZoom
{
public:
    static constexpr qreal minZoom = 0.1;
    static constexpr qreal maxZoom = 4.0;

    qreal factor() const { return m_factor; }
    void set(qreal factor) { m_factor = bounded(factor); }
    // Below minZoom, for a view that only shows (the overview of a large diagram).
    void setLowest(qreal factor) { m_lowest = factor; }
    qreal bounded(qreal factor) const;
    // The next step in or out from the factor; 0 when there is none.
    qreal stepIn() const;
    qreal stepOut() const;

    // What a rectangle of the layout covers when shown, whole pixels included.
    QRect toDevice(const QRect& logical) const;
    // The part of the layout a shown rectangle may show, a pixel to spare on every side.
    QRect toLogical(const QRect& device) const;
    // The layout point under a shown one.
    QPoint toLogical(const QPoint& device) const;

private:
    qreal m_factor = 1.0;
    qreal m_lowest = minZoom;
};

} // namespace vpl
