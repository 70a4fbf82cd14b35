// Mouse, keys and the hover tool bar of the diagram view.
#include "cAlgView.h"

#include "cAlgItem.h"
#include "cAlgModel.h"
#include "cAlgToolBar.h"

#include <QKeyEvent>
#include <QToolTip>
#include <QMouseEvent>

namespace vpl {

namespace {

// Turns mouse, key and hover events of the diagram view into a current index, signals and calls on
// the model. A press or double click moves the current index, reports the element by its kind and
// ends with the selection cleared, so what stays marked is the current element. For the hover bar,
// enteredSlot() notes the element and a place, startTimeout() fills and shows the bar there, and
// hideToolBar() empties it again. Two timers shared by these handlers decide between showing and
// hiding, so a handler that changes course stops the timer working against it.
bool isCommand(int kind)
{
    return kind == ACTION || kind == FORK || kind == LOOP || kind == SWITCH || kind == CASE;
}

// Fillers and connection marks of the diagram: a click on one leaves the view with no current
// index.
bool cannotBeCurrent(int kind)
{
    return kind == GAP || kind == CONNECTOR || kind == JOIN;
}

} // namespace

void cAlgView::mousePressEvent(QMouseEvent* event)
{
    showTimer.stop();
    hideToolBar();
    QItemSelectionModel* selection = selectionModel();
    // Slots reached by the signals below may change the model before clicked() goes out. A
    // persistent index follows its element and turns invalid if the element is removed.
    const QPersistentModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        if (selection)
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        emit leaveItems();
    } else {
        QStandardItem* item = itemOf(index);
        if (!item)
            return;
        const int kind = item->type();
        if (selection)
            selection->setCurrentIndex(cannotBeCurrent(kind) ? QModelIndex() : QModelIndex(index),
                                       QItemSelectionModel::NoUpdate);
        if (isCommand(kind)) {
            emit activatedItem(item);
            emit clickedItem(item);
        } else {
            emit leaveItems();
        }
        emit clicked(index);
    }
    if (selection) {
        const QPersistentModelIndex current = selection->currentIndex();
        // clear() drops the current index together with the selection, so the current one is kept
        // aside and set again with NoUpdate, which selects nothing.
        selection->clear();
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
}

// A command is reported through doubleClickedItem(). A branch or an address is reported the same
// way in the two variables modes and opened for editing in the others. The remaining kinds count
// as leaving the items.
void cAlgView::mouseDoubleClickEvent(QMouseEvent* event)
{
    showTimer.stop();
    hideToolBar();
    QItemSelectionModel* selection = selectionModel();
    const QPersistentModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        if (selection)
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        emit leaveItems();
        return;
    }
    QStandardItem* item = itemOf(index);
    if (!item)
        return;
    selectStructure(item, true);
    const int kind = item->type();
    if (selection) {
        selection->setCurrentIndex(cannotBeCurrent(kind) ? QModelIndex() : QModelIndex(index),
                                   QItemSelectionModel::NoUpdate);
        // The structure was shown while the press lasted; like a single press, nothing stays selected.
        const QPersistentModelIndex current = selection->currentIndex();
        selection->clearSelection();
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    if (isCommand(kind)) {
        emit doubleClickedItem(item);
    } else if (kind == BRANCH || kind == ADDRESS) {
        const int mode = m_model->mode();
        if (mode == cAlgModel::VariablesMode || mode == cAlgModel::ClassVariablesMode)
            emit doubleClickedItem(item);
        else
            edit(index);
    } else {
        emit leaveItems();
    }
    emit doubleClicked(index);
}

// While selectByKind() collects, the selection is spread over pending and the selection model, so
// an element counts as selected when either holds it.
bool cAlgView::isPendingSelected(const QStandardItem* item, const QItemSelection& pending) const
{
    const QModelIndex index = item->index();
    return pending.contains(index) || (selectionModel() && selectionModel()->isSelected(index));
}

// Collects what selecting the item selects; applied as one selection change.
void cAlgView::selectByKind(QStandardItem* item, QItemSelection& pending)
{
    const auto selectOne = [&pending](QStandardItem* one) {
        pending.select(one->index(), one->index());
    };
    const auto selectSubtree = [this, &pending](QStandardItem* parent) {
        for (int c = 0; c < parent->columnCount(); ++c) {
            for (int r = 0; r < parent->rowCount(); ++r) {
                QStandardItem* child = parent->child(r, c);
                // The exit of a branch is left out: its own case would start over from the
                // branch's parent and spread the selection of one branch over the whole algorithm.
                // ENTRY adds the exits itself.
                if (child && !(child->type() == EXIT && parent->type() == BRANCH))
                    selectByKind(child, pending);
            }
        }
    };
    // Starts over from an enclosing element. The recursion ends because that element joins pending
    // before its children are visited: an address whose branch is not selected restarts from the
    // branch, is met again inside it, finds the branch pending and just adds itself.
    const auto restart = [this, &pending](QStandardItem* from) {
        selectionModel()->clear();
        pending.clear();
        selectByKind(from, pending);
    };
    switch (item->type()) {
    case ENTRY:
        for (cAlgItem* exit : m_model->itemsOfKind(EXIT, item))
            selectOne(exit);
        selectOne(item);
        selectSubtree(item);
        break;
    case EXIT: {
        QStandardItem* grandparent = item->parent() ? item->parent()->parent() : nullptr;
        if (grandparent && !isPendingSelected(grandparent, pending))
            restart(grandparent);
        selectOne(item);
        break;
    }
    case BRANCH:
    case FORK:
    case LOOP:
    case SWITCH:
    case CASE:
        selectOne(item);
        selectSubtree(item);
        break;
    case ADDRESS:
    case LOOP_END: {
        QStandardItem* parent = item->parent();
        if (parent && !isPendingSelected(parent, pending))
            restart(parent);
        selectOne(item);
        break;
    }
    case ACTION:
    case INSERTION:
        selectOne(item);
        break;
    default:
        break;
    }
}

// The current index survives, although clear() here and in a restart drops it. With clearFirst
// false the structure is added to the present selection, except that an element starting over from
// its parent clears it all the same. A null item clears the selection and nothing else.
void cAlgView::selectStructure(QStandardItem* item, bool clearFirst)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !m_model)
        return;
    if (!item) {
        selection->clearSelection();
        return;
    }
    const QPersistentModelIndex current = selection->currentIndex();
    if (clearFirst)
        selection->clear();
    QItemSelection pending;
    selectByKind(item, pending);
    if (!pending.isEmpty())
        selection->select(pending, QItemSelectionModel::Select);
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// Every key press is accepted without reaching the base class, so the key navigation of
// QAbstractItemView does not run here.
void cAlgView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        removeCurrentElement();
    event->accept();
}

