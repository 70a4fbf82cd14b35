#ifndef RUNCOMMAND_H
#define RUNCOMMAND_H

#include <QHash>
#include <QString>

class cProject;

// "--run": builds the item for the host and runs it. The program's own output goes to standard
// output; a function's outputs follow as "NAME = VALUE" lines; with trace, a line "ID N "text""
// before each element. Returns the exit code: 0 when it ran to its end, 1 for build errors (listed
// as --check lists them), 2 for an unknown argument name or a value its parameter cannot take,
// 3 without a C compiler, 4 when stopped by the time limit or a crash (the reason on standard error).
int runItem(const cProject& project, const QString& itemId, const QHash<QString, QString>& arguments, bool trace,
            int timeLimitMs);

#endif
