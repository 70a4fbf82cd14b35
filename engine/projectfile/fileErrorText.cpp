/*
 * Turns a failed file operation into a short reason, going by the system error number first and by
 * Qt's error code when that number is not in the list.
 */
#include "fileErrorText.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cerrno>

namespace {

QString reasonFor(QFileDevice::FileError error, int systemError)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("fileErrorText", text); };
    switch (systemError) {
    case ENOENT: return tr("файла или папки нет");
    case EACCES:
    case EPERM: return tr("нет прав доступа");
    case EROFS: return tr("файловая система доступна только для чтения");
    case ENOSPC: return tr("нет места на диске");
    case EDQUOT: return tr("превышена дисковая квота");
    case EFBIG: return tr("превышен допустимый размер файла");
    case EISDIR: return tr("это папка");
    default: break;
    }
    switch (error) {
    case QFileDevice::ReadError: return tr("ошибка чтения");
    case QFileDevice::WriteError: return tr("ошибка записи");
    case QFileDevice::ResourceError: return tr("не хватает места или других ресурсов системы");
    case QFileDevice::OpenError: return tr("файл не открывается");
    case QFileDevice::RenameError: return tr("новый файл не удалось поставить на место старого");
    case QFileDevice::RemoveError: return tr("файл не удаляется");
    case QFileDevice::PermissionsError: return tr("нет прав доступа");
    default: return tr("ошибка ввода-вывода");
    }
}

} // namespace

QString fileErrorText(const QFileDevice& file, int systemError)
{
    // EIO with ReadError matches no case in the first switch, so the second gives "ошибка чтения"
    // and the system's text for EIO follows in parentheses. A number of 0 means no system error is
    // known, and the reason then stands alone.
    QString text = reasonFor(file.error(), systemError);
    if (systemError != 0)
        text += QStringLiteral(" (") + qt_error_string(systemError) + QLatin1Char(')');
    return text;
}
