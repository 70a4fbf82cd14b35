#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Bounds of a project file, checked before any DOM is built: the DOM parser recurses per level
// and expands entities without limit. Real projects stay far below each of them.
namespace projectXmlLimits {
constexpr qint64 maxFileSize = qint64(256) * 1024 * 1024;
// A project nests about ten levels deep.
constexpr int maxNesting = 256;
// Names, IDs and values are attributes; a name of a million characters is no project's. The
// DOM would hold such a text several times over.
constexpr int maxAttributeLength = 65536;
} // namespace projectXmlLimits

// The bytes without the control characters XML 1.0 forbids, raw or as character references.
// Earlier versions wrote names with them unescaped, and such files must still open; the names
// lose them anyway. UTF-16 and UTF-32 text is passed on unchanged.
QByteArray withoutControlCharacters(const QByteArray& data);

// Walks the document once without building anything. False with a reason for the user when it
// is not well-formed, declares entities (the format has none), nests too deep, is too large or
// holds an attribute longer than maxAttributeLength.
bool checkProjectXml(const QByteArray& data, QString* reason);
// What the open file holds, at most maxFileSize + 1 bytes, without a buffer of the limit's size
// up front (QIODevice::read allocates all it may read): its size first, then what it grew by.
QByteArray readProjectBytes(QIODevice& file);
// The reason given for a file above maxFileSize.
QString projectFileTooLarge(qint64 size);
