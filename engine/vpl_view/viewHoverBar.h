#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QAbstractItemView;
class QToolBar;

namespace vpl {

class cAlgModel;
class cAlgToolBar;

// The tool bar of the element under the pointer: shown after the pointer rests on an element a
// moment, beside it, with the actions the model offers for it; hidden a while after the pointer
// left both, at once when an action is chosen or the view is pressed.
class ViewHoverBar : public QObject
{
    Q_OBJECT

public:
    // The bar lives in the view's viewport.
    explicit ViewHoverBar(QAbstractItemView& view);
    // The model whose actions the bar offers.
    void setModel(cAlgModel* model);

    QToolBar* toolBar() const;
    bool isShown() const;
    // The pointer rests on the element; `place` is where the bar would like to stand.
    void hoverOver(const QModelIndex& element, const QPoint& place);
    // The pointer left the element and the bar: a shown bar goes after a while.
    void pointerLeft();
    // No bar now, and none due.
    void cancel();
    void hide();

private:
    void show();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAbstractItemView& m_view;
    QPointer<cAlgModel> m_model;
    cAlgToolBar* m_bar = nullptr; // owned by the viewport
    QTimer m_showDelay;
    QTimer m_hideDelay;
    QPoint m_place;
    QPersistentModelIndex m_hovered; // persistent: the model may change before the bar shows
};

} // namespace vpl
