#pragma once

#include "cAlgView.h"

#include <QPointer>

namespace vpl {

// The whole diagram of another view, fitted into this one, with that view's visible rectangle
// framed; a press or a drag here scrolls the other view to the point.
class cAlgViewOverview : public cAlgView
{
    Q_OBJECT

public:
    explicit cAlgViewOverview(QWidget* parent = nullptr);

    // Shows the view's diagram; null shows nothing.
    void setWatchedView(cAlgView* view);
    cAlgView* watchedView() const { return m_watched; }
    // The other view's visible area in this view's viewport coordinates.
    QRect visibleFrame() const;

public slots:
    void enteredSlot(const QModelIndex& index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void centreWatchedAt(const QPoint& point);
    void refit();

    QPointer<cAlgView> m_watched;
};

} // namespace vpl
