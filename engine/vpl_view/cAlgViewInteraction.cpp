// Mouse, keys and the hover tool bar of the diagram view.
#include "cAlgView.h"

#include "vpl/cAddAction.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "cAlgToolBar.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QToolTip>
#include <QMenu>
#include <QMouseEvent>

namespace vpl {

namespace {

// The kinds that openElement announces through doubleClickedItem whatever the model's mode. BRANCH
// and ADDRESS are handled apart there, and the remaining kinds open nothing.
bool isCommand(int kind)
{
    return kind == ACTION || kind == FORK || kind == LOOP || kind == SWITCH || kind == CASE;
}

// Tested wherever the pointer or an arrow key would make an element current: presses on these
// kinds clear the current index instead, and the arrow search passes over them.
bool cannotBeCurrent(int kind)
{
    return kind == GAP || kind == CONNECTOR || kind == JOIN;
}

} // namespace

// The base handler is not called: the current index, the selection and the clicked signal are all
// dealt with here. Whatever was pressed, nothing stays selected afterwards.
void cAlgView::mousePressEvent(QMouseEvent* event)
{
    m_hoverBar.cancel();
    QItemSelectionModel* selection = selectionModel();
    // Persistent, since slots run by the current change or by clicked may insert or remove rows
    // while the index is still in use.
    const QPersistentModelIndex index = indexAt(event->pos());
    // Runs for empty space too, so any press that is not on a gap forgets the gap pressed before.
    notePress(index);
    if (!index.isValid()) {
        if (selection)
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        QStandardItem* item = itemOf(index);
        if (!item)
            return;
        const int kind = item->type();
        // NoUpdate moves the current index without touching the selection. A pressed gap leaves no
        // current element, and that is what makes insertionPlace fall back to the gap just noted.
        if (selection)
            selection->setCurrentIndex(cannotBeCurrent(kind) ? QModelIndex() : QModelIndex(index),
                                       QItemSelectionModel::NoUpdate);
        emit clicked(index);
    }
    if (selection) {
        // clear() resets the current index along with the selection, so it is kept aside and set
        // again. It is read after clicked, so a current element chosen by a slot survives.
        const QPersistentModelIndex current = selection->currentIndex();
        selection->clear();
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
}

void cAlgView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_hoverBar.cancel();
    QItemSelectionModel* selection = selectionModel();
    const QPersistentModelIndex index = indexAt(event->pos());
    notePress(index);
    if (!index.isValid()) {
        if (selection)
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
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
    // Opening may run slots or start an editor; the persistent index then still names the same
    // element for doubleClicked, even if its row has shifted.
    openElement(index);
    emit doubleClicked(index);
}

// Asks the collected selection as well as the model, because pending is applied only at the end.
// With the model alone, an ADDRESS would not see that its parent was just collected, and
// selectByKind would restart from that parent without end.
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
    // An EXIT directly in a BRANCH is passed over: its own case would find the grandparent
    // unselected and restart from there, so choosing one branch would grow into selecting
    // everything under that grandparent.
    const auto selectSubtree = [this, &pending](QStandardItem* parent) {
        for (int c = 0; c < parent->columnCount(); ++c) {
            for (int r = 0; r < parent->rowCount(); ++r) {
                QStandardItem* child = parent->child(r, c);
                if (child && !(child->type() == EXIT && parent->type() == BRANCH))
                    selectByKind(child, pending);
            }
        }
    };
    // Drops all that was selected or collected and begins again from a container. An ADDRESS
    // chosen alone restarts from its parent; the parent goes into pending first, so when the walk
    // comes back to the ADDRESS it does not restart again. The clear() also loses the current
    // index, which selectStructure puts back.
    const auto restart = [this, &pending](QStandardItem* from) {
        selectionModel()->clear();
        pending.clear();
        selectByKind(from, pending);
    };
    switch (item->type()) {
    // Exits are added one by one here because the subtree walk leaves out those lying directly in
    // a branch.
    case ENTRY:
        for (cAlgItem* exit : m_model->itemsOfKind(EXIT, item))
            selectOne(exit);
        selectOne(item);
        selectSubtree(item);
        break;
    // An exit stands for the structure two levels above it: unless that is already selected, the
    // selection is rebuilt from there.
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
    // These close their parent, so choosing one selects the parent with all it holds.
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

// A null item just empties the selection. With clearFirst false, what was selected before is kept,
// unless selectByKind restarts from a container and clears it. The current index is the same
// before and after.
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
    // Gathered first and applied by a single select(), so a large structure does not send a
    // selection change for each element.
    QItemSelection pending;
    selectByKind(item, pending);
    if (!pending.isEmpty())
        selection->select(pending, QItemSelectionModel::Select);
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// Every key is accepted, handled or not, and the base handler is not called, so Qt's search by
// typing does not run and no key goes on to the parent widget.
void cAlgView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Tested before the switch because standard clipboard keys can share a key code with it: where
    // Shift+Insert means paste, it must not open the insert menu, and Shift+Delete as cut must not
    // simply remove.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste)) {
        if (event->matches(QKeySequence::Copy))
            copyCurrent();
        else if (event->matches(QKeySequence::Cut))
            cutCurrent();
        else
            paste();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        removeCurrentElement();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: {
        static const QHash<int, CursorAction> moves{
            {Qt::Key_Up, MoveUp}, {Qt::Key_Down, MoveDown}, {Qt::Key_Left, MoveLeft},
            {Qt::Key_Right, MoveRight}, {Qt::Key_Home, MoveHome}, {Qt::Key_End, MoveEnd}};
        // moveCursor only computes a target; an invalid or unchanged one leaves the current
        // element and the scroll position alone.
        const QModelIndex next = moveCursor(moves.value(event->key()), event->modifiers());
        if (next.isValid() && next != current)
            chooseElement(next);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            openElement(current);
        break;
    case Qt::Key_Insert:
    case Qt::Key_Menu:
        showInsertMenu(insertionPlace());
        break;
    default:
        break;
    }
    event->accept();
}

// What a press on the element does, from the keyboard: it becomes current.
void cAlgView::chooseElement(const QModelIndex& index)
{
    QStandardItem* item = itemOf(index);
    if (!item || !selectionModel())
        return;
    m_hoverBar.hide();
    // Otherwise insertionPlace could return to an old gap once nothing is current.
    m_pressedGap = QPersistentModelIndex();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

// What a double press on the element opens: the property panel, or the in-place editor of a
// branch name or an address.
void cAlgView::openElement(const QModelIndex& index)
{
    QStandardItem* item = itemOf(index);
    if (!item || !m_model)
        return;
    const int kind = item->type();
    if (isCommand(kind)) {
        emit doubleClickedItem(item);
    } else if (kind == BRANCH || kind == ADDRESS) {
        const cAlgModel::Mode mode = m_model->mode();
        if (mode == cAlgModel::Mode::Variables || mode == cAlgModel::Mode::ClassVariables)
            emit doubleClickedItem(item);
        else
            edit(index);
    }
}

// The gap new elements go into from the element: the top of a branch's or case's column, else
// the gap right below the element.
QModelIndex cAlgView::gapAfter(const QModelIndex& index) const
{
    QStandardItem* item = itemOf(index);
    if (!item)
        return QModelIndex();
    QStandardItem* gap = nullptr;
    if (item->type() == GAP) {
        gap = item;
    } else if (item->type() == BRANCH || item->type() == CASE || item->type() == LOOP) {
        // A loop counts here too: inserting at its head goes to the top of its body, while
        // inserting at its LOOP_END goes below the whole loop.
        gap = item->child(0, 0);
    } else if (item->type() == LOOP_END && item->parent() && item->parent()->parent()) {
        // The loop's end closes the loop: what follows it comes after the whole loop.
        QStandardItem* loop = item->parent();
        // For a loop in row 4 of column 0 this is row 5 of the same column, one level above the
        // loop's own children.
        gap = loop->parent()->child(loop->row() + 1, loop->column());
    } else if (QStandardItem* parent = item->parent()) {
        // child() gives null past the last row. An ADDRESS in the last row 6 finds nothing in row
        // 7, so the row 5 before it is tried.
        gap = parent->child(item->row() + 1, item->column());
        // What ends a branch has nothing after it: what is inserted goes just before it.
        if (!gap && (item->type() == ADDRESS || item->type() == EXIT) && item->row() > 0)
            gap = parent->child(item->row() - 1, item->column());
    }
    // The neighbour found must itself be a GAP; otherwise there is no place to insert and the
    // index is invalid, as it is for an item without a parent.
    return gap && gap->type() == GAP ? gap->index() : QModelIndex();
}

QModelIndex cAlgView::insertionPlace() const
{
    const QModelIndex current = currentIndex();
    // The persistent index turns invalid by itself when its gap is removed, so the result can be
    // invalid and callers must allow for that.
    return current.isValid() ? current : QModelIndex(m_pressedGap);
}

void cAlgView::notePress(const QModelIndex& index)
{
    m_pressedGap = index.isValid() && index.data(ElementKindRole).toInt() == GAP ? QPersistentModelIndex(index)
                                                                                   : QPersistentModelIndex();
}

// The insert actions of the current element's gap as a menu at that gap; on a title, the new
// branch it can take as well.
void cAlgView::showInsertMenu(const QModelIndex& index)
{
    if (!m_model)
        return;
    const QModelIndex gap = gapAfter(index);
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this call and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAction*> actions = gap.isValid() ? m_model->createActions(gap, menu) : QList<QAction*>();
    const int kind = index.data(ElementKindRole).toInt();
    if (kind == ENTRY || kind == BRANCH) {
        for (QAction* action : m_model->createActions(index, menu)) {
            // Of the title's own actions only those that add something belong in an insert menu;
            // the others are deleted here.
            if (qobject_cast<cAddAction*>(action))
                actions.append(action);
            else
                delete action;
        }
    }
    if (actions.isEmpty()) {
        // A menu never shown is never closed, so WA_DeleteOnClose would not free it.
        delete menu;
        return;
    }
    menu->addActions(actions);
    const QModelIndex at = gap.isValid() ? gap : index;
    // Scrolling comes first: visualRect below depends on the scroll position.
    scrollTo(at);
    menu->popup(viewport()->mapToGlobal(visualRect(at).center()));
}

// The hover tool bar's actions of the element under the pointer.
void cAlgView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !m_model)
        return;
    m_hoverBar.cancel();
    if (!cannotBeCurrent(index.data(ElementKindRole).toInt())) {
        chooseElement(index);
    } else if (selectionModel()) {
        // A gap under the pointer becomes the insertion place: the current index is cleared, then
        // the gap is noted.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        notePress(index);
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(m_model->createActions(index, menu));
    if (!menu->isEmpty())
        menu->addSeparator();
    // Built after the current element or pressed gap was settled above, since clipboardActions
    // reads both to decide which actions are enabled.
    menu->addActions(clipboardActions(menu));
    if (!m_contextActions.isEmpty()) {
        menu->addSeparator();
        // addActions does not take ownership, so these outlive the menu and can be shown again.
        menu->addActions(m_contextActions);
    }
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
    event->accept();
}

// Arrow keys go to the nearest element in that direction that can be current: up and down along
// the element's vertical line, left and right to the nearest column; Home and End go to the head
// and the end of the element's branch (with Ctrl, to the title and the exit of the diagram).
QModelIndex cAlgView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    ensureLayout();
    if (!m_model)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    QStandardItem* item = itemOf(current);
    const ElementImage* from = entry(item);
    QStandardItem* top = m_model->invisibleRootItem()->child(0, 0);
    // With no laid-out current element, Home, Down and Right enter the diagram at its top item;
    // the other moves go nowhere.
    if (!from)
        return top && (action == MoveHome || action == MoveDown || action == MoveRight)
                   ? top->index() : QModelIndex();
    if (action == MoveHome || action == MoveEnd) {
        // A null head stands for the whole diagram. It comes from Ctrl, or from an element with no
        // BRANCH above it, for which Home and End therefore act as with Ctrl.
        QStandardItem* head = (modifiers & Qt::ControlModifier) ? nullptr : item;
        while (head && head->type() != BRANCH)
            head = head->parent();
        if (action == MoveHome)
            return head ? head->index() : (top ? top->index() : QModelIndex());
        if (!head) {
            const QList<cAlgItem*> exits = m_model->itemsOfKind(EXIT);
            return exits.isEmpty() ? QModelIndex() : exits.first()->index();
        }
        // Searches column 0 upwards from the last row, as cells there may be empty.
        for (int r = head->rowCount() - 1; r >= 0; --r) {
            if (QStandardItem* last = head->child(r, 0))
                return last->index();
        }
        return QModelIndex();
    }

    const QRect r = from->bounds.translated(from->pos);
    const int cx = r.center().x();
    const QStandardItem* best = nullptr;
    qint64 bestScore = 0;
    for (const auto& element : elements()) {
        const QStandardItem* candidate = element.first;
        if (candidate == item || cannotBeCurrent(candidate->type()))
            continue;
        const ElementImage& e = element.second;
        const QRect t = e.bounds.translated(shownPos(e));
        // Distances between facing edges, 0 where the spans overlap: with r covering x 100 to 199
        // and t starting at 240, dx is 41.
        const int dx = t.left() > r.right() ? t.left() - r.right()
                       : t.right() < r.left() ? r.left() - t.right() : 0;
        const int dy = t.top() > r.bottom() ? t.top() - r.bottom()
                       : t.bottom() < r.top() ? r.top() - t.bottom() : 0;
        // Stays negative for a candidate that does not lie in the wanted direction, which is then
        // skipped.
        qint64 score = -1;
        switch (action) {
        case MoveDown:
            // Only elements crossed by the vertical line through the current one's centre qualify,
            // so moving down does not slip into a neighbouring column.
            if (t.top() > r.bottom() && t.left() <= cx && t.right() >= cx)
                score = dy;
            break;
        case MoveUp:
            if (t.bottom() < r.top() && t.left() <= cx && t.right() >= cx)
                score = dy;
            break;
        case MoveRight:
            // Height counts eight times as much as width, which favours the same level: a
            // candidate 200 away at equal height scores 200 and beats one 40 away but 30 lower, at
            // 40 + 240 = 280.
            if (t.left() > r.right())
                score = qint64(dx) + 8 * qint64(dy);
            break;
        case MoveLeft:
            if (t.right() < r.left())
                score = qint64(dx) + 8 * qint64(dy);
            break;
        default:
            break;
        }
        if (score < 0)
            continue;
        // Ties go to the one higher up, then further left, so a move does not depend on the
        // order the elements are kept in.
        const auto before = [&](const QStandardItem* other) {
            const ElementImage* o = entryOf(other);
            return t.top() != o->pos.y() + o->bounds.top() ? t.top() < o->pos.y() + o->bounds.top()
                                                           : t.left() < o->pos.x() + o->bounds.left();
        };
        if (!best || score < bestScore || (score == bestScore && before(best))) {
            best = candidate;
            bestScore = score;
        }
    }
    return best ? best->index() : QModelIndex();
}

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
    // Named so that it lives until the return; an unnamed temporary would be destroyed before
    // removeElement runs.
    const cAlgModel::Step step(m_model, tr("удаление"));
    m_model->removeElement(item);
    return true;
}

