#pragma once

#include <QString>

// Why a file could not be read or written, in Russian: Qt's own reasons come from the C library
// in English.
QString readFailureReason(const QString& fileName);
QString writeFailureReason(const QString& fileName);
// The XML parser's message in Qt's Russian translation, when it has one.
QString qtXmlMessage(const QString& message);
