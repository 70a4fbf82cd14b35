/*
 * Builds, reads and reshapes the item tree of a diagram for the model's code. A cell is closed by
 * taking its column out as a list, editing the list and putting it back, unless the whole row or
 * column can go. Cells that are destroyed first pass through releaseLinks, which empties the links
 * of their whole subtree. Branch numbers need two calls in order: retireBranchNumber while the
 * branch still stands in its entry, settleBranchNumbers once new branches are in. The functions
 * keep no state of their own; lasting marks live in item roles.
 */
#include "algTree.h"
#include "cAlgModel.h"

#include <QSet>

#include <vector>

namespace vpl {
namespace tree {

// The new item has no parent, so the caller owns it until it is put into a cell.
cAlgItem* make(int kind, const QString& text)
{
    auto* item = new cAlgItem(kind);
    if (!text.isEmpty()) {
        item->setText(text);
        item->setToolTip(text);
    }
    return item;
}

cAlgItem* makeGap(bool resizable)
{
    auto* gap = new cAlgItem(GAP);
    // Only a stretching gap carries the role; on other gaps it stays absent, which reads as false.
    if (resizable)
        gap->setData(true, ResizableRole);
    return gap;
}

cAlgItem* at(QStandardItem* parent, int row, int column)
{
    if (!parent || row < 0 || column < 0 || row >= parent->rowCount() || column >= parent->columnCount())
        return nullptr;
    return alg(parent->child(row, column));
}

cAlgItem* below(QStandardItem* item)
{
    // Qt gives top-level items no parent item, so they get null here, as does an item in the last
    // row through the range check in at().
    QStandardItem* parent = item ? item->parent() : nullptr;
    return parent ? at(parent, item->row() + 1, item->column()) : nullptr;
}

QStandardItem* above(QStandardItem* item)
{
    QStandardItem* parent = item ? item->parent() : nullptr;
    if (!parent || item->row() < 1)
        return nullptr;
    return parent->child(item->row() - 1, item->column());
}

bool columnIsEmpty(QStandardItem* parent, int column)
{
    const int rows = parent->rowCount();
    for (int r = 0; r < rows; ++r)
        if (parent->child(r, column))
            return false;
    return true;
}

bool rowIsEmpty(QStandardItem* parent, int row)
{
    const int columns = parent->columnCount();
    for (int c = 0; c < columns; ++c)
        if (parent->child(row, c))
            return false;
    return true;
}

bool columnHasHole(QStandardItem* parent, int column)
{
    const int rows = parent->rowCount();
    // Set at the first empty cell; a filled cell after that proves the hole. A, null, B gives
    // true, while A, B, null gives false, since empty cells at the bottom are no hole.
    bool hole = false;
    for (int r = 0; r < rows; ++r) {
        if (!parent->child(r, column))
            hole = true;
        else if (hole)
            return true;
    }
    return false;
}

QList<QStandardItem*> takeColumnCells(QStandardItem* parent, int column)
{
    return parent->takeColumn(column);
}

void putColumn(QStandardItem* parent, int column, const QList<QStandardItem*>& cells)
{
    // A parent without rows yields an empty list; one blank column still goes back, so the columns
    // to the right keep their numbers.
    if (cells.isEmpty()) {
        parent->insertColumns(column, 1);
        return;
    }
    parent->insertColumn(column, cells);
}

// Tries the cheapest removal first: the whole column if the cell stands alone in it, then the
// whole row, and only then a rebuild of the column. The first case moves every column to the right
// one place left, so column numbers a caller holds may be out of date afterwards.
void closeCell(QStandardItem* parent, int row, int column)
{
    QStandardItem* cell = parent->child(row, column);
    releaseLinks(cell);
    const bool othersInColumn = [&] {
        for (int r = 0; r < parent->rowCount(); ++r)
            if (r != row && parent->child(r, column))
                return true;
        return false;
    }();
    if (!othersInColumn) {
        parent->removeColumn(column);
        return;
    }
    bool othersInRow = false;
    for (int c = 0; c < parent->columnCount() && !othersInRow; ++c)
        othersInRow = c != column && parent->child(row, c);
    if (!othersInRow) {
        parent->removeRow(row);
        return;
    }
    // With A, B, C in the column and row 1 closed, the list becomes A, C and C moves from row 2 to
    // row 1. The cell left the tree with its column, so it must be deleted here.
    rewriteColumn(parent, column, [row, cell](QList<QStandardItem*>& cells) {
        cells.removeAt(row);
        delete cell;
    });
}

void discardCell(QStandardItem* parent, int row, int column)
{
    if (QStandardItem* cell = parent->child(row, column)) {
        releaseLinks(cell);
        delete takeCell(parent, row, column);
    }
}

QStandardItem* takeCell(QStandardItem* parent, int row, int column)
{
    // A parent outside a diagram model gives null here, and the cell is taken without a note.
    if (auto* model = qobject_cast<cAlgModel*>(parent->model()))
        model->noteTouched(parent);
    return parent->takeChild(row, column);
}

void releaseLinks(QStandardItem* item)
{
    if (!item)
        return;
    // An explicit stack instead of recursion, so deep nesting cannot exhaust the call stack. The
    // order of the visits does not matter, as each item only empties its own links.
    QVector<QStandardItem*> stack{item};
    while (!stack.isEmpty()) {
        QStandardItem* current = stack.takeLast();
        if (cAlgItem* algItem = alg(current))
            for (int i = 0; i < algItem->connPointCount(); ++i)
                algItem->clearLinks(i);
        const int rows = current->rowCount();
        const int columns = current->columnCount();
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (QStandardItem* child = current->child(r, c))
                    stack.append(child);
    }
}

// A stored mark decides; any value other than 1 counts as column 0.
int restColumn(const QStandardItem* fork)
{
    const QVariant marked = fork->data(GroundColumnRole);
    if (marked.isValid())
        return marked.toInt() == 1 ? 1 : 0;
    // Files written before the column was followed: only the rest can hold the exit.
    auto* self = const_cast<QStandardItem*>(fork);
    if (fork->columnCount() > 1 && isKind(lastChildItem(self, 1), EXIT) && !isKind(lastChildItem(self, 0), EXIT))
        return 1;
    return 0;
}

cAlgItem* groundedBranchEnd(QStandardItem* fork)
{
    cAlgItem* end = nullptr;
    // Steps down while the last element is itself a grounded fork. The result is null if the fork
    // is null or lacks its rest column, or if that column has no last element.
    for (QStandardItem* f = fork; f;) {
        end = f->columnCount() > restColumn(f) ? lastChildItem(f, restColumn(f)) : nullptr;
        f = isKind(end, FORK) && end->data(GroundedRole).toBool() ? end : nullptr;
    }
    return end;
}

// Must run before the removal: it needs the branch's column and its parent, and does nothing for a
// branch that is not a child of the entry.
void retireBranchNumber(QStandardItem* entry, QStandardItem* branch)
{
    if (!isKind(entry, ENTRY) || !isKind(branch, BRANCH) || branch->parent() != entry)
        return;
    // With branches in columns 0 to 3 and column 1 going, the two to its right get 2 and 3 stored,
    // so they still carry these after moving to columns 1 and 2. Numbers already stored are left
    // alone.
    for (int c = branch->column() + 1; c < entry->columnCount(); ++c) {
        QStandardItem* other = entry->child(0, c);
        if (isKind(other, BRANCH) && !other->data(BranchNumberRole).isValid())
            other->setData(c, BranchNumberRole);
    }
    QVariantList retired = entry->data(RetiredNumbersRole).toList();
    retired.append(branchNumber(branch));
    entry->setData(retired, RetiredNumbersRole);
}

// Stored and retired numbers are gathered first, and only then are the branches without a stored
// number checked, left to right. Otherwise one of them could claim a number that a branch further
// right already holds.
void settleBranchNumbers(QStandardItem* entry)
{
    if (!isKind(entry, ENTRY) || !entry->data(RetiredNumbersRole).isValid())
        return;
    QSet<int> taken;
    int highest = 0;
    for (const QVariant& number : entry->data(RetiredNumbersRole).toList()) {
        taken.insert(number.toInt());
        highest = qMax(highest, number.toInt());
    }
    QList<QStandardItem*> plain;
    for (int c = 0; c < entry->columnCount(); ++c) {
        QStandardItem* branch = entry->child(0, c);
        if (!isKind(branch, BRANCH))
            continue;
        // Columns count too, so a fresh number lies above every column in use and cannot clash
        // with a branch still waiting for its check.
        highest = qMax(highest, qMax(c, branchNumber(branch)));
        if (branch->data(BranchNumberRole).isValid())
            taken.insert(branchNumber(branch));
        else
            plain.append(branch);
    }
    for (QStandardItem* branch : plain) {
        if (!taken.contains(branch->column())) {
            taken.insert(branch->column());
            continue;
        }
        // If 1 is retired and 2 and 3 are stored, a new branch in column 3 collides and gets 3 + 2
        // = 5.
        highest += 2;
        branch->setData(highest, BranchNumberRole);
        taken.insert(highest);
    }
}

void clearRole(QStandardItem* item, int role)
{
    if (item->data(role).isValid())
        item->setData(QVariant(), role);
}

QStandardItem* ancestorOfKind(QStandardItem* item, int kind)
{
    for (QStandardItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        if (p->type() == kind)
            return p;
    return nullptr;
}

// Appends to both lists without emptying them. If both kinds are equal, the items go to the first
// list only. An item that is not a cAlgItem is skipped together with its subtree.
void collectKinds(const QStandardItem* start, int kind, QList<cAlgItem*>& items, int otherKind,
                  QList<cAlgItem*>& others)
{
    // Every item of a diagram passes through this stack, so its pushes must stay cheap.
    std::vector<QStandardItem*> stack;
    stack.reserve(64);
    // Pushed last to first, so that popping from the back yields the leftmost column's top cell
    // first.
    auto pushChildren = [&stack](const QStandardItem* item) {
        const int rows = item->rowCount();
        for (int c = item->columnCount() - 1; c >= 0; --c)
            for (int r = rows - 1; r >= 0; --r)
                if (QStandardItem* child = item->child(r, c))
                    stack.push_back(child);
    };
    pushChildren(start);
    while (!stack.empty()) {
        QStandardItem* item = stack.back();
        stack.pop_back();
        cAlgItem* algItem = alg(item);
        if (!algItem)
            continue;
        const int type = algItem->type();
        if (type == kind)
            items.append(algItem);
        else if (type == otherKind)
            others.append(algItem);
        if (item->hasChildren())
            pushChildren(item);
    }
}

} // namespace tree
} // namespace vpl
