/*
 * Lists the resource paths and joins the readable files among them into one UTF-8 string, keeping
 * the order of the list.
 */
#include "styleSheets.h"

#include <QByteArray>
#include <QFile>
#include <QtDebug>

QStringList applicationStyleSheetPaths()
{
    return {
        QStringLiteral(":/project/project.css"),
        QStringLiteral(":/css/engine.css"),
        QStringLiteral(":/css/qt.css"),
        QStringLiteral(":/css/expeditor.css"),
        QStringLiteral(":/css/typeeditor.css"),
        QStringLiteral(":/css/typeselector.css"),
        QStringLiteral(":/css/vareditor.css"),
    };
}

QString readStyleSheets(const QStringList& paths)
{
    QString sheet;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "File not opened:" << path;
            continue;
        }
        const QByteArray data = file.readAll();
        // Text stops at the first null byte: for the four bytes "a{}" plus a null, end is 3 and
        // three bytes are decoded. Without a null, the full size is used.
        const int end = data.indexOf('\0');
        sheet += QString::fromUtf8(data.constData(), end < 0 ? data.size() : end);
        // Keeps a last rule without a line end apart from the next sheet.
        sheet += QLatin1Char('\n');
    }
    return sheet;
}
