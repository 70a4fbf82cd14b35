#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QLockFile;

// Where a running editor keeps a copy of unsaved work, apart from the user's file: one copy
// per running editor, with a note of the file it belongs to, under a lock that lives as long
// as the editor. A copy whose lock nobody holds was left by an editor that did not close.
class cRecoveryStore : public QObject
{
    Q_OBJECT

public:
    struct LeftCopy
    {
        QString dataFile;
        QString noteFile;
        QString originalFile; // empty: the project had no file yet
        QString projectName;
        QDateTime written;
        bool noteReadable = false;
    };

    explicit cRecoveryStore(QObject* parent = nullptr);
    ~cRecoveryStore() override;

    static QString directory();

    // Replaces this editor's copy atomically; false with a reason when it cannot be written.
    bool write(const QByteArray& projectBytes, const QString& originalFile, const QString& projectName,
               QString* errorMessage = nullptr);
    // Removes this editor's copy (saved, or closed cleanly).
    void discard();
    bool hasCopy() const;
    QString copyPath() const;

    // Copies left by editors that are no longer running, newest first.
    QList<LeftCopy> leftCopies() const;
    static bool remove(const LeftCopy& copy);
    // Renames a copy that cannot be read so it is kept but not offered again; the new data path.
    static QString setAside(const LeftCopy& copy);

private:
    bool ensureLocked(QString* errorMessage);

    QString key;
    QLockFile* lock = nullptr;
};
