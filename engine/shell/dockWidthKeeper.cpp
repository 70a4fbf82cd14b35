#include "dockWidthKeeper.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QStyle>

#include <utility>

DockWidthKeeper::DockWidthKeeper(QMainWindow* window, QDockWidget* dock, std::function<int()> needed)
    : QObject(dock)
    , m_window(window)
    , m_dock(dock)
    , m_needed(std::move(needed))
{
    window->installEventFilter(this);
    // Many rows come at once (a project being read): the width is worked out once after them.
    m_growTimer.setSingleShot(true);
    m_growTimer.setInterval(0);
    connect(&m_growTimer, &QTimer::timeout, this, &DockWidthKeeper::grow);
}

int DockWidthKeeper::limit() const
{
    // The editor keeps at least half of the window; the separator comes out of the dock's half.
    const int separator = m_window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, m_window);
    return qMax(m_dock->minimumSizeHint().width(), m_window->width() / 2 - separator);
}

int DockWidthKeeper::wanted() const
{
    return qMin(m_userWidth > 0 ? m_userWidth : m_needed(), limit());
}

void DockWidthKeeper::fit()
{
    applyLimit();
    setWidth(wanted());
}

void DockWidthKeeper::applyLimit()
{
    m_dock->setMaximumWidth(limit());
}

void DockWidthKeeper::grow()
{
    applyLimit();
    if (m_userWidth == 0 && wanted() > m_dock->width())
        setWidth(wanted());
}

void DockWidthKeeper::setUserWidth(int width)
{
    m_userWidth = qMax(0, width);
    if (m_userWidth > 0)
        fit();
}

void DockWidthKeeper::growLater()
{
    m_growTimer.start();
}

void DockWidthKeeper::follow()
{
    applyLimit();
    if (m_dock->isVisible())
        setWidth(wanted());
}

void DockWidthKeeper::setWidth(int width)
{
    if (width == m_dock->width())
        return;
    m_window->resizeDocks({m_dock}, {width}, Qt::Horizontal);
}

bool DockWidthKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // The user's width is the one a drag of the window's separator leaves: the window gets the
    // press itself only on a separator (anywhere else a child takes it).
    if (watched == m_window) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_widthAtPress = m_dock->width();
        } else if (event->type() == QEvent::MouseButtonRelease && m_widthAtPress >= 0) {
            if (m_dock->isVisible() && !m_dock->isFloating() && m_dock->width() != m_widthAtPress)
                m_userWidth = m_dock->width();
            m_widthAtPress = -1;
        }
    }
    return QObject::eventFilter(watched, event);
}
