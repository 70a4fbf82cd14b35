/*
 * Finds items of the project tree by kind among direct children; childOfKind accepts a null
 * parent, so lookups can be chained and a missing step ends in null.
 */
#include "projectTree.h"

#include "cProjectItem.h"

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
    return childOfKind(childOfKind(device, GLOBAL_VARS), GLOBAL_VARS_ROM);
}
