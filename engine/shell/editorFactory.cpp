#include "editorFactory.h"

#include "cAlgEditor.h"
#include "cNameEditor.h"
#include "cVariableEditor.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

cAlgEditor* algEditor(int editorType, const QString& id, const QString& name, QWidget* parent)
{
    auto* editor = new cAlgEditor(editorType, id, name, parent);
    editor->setAlgName(id, name);
    // An empty extra widget keeps the property panel shown.
    editor->setPropertyWidget(new QWidget(editor));
    return editor;
}

} // namespace

cEditor* createItemEditor(const QString& id, const QString& name, QWidget* parent)
{
    if (id.startsWith(QLatin1String("FUNCTION__")) || id.startsWith(QLatin1String("CLASS_METHOD__")))
        return algEditor(cAlgEditor::FunctionEditor, id, name, parent);
    if (id.startsWith(QLatin1String("CLASS__"))) {
        cAlgEditor* editor = algEditor(cAlgEditor::ClassEditor, id, name, parent);
        editor->setTypeEnabled(false);
        editor->setParamBtnText(QCoreApplication::translate("cMainWindow", "Задать переменные класса"));
        return editor;
    }
    if (id.startsWith(QLatin1String("CLASS_INSERTION__")))
        return new cNameEditor(id, name, parent);
    if (id.startsWith(QLatin1String("VARIABLE__")))
        return new cVariableEditor(id, name, parent);
    if (id.startsWith(QLatin1String("PROGRAM__")))
        return algEditor(cAlgEditor::ProgramEditor, id, name, parent);
    return nullptr;
}