bool cAlgView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_hoverBar.isShown()) {
        event->accept();
        return true;
    }
    // The pointer left the diagram (for the bar, whose own events stop the delay again, or out of
    // the window, where no move follows to hide it): no bar is due, and a shown one goes.
    if (event->type() == QEvent::Leave)
        m_hoverBar.pointerLeft();
    return QAbstractItemView::viewportEvent(event);
}

// Qt sends ShortcutOverride to the focused widget before trying shortcuts. Accepting it makes the
// key arrive as an ordinary press in keyPressEvent. Delete with a modifier is claimed only if it
// matches a clipboard key.
bool cAlgView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier)
            || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)
            || key->matches(QKeySequence::Paste)) {
            event->accept();
            return true;
        }
    }
    return QAbstractItemView::event(event);
}

void cAlgView::created(const cAlgItem* item)
{
    if (!item)
        return;
    const QModelIndex index = item->index();
    // An item without a layout entry is ignored and the current element stays as it was.
    if (!index.isValid() || !entry(index) || !selectionModel())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// ---- hover tool bar ------------------------------------------------------------------------

void cAlgView::enteredSlot(const QModelIndex& index)
{
    const ElementImage* e = entry(index);
    if (!e)
        return;
    // Both forms give the first pixel past the element. For bounds starting at 0, position 50 and
    // width 120 make 170, while QRect::right() is the last pixel inside, 169, hence the + 1.
    const int right = m_zoom.factor() == 1.0 ? e->pos.x() + e->bounds.width()
                                    : m_zoom.toDevice(e->bounds.translated(e->pos)).right() + 1;
    m_hoverBar.hoverOver(index, QPoint(right, m_mousePos.y()));
}

void cAlgView::mouseMoveEvent(QMouseEvent* event)
{
    // Stored before the base handler, where Qt emits entered(), so that enteredSlot can place the
    // bar at the pointer's present height.
    m_mousePos = event->pos();
    if (m_hoverBar.isShown() && !indexAt(event->pos()).isValid())
        m_hoverBar.pointerLeft();
    QAbstractItemView::mouseMoveEvent(event);
}

} // namespace vpl
