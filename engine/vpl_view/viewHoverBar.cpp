#include "viewHoverBar.h"

#include "cAlgToolBar.h"
#include "vpl/cAlgModel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QToolTip>

namespace vpl {

namespace {

// Beside the element on the right, where the pointer is; on its left when the right has no room;
// above or below it when neither side has; always inside the area and never over the element
// while there is any room around it.
QPoint hoverBarPlace(const QRect& element, const QSize& bar, const QPoint& preferred, const QRect& area)
{
    const int y = qBound(area.top(), preferred.y(), qMax(area.top(), area.bottom() + 1 - bar.height()));
    if (preferred.x() + bar.width() <= area.right() + 1)
        return QPoint(qMax(area.left(), preferred.x()), y);
    if (element.left() - bar.width() >= area.left())
        return QPoint(element.left() - bar.width(), y);
    const int x = qBound(area.left(), element.left(), qMax(area.left(), area.right() + 1 - bar.width()));
    if (element.bottom() + 1 + bar.height() <= area.bottom() + 1)
        return QPoint(x, element.bottom() + 1);
    return QPoint(x, qMax(area.top(), element.top() - bar.height()));
}

} // namespace

ViewHoverBar::ViewHoverBar(QAbstractItemView& view)
    : m_view(view)
{
    m_bar = new cAlgToolBar(tr("Действия"), view.viewport());
    m_bar->setIconSize(QSize(24, 24));
    m_bar->setAutoFillBackground(true);
    m_bar->installEventFilter(this);
    m_bar->hide();
    connect(m_bar, &QToolBar::actionTriggered, this, &ViewHoverBar::hide);

    m_showDelay.setSingleShot(true);
    m_showDelay.setInterval(200);
    connect(&m_showDelay, &QTimer::timeout, this, &ViewHoverBar::show);
    m_hideDelay.setSingleShot(true);
    m_hideDelay.setInterval(1200);
    connect(&m_hideDelay, &QTimer::timeout, this, &ViewHoverBar::hide);
}

void ViewHoverBar::setModel(cAlgModel* model)
{
    m_model = model;
}

QToolBar* ViewHoverBar::toolBar() const
{
    return m_bar;
}

bool ViewHoverBar::isShown() const
{
    return m_bar && m_bar->isVisible();
}

void ViewHoverBar::hoverOver(const QModelIndex& element, const QPoint& place)
{
    m_place = place;
    m_hovered = element;
    m_showDelay.stop();
    m_hideDelay.stop();
    m_showDelay.start();
}

void ViewHoverBar::pointerLeft()
{
    m_showDelay.stop();
    if (isShown() && !m_hideDelay.isActive())
        m_hideDelay.start();
}

void ViewHoverBar::cancel()
{
    m_showDelay.stop();
    hide();
}

void ViewHoverBar::show()
{
    hide();
    if (!m_bar || !m_hovered.isValid() || !m_model)
        return;
    const QList<QAction*> actions = m_model->createActions(m_hovered, m_bar);
    if (actions.isEmpty())
        return;
    m_bar->setShownActions(actions);
    m_bar->adjustSize();
    m_bar->move(hoverBarPlace(m_view.visualRect(m_hovered), m_bar->size(), m_place,
                              m_view.viewport()->rect()));
    m_bar->show();
    m_bar->raise();
    // The element's tool tip would lie over the bar's buttons.
    QToolTip::hideText();
}

void ViewHoverBar::hide()
{
    if (!m_bar)
        return;
    m_bar->hide();
    m_bar->clearShownActions();
}

bool ViewHoverBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar) {
        // The pointer is on the bar: keep it. Only the pointer's events say so: the bar's own
        // paints and layouts, which may come late, must not keep it once the pointer has gone.
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            m_showDelay.stop();
            m_hideDelay.stop();
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace vpl
