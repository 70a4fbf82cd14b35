/*
 * Keeps one project file claimed, reachable and watched, using a lock file, a local socket server
 * and a file watcher. The lock and the server take their names from a hash of the file's canonical
 * path, so separate processes find each other without a shared registry. claim() starts with
 * watch(), which releases the previous file, and then adds the lock and the server. Changes are
 * detected by comparing a content hash with the one last recorded, so takeDiskState() has to
 * follow each save by this editor.
 */
#include "cOpenProjectFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// The line break is part of the protocol: the receiver waits for a full line and compares it
// whole.
const QByteArray showRequest = QByteArrayLiteral("show\n");
// Limits each single wait, not the whole exchange: connecting, sending and reading may each take
// this long.
const int answerWaitMs = 2000;

QString lockDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/open");
}

QString canonical(const QString& fileName)
{
    // canonicalFilePath() resolves links but is empty for a file that does not exist, so the
    // absolute path stands in for it.
    const QFileInfo info(fileName);
    const QString path = info.canonicalFilePath();
    return path.isEmpty() ? info.absoluteFilePath() : path;
}

// One key per file and per user's settings folder: two names of one file meet, and editors
// with different homes (the tests) never do.
QString keyFor(const QString& fileName)
{
    const QByteArray seed = (lockDirectory() + QLatin1Char('\n') + canonical(fileName)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(24));
}

QString lockPath(const QString& fileName)
{
    return lockDirectory() + QLatin1Char('/') + keyFor(fileName) + QStringLiteral(".lock");
}

QString serverName(const QString& fileName)
{
    return QStringLiteral("tarvik-") + keyFor(fileName);
}

QByteArray diskState(const QString& fileName)
{
    // An unreadable file gives an empty array, which differs from the 20-byte hash of an empty
    // file.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

} // namespace

cOpenProjectFile::cOpenProjectFile(QObject* parent)
    : QObject(parent)
{
}

cOpenProjectFile::~cOpenProjectFile()
{
    release();
}

bool cOpenProjectFile::isThisFile(const QString& fileName) const
{
    return !m_fileName.isEmpty() && !fileName.isEmpty() && canonical(fileName) == canonical(m_fileName);
}

cOpenProjectFile::Claim cOpenProjectFile::claim(const QString& fileName)
{
    // Claiming the held file again keeps the lock, server and recorded state. Releasing and
    // relocking would leave a moment in which another editor could take it.
    if (isHeld() && isThisFile(fileName)) {
        m_fileName = fileName;
        return Claim::Held;
    }
    // Comes before locking, so the file is watched even when the result is InUse or Failed.
    watch(fileName);
    if (!QDir().mkpath(lockDirectory()))
        return Claim::Failed;
    auto* lock = new QLockFile(lockPath(fileName));
    // Held for the whole time the file is open: only a dead editor's lock is stale.
    lock->setStaleLockTime(0);
    // Does not wait. LockFailedError means a running process has the lock; other errors, such as a
    // folder without write permission, count as Failed.
    if (!lock->tryLock(0)) {
        const bool inUse = lock->error() == QLockFile::LockFailedError;
        delete lock;
        return inUse ? Claim::InUse : Claim::Failed;
    }
    m_lock = lock;
    // Ours now: a socket left by a crashed holder goes.
    QLocalServer::removeServer(serverName(fileName));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &cOpenProjectFile::answerClient);
    m_server->listen(serverName(fileName));
    return Claim::Held;
}

void cOpenProjectFile::watch(const QString& fileName)
{
    // Must come first, since release() also clears m_fileName and the recorded state.
    release();
    m_fileName = fileName;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &cOpenProjectFile::fileTouched);
    m_watcher->addPath(fileName);
    takeDiskState();
}

void cOpenProjectFile::release()
{
    // The lock goes last: once it is free, another editor may claim the file and open a server of
    // the same name, so this one must be gone by then.
    delete m_server;
    m_server = nullptr;
    delete m_watcher;
    m_watcher = nullptr;
    delete m_lock;
    m_lock = nullptr;
    m_fileName.clear();
    m_diskState.clear();
}

void cOpenProjectFile::takeDiskState()
{
    m_diskState = diskState(m_fileName);
    // A save replaces the file, and the watch goes with the old one.
    if (m_watcher && !m_watcher->files().contains(m_fileName) && QFileInfo::exists(m_fileName))
        m_watcher->addPath(m_fileName);
}

bool cOpenProjectFile::changedOnDisk() const
{
    // A deleted file does not count as changed. A rewrite with identical bytes does not either,
    // because contents are compared, not times.
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName))
        return false;
    return diskState(m_fileName) != m_diskState;
}

void cOpenProjectFile::fileTouched()
{
    if (m_watcher && !m_watcher->files().contains(m_fileName) && QFileInfo::exists(m_fileName))
        m_watcher->addPath(m_fileName);
    // This editor's own saves leave the state it took after writing.
    if (changedOnDisk())
        emit changedByOthers();
}

void cOpenProjectFile::answerClient()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            // A request may arrive in pieces; a partial line is left in the buffer until the next
            // readyRead.
            if (!client->canReadLine())
                return;
            if (client->readLine(64) == showRequest) {
                client->write(QByteArrayLiteral("ok\n"));
                client->flush();
                emit showRequested();
            }
            client->disconnectFromServer();
        });
    }
}

bool cOpenProjectFile::isHeldElsewhere(const QString& fileName)
{
    // Tests by taking the lock and giving it back at once. An error other than LockFailedError, as
    // when the lock folder does not exist yet, counts as not held.
    QLockFile probe(lockPath(fileName));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

bool cOpenProjectFile::askHolderToShow(const QString& fileName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(fileName));
    if (!socket.waitForConnected(answerWaitMs))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(answerWaitMs))
        return false;
    // Loops because the answer can come in parts. A timeout or a connection closed without a full
    // line ends it with false.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    }
    return socket.readLine(64).startsWith("ok");
}
