// Repairs of the tree after edits, the connection links and the address map.
#include "cAlgModel.h"
#include "algTree.h"

#include <QHash>
#include <QVarLengthArray>

namespace vpl {

using namespace tree;

namespace {

// Above this many repairs in one column a column is rebuilt in one go instead of cell by cell,
// so that hostile data cannot make the repairs quadratic.
constexpr int batchThreshold = 8;

// The one rule for connectors: a branch or a case followed by anything but a connector.
bool needsConnectorBetween(const QStandardItem* first, const QStandardItem* next)
{
    return first && next && (first->type() == BRANCH || first->type() == CASE) && next->type() != CONNECTOR;
}

bool isRowItem(const QStandardItem* item)
{
    return isKind(item, ENTRY) || isKind(item, SWITCH);
}

using Nested = QVarLengthArray<QStandardItem*, 32>;

// One pass over the cells of one level: true when none of the repairs of that level would change
// anything (no hole in a column, no junction in a grounded fork, a connector after every branch or
// case of a row, nothing below an address, a gap on top of every column of a non-row item, no two
// gaps in a row, no empty last row). Most levels are already normal after an edit, and this reads
// each cell once where the repairs read it many times. Collects the children to normalise in turn.
bool levelIsNormal(QStandardItem* item, Nested& nested)
{
    const int rows = item->rowCount();
    const int columns = item->columnCount();
    const bool rowItem = isRowItem(item);
    const bool groundedFork = isKind(item, FORK) && item->data(GroundedRole).toBool();
    bool lastRowUsed = false;
    cAlgItem* previousTop = nullptr;
    for (int c = 0; c < columns; ++c) {
        bool hole = false;
        bool belowAddress = false;
        QStandardItem* first = nullptr;
        QStandardItem* previous = nullptr;
        for (int r = 0; r < rows; ++r) {
            QStandardItem* cell = item->child(r, c);
            if (!cell) {
                hole = true;
                continue;
            }
            const int type = cell->type();
            if (hole || belowAddress || (groundedFork && type == JOIN)
                || (type == GAP && previous && previous->type() == GAP))
                return false;
            belowAddress = type == ADDRESS;
            if (!first)
                first = cell;
            previous = cell;
            if (r == rows - 1)
                lastRowUsed = true;
            if (cell->hasChildren() && alg(cell))
                nested.append(cell);
        }
        cAlgItem* top = alg(first);
        if (rowItem) {
            if (needsConnectorBetween(previousTop, top))
                return false;
        } else if (top && top->type() != GAP) {
            return false;
        }
        previousTop = top;
    }
    return lastRowUsed;
}

} // namespace

// Closes one cell: the items below it in its column move up. A row left empty in every column is
// removed as a whole, so that items of other columns keep their persistent indexes.
void cAlgModel::closeCell(QStandardItem* parent, int row, int column)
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
    QList<QStandardItem*> cells = takeColumnCells(parent, column);
    cells.removeAt(row);
    delete cell;
    putColumn(parent, column, cells);
}

// Destroys the item in a cell and leaves the cell empty (the compaction closes it later).
void cAlgModel::discardCell(QStandardItem* parent, int row, int column)
{
    if (QStandardItem* cell = parent->child(row, column)) {
        releaseLinks(cell);
        delete parent->takeChild(row, column);
    }
}

void cAlgModel::compactColumns(QStandardItem* item)
{
    if (!item || !item->hasChildren())
        return;
    const int columns = item->columnCount();
    int firstHoleColumn = -1;
    for (int c = 0; c < columns && firstHoleColumn < 0; ++c)
        if (columnHasHole(item, c))
            firstHoleColumn = c;
    if (firstHoleColumn < 0)
        return; // nothing moves, so nothing changes: persistent indexes stay valid
    // Rows empty in every column go first; that moves all columns at once and keeps indexes.
    int lastFilled = -1;
    for (int r = item->rowCount() - 1; r >= 0 && lastFilled < 0; --r)
        if (!rowIsEmpty(item, r))
            lastFilled = r;
    int removed = 0;
    for (int r = lastFilled - 1; r >= 0; --r) {
        if (rowIsEmpty(item, r)) {
            item->removeRow(r);
            ++removed;
        }
    }
    if (removed > 0)
        item->insertRows(item->rowCount(), removed);
    for (int c = firstHoleColumn; c < columns; ++c) {
        if (!columnHasHole(item, c))
            continue;
        QList<QStandardItem*> cells = takeColumnCells(item, c);
        cells.removeAll(nullptr);
        putColumn(item, c, cells);
    }
}

void cAlgModel::normalize(QStandardItem* item)
{
    if (!item || !item->hasChildren())
        return;
    normalizeTree(item);
    // Links of the whole subtree once: the same links the repeated per-level runs would leave.
    buildConnections(item);
}

void cAlgModel::normalizeTree(QStandardItem* item)
{
    if (!item || !item->hasChildren())
        return;
    Nested nested;
    if (levelIsNormal(item, nested)) {
        // Normalising a child changes only the child's own table, so this level stays normal.
        for (QStandardItem* child : qAsConst(nested))
            normalizeTree(child);
        return;
    }
    compactColumns(item);
    if (isKind(item, FORK) && item->data(GroundedRole).toBool())
        dropJoins(item);
    if (isRowItem(item))
        insertConnectors(item);
    compactColumns(item);
    endColumnsAtAddresses(item);
    compactColumns(item);
    for (int c = 0; c < item->columnCount(); ++c) {
        if (!isRowItem(item))
            openColumnWithGap(item, c);
        mergeGaps(item, c);
    }
    const int rows = item->rowCount();
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < rows; ++r)
            if (QStandardItem* child = item->child(r, c))
                if (child->hasChildren() && alg(child))
                    normalizeTree(child);
    compactColumns(item);
    dropEmptyRows(item);
}

