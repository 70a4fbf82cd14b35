#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>

class QDockWidget;
class QMainWindow;

// Keeps a side dock as wide as its contents need, at most half the window, as the window and the
// contents change. A width the user drags is kept (within that half) until the dock is fitted to
// new contents.
class DockWidthKeeper : public QObject
{
public:
    // needed: the dock width the contents ask for.
    DockWidthKeeper(QMainWindow* window, QDockWidget* dock, std::function<int()> needed);

    // New contents: the dock takes the width they need, whatever the user gave it before.
    void fit();
    // More or fewer rows shown: the dock grows when they need more, and is never made narrower.
    void grow();
    // The same once the events in hand are handled.
    void growLater();
    // The window's size changed.
    void follow();
    // The most the dock may take of the window's width.
    int limit() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setWidth(int width);

    QMainWindow* m_window;
    QDockWidget* m_dock;
    std::function<int()> m_needed;
    bool m_byUser = false;
    bool m_setting = false;
    QSize m_windowSize;
    QTimer m_growTimer;
};
