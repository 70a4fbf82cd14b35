// The marks that results put on elements (a check's problems, test coverage), and how an edit
// takes them away.
#include "cAlgView.h"

#include "viewElementImage.h"

#include <QPainter>

namespace vpl {

namespace {

// The marked element lies in the edited range.
bool edited(const QModelIndex& marked, const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    return marked.isValid() && marked.parent() == topLeft.parent() && marked.row() >= topLeft.row()
           && marked.row() <= bottomRight.row() && marked.column() >= topLeft.column()
           && marked.column() <= bottomRight.column();
}

} // namespace

// An edited element's marks are out of date.
void cAlgView::dropEditedMarks(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    for (int i = m_problemMarks.size() - 1; i >= 0; --i)
        if (edited(m_problemMarks.at(i).first, topLeft, bottomRight))
            m_problemMarks.removeAt(i);
    for (int i = m_coverageMarks.size() - 1; i >= 0; --i)
        if (edited(m_coverageMarks.at(i).first, topLeft, bottomRight))
            m_coverageMarks.removeAt(i);
}

void cAlgView::setCoverageMarks(const QList<QPair<QPersistentModelIndex, CoverageMark>>& marks)
{
    m_coverageMarks = marks;
    viewport()->update();
}

void cAlgView::drawCoverageMarks(QPainter* painter)
{
    if (m_coverageMarks.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    for (const auto& mark : qAsConst(m_coverageMarks)) {
        const ElementImage* e = mark.first.isValid() ? entry(QModelIndex(mark.first)) : nullptr;
        if (!e)
            continue;
        switch (mark.second) {
        case CoverageMark::Reached: painter->setBrush(QColor(0x2e, 0x7d, 0x32)); break;
        case CoverageMark::Partly: painter->setBrush(QColor(0xf5, 0x7c, 0x00)); break;
        case CoverageMark::Missed: painter->setBrush(QColor(0xd3, 0x2f, 0x2f)); break;
        }
        // Along the foot, inside: the corners keep the problem and breakpoint dots.
        const QRect r = e->bounds.translated(e->pos);
        painter->drawRect(QRect(r.left() + 2, r.bottom() - 3, qMax(4, r.width() - 4), 3));
    }
    painter->restore();
}

} // namespace vpl
