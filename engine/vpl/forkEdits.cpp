#include "forkEdits.h"
#include "algTree.h"
#include "cAlgModel.h"

namespace vpl {

using namespace tree;

void ForkEdits::castle(QStandardItem* item)
{
    if (!isKind(item, FORK) || !alg(item) || item->model() != &m_model || item->columnCount() < 2)
        return;
    // The rest of a grounded fork's branch moves with its column.
    const bool grounded = item->data(GroundedRole).toBool();
    const int restBefore = grounded ? restColumn(item) : 0;
    const QList<QStandardItem*> second = takeColumnCells(item, 1);
    const QList<QStandardItem*> first = takeColumnCells(item, 0);
    putColumn(item, 0, second);
    putColumn(item, 1, first);
    const int yes = item->data(YesColumnRole).toInt();
    if (yes == 0 || yes == 1)
        item->setData(1 - yes, YesColumnRole);
    if (grounded) {
        if (restBefore == 0)
            item->setData(1, GroundColumnRole);
        else
            clearRole(item, GroundColumnRole);
    }
    m_model.finish(nullptr);
}

void ForkEdits::setGrounded(QStandardItem* item, bool ground)
{
    if (!isKind(item, FORK) || !alg(item) || item->model() != &m_model)
        return;
    const bool grounded = item->data(GroundedRole).toBool();
    if (!item->parent() || ground == grounded)
        return;
    if (!ground)
        ungroundFork(item);
    else if (!groundFork(item))
        return;
    m_model.finish(nullptr);
}

// The rest of the branch moves into the first column; the second leaves the branch through an
// address. False, changing nothing, unless both columns end in joins.
bool ForkEdits::groundFork(QStandardItem* item)
{
    QStandardItem* parent = item->parent();
    const int row = item->row();
    const int column = item->column();
    if (item->columnCount() < 2 || !isKind(lastChildItem(item, 0), JOIN) || !isKind(lastChildItem(item, 1), JOIN))
        return false;
    QList<QStandardItem*> rest;
    for (int r = row + 1; r < parent->rowCount(); ++r)
        if (QStandardItem* cell = takeCell(parent, r, column))
            rest.append(cell);
    QList<QStandardItem*> cells = takeColumnCells(item, 0);
    // A shorter first column ends in empty cells; its join and last gap are above them.
    cells.removeAll(nullptr);
    if (!cells.isEmpty() && isKind(cells.last(), JOIN))
        delete cells.takeLast();
    if (!cells.isEmpty() && isKind(cells.last(), GAP) && !rest.isEmpty() && isKind(rest.first(), GAP))
        delete cells.takeLast();
    cells.append(rest);
    cells.removeAll(nullptr);
    // Only the lowest gap of the joined column stretches.
    bool lowest = true;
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
        item->setChild(join->row(), 1, make(ADDRESS, m_model.lastBranchName()));
    }
    item->setData(true, GroundedRole);
    clearRole(item, GroundColumnRole);
    m_model.compactColumns(item);
    return true;
}

// The end of the branch goes back below the fork, the address goes, and the columns join again.
void ForkEdits::ungroundFork(QStandardItem* item)
{
    QStandardItem* parent = item->parent();
    const int row = item->row();
    const int column = item->column();
    // The branch end is what grounding moved in, wherever castling has put that column since.
    const int rest = restColumn(item);
    QStandardItem* end = item->columnCount() > rest ? takeLastChildItem(item, rest) : nullptr;
    if (cAlgItem* address = item->columnCount() > 1 ? lastChildItem(item, 1 - rest) : nullptr)
        discardCell(item, address->row(), 1 - rest);
    item->appendRow({new cAlgItem(JOIN), new cAlgItem(JOIN)});
    parent->insertRows(row + 1, 2);
    parent->setChild(row + 1, column, makeGap(true));
    if (end)
        parent->setChild(row + 2, column, end);
    item->setData(false, GroundedRole);
    clearRole(item, GroundColumnRole);
}

bool ForkEdits::canGround(const QStandardItem* item)
{
    if (!isKind(item, FORK) || !item->parent())
        return false;
    const QStandardItem* parent = item->parent();
    switch (parent->type()) {
    case FORK:
        return parent->data(GroundedRole).toBool();
    case LOOP:
    case CASE:
        return false;
    case BRANCH: {
        const QStandardItem* entry = parent->parent();
        return !(entry && entry->type() == ENTRY && parent->column() == entry->columnCount() - 1);
    }
    default:
        return true;
    }
}

bool ForkEdits::canUnground(const QStandardItem* item)
{
    if (!isKind(item, FORK) || !item->data(GroundedRole).toBool())
        return false;
    QList<cAlgItem*> forks;
    QList<cAlgItem*> none;
    collectKinds(item, FORK, forks, -1, none);
    for (const cAlgItem* fork : forks)
        if (fork->data(GroundedRole).toBool())
            return false;
    return true;
}

} // namespace vpl
