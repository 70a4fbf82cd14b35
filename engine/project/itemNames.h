#pragma once

#include <QString>

// A name as the project keeps it: no control characters except line breaks, and nothing a
// well-formed XML 1.0 file could not hold (lone surrogates, U+FFFE, U+FFFF).
QString cleanItemName(const QString& name);
