/*
 * Finds parts of the project tree by walking the rows of column 0 and comparing each item's type()
 * with a kind number. The section lookups build on childOfKind(), which looks one level down,
 * while isPlatformVariable() climbs towards the root. A missing section or null start gives null,
 * false or an empty list.
 */
#include "projectTree.h"

#include "cProjectItem.h"
#include "cProjectModel.h"

QStandardItem* childOfKind(QStandardItem* parent, int kind)
{
    if (!parent)
        return nullptr;
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row, 0);
        if (child && child->type() == kind)
            return child;
    }
    return nullptr;
}

QStandardItem* deviceUserVariables(QStandardItem* device)
{
    // A device without the outer section passes null to the outer call, which returns null in
    // turn.
    return childOfKind(childOfKind(device, GLOBAL_VARS), GLOBAL_VARS_ROM);
}

QList<QStandardItem*> deviceItems(const cProjectModel* model)
{
    QList<QStandardItem*> devices;
    // Type 1 is a project; a library, a model without a tree and a null model all give an empty
    // list.
    QStandardItem* root = model && model->currentProjectType() == 1 ? model->root() : nullptr;
    if (!root)
        return devices;
    for (int row = 0; row < root->rowCount(); ++row) {
        QStandardItem* child = root->child(row, 0);
        if (child && child->type() == DEVICE)
            devices.append(child);
    }
    return devices;
}

QList<cProjectItem*> sectionItems(QStandardItem* parent, int sectionKind)
{
    QList<cProjectItem*> items;
    QStandardItem* section = childOfKind(parent, sectionKind);
    if (!section)
        return items;
    for (int row = 0; row < section->rowCount(); ++row)
        if (auto* item = dynamic_cast<cProjectItem*>(section->child(row, 0)))
            items.append(item);
    return items;
}

bool isPlatformVariable(const QStandardItem* item)
{
    if (!item || item->type() != VARIABLE)
        return false;
    // The whole chain is climbed because a variable may sit inside a group, one level below the
    // platform section.
    for (const QStandardItem* up = item->parent(); up; up = up->parent())
        if (up->type() == GLOBAL_VARS_PLATFORM)
            return true;
    return false;
}
