#pragma once

#include <QString>

// --diff OLD NEW: per item the elements added, removed, moved and changed, and the items added,
// removed and renamed. Exit 0 when the projects are the same, 1 when they differ, 2 when a file
// cannot be read (as diff(1) does).
int projectDiffCommand(const QString& oldFile, const QString& newFile, QString* report, QString* reason);
