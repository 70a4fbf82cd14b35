// Elements in colours of their own, given by whoever shows the diagram (the comparison window).
#include "cAlgView.h"

#include <QPainter>

namespace vpl {

void cAlgView::setElementHighlights(const QList<QPair<QPersistentModelIndex, QColor>>& highlights)
{
    m_highlights = highlights;
    viewport()->update();
}

QColor cAlgView::elementHighlight(const QModelIndex& index) const
{
    for (const auto& highlight : m_highlights)
        if (highlight.first == index)
            return highlight.second;
    return QColor();
}

void cAlgView::drawElementHighlights(QPainter* painter)
{
    if (m_highlights.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const auto& highlight : qAsConst(m_highlights)) {
        const ElementImage* e = highlight.first.isValid() ? entry(QModelIndex(highlight.first)) : nullptr;
        if (!e)
            continue;
        const QRect box = m_zoom.toDevice(QRect(e->pos, e->bounds.size())).adjusted(-4, -4, 4, 4);
        if (!exposed.isNull() && !box.intersects(m_zoom.toDevice(exposed)))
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

} // namespace vpl