// Titles, exits, gaps, connectors and joins are refused. True means that the removal was handed to
// the model, whatever the model then made of it.
bool cAlgView::removeCurrentElement()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !m_model)
        return false;
    const int kind = current.data(ElementKindRole).toInt();
    const bool protectedKind = kind == ENTRY || kind == EXIT || kind == GAP || kind == CONNECTOR || kind == JOIN;
    QStandardItem* item = itemOf(current);
    if (protectedKind || !item)
        return false;
    m_model->removeElement(item);
    return true;
}

bool cAlgView::viewportEvent(QEvent* event)
{
    // Keeps a new tool tip from opening over the visible bar; startTimeout() closes one that is
    // already open.
    if (event->type() == QEvent::ToolTip && bar && bar->isVisible()) {
        event->accept();
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

bool cAlgView::event(QEvent* event)
{
    // Accepting the override makes Qt deliver a plain Delete to this view as a key press, where
    // keyPressEvent() handles it, instead of triggering a shortcut bound to that key.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        event->accept();
        return true;
    }
    return QAbstractItemView::event(event);
}

void cAlgView::created(const cAlgItem* item)
{
    if (!item)
        return;
    const QModelIndex index = item->index();
    // An element without an entry has not been rendered yet and is passed over, so the layout has
    // to come before this call.
    if (!index.isValid() || !entry(index) || !selectionModel())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (isCommand(item->type()) || item->type() == INSERTION)
        emit clickedItem(item);
    else
        emit leaveItems();
}

void cAlgView::closeEverything()
{
    emit leaveItems();
}

void cAlgView::clickedSlot(const QModelIndex&)
{
}

void cAlgView::doubleClickedSlot(const QModelIndex&)
{
}

// ---- hover tool bar ------------------------------------------------------------------------

namespace {

// Beside the element on the right, where the pointer is; on its left when the right has no room;
// above or below it when neither side has; always inside the area and never over the element
// while there is any room around it.
QPoint hoverBarPlace(const QRect& element, const QSize& bar, const QPoint& preferred, const QRect& area)
{
    // QRect::bottom() is the last row inside, hence the + 1: in an area of rows 0 to 99, a bar 30
    // high can start at 70 at the lowest, and a pointer at 90 gives 70. The inner qMax keeps the
    // bounds in order when the bar is higher than the area.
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

void cAlgView::enteredSlot(const QModelIndex& index)
{
    const ElementImage* e = entry(index);
    if (!e)
        return;
    // The right edge of the element at the height of the pointer: an element at x 40 and 120 wide,
    // with the pointer at y 75, gives (160, 75).
    toolBarPos = QPoint(e->pos.x() + e->bounds.width(), mousePos.y());
    hovered = index;
    showTimer.stop();
    hideTimer.stop();
    showTimer.start();
}

void cAlgView::startTimeout()
{
    hideToolBar();
    if (!bar || !hovered.isValid() || !m_model)
        return;
    const QList<QAction*> actions = m_model->createActions(hovered, bar);
    if (actions.isEmpty())
        return;
    bar->setShownActions(actions);
    // The place is worked out from the bar's size, so the bar has to fit its new actions before it
    // is moved.
    bar->adjustSize();
    bar->move(hoverBarPlace(visualRect(hovered), bar->size(), toolBarPos, viewport()->rect()));
    bar->show();
    bar->raise();
    // The element's tool tip would lie over the bar's buttons.
    QToolTip::hideText();
}

void cAlgView::stopTimeout()
{
    hideToolBar();
}

void cAlgView::hideToolBar()
{
    if (!bar)
        return;
    bar->hide();
    bar->clearShownActions();
}

void cAlgView::mouseMoveEvent(QMouseEvent* event)
{
    // Noted before the base class runs, whose handler can emit entered(): enteredSlot() takes the
    // height of the bar's place from here.
    mousePos = event->pos();
    if (bar && bar->isVisible() && !indexAt(event->pos()).isValid()) {
        showTimer.stop();
        // start() on a running timer begins its wait anew, so a pointer that keeps moving over
        // empty ground would put off the hiding.
        if (!hideTimer.isActive())
            hideTimer.start();
    }
    QAbstractItemView::mouseMoveEvent(event);
}

bool cAlgView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar) {
        // The pointer is on the bar: keep it.
        showTimer.stop();
        hideTimer.stop();
        // False lets the event go on to the bar, whose buttons still need it.
        return false;
    }
    return QAbstractItemView::eventFilter(watched, event);
}

} // namespace vpl
