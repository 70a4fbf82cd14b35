#include "variableData.h"

#include "cProjectItem.h"
#include "cProjectModel.h"
#include "cVariableEditor.h"

void attachVariableData(cEditor* editor, cProjectModel* model, const QString& id)
{
    auto* variableEditor = qobject_cast<cVariableEditor*>(editor);
    QStandardItem* item = model->itemFromIndex(model->indexById(id));
    if (!variableEditor || !item || !item->parent() || item->parent()->type() != GLOBAL_VARS_ROM)
        return;
    variableEditor->setTypeEditable(true);
    variableEditor->setVariable(item->data(VariableTypeRole).toString(), item->data(VariableValueRole).toString());
    QObject::connect(variableEditor, &cVariableEditor::variableChanged, model,
                     [model](const QString& variableId, const QString& type, const QString& value) {
                         // Looked up again: the item may have been rebuilt since.
                         if (QStandardItem* target = model->itemFromIndex(model->indexById(variableId))) {
                             target->setData(type, VariableTypeRole);
                             target->setData(value.isEmpty() ? QVariant() : QVariant(value), VariableValueRole);
                         }
                     });
}
