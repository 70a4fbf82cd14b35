#pragma once

#include "cAlgItem.h"

#include <QList>

#include <typeinfo>

// Small tree helpers shared by the model's source files.
namespace vpl {
namespace tree {

// Nearly every item is exactly a cAlgItem, and the exact type test costs far less than the cast's
// search of the class tree; whole-tree walks make this call for every item.
inline cAlgItem* alg(QStandardItem* item)
{
    if (item && typeid(*item) == typeid(cAlgItem))
        return static_cast<cAlgItem*>(item);
    return dynamic_cast<cAlgItem*>(item);
}
inline int kindOf(const QStandardItem* item) { return item ? item->type() : 0; }
inline bool isKind(const QStandardItem* item, int kind) { return item && item->type() == kind; }

// A new item of the kind with the given text as display text and tool tip (no text when empty).
cAlgItem* make(int kind, const QString& text = QString());
// A new gap, stretching or not.
cAlgItem* makeGap(bool resizable);

// The cAlgItem in the cell, or null.
cAlgItem* at(QStandardItem* parent, int row, int column);
// The element one row below the item in its parent's column, or null.
cAlgItem* below(QStandardItem* item);
// The cell directly above the item in its parent's column, or null.
QStandardItem* above(QStandardItem* item);

bool columnIsEmpty(QStandardItem* parent, int column);
bool rowIsEmpty(QStandardItem* parent, int row);
// True when an empty cell lies above a filled one in the column.
bool columnHasHole(QStandardItem* parent, int column);

// Takes a whole column out (cells top to bottom, nulls for empty cells) and puts a list back in its place.
QList<QStandardItem*> takeColumnCells(QStandardItem* parent, int column);
void putColumn(QStandardItem* parent, int column, const QList<QStandardItem*>& cells);
// The one way a column is rebuilt: taken out, changed as a list, put back in its place.
template <typename Edit>
void rewriteColumn(QStandardItem* parent, int column, Edit edit)
{
    QList<QStandardItem*> cells = takeColumnCells(parent, column);
    edit(cells);
    putColumn(parent, column, cells);
}

// Closes one cell: the items below it in its column move up. A row left empty in every column is
// removed as a whole, so that items of other columns keep their persistent indexes.
void closeCell(QStandardItem* parent, int row, int column);
// Destroys the item in a cell and leaves the cell empty (the compaction closes it later).
void discardCell(QStandardItem* parent, int row, int column);
// QStandardItem::takeChild, which Qt does without a signal: the model's trace is told.
QStandardItem* takeCell(QStandardItem* parent, int row, int column);

// Empties the links of every item of the subtree, before it goes or moves: a link drawn to or from
// a place the subtree left would be stale.
void releaseLinks(QStandardItem* item);

// The column of a grounded fork that grounding moved the rest of the branch into: castling moves
// it, so it is followed rather than taken to be column 0.
int restColumn(const QStandardItem* fork);
// The end of the branch a grounded fork took in: the last element of its rest column, followed
// through grounded forks nested at the bottom of that column.
cAlgItem* groundedBranchEnd(QStandardItem* fork);

// Before a branch of the entry is removed: the branches right of it keep their numbers though
// their columns move, and its own number is never given to another branch.
void retireBranchNumber(QStandardItem* entry, QStandardItem* branch);
// After branches came in: one whose column gives a retired number or one another branch holds
// gets a fresh number. Nothing is written while no branch was ever removed.
void settleBranchNumbers(QStandardItem* entry);

// Removes the role from the item; an absent role stays absent (setData would store an invalid value).
void clearRole(QStandardItem* item, int role);

// The nearest ancestor of the kind, or null.
QStandardItem* ancestorOfKind(QStandardItem* item, int kind);

// One walk for up to two kinds below start (start itself not included): pre-order, columns left
// to right, each column top to bottom. otherKind -1 collects one kind only.
void collectKinds(const QStandardItem* start, int kind, QList<cAlgItem*>& items, int otherKind,
                  QList<cAlgItem*>& others);

} // namespace tree
} // namespace vpl
