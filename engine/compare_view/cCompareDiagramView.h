#pragma once

#include "vpl_view/cAlgView.h"

// One side of a comparison: a diagram shown as the editor draws it, for looking only. Nothing
// is offered on hover, no popup opens, no key edits it and nothing is dropped on it.
class cCompareDiagramView : public vpl::cAlgView
{
    Q_OBJECT

public:
    explicit cCompareDiagramView(QWidget* parent = nullptr);

public slots:
    void enteredSlot(const QModelIndex& index) override;

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
