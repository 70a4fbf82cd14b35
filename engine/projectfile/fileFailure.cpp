/*
 * Works out a likely reason for a failed read or write by looking at the path again after the
 * failure, and translates messages of the XML parser.
 */
#include "fileFailure.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("fileFailure", text);
}

} // namespace

QString readFailureReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    // Existence is tested first because a missing file also reports itself as unreadable.
    if (!info.exists())
        return tr("Файл не найден.");
    if (info.isDir())
        return tr("Это папка, а не файл.");
    if (!info.isReadable())
        return tr("Нет прав на чтение файла.");
    return tr("Ошибка чтения с диска.");
}

QString writeFailureReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return tr("Папка \"%1\" не существует.").arg(folder.absoluteFilePath());
    if (!folder.isDir())
        return tr("\"%1\" не папка.").arg(folder.absoluteFilePath());
    if (info.isDir())
        return tr("Это папка, а не файл.");
    // A file that does not exist yet is judged by its folder alone, since isWritable() is false
    // for a missing file.
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        return tr("Нет прав на запись.");
    return tr("Файл не удаётся создать или записать.");
}

QString qtXmlMessage(const QString& message)
{
    // The parser hands out the untranslated source text of its message.
    const QByteArray source = message.toUtf8();
    // translate() returns the source text itself when no translation is loaded.
    return QCoreApplication::translate("QXml", source.constData());
}