// A grounded fork's columns end nowhere: no joins.
void cAlgModel::dropJoins(QStandardItem* fork)
{
    for (int c = fork->columnCount() - 1; c >= 0; --c)
        for (int r = fork->rowCount() - 1; r >= 0; --r)
            if (isKind(fork->child(r, c), JOIN))
                discardCell(fork, r, c);
}

// A branch or a case is always followed by a connector to the next column.
void cAlgModel::insertConnectors(QStandardItem* item)
{
    int needed = 0;
    for (int c = 0; c + 1 < item->columnCount(); ++c)
        needed += needsConnectorBetween(firstChildItem(item, c), firstChildItem(item, c + 1)) ? 1 : 0;
    if (needed == 0)
        return;
    if (needed <= batchThreshold) {
        for (int c = 0; c + 1 < item->columnCount(); ++c)
            if (needsConnectorBetween(firstChildItem(item, c), firstChildItem(item, c + 1)))
                item->insertColumn(c + 1, {new cAlgItem(CONNECTOR)});
        return;
    }
    // Many at once: the columns are taken out and put back with the connectors between them.
    QList<QList<QStandardItem*>> columns;
    while (item->columnCount() > 0)
        columns.prepend(takeColumnCells(item, item->columnCount() - 1));
    auto top = [](const QList<QStandardItem*>& cells) -> QStandardItem* {
        for (QStandardItem* cell : cells)
            if (cell)
                return alg(cell);
        return nullptr;
    };
    for (int c = 0; c < columns.size(); ++c) {
        putColumn(item, item->columnCount(), columns.at(c));
        if (needsConnectorBetween(top(columns.at(c)), c + 1 < columns.size() ? top(columns.at(c + 1)) : nullptr))
            item->appendColumn({new cAlgItem(CONNECTOR)});
    }
}

// An address always ends its column.
void cAlgModel::endColumnsAtAddresses(QStandardItem* item)
{
    for (int c = 0; c < item->columnCount(); ++c) {
        int address = -1;
        const int rows = item->rowCount();
        for (int r = 0; r < rows && address < 0; ++r)
            if (isKind(item->child(r, c), ADDRESS))
                address = r;
        if (address < 0)
            continue;
        for (int r = item->rowCount() - 1; r > address; --r)
            if (item->child(r, c))
                discardCell(item, r, c);
    }
}

// Below anything but a row of branches or cases, a column starts with a gap.
void cAlgModel::openColumnWithGap(QStandardItem* item, int column)
{
    cAlgItem* top = firstChildItem(item, column);
    if (!top || top->type() == GAP)
        return;
    if (item->columnCount() == 1) {
        item->insertRow(0, QList<QStandardItem*>{new cAlgItem(GAP)});
    } else {
        QList<QStandardItem*> cells = takeColumnCells(item, column);
        cells.prepend(new cAlgItem(GAP));
        putColumn(item, column, cells);
    }
}

// Two gaps in a row become the lower one, which keeps stretching if either did.
void cAlgModel::mergeGaps(QStandardItem* item, int column)
{
    int merges = 0;
    const int rows = item->rowCount();
    for (int r = 0; r + 1 < rows; ++r)
        if (isKind(item->child(r, column), GAP) && isKind(item->child(r + 1, column), GAP))
            ++merges;
    if (merges == 0)
        return;
    if (merges <= batchThreshold) {
        int r = 0;
        while (r + 1 < item->rowCount()) {
            QStandardItem* upper = item->child(r, column);
            QStandardItem* lower = item->child(r + 1, column);
            if (isKind(upper, GAP) && isKind(lower, GAP)) {
                if (upper->data(ResizableRole).toBool())
                    lower->setData(true, ResizableRole);
                closeCell(item, r, column);
            } else {
                ++r;
            }
        }
        return;
    }
    // Many at once: the column is taken out and put back merged.
    QList<QStandardItem*> cells = takeColumnCells(item, column);
    QList<QStandardItem*> kept;
    bool carry = false;
    for (int i = 0; i < cells.size(); ++i) {
        QStandardItem* cell = cells.at(i);
        const bool mergesDown = isKind(cell, GAP) && i + 1 < cells.size() && isKind(cells.at(i + 1), GAP);
        if (mergesDown) {
            carry = carry || cell->data(ResizableRole).toBool();
            delete cell;
            continue;
        }
        if (isKind(cell, GAP) && carry)
            cell->setData(true, ResizableRole);
        carry = false;
        kept.append(cell);
    }
    putColumn(item, column, kept);
}

// A table keeps as many rows as its longest column; without this every edit that closes cells
// in a fork or a switch would leave empty rows behind for the rest of the session.
void cAlgModel::dropEmptyRows(QStandardItem* item)
{
    int rowsUsed = item->rowCount();
    while (rowsUsed > 0 && rowIsEmpty(item, rowsUsed - 1))
        --rowsUsed;
    if (rowsUsed < item->rowCount())
        item->removeRows(rowsUsed, item->rowCount() - rowsUsed);
}

void cAlgModel::normalizeAll()
{
    // The connection run of the repair collects the branches and addresses for the address map.
    WalkLists lists;
    walkLists = &lists;
    QStandardItem* root = invisibleRootItem();
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (QStandardItem* top = root->child(r, c))
                normalize(top);
    rebuildAddressMap();
    walkLists = nullptr;
}

} // namespace vpl
