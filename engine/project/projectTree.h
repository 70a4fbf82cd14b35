#ifndef PROJECTTREE_H
#define PROJECTTREE_H

#include <QList>

class cProjectItem;
class cProjectModel;
class QStandardItem;

// The first direct child of the given kind (column 0), or null. Unlike a search of the
// whole model it never leaves the parent, so an item named like another cannot mislead it.
QStandardItem* childOfKind(QStandardItem* parent, int kind);

// The user's own global variables ("ПЗУ") of a device, or null.
QStandardItem* deviceUserVariables(QStandardItem* device);

// A project's devices in the order of its platform list; one per entry, even for a name
// listed twice, so they are told apart by position, never by name.
QList<QStandardItem*> deviceItems(const cProjectModel* model);

// The items of the section of that kind directly under the parent (a device or a library root).
QList<cProjectItem*> sectionItems(QStandardItem* parent, int sectionKind);

// A variable of the platform catalogue: its name is the hardware's, not the user's.
bool isPlatformVariable(const QStandardItem* item);

#endif
