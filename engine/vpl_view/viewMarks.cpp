/*
 * Keeps marks by persistent index and paints them over the laid-out elements. No positions are
 * stored: each draw asks the Lookup where an element stands now, and skips a mark whose index is
 * invalid or whose element has no entry. drawHighlights turns layout rectangles into device pixels
 * itself, while drawResults draws in whatever coordinates the painter is set to.
 */
#include "viewMarks.h"

#include "viewElementImage.h"
#include "viewZoom.h"

#include <QPainter>

namespace vpl {

namespace {

// The marked element lies in the edited range.
bool edited(const QModelIndex& marked, const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Both corners are included and only children of the same parent match: for rows 2 to 4 and
    // columns 0 to 1, a mark at row 4, column 1 is hit, but marks on that element's own children
    // are not.
    return marked.isValid() && marked.parent() == topLeft.parent() && marked.row() >= topLeft.row()
           && marked.row() <= bottomRight.row() && marked.column() >= topLeft.column()
           && marked.column() <= bottomRight.column();
}

} // namespace

bool ViewMarks::setExecuting(const QPersistentModelIndex& element)
{
    // An invalid index ends the mark, since drawRun then paints no frame or arrow; ending it a
    // second time returns false.
    if (element == m_executing)
        return false;
    m_executing = element;
    return true;
}

QColor ViewMarks::highlight(const QModelIndex& index) const
{
    // The first entry wins when an element is listed twice, whereas drawHighlights paints both,
    // the later over the earlier.
    for (const auto& highlight : m_highlights)
        if (highlight.first == index)
            return highlight.second;
    return QColor();
}

// An edited element's marks are out of date.
void ViewMarks::dropEdited(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Walked from the end, because removeAt(i) shifts only the entries after i, which have been
    // checked already.
    for (int i = m_problems.size() - 1; i >= 0; --i)
        if (edited(m_problems.at(i).first, topLeft, bottomRight))
            m_problems.removeAt(i);
    for (int i = m_coverage.size() - 1; i >= 0; --i)
        if (edited(m_coverage.at(i).first, topLeft, bottomRight))
            m_coverage.removeAt(i);
}

void ViewMarks::drawHighlights(QPainter* painter, const Lookup& at, const ViewZoom& zoom,
                               const QRect& exposed) const
{
    if (m_highlights.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const auto& highlight : qAsConst(m_highlights)) {
        const ElementImage* e = highlight.first.isValid() ? at(QModelIndex(highlight.first)) : nullptr;
        if (!e)
            continue;
        // Zoomed first and widened afterwards, so the margin stays 4 device pixels at any zoom.
        const QRect box = zoom.toDevice(QRect(e->pos, e->bounds.size())).adjusted(-4, -4, 4, 4);
        if (!exposed.isNull() && !box.intersects(zoom.toDevice(exposed)))
            continue;
        QColor fill = highlight.second;
        // Light enough to read the element through, strong enough to tell from its own colours.
        fill.setAlpha(90);
        painter->setPen(QPen(highlight.second, 3));
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 4, 4);
    }
    painter->restore();
}

void ViewMarks::drawResults(QPainter* painter, const Lookup& at) const
{
    drawCoverage(painter, at);
    drawProblems(painter, at);
    drawRun(painter, at);
}

void ViewMarks::drawCoverage(QPainter* painter, const Lookup& at) const
{
    if (m_coverage.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    for (const auto& mark : qAsConst(m_coverage)) {
        const ElementImage* e = mark.first.isValid() ? at(QModelIndex(mark.first)) : nullptr;
        if (!e)
            continue;
        switch (mark.second) {
        case Coverage::Reached: painter->setBrush(QColor(0x2e, 0x7d, 0x32)); break;
        case Coverage::Partly: painter->setBrush(QColor(0xf5, 0x7c, 0x00)); break;
        case Coverage::Missed: painter->setBrush(QColor(0xd3, 0x2f, 0x2f)); break;
        }
        // Along the foot, inside: the corners keep the problem and breakpoint dots.
        const QRect r = e->bounds.translated(e->pos);
        // QRect::bottom() is the last row inside, so an element at y 100 and 40 high has its
        // stripe on rows 136 to 138, with row 139 left free below. The minimum of 4 takes over for
        // elements narrower than 8.
        painter->drawRect(QRect(r.left() + 2, r.bottom() - 3, qMax(4, r.width() - 4), 3));
    }
    painter->restore();
}

void ViewMarks::drawProblems(QPainter* painter, const Lookup& at) const
{
    if (m_problems.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::white, 1));
    for (const auto& mark : qAsConst(m_problems)) {
        const ElementImage* e = mark.first.isValid() ? at(QModelIndex(mark.first)) : nullptr;
        if (!e)
            continue;
        painter->setBrush(mark.second ? QColor(0xd3, 0x2f, 0x2f) : QColor(0xf5, 0x7c, 0x00));
        // The dot touches the top and right edges: at x 20 and 100 wide, the centre is 115 and the
        // radius reaches 120. Two marks of one element share the spot, so the later one shows.
        painter->drawEllipse(QPoint(e->pos.x() + e->bounds.width() - 5, e->pos.y() + 5), 5, 5);
    }
    painter->restore();
}

void ViewMarks::drawRun(QPainter* painter, const Lookup& at) const
{
    if (m_breakpoints.isEmpty() && !m_executing.isValid())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Top left, where neither the problem marks (top right) nor the executing arrow (outside on
    // the left) are; inside the element, since its neighbours may stand close on either side.
    painter->setPen(QPen(Qt::white, 1.5));
    painter->setBrush(QColor(0xd3, 0x2f, 0x2f));
    for (const QPersistentModelIndex& mark : qAsConst(m_breakpoints)) {
        const ElementImage* e = mark.isValid() ? at(QModelIndex(mark)) : nullptr;
        if (e)
            painter->drawEllipse(QPoint(e->pos.x() + 7, e->pos.y() + 7), 6, 6);
    }
    if (const ElementImage* e = m_executing.isValid() ? at(QModelIndex(m_executing)) : nullptr) {
        const QRect r = e->bounds.translated(e->pos).adjusted(-3, -3, 3, 3);
        painter->setPen(QPen(QColor(0xf9, 0xa8, 0x25), 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, 4, 4);
        // An arrow pointing at the element from the left, over any breakpoint dot.
        const int y = e->pos.y() + qMin(8, e->bounds.height() / 2);
        const QPolygon arrow({QPoint(r.left() - 14, y - 6), QPoint(r.left() - 2, y),
                              QPoint(r.left() - 14, y + 6)});
        painter->setPen(QPen(QColor(0x8d, 0x5a, 0x00), 1));
        painter->setBrush(QColor(0xfb, 0xc0, 0x2d));
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

} // namespace vpl
