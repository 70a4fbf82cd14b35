// Grounding of forks and removal of elements.
#include "cAlgModel.h"
#include "algTree.h"

#include <QSignalBlocker>

namespace vpl {

using namespace tree;

// Grounding pulls everything below the fork into its first column and ends the second with an
// address. Ungrounding is not the exact reverse: only the last item of that column returns to the
// parent, and the rest stays in the fork. A request that cannot be met returns without a change,
// so a caller has to read GroundedRole to learn the outcome.
void cAlgModel::setGrounded(QStandardItem* item, bool ground)
{
    if (!isKind(item, FORK) || !alg(item) || item->model() != this)
        return;
    QStandardItem* parent = item->parent();
    const bool grounded = item->data(GroundedRole).toBool();
    if (!parent || ground == grounded)
        return;
    const int row = item->row();
    const int column = item->column();

    if (ground) {
        // Checked before anything is moved, so a refusal leaves the tree as it was.
        if (item->columnCount() < 2 || !isKind(lastChildItem(item, 0), JOIN) || !isKind(lastChildItem(item, 1), JOIN))
            return;
        // The rest of the branch moves into the first column.
        QList<QStandardItem*> rest;
        for (int r = row + 1; r < parent->rowCount(); ++r)
            if (QStandardItem* cell = parent->takeChild(r, column))
                rest.append(cell);
        QList<QStandardItem*> cells = takeColumnCells(item, 0);
        // A shorter first column ends in empty cells; its join and last gap are above them.
        cells.removeAll(nullptr);
        // The join goes first, which brings the gap above it to the end. For example, gap, action,
        // gap, join followed by a rest of gap, exit becomes gap, action, gap, exit, with no two
        // gaps in a row.
        if (!cells.isEmpty() && isKind(cells.last(), JOIN))
            delete cells.takeLast();
        if (!cells.isEmpty() && isKind(cells.last(), GAP) && !rest.isEmpty() && isKind(rest.first(), GAP))
            delete cells.takeLast();
        cells.append(rest);
        cells.removeAll(nullptr);
        // Only the lowest gap of the joined column stretches.
        bool lowest = true;
        // Walking upwards, the first gap met is the lowest; it keeps its flag as it is, and the
        // gaps above it lose theirs.
        for (int i = cells.size() - 1; i >= 0; --i) {
            if (!isKind(cells.at(i), GAP))
                continue;
            if (!lowest && cells.at(i)->data(ResizableRole).toBool())
                cells.at(i)->setData(false, ResizableRole);
            lowest = false;
        }
        putColumn(item, 0, cells);
        // The second column leaves the branch through an address.
        if (cAlgItem* join = lastChildItem(item, 1); isKind(join, JOIN)) {
            releaseLinks(join);
            item->setChild(join->row(), 1, make(ADDRESS, lastBranchName()));
        }
        item->setData(true, GroundedRole);
        clearRole(item, GroundColumnRole);
        compactColumns(item);
    } else {
        // The branch end is what grounding moved in, wherever castling has put that column since.
        const int rest = restColumn(item);
        // The end is taken out of the fork before the other column is touched. With two columns, 1
        // - rest is the one that left through an address.
        QStandardItem* end = item->columnCount() > rest ? takeLastChildItem(item, rest) : nullptr;
        if (cAlgItem* address = item->columnCount() > 1 ? lastChildItem(item, 1 - rest) : nullptr)
            discardCell(item, address->row(), 1 - rest);
        item->appendRow({new cAlgItem(JOIN), new cAlgItem(JOIN)});
        // New rows are inserted so that items of other columns below the fork are pushed down and
        // not overwritten. The stretching gap goes directly below the fork and the end below that
        // gap.
        parent->insertRows(row + 1, 2);
        parent->setChild(row + 1, column, makeGap(true));
        if (end)
            parent->setChild(row + 2, column, end);
        item->setData(false, GroundedRole);
        clearRole(item, GroundColumnRole);
    }
    finish(nullptr);
}

// Must run while the subtree is still in place, because it reads the children from the tree. The
// item itself is announced last, and it must not be null.
void cAlgModel::announceRemoval(QStandardItem* item)
{
    // Children before parents, columns left to right, each column top to bottom.
    struct Frame { QStandardItem* item; int next; };
    QVector<Frame> stack{{item, 0}};
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        QStandardItem* current = frame.item;
        const int rows = current->rowCount();
        const int cells = rows * current->columnCount();
        QStandardItem* child = nullptr;
        while (frame.next < cells && !child) {
            const int i = frame.next++;
            // The counter runs down each column in turn: with 3 rows, 4 means row 1 of column 1.
            // An item without rows has no cells, so the division is not reached.
            child = current->child(i % rows, i / rows);
        }
        if (child) {
            stack.append({child, 0});
            continue;
        }
        emit itemAboutToBeRemoved(current);
        stack.removeLast();
    }
}

// An inner item is destroyed and its cell closed, which can shift its neighbours or remove a whole
// row or column. A top-level item stays in the model and only loses its contents. The callers here
// run finish themselves once all their removals are done.
void cAlgModel::removeSubtree(QStandardItem* item)
{
    if (!item || item->model() != this)
        return;
    announceRemoval(item);
    QStandardItem* parent = item->parent();
    if (!parent) {
        for (int r = 0; r < item->rowCount(); ++r)
            for (int c = 0; c < item->columnCount(); ++c)
                releaseLinks(item->child(r, c));
        item->removeRows(0, item->rowCount());
        item->setColumnCount(0);
        return;
    }
    closeCell(parent, item->row(), item->column());
}

