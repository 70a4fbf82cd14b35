#pragma once

#include <QString>

// --text FILE: the project as lines of text (for git's textconv). Exit 0, or 1 with the reason
// when the file cannot be read as a project.
int projectTextCommand(const QString& fileName, QString* text, QString* reason);
