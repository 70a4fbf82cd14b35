#ifndef CHECKCOMMAND_H
#define CHECKCOMMAND_H

#include "check/checkProblem.h"

#include <QList>
#include <QString>

class cProject;

// One line per problem: "ID "item" "element" error|warning: message".
QString problemLines(const QList<CheckProblem>& problems);
// Text in double quotes, escaped for a terminal, quotes inside escaped too.
QString quotedForTerminal(const QString& text);

// "--check": the static checks and the compiler of every device (or of the one named), one line
// per problem on standard output. Returns the exit code: 0 without errors, 1 with errors, 3 when
// a needed compiler is not installed.
// With a build folder ("--build"), the firmware of each device goes to "<folder>/<device>/" and
// one more line per device gives its folder, files and sizes.
int runCheck(const cProject& project, const QString& device, bool verbose, const QString& buildFolder = QString());

#endif
