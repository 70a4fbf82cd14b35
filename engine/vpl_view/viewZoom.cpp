/*
 * Converts between layout and shown coordinates by one factor. The factor passes through bounded()
 * when it is set, stepIn() and stepOut() look for its neighbour in a sorted table, and the
 * rectangle conversions round outwards, so that a partly covered pixel still counts.
 */
#include "viewZoom.h"

#include <QtGlobal>

#include <cmath>
#include <iterator>

namespace vpl {

namespace {

// The steps Ctrl+= and Ctrl+- go through.
const qreal zoomSteps[] = {0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75,
                           2.0, 2.5, 3.0, 4.0};

} // namespace

qreal ViewZoom::bounded(qreal factor) const
{
    return qBound(m_lowest, factor, maxZoom);
}

qreal ViewZoom::stepIn() const
{
    for (qreal step : zoomSteps) {
        // The margin keeps a factor that equals a step but for rounding from giving that step
        // again: 1.0 leads to 1.1.
        if (step > m_factor + 1e-6)
            return step;
    }
    return 0;
}

qreal ViewZoom::stepOut() const
{
    for (int i = int(std::size(zoomSteps)) - 1; i >= 0; --i) {
        if (zoomSteps[i] < m_factor - 1e-6)
            return zoomSteps[i];
    }
    return 0;
}

QRect ViewZoom::toDevice(const QRect& logical) const
{
    if (m_factor == 1.0 || logical.isNull())
        return logical;
    const int left = int(std::floor(logical.left() * m_factor));
    const int top = int(std::floor(logical.top() * m_factor));
    // right() is the last pixel inside, so the edge scaled is right() + 1: at 1.5, pixels 1 to 2
    // become 1 to ceil(4.5) - 1 = 4.
    const int right = int(std::ceil((logical.right() + 1) * m_factor)) - 1;
    const int bottom = int(std::ceil((logical.bottom() + 1) * m_factor)) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect ViewZoom::toLogical(const QRect& device) const
{
    if (m_factor == 1.0)
        return device;
    const int left = int(std::floor(device.left() / m_factor)) - 1;
    const int top = int(std::floor(device.top() / m_factor)) - 1;
    const int right = int(std::ceil((device.right() + 1) / m_factor)) + 1;
    const int bottom = int(std::ceil((device.bottom() + 1) / m_factor)) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QPoint ViewZoom::toLogical(const QPoint& device) const
{
    if (m_factor == 1.0)
        return device;
    // floor() and not a cast, which would round negative values towards zero: -1 at factor 2 gives
    // -1, not 0.
    return QPoint(int(std::floor(device.x() / m_factor)), int(std::floor(device.y() / m_factor)));
}

} // namespace vpl
