/*
 * Keeps a data file, a note and a lock for each key in one shared folder. write() takes the lock
 * on first use and holds it until discard() or destruction, which is how leftCopies() in another
 * process tells a live owner from one that is gone. The entries leftCopies() returns are what
 * remove() and setAside() work on. The lock pointer marks that this object owns its files, so it
 * is null before the first write and again after discard().
 */
#include "cRecoveryStore.h"

#include "atomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

const QString dataSuffix = QStringLiteral(".xml");
const QString noteSuffix = QStringLiteral(".json");
const QString lockSuffix = QStringLiteral(".lock");
const QString asideSuffix = QStringLiteral(".damaged");

} // namespace

// A fresh UUID names this object's files, so editors sharing the folder do not overwrite each
// other's copies.
cRecoveryStore::cRecoveryStore(QObject* parent)
    : QObject(parent)
    , key(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

cRecoveryStore::~cRecoveryStore()
{
    // The copy stays unless discarded: only a clean close or a save removes it.
    delete lock;
}

QString cRecoveryStore::directory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

QString cRecoveryStore::copyPath() const
{
    return directory() + QLatin1Char('/') + key + dataSuffix;
}

bool cRecoveryStore::hasCopy() const
{
    return QFileInfo::exists(copyPath());
}

// Once the lock is held, later calls return at once. The folder is made first because the lock
// file lives in it. The member is set only after tryLock succeeds, so a failed attempt leaves it
// null and the next write tries again.
bool cRecoveryStore::ensureLocked(QString* errorMessage)
{
    if (lock)
        return true;
    if (!QDir().mkpath(directory())) {
        if (errorMessage)
            *errorMessage = tr("Не удаётся создать папку \"%1\".").arg(QDir::toNativeSeparators(directory()));
        return false;
    }
    auto* held = new QLockFile(directory() + QLatin1Char('/') + key + lockSuffix);
    // Held for the whole run: only a dead editor's lock may be taken over, never a slow one's.
    held->setStaleLockTime(0);
    if (!held->tryLock(0)) {
        delete held;
        if (errorMessage)
            *errorMessage = tr("Файл восстановления занят другим процессом.");
        return false;
    }
    lock = held;
    return true;
}

bool cRecoveryStore::write(const QByteArray& projectBytes, const QString& originalFile, const QString& projectName,
                           QString* errorMessage)
{
    if (!ensureLocked(errorMessage))
        return false;
    QJsonObject note;
    note.insert(QStringLiteral("file"), originalFile);
    note.insert(QStringLiteral("name"), projectName);
    note.insert(QStringLiteral("written"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // A failed data write skips the note, so an older note stays. A failed note write returns
    // false although the new data is already in place.
    const QString base = directory() + QLatin1Char('/') + key;
    // The data first: a note always describes a whole copy.
    return writeFileAtomically(base + dataSuffix, projectBytes, errorMessage)
           && writeFileAtomically(base + noteSuffix, QJsonDocument(note).toJson(), errorMessage);
}

void cRecoveryStore::discard()
{
    // The lock goes last, so the key still looks owned to other editors while its files are being
    // removed. A later write takes the lock afresh.
    const QString base = directory() + QLatin1Char('/') + key;
    QFile::remove(base + noteSuffix);
    QFile::remove(base + dataSuffix);
    if (lock) {
        lock->unlock();
        delete lock;
        lock = nullptr;
    }
}

QList<cRecoveryStore::LeftCopy> cRecoveryStore::leftCopies() const
{
    QList<LeftCopy> copies;
    const QDir dir(directory());
    for (const QFileInfo& data : dir.entryInfoList({QStringLiteral("*") + dataSuffix}, QDir::Files)) {
        // For "ab12.xml" the key is "ab12", which leads to "ab12.lock" and "ab12.json".
        const QString copyKey = data.completeBaseName();
        if (copyKey == key)
            continue;
        QLockFile owner(dir.filePath(copyKey + lockSuffix));
        owner.setStaleLockTime(0);
        // A running editor holds its lock; a dead one's lock is stale and taken here.
        if (!owner.tryLock(0))
            continue;
        owner.unlock();

        LeftCopy copy;
        copy.dataFile = data.filePath();
        copy.noteFile = dir.filePath(copyKey + noteSuffix);
        // The time comes from the data file, so a copy whose note is missing or unreadable is
        // still listed and sorted, with noteReadable left false.
        copy.written = data.lastModified();
        QFile noteFile(copy.noteFile);
        if (noteFile.open(QIODevice::ReadOnly)) {
            const QJsonDocument note = QJsonDocument::fromJson(noteFile.readAll());
            if (note.isObject()) {
                copy.noteReadable = true;
                copy.originalFile = note.object().value(QStringLiteral("file")).toString();
                copy.projectName = note.object().value(QStringLiteral("name")).toString();
            }
        }
        copies.append(copy);
    }
    std::sort(copies.begin(), copies.end(),
              [](const LeftCopy& a, const LeftCopy& b) { return a.written > b.written; });
    return copies;
}

bool cRecoveryStore::remove(const LeftCopy& copy)
{
    // The result speaks for the data file alone; a missing note is not a failure.
    QFile::remove(copy.noteFile);
    return QFile::remove(copy.dataFile);
}

QString cRecoveryStore::setAside(const LeftCopy& copy)
{
    // With "ab12.xml.damaged" taken, the next try is "ab12.xml.damaged2", then
    // "ab12.xml.damaged3". None of these ends in ".xml", so the filter in leftCopies() passes over
    // them.
    QString target = copy.dataFile + asideSuffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = copy.dataFile + asideSuffix + QString::number(n);
    // When the rename fails, the copy and its note stay where they are and the old path is
    // returned.
    if (!QFile::rename(copy.dataFile, target))
        return copy.dataFile;
    if (QFileInfo::exists(copy.noteFile))
        QFile::rename(copy.noteFile, target + noteSuffix);
    return target;
}
