/*
 * Ties one variable editor to its tree item in both directions: the item fills the editor, edits
 * go to the project, and the project's change signal refreshes the editor.
 */
#include "variableData.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "editors/cVariableEditor.h"
#include "documents/cProject.h"
#include "project/projectTree.h"

void attachVariableData(cEditor* editor, cProject* project, const QString& id)
{
    auto* variableEditor = qobject_cast<cVariableEditor*>(editor);
    cProjectModel* model = project->model();
    QStandardItem* item = model->itemFromIndex(model->indexById(id));
    // Other editor kinds, unknown ids and variables that are not the user's stay unconnected.
    if (!variableEditor || !item || !isUserVariable(item->index()))
        return;
    variableEditor->setTypeEditable(true);
    variableEditor->setVariable(item->data(VariableTypeRole).toString(), item->data(VariableValueRole).toString());
    // Every change is a step of the tree's history; the editor shows whatever the tree holds.
    QObject::connect(variableEditor, &cVariableEditor::variableChanged, project, &cProject::setVariable);
    // The signal covers the whole project, hence the id test. With the editor as context, the
    // connection ends when the editor is destroyed.
    QObject::connect(project, &cProject::variableChanged, variableEditor,
                     [variableEditor, id](const QString& changedId, const QString& type, const QString& value) {
                         if (changedId == id)
                             variableEditor->setVariable(type, value);
                     });
}
