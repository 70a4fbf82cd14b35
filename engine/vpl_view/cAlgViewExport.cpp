// The diagram view drawn whole onto any painter, for pictures and print.
#include "cAlgView.h"
#include "vpl/cAlgModel.h"

#include <QFontInfo>
#include <QPainter>
#include <QStandardItem>

namespace vpl {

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
    const QRect area = part.isNull() ? QRect(QPoint(0, 0), size) : part & QRect(QPoint(0, 0), size);
    painter->save();
    // The view's own background, not the elements' fill colour.
    painter->fillRect(area, viewport()->palette().color(viewport()->backgroundRole()));
    // Element pictures are drawn with the application's font in the pixels the screen makes of its
    // points; a printer or a vector file makes other pixels of them, and would wrap the texts
    // otherwise than the elements were measured for.
    QFont textFont;
    textFont.setPixelSize(QFontInfo(textFont).pixelSize());
    painter->setFont(textFont);
    // Elements stand in viewport coordinates: shifted back by the scroll, the diagram starts at 0.
    painter->translate(scroll);
    const QRect savedExposed = m_exposed;
    m_exposed = area.translated(-scroll);
    m_drawingStraight = true;
    const QStyle::State marks = QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus;
    for (int number : findInOrder(ViewPaintIndex::Elements, area)) {
        const QStandardItem* item = m_paintItems.at(number);
        ElementImage* e = entryOf(item);
        const QModelIndex index = item->index();
        if (!e || !index.isValid())
            continue;
        QStyleOptionViewItem option = options;
        if (e->live) {
            paintLive(painter, item, *e, option);
            continue;
        }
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
    m_linePainter = painter;
    for (int number : findInOrder(ViewPaintIndex::Lines, area)) {
        const PaintLine& line = m_paintLines.at(number);
        drawConnector(line.from - scroll, line.side, line.to - scroll, line.targetSide);
    }
    m_linePainter = nullptr;
    m_drawingStraight = false;
    m_exposed = savedExposed;
    painter->restore();
}

} // namespace vpl
