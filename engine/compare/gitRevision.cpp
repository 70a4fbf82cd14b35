/*
 * Runs the git program to tell whether a project file lies in a working copy and to fetch its
 * content from the last commit. Both questions go through runGit, which blocks the caller until
 * git ends or a limit is reached, and hands back either the output or a reason to show. No state
 * is kept between calls.
 */
#include "gitRevision.h"

#include "projectfile/projectXmlGuard.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

constexpr int gitTimeLimitMs = 15000;

} // namespace

QString GitRevision::gitProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("git"));
}

// out is written on success alone, and reason on failure alone; both must point to real objects.
// Starting and running have separate time limits, so a call can take longer than gitTimeLimitMs.
bool GitRevision::runGit(const QString& folder, const QStringList& arguments, QByteArray* out, QString* reason)
{
    const QString git = gitProgram();
    if (git.isEmpty()) {
        *reason = tr("Программа git не найдена.");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // With empty input git cannot sit waiting for someone to type an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(git, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(gitTimeLimitMs)) {
        *reason = tr("git не запускается: %1").arg(process.errorString());
        return false;
    }
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // Read as it comes, so that a large file cannot fill the pipe, and never past the bound.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < gitTimeLimitMs) {
        // Short waits let the loop look at the clock and the size again even when git writes
        // nothing.
        process.waitForReadyRead(100);
        data += process.readAllStandardOutput();
        if (data.size() > projectXmlLimits::maxFileSize)
            break;
    }
    // Still running means the loop stopped on time or on size; the amount read tells which reason
    // to give.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        *reason = data.size() > projectXmlLimits::maxFileSize ? projectFileTooLarge(data.size())
                                                               : tr("git не ответил вовремя.");
        return false;
    }
    // Picks up what arrived between the last read and the end of the process.
    data += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        *reason = message.isEmpty() ? tr("git завершился с ошибкой.") : message;
        return false;
    }
    *out = data;
    return true;
}

QString GitRevision::unavailableReason(const QString& fileName)
{
    if (gitProgram().isEmpty())
        return tr("Программа git не найдена: установите её, чтобы сравнивать с последней фиксацией.");
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return tr("Проект ещё не сохранён в файл.");
    // The output is checked as well as the exit code, because git can succeed here and print
    // "false", for instance inside the .git folder. The detailed reason is dropped for one plain
    // message.
    QByteArray out;
    QString reason;
    const QFileInfo info(fileName);
    if (!runGit(info.absolutePath(), {QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")}, &out, &reason)
        || out.trimmed() != "true")
        return tr("Файл проекта не в рабочей копии git.");
    return QString();
}

// On failure the reason from runGit is wrapped in a longer sentence, so git's own message reaches
// the user.
bool GitRevision::headVersion(const QString& fileName, QByteArray* data, QString* reason)
{
    const QFileInfo info(fileName);
    // "HEAD:./name" is one argument that names the file relative to the folder git runs in.
    if (!runGit(info.absolutePath(), {QStringLiteral("show"), QStringLiteral("HEAD:./") + info.fileName()}, data,
                reason)) {
        *reason = tr("Не удалось взять файл из последней фиксации: %1").arg(*reason);
        return false;
    }
    return true;
}
