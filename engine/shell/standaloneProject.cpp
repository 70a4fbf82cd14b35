/*
 * Keeps a project model and its editors under one hidden parent widget. Setup fills the model and
 * discards earlier editors; after that, editors are built on request and looked up by item id.
 */
#include "standaloneProject.h"

#include "cEditor.h"
#include "cProjectModel.h"
#include "editorFactory.h"

#include <QWidget>

StandaloneProject::StandaloneProject()
    : editorParent(new QWidget)
    , model(new cProjectModel(editorParent.data()))
{
}

StandaloneProject::~StandaloneProject() = default;

cProjectModel* StandaloneProject::hostModel() const
{
    return model;
}

void StandaloneProject::dropEditors()
{
    qDeleteAll(editors);
    editors.clear();
}

void StandaloneProject::setupProject(int type, const QString& name, const QStringList& platformNames)
{
    projectName = name;
    projectType = type;
    platforms = platformNames;
    // Other types create nothing in the model, though the name, type and platforms are still
    // stored and the editors dropped.
    if (type == 1)
        model->createProject(name, platformNames);
    else if (type == 2)
        model->createLibrary(name);
    dropEditors();
}

cEditor* StandaloneProject::registeredEditor(const QString& id) const
{
    return editors.value(id);
}

cEditor* StandaloneProject::restoringEditor(const QString& id)
{
    if (cEditor* editor = editors.value(id))
        return editor;
    cEditor* editor = createItemEditor(id, model->nameById(id), editorParent.data());
    // A failed creation is not cached, so the next request tries again.
    if (editor)
        editors.insert(id, editor);
    return editor;
}
