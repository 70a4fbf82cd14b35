#pragma once

#include <QString>
#include <QStringList>

// --merge BASE OURS THEIRS -o OUT, usable as git's merge driver: the merged project written with
// the project writer. Exit 0 merged, 1 with conflicts (OUT keeps ours for each of them, listed in
// `messages`), 2 when a version cannot be read or OUT cannot be written.
int projectMergeCommand(const QString& base, const QString& ours, const QString& theirs, const QString& out,
                        QStringList* messages);
