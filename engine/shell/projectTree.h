#ifndef PROJECTTREE_H
#define PROJECTTREE_H

class QStandardItem;

// The first direct child of the given kind (column 0), or null. Unlike a search of the
// whole model it never leaves the parent, so an item named like another cannot mislead it.
QStandardItem* childOfKind(QStandardItem* parent, int kind);

// The user's own global variables ("ПЗУ") of a device, or null.
QStandardItem* deviceUserVariables(QStandardItem* device);

#endif
