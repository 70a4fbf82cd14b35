#pragma once

#include <QString>

class cProject;
class QStandardItem;

// One C source for a device: the fixed prologue, the declarations of its platform and user
// variables and its classes, the code of every function and program that has a document, in
// tree order, and an empty main().
QString deviceCodeText(const cProject& host, const QString& deviceName);
// The same for that device item, which tells apart two devices of one platform name.
QString deviceCodeText(const cProject& host, QStandardItem* device);

// The code of one function, program or class (with its methods) from its documents; false
// (and no text) for an item without a document or of another kind.
bool itemCodeText(const cProject& host, const QStandardItem* item, QString* text);
