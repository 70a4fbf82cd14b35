/*
 * Removes items from the tree according to their kind, so that each column keeps its pattern of
 * elements and gaps. removeElement() chooses the helper; the helpers take cells out through
 * removeSubtree() or directly, and finish() is called on the model once the removal is done. Items
 * of another model are left alone.
 */
#include "elementRemover.h"
#include "algTree.h"
#include "cAlgModel.h"

#include <QSignalBlocker>

namespace vpl {

using namespace tree;

void ElementRemover::removeSubtree(QStandardItem* item)
{
    if (!item || item->model() != &m_model)
        return;
    m_model.announceRemoval(item);
    QStandardItem* parent = item->parent();
    if (!parent) {
        for (int r = 0; r < item->rowCount(); ++r)
            for (int c = 0; c < item->columnCount(); ++c)
                releaseLinks(item->child(r, c));
        item->removeRows(0, item->rowCount());
        // Removing the rows leaves the column count standing, so it is reset separately.
        item->setColumnCount(0);
        return;
    }
    closeCell(parent, item->row(), item->column());
}

// An element goes with the gap directly above it, so that its column keeps alternating.
void ElementRemover::removeWithGapAbove(QStandardItem* element)
{
    QStandardItem* parent = element->parent();
    QStandardItem* gap = above(element);
    if (!isKind(gap, GAP)) {
        removeSubtree(element);
    } else {
        const int row = element->row();
        const int column = element->column();
        // Whole rows may go only when no other column has an item in either of them, or its cells
        // would be lost too. For an element at row 3 with its gap at row 2, rows 2 and 3 are
        // looked at.
        bool alone = true;
        for (int c = 0; c < parent->columnCount() && alone; ++c)
            alone = c == column || (!parent->child(row - 1, c) && !parent->child(row, c));
        if (alone) {
            // Both rows at once: what two removals would leave, for one pass of Qt's index bookkeeping.
            m_model.detach(gap);
            m_model.detach(element);
            parent->removeRows(row - 1, 2);
        } else {
            // removeSubtree() reads the row when it is called, so the element is still found if
            // closing the gap's cell has moved it up.
            removeSubtree(gap);
            removeSubtree(element);
        }
    }
    m_model.finish(nullptr);
}

void ElementRemover::removeElement(QStandardItem* item)
{
    if (!item || item->model() != &m_model)
        return;
    QStandardItem* parent = item->parent();
    switch (item->type()) {
    case FORK:
        if (parent && item->data(GroundedRole).toBool())
            removeGroundedFork(item);
        else if (parent)
            removeWithGapAbove(item);
        break;
    case ACTION:
    case LOOP:
    case SWITCH:
    case INSERTION:
        if (parent)
            removeWithGapAbove(item);
        break;
    // The end of a loop stands for the loop: removing it takes the whole loop.
    case LOOP_END:
        if (isKind(parent, LOOP) && parent->parent())
            removeWithGapAbove(parent);
        break;
    // Two cases with a connector between them fill three columns, so the limit of four keeps the
    // last two from being reduced to one.
    case CASE:
        if (parent && parent->columnCount() >= 4)
            removeCase(item);
        break;
    case BRANCH:
        if (parent && (m_model.isVariables() || parent->columnCount() >= 4))
            removeBranch(item);
        break;
    default:
        break;
    }
    if (m_model.isVariables() && m_model.itemsOfKind(BRANCH, nullptr).isEmpty()) {
        emit m_model.closeEverything();
        m_model.clearTree();
        emit m_model.modelCleared();
    }
}

// The fork goes with all it holds, grounded forks inside included; only the end of the branch it
// took in stays, below a stretching gap.
void ElementRemover::removeGroundedFork(QStandardItem* fork)
{
    QStandardItem* parent = fork->parent();
    // The branch end lies inside the fork, so it is taken out first; otherwise it would be deleted
    // with the fork.
    QStandardItem* end = groundedBranchEnd(fork);
    if (end && end->parent()) {
        releaseLinks(end);
        end = takeCell(end->parent(), end->row(), end->column());
    }
    const int row = fork->row();
    // With the fork at row 4 and its gap at row 3, the new gap comes to row 5 and the end to row
    // 6. When rows 3 and 4 go, they land at 3 and 4, and the column still alternates.
    parent->insertRows(row + 1, 2);
    parent->setChild(row + 1, fork->column(), makeGap(true));
    if (end)
        parent->setChild(row + 2, fork->column(), end);
    removeWithGapAbove(fork);
}

void ElementRemover::removeCase(QStandardItem* item)
{
    QStandardItem* parent = item->parent();
    const int column = item->column();
    const bool last = column == parent->columnCount() - 1;
    // The last case gives up the connector on its left, another case the one on its right. With
    // cases in columns 0, 2 and 4, removing the case in 4 or in 2 takes the connector in 3.
    QStandardItem* neighbour = firstChildItem(parent, last ? column - 1 : column + 1);
    if (isKind(neighbour, CONNECTOR))
        removeSubtree(neighbour);
    removeSubtree(item);
    m_model.finish(nullptr);
}

void ElementRemover::removeBranch(QStandardItem* item)
{
    QStandardItem* parent = item->parent();
    const int column = item->column();
    QStandardItem* neighbour;
    if (column == parent->columnCount() - 1) {
        neighbour = column > 0 ? firstChildItem(parent, column - 1) : nullptr;
        // Branches are two columns apart, with the connector between them. The exit has to move
        // before the branch that holds it is removed.
        QStandardItem* previous = column > 1 ? firstChildItem(parent, column - 2) : nullptr;
        if (isKind(lastChildItem(item, 0), EXIT) && isKind(previous, BRANCH))
            handOverExit(item, previous);
    } else {
        neighbour = firstChildItem(parent, column + 1);
    }
    if (!m_model.isVariables()) {
        // The blocker lives to the end of this block, so the removals below are heard again.
        const QSignalBlocker numbering(&m_model);
        retireBranchNumber(parent, item);
    }
    if (isKind(neighbour, CONNECTOR))
        removeSubtree(neighbour);
    removeSubtree(item);
    m_model.finish(nullptr);
}

// The previous branch takes over the end of the algorithm from the last one: its grounded forks
// are ungrounded first (the innermost last in the walk goes first), so that its end is its own.
void ElementRemover::handOverExit(QStandardItem* last, QStandardItem* previous)
{
    for (;;) {
        // Collected afresh on each pass, since ungrounding rearranges the tree the list was made
        // from.
        const auto forks = m_model.itemsOfKind(FORK, previous);
        cAlgItem* grounded = nullptr;
        for (int i = forks.size() - 1; i >= 0 && !grounded; --i)
            if (forks.at(i)->data(GroundedRole).toBool() && forks.at(i)->parent())
                grounded = forks.at(i);
        if (!grounded)
            break;
        m_model.setGrounded(grounded, false);
        // A fork that stayed grounded would be found again on the next pass, and the loop would
        // not end.
        if (grounded->data(GroundedRole).toBool())
            break;
    }
    cAlgItem* address = lastChildItem(previous, 0);
    if (isKind(address, ADDRESS)) {
        const int addressRow = address->row();
        cAlgItem* exit = takeLastChildItem(last, 0);
        // setChild() deletes the address it replaces, so its links are released while it still
        // exists. The exit is already out of its old branch, as Qt does not accept an item that
        // has a parent.
        releaseLinks(address);
        previous->setChild(addressRow, 0, exit);
    }
}

} // namespace vpl
