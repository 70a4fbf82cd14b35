#ifndef PROJECTHOST_H
#define PROJECTHOST_H

#include <QString>
#include <QStringList>

class cEditor;
class cProjectModel;

// What the project file and the device code need from whoever holds a project:
// the main window, or a window-less holder for command-line tools.
class ProjectHost
{
public:
    virtual ~ProjectHost() = default;

    virtual cProjectModel* hostModel() const = 0;
    virtual int hostProjectType() const = 0;
    virtual QString hostProjectName() const = 0;
    virtual QStringList hostPlatforms() const = 0;

    // Installs a fresh tree of the given type and drops every editor.
    virtual void setupProject(int type, const QString& name, const QStringList& platforms) = 0;
    // The editor registered for the item ID, or null.
    virtual cEditor* registeredEditor(const QString& id) const = 0;
    // Finds or creates the editor of the item ID (null for kinds without one).
    virtual cEditor* restoringEditor(const QString& id) = 0;
};

#endif
