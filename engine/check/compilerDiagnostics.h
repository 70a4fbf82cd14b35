#pragma once

#include "checkProblem.h"

#include <QList>
#include <QString>

class CheckUnit;
class QProcessEnvironment;

// GCC's "file:line[:column]: error|warning|note: message" lines (English or Russian) of a run on the unit's file, each
// placed through the unit's line map; notes are folded into the diagnostic before them, and any
// other line (context, carets, "In function") is skipped.
QList<CheckProblem> compilerDiagnostics(const QString& output, const CheckUnit& unit, const QString& sourceName);

// What a compiler runs with: GCC's Russian messages where its catalogue is installed (English
// otherwise), in UTF-8, so that a Cyrillic identifier is written as itself.
QProcessEnvironment compilerEnvironment();
// A message as the user should read it: escaped characters (\\U00000440) as themselves and the
// quoted C names the generator made as the names shown in the diagrams.
QString userMessage(const QString& message, const CheckUnit& unit);
