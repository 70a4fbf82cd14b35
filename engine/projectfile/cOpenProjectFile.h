#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QLocalServer;
class QLockFile;

// The project file an editor has open. Held against the other editors of this program by a
// lock named after the file (a crashed editor's lock is taken over, since it names a dead
// process), reachable by them (a second editor may ask this one to come forward), and watched
// for changes made to it by anyone but this editor.
class cOpenProjectFile : public QObject
{
    Q_OBJECT

public:
    enum class Claim { Held, InUse, Failed };

    explicit cOpenProjectFile(QObject* parent = nullptr);
    ~cOpenProjectFile() override;

    // Holds the file (dropping any other one) and watches it; InUse when another running
    // editor holds it, which leaves the file watched but not held.
    Claim claim(const QString& fileName);
    // Watches without holding: a file opened read-only.
    void watch(const QString& fileName);
    void release();

    QString fileName() const { return m_fileName; }
    bool isHeld() const { return m_lock != nullptr; }
    bool isThisFile(const QString& fileName) const;
    // What is on disk now is what this editor read or wrote.
    void takeDiskState();
    // The file exists and is not what this editor last read or wrote.
    bool changedOnDisk() const;

    static bool isHeldElsewhere(const QString& fileName);
    // Asks the editor that holds the file to show its window; false when none answered.
    static bool askHolderToShow(const QString& fileName);

signals:
    void showRequested();
    // Someone else wrote the file (once per change).
    void changedByOthers();

private:
    void fileTouched();
    void answerClient();

    QString m_fileName;
    QByteArray m_diskState;
    QLockFile* m_lock = nullptr;         // Owned.
    QLocalServer* m_server = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
};