// An element goes with the gap directly above it, so that its column keeps alternating.
void cAlgModel::removeWithGapAbove(QStandardItem* element)
{
    QStandardItem* parent = element->parent();
    QStandardItem* gap = above(element);
    if (!isKind(gap, GAP)) {
        removeSubtree(element);
    } else {
        const int row = element->row();
        const int column = element->column();
        // Both rows may be removed whole only if no other column has an item in either of them.
        bool alone = true;
        for (int c = 0; c < parent->columnCount() && alone; ++c)
            alone = c == column || (!parent->child(row - 1, c) && !parent->child(row, c));
        if (alone) {
            // Both rows at once: what two removals would leave, for one pass of Qt's index bookkeeping.
            announceRemoval(gap);
            announceRemoval(element);
            releaseLinks(gap);
            releaseLinks(element);
            parent->removeRows(row - 1, 2);
        } else {
            // Closing the gap's cell moves the element up, so the saved row no longer fits;
            // removeSubtree asks the element for its position again.
            removeSubtree(gap);
            removeSubtree(element);
        }
    }
    finish(nullptr);
}

void cAlgModel::removeElement(QStandardItem* item)
{
    if (!item || item->model() != this)
        return;
    QStandardItem* parent = item->parent();
    switch (item->type()) {
    case FORK:
        if (item->data(GroundedRole).toBool() && parent) {
            // The fork goes with all it holds, grounded forks inside included; only the end of the
            // branch it took in stays, below a stretching gap.
            QStandardItem* end = groundedBranchEnd(item);
            // Taken out first, since the end sits inside the fork and would be destroyed with it.
            if (end && end->parent()) {
                releaseLinks(end);
                end = end->parent()->takeChild(end->row(), end->column());
            }
            // The rows go in below the fork, so the gap above it is still found. A column of gap,
            // action, gap, fork becomes gap, action, gap, fork, gap, exit, and then gap, action,
            // gap, exit.
            const int row = item->row();
            parent->insertRows(row + 1, 2);
            parent->setChild(row + 1, item->column(), makeGap(true));
            if (end)
                parent->setChild(row + 2, item->column(), end);
            removeWithGapAbove(item);
        } else if (parent) {
            removeWithGapAbove(item);
        }
        break;
    case ACTION:
    case LOOP:
    case SWITCH:
    case INSERTION:
        if (parent)
            removeWithGapAbove(item);
        break;
    // The end of a loop cannot go alone; the whole loop is removed with it.
    case LOOP_END:
        if (isKind(parent, LOOP) && parent->parent())
            removeWithGapAbove(parent);
        break;
    case CASE:
        // Two cases with a connector between them take three columns, so the last two cases cannot
        // be removed; three cases take five.
        if (parent && parent->columnCount() >= 4) {
            const int column = item->column();
            const bool last = column == parent->columnCount() - 1;
            // The last case goes with the connector on its left, any other with the one on its
            // right, so no connector is left without a case beside it.
            QStandardItem* neighbour = firstChildItem(parent, last ? column - 1 : column + 1);
            if (isKind(neighbour, CONNECTOR))
                removeSubtree(neighbour);
            removeSubtree(item);
            finish(nullptr);
        }
        break;
    case BRANCH:
        if (parent && (isVariables() || parent->columnCount() >= 4)) {
            const int column = item->column();
            QStandardItem* neighbour;
            if (column == parent->columnCount() - 1) {
                neighbour = column > 0 ? firstChildItem(parent, column - 1) : nullptr;
                QStandardItem* previous = column > 1 ? firstChildItem(parent, column - 2) : nullptr;
                if (isKind(lastChildItem(item, 0), EXIT) && isKind(previous, BRANCH)) {
                    // The previous branch takes over the end of the algorithm.
                    for (;;) {
                        // The list is gathered again on each pass because ungrounding rearranges
                        // the tree. Forks are tried from the end of the list, and the role check
                        // below stops the loop if setGrounded refused.
                        const auto forks = itemsOfKind(FORK, previous);
                        cAlgItem* grounded = nullptr;
                        for (int i = forks.size() - 1; i >= 0 && !grounded; --i)
                            if (forks.at(i)->data(GroundedRole).toBool() && forks.at(i)->parent())
                                grounded = forks.at(i);
                        if (!grounded)
                            break;
                        setGrounded(grounded, false);
                        if (grounded->data(GroundedRole).toBool())
                            break;
                    }
                    // With its forks ungrounded, the previous branch has its end in its own
                    // column. The exit replaces the address there before the removed branch is
                    // destroyed, so the algorithm keeps its exit.
                    cAlgItem* address = lastChildItem(previous, 0);
                    if (isKind(address, ADDRESS)) {
                        const int addressRow = address->row();
                        cAlgItem* exit = takeLastChildItem(item, 0);
                        releaseLinks(address);
                        previous->setChild(addressRow, 0, exit);
                    }
                }
            } else {
                neighbour = firstChildItem(parent, column + 1);
            }
            if (!isVariables()) {
                // Signals are blocked for the renumbering alone; the blocker ends with this block,
                // so the removals below are signalled as usual.
                const QSignalBlocker numbering(this);
                retireBranchNumber(parent, item);
            }
            if (isKind(neighbour, CONNECTOR))
                removeSubtree(neighbour);
            removeSubtree(item);
            finish(nullptr);
        }
        break;
    default:
        break;
    }

    // Only a variables model can lose its last branch, as the column minimum above does not apply
    // to it. closeEverything is emitted while the tree still exists, modelCleared once it has been
    // cleared.
    if (isVariables() && itemsOfKind(BRANCH, nullptr).isEmpty()) {
        emit closeEverything();
        clearTree();
        emit modelCleared();
    }
}

} // namespace vpl
