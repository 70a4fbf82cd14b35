#pragma once

#include <QString>
#include <QStringList>

// The engine's resource sheets, in the order they are concatenated.
QStringList applicationStyleSheetPaths();

// Concatenates the sheets; one that cannot be opened is logged and contributes nothing.
QString readStyleSheets(const QStringList& paths);
