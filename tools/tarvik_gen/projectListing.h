#pragma once

#include <QString>

class cProjectModel;

// Devices, functions, classes with their methods, and programs, one per line: ID, a tab, the name;
// items are indented under their device (or the library) by two spaces per level.
// Control characters and backslashes come out as escapes, so nothing in a name reaches the terminal raw.
QString projectListing(const cProjectModel& model);

// The text with backslashes, line breaks, tabs and other control characters written as C-style escapes.
QString escapedForTerminal(const QString& text);
