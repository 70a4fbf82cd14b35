#pragma once

#include <QString>

class QFileDevice;

// Why a file operation failed, in Russian for the user's message; the system's own text for
// the error number follows in parentheses when there is one. Qt's error strings are English
// and are never shown.
QString fileErrorText(const QFileDevice& file, int systemError);
