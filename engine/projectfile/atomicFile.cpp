#include "atomicFile.h"

#include "fileErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("atomicFile", text);
}

void setReason(QString* errorMessage, const QString& reason)
{
    if (errorMessage)
        *errorMessage = reason;
}

// Past the file size limit the system would kill the process; a failed write is what we want.
void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    static const bool ignored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    Q_UNUSED(ignored)
#endif
}

bool writeDirectly(const QString& fileName, const QByteArray& data, QString* errorMessage)
{
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setReason(errorMessage, tr("Не удалось открыть для записи: %1.").arg(fileErrorText(file, errno)));
        return false;
    }
    errno = 0;
    if (file.write(data) != data.size()) {
        setReason(errorMessage, tr("Записано не всё: %1.").arg(fileErrorText(file, errno)));
        return false;
    }
    return true;
}

} // namespace

bool isReadOnlyFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    // isWritable asks the system, which lets root write anywhere; the owner's bit says what was meant.
    return info.exists() && info.isFile() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* errorMessage,
                         SpecialTarget special)
{
    ignoreFileSizeSignal();
    const QFileInfo info(fileName);
    if (info.exists() && info.isDir()) {
        setReason(errorMessage, tr("Это папка, а не файл."));
        return false;
    }
    if (info.exists() && !info.isFile()) {
        if (special == SpecialTarget::WriteDirectly)
            return writeDirectly(fileName, data, errorMessage);
        setReason(errorMessage, tr("Это не обычный файл (устройство, канал или сокет); заменять его нельзя."));
        return false;
    }
    if (isReadOnlyFile(fileName)) {
        setReason(errorMessage, tr("Файл доступен только для чтения."));
        return false;
    }
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) {
        setReason(errorMessage, tr("Папки \"%1\" нет.").arg(QDir::toNativeSeparators(folder.filePath())));
        return false;
    }

    QSaveFile file(fileName);
    errno = 0;
    // Unbuffered, so that a short write shows in write()'s result rather than vanishing in a flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        setReason(errorMessage, tr("Не удалось создать файл: %1.").arg(fileErrorText(file, errno)));
        return false;
    }
    errno = 0;
    // A full disk shows as a short write, which QSaveFile itself does not treat as an error:
    // cancel it, so commit leaves the old file in place.
    if (file.write(data) != data.size()) {
        const int systemError = errno;
        const QString reason = systemError != 0 || file.error() != QFileDevice::NoError
                                   ? tr("Файл записан не полностью: %1.").arg(fileErrorText(file, systemError))
                                   : tr("Файл записан не полностью (нет места на диске?).");
        file.cancelWriting();
        file.commit();
        setReason(errorMessage, reason);
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        setReason(errorMessage, tr("Файл не удалось сохранить: %1.").arg(fileErrorText(file, errno)));
        return false;
    }
    return true;
}
