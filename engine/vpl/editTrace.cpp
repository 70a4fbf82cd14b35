/*
 * Collects the touched subtrees as persistent indexes, beside a hash from an item's address to its
 * place among them. touch() adds to both or gives up and marks the whole diagram; take() turns the
 * indexes back into items, drops those nested in others and empties both lists.
 */
#include "editTrace.h"

#include <QSet>
#include <QStandardItemModel>

namespace vpl {

EditTrace::EditTrace(QStandardItemModel* model)
    : m_model(model)
{
}

bool EditTrace::noted(QStandardItem* item) const
{
    const auto at = m_positions.constFind(item);
    if (at == m_positions.constEnd())
        return false;
    const QPersistentModelIndex& index = m_touched.at(*at);
    return index.isValid() && m_model->itemFromIndex(index) == item;
}

void EditTrace::touch(QStandardItem* item)
{
    if (m_all)
        return;
    if (!item || item == m_model->invisibleRootItem() || item->model() != m_model) {
        touchAll();
        return;
    }
    // The walk starts at the item itself, so a second touch adds nothing. Descendants noted
    // earlier stay listed when an ancestor is touched; take() sorts them out.
    for (QStandardItem* up = item; up; up = up->parent())
        if (noted(up))
            return;
    if (m_touched.size() >= maxTouched) {
        touchAll();
        return;
    }
    // The size before the append is the new entry's index, so the hash has to be filled first.
    m_positions.insert(item, m_touched.size());
    m_touched.append(QPersistentModelIndex(item->index()));
}

QList<QStandardItem*> EditTrace::take()
{
    QSet<QStandardItem*> items;
    for (const QPersistentModelIndex& index : qAsConst(m_touched))
        if (QStandardItem* item = index.isValid() ? m_model->itemFromIndex(index) : nullptr)
            items.insert(item);
    m_touched.clear();
    m_positions.clear();
    // An item that went left its trace on a table above it, which is noted too.
    QList<QStandardItem*> outermost;
    for (QStandardItem* item : qAsConst(items)) {
        bool inside = false;
        for (QStandardItem* up = item->parent(); up && !inside; up = up->parent())
            inside = items.contains(up);
        if (!inside)
            outermost << item;
    }
    return outermost;
}

void EditTrace::clear()
{
    m_touched.clear();
    m_positions.clear();
    m_all = false;
}

} // namespace vpl
