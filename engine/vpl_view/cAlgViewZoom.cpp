// Zoom of the diagram view: the layout stays at 100 %; painting, hit tests and the rectangles
// the item view places editors by are scaled (see ViewZoom).
#include "cAlgView.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QAction>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace vpl {

// Each action is added to the view itself, which makes its shortcuts work without a menu, and is
// kept in m_viewActions.
void cAlgView::createViewActions()
{
    const auto add = [this](const QString& text, const QList<QKeySequence>& keys, auto slot) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        // The keys act only while the view or a child widget of it has the focus, so the rest of
        // the window can give them another meaning.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        m_viewActions << action;
    };
    // On many keyboards plus is typed with Shift on the equals key, so Ctrl with the unshifted key
    // zooms in as well.
    add(tr("Увеличить"), {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        &cAlgView::zoomIn);
    add(tr("Уменьшить"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &cAlgView::zoomOut);
    add(tr("Исходный размер"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { setZoom(1.0); });
    add(tr("По размеру окна"), {}, &cAlgView::zoomToFit);
}

// Changes the factor so that the diagram point under `anchor` (viewport pixels) stays where it is
// on screen; a null anchor stands for the centre of the viewport.
void cAlgView::setZoom(qreal zoom, const QPoint& anchor)
{
    // Bounding comes before the comparison, so a request beyond a limit the view already stands at
    // changes nothing.
    zoom = m_zoom.bounded(zoom);
    if (qFuzzyCompare(zoom, m_zoom.factor()))
        return;
    ensureLayout();
    m_hoverBar.hide();
    const QPoint at = anchor.isNull() ? viewport()->rect().center() : anchor;
    // The diagram point under the anchor, in pixels at 100 % from the content's origin.
    const QPointF content = QPointF(at) / m_zoom.factor() + QPointF(scrollPosition());
    m_zoom.set(zoom);
    // A scroll bar clamps its value to its range, so the geometries are brought to the new factor
    // before the new values are set.
    updateGeometries();
    // The same relation solved for the scrolling. With the anchor at 300, scrolling 100 and a
    // change from 1.0 to 2.0, the content point is 300 + 100 = 400 and the new scrolling 400 - 150
    // = 250.
    const QPointF scroll = content - QPointF(at) / m_zoom.factor();
    horizontalScrollBar()->setValue(int(std::lround(scroll.x())));
    verticalScrollBar()->setValue(int(std::lround(scroll.y())));
    viewport()->update();
}

void cAlgView::zoomIn()
{
    // A step of 0 means there is no further one, and the zoom stays.
    if (const qreal step = m_zoom.stepIn())
        setZoom(step);
}

void cAlgView::zoomOut()
{
    if (const qreal step = m_zoom.stepOut())
        setZoom(step);
}

void cAlgView::zoomToFit()
{
    ensureLayout();
    const QSize content = contentSize();
    const QSize port = viewport()->size();
    if (content.isEmpty() || port.isEmpty())
        return;
    // The smaller ratio lets both sides fit: 1000 x 500 of content in a port of 800 x 600 gives
    // min(0.8, 1.2) = 0.8. setZoom still bounds the result.
    setZoom(qMin(qreal(port.width()) / content.width(), qreal(port.height()) / content.height()));
    // setZoom keeps the centre in place, or returns early when the factor is unchanged; either way
    // the view is then taken to the diagram's start.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void cAlgView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractItemView::wheelEvent(event);
        return;
    }
    // A usual wheel reports 120 per notch. Two notches forward multiply the factor by 1.25 * 1.25
    // = 1.5625, one back by 0.8.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setZoom(m_zoom.factor() * std::pow(1.25, steps), event->position().toPoint());
    event->accept();
}

// Away from 100 % every element is drawn by the delegate at the scale, so texts and lines stay
// sharp; one too small to read is drawn as a filled outline.
void cAlgView::paintZoomed(QPainter& painter, const QRect& wanted)
{
    // `wanted` is measured at 100 % from the viewport's corner, as e->pos is; only the paint index
    // is asked in content coordinates, hence the translation by the scrolling below.
    const qreal zoom = m_zoom.factor();
    const QTransform unscaled = painter.transform();
    painter.scale(zoom, zoom);
    const QStyleOptionViewItem options = viewOptions();
    const QPoint scroll = scrollPosition();
    // Elements smaller than a pixel would fall between pixels: each gets at least one.
    QVector<QRect> specks;
    for (int number : findInOrder(ViewPaintIndex::Elements, wanted.translated(scroll))) {
        const QStandardItem* item = m_paintItems.at(number);
        const ElementImage* e = entryOf(item);
        const QModelIndex index = item->index();
        if (!e || !index.isValid() || !m_delegate)
            continue;
        const QRect box = e->bounds.translated(e->pos);
        if (!box.intersects(wanted))
            continue;
        if (e->live) {
            paintLive(&painter, item, *e, options);
            continue;
        }
        // An element 20 high is drawn as a plain box at 0.25 (5 pixels) and becomes a speck at
        // 0.05 (1 pixel). The box is filled through the scaled painter, while a speck is worked
        // out in unscaled pixels, where toAlignedRect rounds outwards to whole ones.
        if (box.height() * zoom < 6) {
            if (box.height() * zoom < 1.5 || box.width() * zoom < 1.5)
                specks << QRectF(QPointF(box.topLeft()) * zoom, QSizeF(box.size()) * zoom).toAlignedRect();
            else
                painter.fillRect(box, options.palette.color(QPalette::Base).darker(130));
            continue;
        }
        QStyleOptionViewItem option = options;
        // State and size come from the look the entry was rendered with, so the delegate draws
        // what the layout measured.
        option.state = QStyle::State(e->look.state);
        option.rect = QRect(QPoint(0, 0), e->look.size);
        painter.save();
        painter.translate(e->pos);
        m_delegate->paint(&painter, option, index);
        painter.restore();
    }
    if (!specks.isEmpty()) {
        painter.save();
        // The specks are already multiplied by the zoom; under the scaled transform they would
        // shrink a second time.
        painter.setTransform(unscaled);
        const QColor speck = options.palette.color(QPalette::Base).darker(130);
        for (const QRect& rect : qAsConst(specks))
            painter.fillRect(rect, speck);
        painter.restore();
    }
}

} // namespace vpl
