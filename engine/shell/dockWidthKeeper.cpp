#include "dockWidthKeeper.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStyle>

#include <utility>

DockWidthKeeper::DockWidthKeeper(QMainWindow* window, QDockWidget* dock, std::function<int()> needed)
    : QObject(dock)
    , m_window(window)
    , m_dock(dock)
    , m_needed(std::move(needed))
{
    dock->installEventFilter(this);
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

void DockWidthKeeper::fit()
{
    m_byUser = false;
    m_dock->setMaximumWidth(limit());
    setWidth(qMin(m_needed(), limit()));
}

void DockWidthKeeper::grow()
{
    m_dock->setMaximumWidth(limit());
    const int wanted = qMin(m_needed(), limit());
    if (wanted > m_dock->width())
        setWidth(wanted);
}

void DockWidthKeeper::growLater()
{
    m_growTimer.start();
}

void DockWidthKeeper::follow()
{
    m_windowSize = m_window->size();
    m_dock->setMaximumWidth(limit());
    if (!m_byUser && m_dock->isVisible())
        setWidth(qMin(m_needed(), limit()));
}

void DockWidthKeeper::setWidth(int width)
{
    if (width == m_dock->width())
        return;
    m_setting = true;
    m_window->resizeDocks({m_dock}, {width}, Qt::Horizontal);
    m_setting = false;
}

bool DockWidthKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // A change of width that neither this keeper nor the window's own resize made is the user's
    // drag of the separator (a dock appearing below changes only the height).
    if (watched == m_dock && event->type() == QEvent::Resize && !m_setting && m_dock->isVisible()
        && m_windowSize.isValid() && m_window->size() == m_windowSize && !m_dock->isFloating()
        && static_cast<QResizeEvent*>(event)->oldSize().width() != m_dock->width())
        m_byUser = true;
    return QObject::eventFilter(watched, event);
}
