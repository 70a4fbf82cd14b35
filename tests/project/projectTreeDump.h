#pragma once

// Text form of a project tree for comparing whole shapes in tests:
// one line per row, two spaces per level, "text [PREFIX]" and " +" when the row has an add cell.
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"

#include <QStandardItem>
#include <QStringList>

inline void dumpProjectRows(const QStandardItem* parent, int depth, QStringList& lines)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* item = parent->child(row, 0);
        const QStandardItem* cell = parent->child(row, 1);
        QString line = QString(depth * 2, QLatin1Char(' ')) + item->text() + QStringLiteral(" [")
                       + cProjectModel::kindIdPrefix(item->data(KindRole).toInt()) + QLatin1Char(']');
        if (cell && cell->data(KindRole).toInt() == ADD_ITEM)
            line += QStringLiteral(" +");
        lines.append(line);
        dumpProjectRows(item, depth + 1, lines);
    }
}

inline QStringList dumpProjectTree(const QStandardItem* item)
{
    QStringList lines;
    if (item)
        dumpProjectRows(item, 0, lines);
    return lines;
}

inline QString testSourcePath(const QString& relative)
{
    const QString root = qEnvironmentVariable("TARVIK_SOURCE_DIR", QStringLiteral("."));
    return root + QLatin1Char('/') + relative;
}
