// Pasted branches.
#include "cAlgModel.h"
#include "algTree.h"

namespace vpl {

using namespace tree;

// Takes ownership of the copy: past the null check it is deleted on every path, on success after
// its first column has moved into a branch made by addBranch. Returns that branch, or null when
// none could be made.
cAlgItem* cAlgModel::insertBranchCopy(QStandardItem* after, cAlgItem* branch)
{
    if (!branch)
        return nullptr;
    // Read before addBranch, so that the new branch's own name cannot count as a clash.
    const QStringList names = branchNames();
    cAlgItem* added = isKind(after, BRANCH) && after->model() == this ? addBranch(after) : nullptr;
    if (!added || added->columnCount() < 1 || branch->columnCount() < 1) {
        delete branch;
        return nullptr;
    }
    const QString oldName = branch->text();
    // With A already present and the new branch named B, a copied A becomes B, while a copied C
    // stays C.
    const QString name = oldName.isEmpty() || names.contains(oldName) ? added->text() : oldName;

    // The exit stays unique and the last branch keeps it: the copy's end gives way to the end the
    // new branch got here, unless both are addresses (then the copy's own target is kept).
    cAlgItem* ownEnd = lastChildItem(added, 0);
    cAlgItem* copiedEnd = lastChildItem(branch, 0);
    if (isKind(copiedEnd, FORK) && copiedEnd->data(GroundedRole).toBool())
        copiedEnd = groundedBranchEnd(copiedEnd);
    if (ownEnd && copiedEnd && copiedEnd->parent()
        && !(isKind(ownEnd, ADDRESS) && isKind(copiedEnd, ADDRESS))) {
        QStandardItem* holder = copiedEnd->parent();
        // The position is kept because the copied end is destroyed before its replacement goes
        // into the same cell.
        const int row = copiedEnd->row();
        const int column = copiedEnd->column();
        announceRemoval(ownEnd);
        releaseLinks(ownEnd);
        QStandardItem* end = added->takeChild(ownEnd->row(), 0);
        delete holder->takeChild(row, column);
        holder->setChild(row, column, end);
    }
    if (name != oldName) {
        const auto addresses = itemsOfKind(ADDRESS, branch);
        for (cAlgItem* address : addresses) {
            if (address->text() == oldName) {
                address->setText(name);
                address->setToolTip(name);
            }
        }
    }
    // An end moved into the copy has left its cell empty here, so it is not announced a second
    // time.
    for (int r = 0; r < added->rowCount(); ++r) {
        if (QStandardItem* cell = added->child(r, 0)) {
            announceRemoval(cell);
            releaseLinks(cell);
        }
    }
    added->removeColumns(0, added->columnCount());
    added->setRowCount(0);
    putColumn(added, 0, takeColumnCells(branch, 0));
    delete branch;
    added->setText(name);
    added->setToolTip(name);
    finish(added);
    return added;
}

} // namespace vpl
