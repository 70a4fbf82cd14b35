#include "atomicFile.h"

#include "fileFailure.h"

#include <QCoreApplication>
#include <QSaveFile>

bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* errorMessage)
{
    QSaveFile file(fileName);
    // Unbuffered, so that a short write shows in write()'s result rather than vanishing in a flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        if (errorMessage)
            *errorMessage = writeFailureReason(fileName);
        return false;
    }
    // A full disk shows as a short write, which QSaveFile itself does not treat as an error:
    // cancel it, so commit leaves the old file in place.
    if (file.write(data) != data.size()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? writeFailureReason(fileName)
                                   : QCoreApplication::translate("atomicFile", "Файл записан не полностью (нет места на диске?).");
        file.cancelWriting();
        file.commit();
        if (errorMessage)
            *errorMessage = reason;
        return false;
    }
    if (!file.commit()) {
        if (errorMessage)
            *errorMessage = writeFailureReason(fileName);
        return false;
    }
    return true;
}
