#ifndef DEVICECODE_H
#define DEVICECODE_H

#include <QString>

class ProjectHost;
class QStandardItem;

// One C source for a device: the fixed prologue, the declarations of its platform and user
// variables and its classes, the code of every function and program that has an editor, in
// tree order, and an empty main().
QString deviceCodeText(const ProjectHost& host, const QString& deviceName);

// The code of one function, program or class (with its methods) from its editors; false
// (and no text) for an item without an editor or of another kind.
bool itemCodeText(const ProjectHost& host, const QStandardItem* item, QString* text);

#endif
