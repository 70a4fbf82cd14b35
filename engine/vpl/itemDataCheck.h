#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace vpl {

// What a QStandardItem data record (stream version 19, big-endian) starting at data[0] holds.
struct ItemDataScan
{
    // Length of the whole record in bytes, or -1 when it is cut off or malformed, or holds a value
    // whose length cannot be known (a type this scanner does not know).
    qint64 length = -1;
    // Type names of the values left out: their length is known but a diagram never stores them
    // (images). Empty when the record can be read as it is.
    QStringList refused;
    // The record without the refused values, for QStandardItem::read; empty when nothing was refused.
    QByteArray kept;
};

// A record that passes can be read by QStandardItem::read without any count or length reaching
// beyond the bytes given, and without values that need a decoder or a GUI (images, pixmaps ...).
ItemDataScan scanItemData(const char* data, qint64 size);

// Where one role's entry (its number and its value) lies in such a record: [begin, end) counted
// from data[0]; begin is -1 when the record has no such role or cannot be read.
struct RoleEntry
{
    qint64 begin = -1;
    qint64 end = -1;
};
RoleEntry findRoleEntry(const char* data, qint64 size, int role);

} // namespace vpl
