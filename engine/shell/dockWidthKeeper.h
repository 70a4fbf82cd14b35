#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QDockWidget;
class QMainWindow;

// Keeps a side dock as wide as its contents need, at most half the window, as the window and the
// contents change. Once the user drags it, the dock keeps the user's width instead (within that
// half), and the window remembers it as it remembers where the docks are.
class DockWidthKeeper : public QObject
{
public:
    // needed: the dock width the contents ask for.
    DockWidthKeeper(QMainWindow* window, QDockWidget* dock, std::function<int()> needed);

    // New contents: the dock takes the width they need, or the user's.
    void fit();
    // More rows shown: the dock grows when they need more, and is never made narrower.
    void grow();
    // The same once the events in hand are handled.
    void growLater();
    // The window's size changed.
    void follow();
    // The most the dock may take of the window's width.
    int limit() const;
    // The width the user dragged the dock to; 0 while the dock follows its contents.
    int userWidth() const { return m_userWidth; }
    void setUserWidth(int width);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setWidth(int width);
    int wanted() const;
    void applyLimit();

    QMainWindow* m_window;
    QDockWidget* m_dock;
    std::function<int()> m_needed;
    int m_userWidth = 0;
    int m_widthAtPress = -1;
    QTimer m_growTimer;
};
