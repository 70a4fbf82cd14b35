/*
 * Compares two project files and returns codes as diff does: 0 when they are equal, 1 with the
 * differences in report, 2 with the cause in reason when a file cannot be read.
 */
#include "diffCommand.h"

#include "compare/projectDiff.h"
#include "compare/projectSnapshot.h"

#include <QDir>

int projectDiffCommand(const QString& oldFile, const QString& newFile, QString* report, QString* reason)
{
    ProjectSnapshot before;
    ProjectSnapshot after;
    QString why;
    // The old file is read first, so when neither can be read, only that one is named.
    for (const auto& side : {qMakePair(&oldFile, &before), qMakePair(&newFile, &after)}) {
        if (!ProjectSnapshot::fromFile(*side.first, side.second, &why)) {
            *reason = QStringLiteral("cannot read project \"%1\": %2").arg(QDir::toNativeSeparators(*side.first), why);
            return 2;
        }
    }
    const ProjectDiff diff(before, after);
    if (diff.isEmpty())
        return 0;
    *report = QStringLiteral("--- %1\n+++ %2\n").arg(QDir::toNativeSeparators(oldFile), QDir::toNativeSeparators(newFile))
              + diff.report();
    return 1;
}
