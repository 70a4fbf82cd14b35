#ifndef STANDALONEPROJECT_H
#define STANDALONEPROJECT_H

#include "projectHost.h"

#include <QMap>
#include <QScopedPointer>

class QWidget;

// A project held without a window: the tree and one hidden editor per item, for tools
// that read project files and generate code. Needs a QApplication (the editors are widgets).
class StandaloneProject : public ProjectHost
{
public:
    StandaloneProject();
    ~StandaloneProject() override;

    cProjectModel* hostModel() const override;
    int hostProjectType() const override { return projectType; }
    QString hostProjectName() const override { return projectName; }
    QStringList hostPlatforms() const override { return platforms; }
    void setupProject(int type, const QString& name, const QStringList& platforms) override;
    cEditor* registeredEditor(const QString& id) const override;
    cEditor* restoringEditor(const QString& id) override;

private:
    void dropEditors();

    QScopedPointer<QWidget> editorParent;
    cProjectModel* model;
    QMap<QString, cEditor*> editors;
    int projectType = 0;
    QString projectName;
    QStringList platforms;
};

#endif
