#include "cContainedProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// RLIMIT_NPROC counts every task of the real user, threads included, in the whole system: the
// program's own share is what the user runs now plus its allowance.
long long userTasks()
{
    const uid_t user = getuid();
    long long tasks = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!entry.at(0).isDigit())
            continue;
        struct stat info;
        const QByteArray path = QByteArrayLiteral("/proc/") + entry.toLatin1();
        if (::stat(path.constData(), &info) != 0 || info.st_uid != user)
            continue;
        tasks += QDir(QString::fromLatin1(path + "/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }
    return tasks;
}

} // namespace

cContainedProcess::cContainedProcess(QObject* parent)
    : QProcess(parent)
{
    // Connected before any caller's: the verdict is known in their slots.
    connect(this, &QProcess::stateChanged, this, [this](QProcess::ProcessState state) {
        if (state == QProcess::Starting)
            prepare();
    });
    connect(this, &QProcess::started, this, [this] {
        if (m_setup.verdictFd >= 0)
            ::close(m_setup.verdictFd);
        m_setup.verdictFd = -1;
    });
    connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &cContainedProcess::readVerdict);
    connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            closeVerdict();
    });
}

cContainedProcess::~cContainedProcess()
{
    if (state() != QProcess::NotRunning) {
        const pid_t pid = pid_t(processId());
        if (pid > 0)
            ::kill(pid, SIGTERM);
        if (!waitForFinished(3000)) {
            if (pid > 0)
                ::kill(-pid, SIGKILL);
            QProcess::kill();
            waitForFinished(1000);
        }
    }
    closeVerdict();
}

void cContainedProcess::setTemporaryFolder(const QString& path)
{
    m_folder = QFile::encodeName(QDir(path).absolutePath());
}

// Runs in this process just before the fork: everything the child needs is ready in members.
void cContainedProcess::prepare()
{
    closeVerdict();
    m_ending = Ending::Running;
    m_killed = 0;
    m_peak = 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        fds[0] = fds[1] = -1;
    m_verdictRead = fds[0];
    m_setup = SupervisorSetup();
    m_setup.parent = ::getpid();
    m_setup.verdictFd = fds[1];
    m_setup.cpuSeconds = m_limits.cpuSeconds;
    m_setup.addressSpace = m_limits.addressSpaceBytes;
    m_setup.processes = m_limits.processes;
    // With room for the user's other programs starting threads meanwhile: the exact count is the
    // supervisor's; the kernel's limit only brakes a fork bomb between two of its looks.
    m_setup.userProcesses = m_limits.processes > 0 ? userTasks() + m_limits.processes + 256 : 0;
    m_setup.keepInput = m_limits.keepInput;
    m_setup.folder = m_folder.isEmpty() ? nullptr : m_folder.constData();
}

void cContainedProcess::setupChildProcess()
{
    superviseChild(m_setup);
}

void cContainedProcess::stopTree()
{
    if (state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(processId());
    if (pid <= 0) {
        QProcess::kill();
        return;
    }
    ::kill(pid, SIGTERM);
    // A supervisor that does not answer is ended with its whole group.
    QTimer::singleShot(3000, this, [this, pid] {
        if (state() != QProcess::NotRunning && processId() == pid) {
            ::kill(-pid, SIGKILL);
            QProcess::kill();
        }
    });
}

void cContainedProcess::readVerdict()
{
    SupervisorVerdict verdict;
    const bool told = m_verdictRead >= 0 && ::read(m_verdictRead, &verdict, sizeof verdict) == ssize_t(sizeof verdict);
    closeVerdict();
    m_ending = told && verdict.ending >= int(Ending::Exited) && verdict.ending <= int(Ending::ParentGone)
                   ? Ending(verdict.ending)
                   : Ending::Lost;
    m_killed = told ? verdict.killed : 0;
    m_peak = told ? verdict.peak : 0;
}

void cContainedProcess::closeVerdict()
{
    for (int* fd : {&m_verdictRead, &m_setup.verdictFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

cContainedProcess::Limits cContainedProcess::compilerLimits()
{
    Limits limits;
    limits.cpuSeconds = compilerTimeLimitMs() / 1000;
    limits.addressSpaceBytes = qint64(4) << 30; // cc1 of a large unit needs a few hundred MB
    limits.processes = 32;                     // the driver, cc1, as, collect2, ld
    return limits;
}

QString cContainedProcess::killedNote(int killed)
{
    return killed > 0 ? tr("остановлены оставшиеся процессы программы: %1").arg(killed) : QString();
}

int cContainedProcess::removeStaleFolders(const QString& parent, const QString& pattern)
{
    int removed = 0;
    const QFileInfoList folders = QDir(parent).entryInfoList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        if (!folder.isDir() || folder.isSymLink() || folder.ownerId() != ::getuid())
            continue;
        const QString lockPath = QDir(folder.filePath()).filePath(ownerLockName());
        bool stale = false;
        if (QFileInfo::exists(lockPath)) {
            // A lock whose process is gone is taken over; a live one is left alone.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0); // a paused run may hold its folder for hours
            stale = lock.tryLock(0);
            if (stale)
                lock.unlock();
        } else {
            // Without a lock only when surely not being made right now.
            stale = folder.lastModified().secsTo(QDateTime::currentDateTime()) > 3600;
        }
        if (stale && QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}
