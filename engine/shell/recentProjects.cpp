/*
 * Keeps the recent project paths in memory and in QSettings. The constructor reads them once, and
 * each change writes the whole list back. Paths are made absolute before they are compared, so a
 * relative and an absolute spelling share one entry.
 */
#include "recentProjects.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const char* const settingsKey = "MainWindow/RecentProjects";

QString normalised(const QString& fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

} // namespace

RecentProjects::RecentProjects()
{
    const QStringList stored = QSettings().value(QLatin1String(settingsKey)).toStringList();
    for (const QString& file : stored) {
        // Blanks, repeats and entries beyond the limit are dropped; of two equal paths the newer
        // place stays.
        if (!file.isEmpty() && !list.contains(file) && list.size() < maxCount)
            list.append(file);
    }
}

void RecentProjects::add(const QString& fileName)
{
    const QString file = normalised(fileName);
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > maxCount)
        list.removeLast();
    store();
}

void RecentProjects::remove(const QString& fileName)
{
    if (list.removeAll(normalised(fileName)) > 0)
        store();
}

void RecentProjects::clear()
{
    list.clear();
    store();
}

void RecentProjects::store() const
{
    QSettings settings;
    settings.setValue(QLatin1String(settingsKey), list);
}
