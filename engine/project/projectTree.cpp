#include "projectTree.h"

#include "cProjectModel.h"

using Kind = cProjectItem::Kind;

QStandardItem* childOfKind(QStandardItem* parent, Kind kind)
{
    if (!parent)
        return nullptr;
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row, 0);
        if (child && cProjectItem::kindOf(child) == kind)
            return child;
    }
    return nullptr;
}

QStandardItem* childOfKind(QStandardItem* parent, int kind)
{
    return childOfKind(parent, Kind(kind));
}

QList<cProjectItem*> childItems(const QStandardItem* parent)
{
    QList<cProjectItem*> items;
    for (int row = 0; parent && row < parent->rowCount(); ++row)
        if (auto* item = dynamic_cast<cProjectItem*>(parent->child(row, 0)))
            items.append(item);
    return items;
}

QList<cProjectItem*> sectionItems(QStandardItem* parent, Kind sectionKind)
{
    return childItems(childOfKind(parent, sectionKind));
}

QList<cProjectItem*> sectionItems(QStandardItem* parent, int sectionKind)
{
    return sectionItems(parent, Kind(sectionKind));
}

QStandardItem* deviceUserVariables(QStandardItem* device)
{
    return childOfKind(childOfKind(device, Kind::GLOBAL_VARS), Kind::GLOBAL_VARS_ROM);
}

QStandardItem* devicePlatformVariables(QStandardItem* device)
{
    return childOfKind(childOfKind(device, Kind::GLOBAL_VARS), Kind::GLOBAL_VARS_PLATFORM);
}

QList<QStandardItem*> deviceItems(const cProjectModel* model)
{
    QList<QStandardItem*> devices;
    const bool project = model && model->projectType() == cProjectModel::ProjectType::Project;
    QStandardItem* root = project ? model->root() : nullptr;
    if (!root)
        return devices;
    for (int row = 0; row < root->rowCount(); ++row) {
        QStandardItem* child = root->child(row, 0);
        if (cProjectItem::kindOf(child) == Kind::DEVICE)
            devices.append(child);
    }
    return devices;
}

bool isPlatformVariable(const QStandardItem* item)
{
    if (cProjectItem::kindOf(item) != Kind::VARIABLE)
        return false;
    for (const QStandardItem* up = item->parent(); up; up = up->parent())
        if (cProjectItem::kindOf(up) == Kind::GLOBAL_VARS_PLATFORM)
            return true;
    return false;
}

bool isUserVariable(const QModelIndex& index)
{
    return cProjectItem::kindOf(index) == Kind::VARIABLE
           && cProjectItem::kindOf(index.parent()) == Kind::GLOBAL_VARS_ROM;
}

namespace {

void collectIds(const QStandardItem* item, QStringList* ids)
{
    const QString id = item->data(IdRole).toString();
    if (!id.isEmpty())
        ids->append(id);
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (const QStandardItem* child = item->child(r, c))
                collectIds(child, ids);
}

} // namespace

QStringList subtreeIds(const QStandardItem* item)
{
    QStringList ids;
    if (item)
        collectIds(item, &ids);
    return ids;
}

TreePath treePathOf(const QStandardItem* item)
{
    TreePath path;
    for (; item && item->parent(); item = item->parent())
        path.prepend(item->row());
    if (item)
        path.prepend(item->row());
    return path;
}

QStandardItem* itemAtTreePath(const cProjectModel* model, const TreePath& path)
{
    QStandardItem* item = nullptr;
    for (int row : path) {
        item = item ? item->child(row, 0) : model->item(row, 0);
        if (!item)
            return nullptr;
    }
    return item;
}
