/*
 * Makes the editor's diagram view one for looking only: the constructor switches off drops and
 * editing, and the overridden handlers keep hover, mouse and key events from reaching the base
 * view where it would act on them.
 */
#include "cCompareDiagramView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

cCompareDiagramView::cCompareDiagramView(QWidget* parent)
    : vpl::cAlgView(parent)
{
    setDragDropMode(NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setEditTriggers(NoEditTriggers);
}

void cCompareDiagramView::enteredSlot(const QModelIndex&) {}

bool cCompareDiagramView::event(QEvent* event)
{
    // The diagram view keeps Delete and the clipboard keys for itself; here they are nobody's.
    if (event->type() == QEvent::ShortcutOverride)
        return QAbstractItemView::event(event);
    return vpl::cAlgView::event(event);
}

void cCompareDiagramView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted without calling the base view, so the double click neither edits nor travels on to
    // the parent widget.
    event->accept();
}

void cCompareDiagramView::keyPressEvent(QKeyEvent* event)
{
    // Moving about and zooming; nothing that changes the diagram.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // With a modifier the key is ignored and goes up to the parent, which leaves Alt+Up and
        // Alt+Down to the window's change stepping.
        if (event->modifiers() == Qt::NoModifier) {
            vpl::cAlgView::keyPressEvent(event);
            return;
        }
        break;
    default:
        break;
    }
    event->ignore();
}

void cCompareDiagramView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
