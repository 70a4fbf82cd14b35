#pragma once

#include "checkProblem.h"

#include <QList>
#include <QString>

class CheckUnit;

// GCC's "file:line[:column]: error|warning|note: message" lines of a run on the unit's file, each
// placed through the unit's line map; notes are folded into the diagnostic before them, and any
// other line (context, carets, "In function") is skipped.
QList<CheckProblem> compilerDiagnostics(const QString& output, const CheckUnit& unit, const QString& sourceName);
