#include "diagramNormalizer.h"
#include "algTree.h"

namespace vpl {

using namespace tree;

namespace {

// Past this many changes in one table they are made in one go, so that hostile data cannot make
// the repairs quadratic.
constexpr int batchThreshold = 8;

bool isRowItem(const QStandardItem* item)
{
    return isKind(item, ENTRY) || isKind(item, SWITCH);
}

} // namespace

bool DiagramNormalizer::needsConnectorBetween(const QStandardItem* first, const QStandardItem* next)
{
    return first && next && (first->type() == BRANCH || first->type() == CASE) && next->type() != CONNECTOR;
}

// One pass over the cells of one level: true when none of the rules would change anything (no
// hole in a column, no junction in a grounded fork, a connector after every branch or case of a
// row, nothing below an address, a gap on top of every column of a non-row item, no two gaps in a
// row, no empty last row). Most levels are already normal after an edit, and this reads each cell
// once where the rules read it many times. Collects the children to normalise in turn.
bool DiagramNormalizer::levelIsNormal(QStandardItem* item, Nested& nested)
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

void DiagramNormalizer::normalize(QStandardItem* item)
{
    if (!item || !item->hasChildren())
        return;
    Nested nested;
    if (levelIsNormal(item, nested)) {
        // Normalising a child changes only the child's own table, so this level stays normal.
        for (QStandardItem* child : qAsConst(nested))
            normalize(child);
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
                    normalize(child);
    compactColumns(item);
    dropEmptyRows(item);
}

void DiagramNormalizer::compactColumns(QStandardItem* item)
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
    for (int c = firstHoleColumn; c < columns; ++c)
        if (columnHasHole(item, c))
            rewriteColumn(item, c, [](QList<QStandardItem*>& cells) { cells.removeAll(nullptr); });
}

// A grounded fork's columns end nowhere: no joins.
void DiagramNormalizer::dropJoins(QStandardItem* fork)
{
    for (int c = fork->columnCount() - 1; c >= 0; --c)
        for (int r = fork->rowCount() - 1; r >= 0; --r)
            if (isKind(fork->child(r, c), JOIN))
                discardCell(fork, r, c);
}

// A branch or a case is always followed by a connector to the next column.
void DiagramNormalizer::insertConnectors(QStandardItem* item)
{
    Lines after; // columns a connector goes after, left to right
    for (int c = 0; c + 1 < item->columnCount(); ++c)
        if (needsConnectorBetween(firstChildItem(item, c), firstChildItem(item, c + 1)))
            after.append(c);
    addConnectors(item, after);
}

// An address always ends its column.
void DiagramNormalizer::endColumnsAtAddresses(QStandardItem* item)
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
void DiagramNormalizer::openColumnWithGap(QStandardItem* item, int column)
{
    cAlgItem* top = firstChildItem(item, column);
    if (!top || top->type() == GAP)
        return;
    if (item->columnCount() == 1)
        item->insertRow(0, QList<QStandardItem*>{new cAlgItem(GAP)});
    else
        rewriteColumn(item, column, [](QList<QStandardItem*>& cells) { cells.prepend(new cAlgItem(GAP)); });
}

// Two gaps in a row become the lower one, which keeps stretching if either did: of a run of gaps
// the lowest stays, stretching when any gap of the run did.
void DiagramNormalizer::mergeGaps(QStandardItem* item, int column)
{
    Lines upper; // rows of the gaps that give way, top to bottom
    bool stretch = false;
    const int rows = item->rowCount();
    for (int r = 0; r < rows; ++r) {
        QStandardItem* cell = item->child(r, column);
        if (!isKind(cell, GAP)) {
            stretch = false;
        } else if (r + 1 < rows && isKind(item->child(r + 1, column), GAP)) {
            stretch = stretch || cell->data(ResizableRole).toBool();
            upper.append(r);
        } else {
            if (stretch)
                cell->setData(true, ResizableRole);
            stretch = false;
        }
    }
    dropCells(item, column, upper);
}

// A table keeps as many rows as its longest column; without this every edit that closes cells
// in a fork or a switch would leave empty rows behind for the rest of the session.
void DiagramNormalizer::dropEmptyRows(QStandardItem* item)
{
    int rowsUsed = item->rowCount();
    while (rowsUsed > 0 && rowIsEmpty(item, rowsUsed - 1))
        --rowsUsed;
    if (rowsUsed < item->rowCount())
        item->removeRows(rowsUsed, item->rowCount() - rowsUsed);
}

// A connector after each of the columns (ascending); the columns right of it move right.
void DiagramNormalizer::addConnectors(QStandardItem* item, const Lines& after)
{
    if (after.size() <= batchThreshold) {
        for (int i = 0; i < after.size(); ++i)
            item->insertColumn(after.at(i) + i + 1, {new cAlgItem(CONNECTOR)});
        return;
    }
    QList<QList<QStandardItem*>> columns;
    while (item->columnCount() > 0)
        columns.prepend(takeColumnCells(item, item->columnCount() - 1));
    int next = 0;
    for (int c = 0; c < columns.size(); ++c) {
        putColumn(item, item->columnCount(), columns.at(c));
        if (next < after.size() && after.at(next) == c) {
            item->appendColumn({new cAlgItem(CONNECTOR)});
            ++next;
        }
    }
}

// The cells at the rows (ascending) go and the items below them move up.
void DiagramNormalizer::dropCells(QStandardItem* item, int column, const Lines& rows)
{
    if (rows.size() <= batchThreshold) {
        // Each closed cell moves the later rows up by one.
        for (int i = 0; i < rows.size(); ++i)
            closeCell(item, rows.at(i) - i, column);
        return;
    }
    rewriteColumn(item, column, [&rows](QList<QStandardItem*>& cells) {
        for (int i = rows.size() - 1; i >= 0; --i)
            delete cells.takeAt(rows.at(i));
    });
}

} // namespace vpl
