/*
 * Reads a project file into a snapshot and renders that as text, leaving all output to the caller.
 */
#include "textCommand.h"

#include "compare/projectSnapshot.h"
#include "compare/projectText.h"

#include <QDir>

int projectTextCommand(const QString& fileName, QString* text, QString* reason)
{
    ProjectSnapshot snapshot;
    QString why;
    if (!ProjectSnapshot::fromFile(fileName, &snapshot, &why)) {
        *reason = QStringLiteral("cannot read project \"%1\": %2").arg(QDir::toNativeSeparators(fileName), why);
        return 1;
    }
    *text = projectText::text(snapshot);
    // Damage still returns 0 with the text set, so a non-empty reason alone does not mean failure.
    if (!snapshot.damaged.isEmpty())
        *reason = QStringLiteral("damaged diagram in %1: read as far as it goes.")
                      .arg(snapshot.damaged.join(QStringLiteral(", ")));
    return 0;
}
