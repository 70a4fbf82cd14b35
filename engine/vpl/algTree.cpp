#include "algTree.h"

namespace vpl {
namespace tree {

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
    if (cells.isEmpty()) {
        parent->insertColumns(column, 1);
        return;
    }
    parent->insertColumn(column, cells);
}

void releaseLinks(QStandardItem* item)
{
    if (!item)
        return;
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
    for (QStandardItem* f = fork; f;) {
        end = f->columnCount() > restColumn(f) ? lastChildItem(f, restColumn(f)) : nullptr;
        f = isKind(end, FORK) && end->data(GroundedRole).toBool() ? end : nullptr;
    }
    return end;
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

} // namespace tree
} // namespace vpl
