#pragma once

#include "cProjectItem.h"

#include <QList>
#include <QStringList>
#include <QVector>

class cProjectModel;
class QStandardItem;

// The walks of the project tree, written once: model, project, file, code generation and tools
// all find their items through these. Only column 0 holds items; add-button cells are skipped.

// The first direct child of the given kind (column 0), or null. Unlike a search of the
// whole model it never leaves the parent, so an item named like another cannot mislead it.
QStandardItem* childOfKind(QStandardItem* parent, cProjectItem::Kind kind);
QStandardItem* childOfKind(QStandardItem* parent, int kind);

// The project items directly under an item, in row order (empty for null).
QList<cProjectItem*> childItems(const QStandardItem* parent);

// The items of the section of that kind directly under the parent (a device, a library root or
// a class).
QList<cProjectItem*> sectionItems(QStandardItem* parent, cProjectItem::Kind sectionKind);
// The same with the section kind's number.
QList<cProjectItem*> sectionItems(QStandardItem* parent, int sectionKind);

// The user's own global variables ("ПЗУ") of a device, or null.
QStandardItem* deviceUserVariables(QStandardItem* device);
// The platform's variables of a device ("Платформа"), or null.
QStandardItem* devicePlatformVariables(QStandardItem* device);

// A project's devices in the order of its platform list; one per entry, even for a name
// listed twice, so they are told apart by position, never by name.
QList<QStandardItem*> deviceItems(const cProjectModel* model);

// A variable of the platform catalogue: its name is the hardware's, not the user's.
bool isPlatformVariable(const QStandardItem* item);
// A variable of a device's "ПЗУ" section: the user made it and may rename or delete it.
bool isUserVariable(const QModelIndex& index);

// Every ID in the item's subtree (all columns), the item's own first.
QStringList subtreeIds(const QStandardItem* item);

// Rows from the top of the tree down; what is taken out of the tree and put back loses its
// persistent indexes on the way, so its place is kept by path.
using TreePath = QVector<int>;
TreePath treePathOf(const QStandardItem* item);
QStandardItem* itemAtTreePath(const cProjectModel* model, const TreePath& path);
