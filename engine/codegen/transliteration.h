#pragma once

#include <QString>

// Turns a name typed by the user (usually Russian) into identifier-like text: Cyrillic
// letters become Latin ones, the space and, with punctuation set, punctuation characters
// become underscores. The result is not checked for validity or uniqueness.
QString toIdentifier(const QString& text, bool punctuation);
