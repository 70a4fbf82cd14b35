#ifndef DEVICECODE_H
#define DEVICECODE_H

#include <QString>

class ProjectHost;
class QStandardItem;

// One C source for a device: the fixed prologue, the code of every function and program
// that has an editor, in tree order, and an empty main().
QString deviceCodeText(const ProjectHost& host, const QString& deviceName);
// The same for that device item, which tells apart two devices of one platform name.
QString deviceCodeText(const ProjectHost& host, QStandardItem* device);

// The code of one function or program from its editor; false (and no text) for an
// item without an editor or of another kind.
bool itemCodeText(const ProjectHost& host, const QStandardItem* item, QString* text);

#endif
