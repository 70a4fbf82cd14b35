#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// A project file's last commit, asked of git: the program run with an argument list in the
// file's folder, with a time limit, never through a shell.
class GitRevision
{
    Q_DECLARE_TR_FUNCTIONS(GitRevision)

public:
    // The git program found in PATH, or empty.
    static QString gitProgram();
    // Empty when the file can be compared with its last commit, else why not (for a tool tip).
    static QString unavailableReason(const QString& fileName);
    // The file as the last commit (HEAD) holds it; false with a reason for the user.
    static bool headVersion(const QString& fileName, QByteArray* data, QString* reason);

private:
    static bool runGit(const QString& folder, const QStringList& arguments, QByteArray* out, QString* reason);
};
