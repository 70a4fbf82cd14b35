#pragma once

#include <QString>
#include <QStringList>

// The last project files opened or saved, newest first, kept in the window settings.
class RecentProjects
{
public:
    static const int maxCount = 10;

    RecentProjects();

    QStringList files() const { return list; }
    // Moves the file to the front (absolute path), dropping the oldest beyond the limit.
    void add(const QString& fileName);
    void remove(const QString& fileName);
    void clear();

private:
    void store() const;

    QStringList list;
};
