/*
 * Merges three versions of a project in memory, passes the result through the project reader and
 * writer, and only then touches OUT. Each stage that fails adds one message and returns 2 at once,
 * so a version that cannot be read or a result that does not read back leaves OUT unwritten.
 * Conflicts do not stop the writing: they are listed afterwards and only change the exit code.
 */
#include "mergeCommand.h"

#include "compare/projectMerge.h"
#include "compare/projectSnapshot.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"

#include <QDir>

int projectMergeCommand(const QString& base, const QString& ours, const QString& theirs, const QString& out,
                        QStringList* messages)
{
    QByteArray data[3];
    // The order matters: merge() below takes index 0 as the base, 1 as ours and 2 as theirs.
    const QString files[3] = {base, ours, theirs};
    for (int i = 0; i < 3; ++i) {
        QString reason;
        if (!ProjectSnapshot::readFile(files[i], &data[i], &reason)) {
            *messages << QStringLiteral("cannot read project \"%1\": %2").arg(QDir::toNativeSeparators(files[i]), reason);
            return 2;
        }
    }
    ProjectMerge merge;
    if (!merge.merge(data[0], data[1], data[2])) {
        *messages << QStringLiteral("cannot merge: %1").arg(merge.errorString());
        return 2;
    }
    // Through the editor's own reader and writer, so that OUT is a file as the editor saves it.
    cProject project;
    ProjectFileReader reader(project);
    // The reader fills project, which the writer below saves; the reader works on the merged
    // bytes, so no temporary file is needed.
    if (!reader.readData(merge.result().toByteArray(2))) {
        *messages << QStringLiteral("the merged project does not read back: %1").arg(reader.errorString());
        return 2;
    }
    // A read can succeed and still leave damaged items. Writing those would put an incomplete
    // project in OUT, so it is refused here.
    if (!reader.damage().damagedIds().isEmpty()) {
        *messages << QStringLiteral("nothing merged: %1 damaged.").arg(reader.damage().damagedIds().join(QStringLiteral(", ")));
        return 2;
    }
    QString reason;
    if (!ProjectFileWriter(project).write(out, &reason)) {
        *messages << QStringLiteral("cannot write \"%1\": %2").arg(QDir::toNativeSeparators(out), reason);
        return 2;
    }
    const QHash<QString, QString> renumbered = merge.renumbered();
    // A QHash has no fixed key order; sorting makes the messages come out the same on each run.
    QStringList theirsIds = renumbered.keys();
    theirsIds.sort();
    for (const QString& id : qAsConst(theirsIds))
        *messages << QStringLiteral("added on both sides: theirs %1 is now %2").arg(id, renumbered.value(id));
    for (const QString& conflict : merge.conflicts())
        *messages << QStringLiteral("conflict: %1 (ours kept)").arg(conflict);
    return merge.conflicts().isEmpty() ? 0 : 1;
}
