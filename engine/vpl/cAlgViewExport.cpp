// The diagram view drawn whole onto any painter, for pictures and print.
#include "cAlgView.h"
#include "cAlgModel.h"

#include <QPainter>
#include <QStandardItem>

namespace vpl {

// Draws the diagram onto a painter given by the caller and tells the size such a drawing needs.
// Both methods call ensureLayout() first, because the size and the element positions come out of
// the layout. The drawing borrows the exposed area, the line painter and the straight drawing flag
// from the normal painting of the view, and sets them back before it returns.
QSize cAlgView::diagramSize() const
{
    ensureLayout();
    return contentSize();
}

void cAlgView::renderDiagram(QPainter* painter, const QRect& part)
{
    if (!painter || !m_model || !m_delegate)
        return;
    ensureLayout();
    ensurePaintIndex();
    const QSize size = contentSize();
    const QPoint scroll = scrollPosition();
    const QStyleOptionViewItem options = viewOptions();
    // A null part stands for the whole diagram; any other is cut to the diagram's bounds.
    const QRect area = part.isNull() ? QRect(QPoint(0, 0), size) : part & QRect(QPoint(0, 0), size);
    painter->save();
    painter->fillRect(area, options.palette.color(QPalette::Base));
    // Elements stand in viewport coordinates: shifted back by the scroll, the diagram starts at 0.
    painter->translate(scroll);
    const QRect savedExposed = exposed;
    // area counts from the diagram's corner, exposed from the viewport's: with a scroll of (0,
    // 100), an area from y 0 becomes one from y -100.
    exposed = area.translated(-scroll);
    drawingStraight = true;
    const QStyle::State marks = QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus;
    for (int number : findInOrder(ViewPaintIndex::Elements, area)) {
        const QStandardItem* item = paintItems.at(number);
        ElementImage* e = entryOf(item);
        const QModelIndex index = item->index();
        if (!e || !index.isValid())
            continue;
        QStyleOptionViewItem option = options;
        if (e->live) {
            paintLive(painter, item, *e, option);
            continue;
        }
        // The remembered state may hold selection, hover or focus, which belong to the screen and
        // not to the output.
        option.state = QStyle::State(e->look.state) & ~marks;
        option.rect = QRect(QPoint(0, 0), e->look.size);
        painter->save();
        painter->translate(e->pos);
        m_delegate->paint(painter, option, index);
        painter->restore();
    }
    drawForkLabels(painter);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    linePainter = painter;
    for (int number : findInOrder(ViewPaintIndex::Lines, area)) {
        const PaintLine& line = paintLines.at(number);
        drawConnector(line.from - scroll, line.side, line.to - scroll, line.targetSide);
    }
    linePainter = nullptr;
    drawingStraight = false;
    exposed = savedExposed;
    painter->restore();
}

} // namespace vpl
