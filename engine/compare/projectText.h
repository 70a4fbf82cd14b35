#pragma once

#include "projectSnapshot.h"

#include <QString>

// The whole project as lines of text for reading and for line-based tools (git's textconv):
// the tree, each item with its ID, return type and variables, then its diagram one element a
// line, indented by nesting. Nothing that a save renumbers (serial numbers) is written, so a
// re-save gives the same text and an edit changes only the lines of what it changed.
namespace projectText {

QString text(const ProjectSnapshot& project);
// One line of a diagram without its indentation, as the text and the difference list show it.
QString lineText(const DiagramLine& line);
// The text in double quotes, with backslashes, quotes and control characters escaped.
QString quoted(const QString& text);

} // namespace projectText
