#include "cAlgViewOverview.h"

#include "vpl/cAlgModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace vpl {

cAlgViewOverview::cAlgViewOverview(QWidget* parent)
    : cAlgView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setLowestZoom(0.001);
    for (QAction* action : viewActions())
        removeAction(action);
}

void cAlgViewOverview::setWatchedView(cAlgView* view)
{
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = view;
    setAlgModel(view ? view->algModel() : nullptr);
    setAlgDelegate(view ? view->algDelegate() : nullptr);
    if (view) {
        const auto repaint = [this] { viewport()->update(); };
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            connect(bar, &QScrollBar::valueChanged, this, repaint);
            connect(bar, &QScrollBar::rangeChanged, this, repaint);
        }
        connect(view, &QObject::destroyed, this, [this] { setWatchedView(nullptr); });
        if (cAlgModel* model = view->algModel())
            connect(model, &cAlgModel::softReset, this, &cAlgViewOverview::refit,
                    Qt::QueuedConnection);
    }
    refit();
}

void cAlgViewOverview::refit()
{
    zoomToFit();
    viewport()->update();
}

QRect cAlgViewOverview::visibleFrame() const
{
    if (!m_watched)
        return QRect();
    // Both views count their scroll bars in pixels at 100 % from the same content origin.
    const qreal watchedZoom = m_watched->zoom();
    const QSizeF seen = QSizeF(m_watched->viewport()->size()) / watchedZoom;
    const QPointF from(m_watched->horizontalScrollBar()->value() - horizontalScrollBar()->value(),
                       m_watched->verticalScrollBar()->value() - verticalScrollBar()->value());
    return QRectF(from * zoom(), seen * zoom()).toAlignedRect();
}

void cAlgViewOverview::paintEvent(QPaintEvent* event)
{
    cAlgView::paintEvent(event);
    if (!m_watched)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // However small the part shown is against the whole diagram, its frame stays in sight.
    const int least = 10;
    QRect frame = visibleFrame();
    if (frame.width() < least)
        frame = QRect(frame.center().x() - least / 2, frame.top(), least, frame.height());
    if (frame.height() < least)
        frame = QRect(frame.left(), frame.center().y() - least / 2, frame.width(), least);
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}

void cAlgViewOverview::resizeEvent(QResizeEvent* event)
{
    cAlgView::resizeEvent(event);
    refit();
}

void cAlgViewOverview::centreWatchedAt(const QPoint& point)
{
    if (!m_watched)
        return;
    const QPointF content = QPointF(point) / zoom()
                            + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QSizeF seen = QSizeF(m_watched->viewport()->size()) / m_watched->zoom();
    m_watched->horizontalScrollBar()->setValue(int(std::lround(content.x() - seen.width() / 2)));
    m_watched->verticalScrollBar()->setValue(int(std::lround(content.y() - seen.height() / 2)));
}

void cAlgViewOverview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        centreWatchedAt(event->pos());
    event->accept();
}

void cAlgViewOverview::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        centreWatchedAt(event->pos());
    event->accept();
}

// The overview shows; editing happens in the view it watches.
void cAlgViewOverview::enteredSlot(const QModelIndex&) {}
void cAlgViewOverview::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void cAlgViewOverview::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void cAlgViewOverview::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
void cAlgViewOverview::wheelEvent(QWheelEvent* event) { event->accept(); }

} // namespace vpl
