#pragma once

#include <QtGlobal>

namespace vpl {

// Length in bytes of the QStandardItem data record (stream version 19, big-endian) that starts at
// data[0], or -1 when the record is cut off, malformed or holds a value type a diagram never
// stores. A record that passes can be read by QStandardItem::read without any count or length
// reaching beyond the bytes given, and without values that need a GUI (images, pixmaps ...).
qint64 itemDataLength(const char* data, qint64 size);

} // namespace vpl
