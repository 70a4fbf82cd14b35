#include "editorFactory.h"

#include "editors/cAlgEditor.h"
#include "editors/cNameEditor.h"
#include "editors/cVariableEditor.h"
#include "documents/cAlgDocument.h"

#include <QCoreApplication>
#include <QWidget>

cEditor* createItemEditor(cItemDocument* document, QWidget* parent)
{
    auto* algDocument = qobject_cast<cAlgDocument*>(document);
    if (!algDocument) {
        if (document->id().startsWith(QLatin1String("VARIABLE__")))
            return new cVariableEditor(document, parent);
        return new cNameEditor(document, parent);
    }
    auto* editor = new cAlgEditor(algDocument, parent);
    if (algDocument->kind() == cAlgDocument::Class)
        editor->setParamBtnText(QCoreApplication::translate("cMainWindow", "Задать переменные класса"));
    // An empty extra widget keeps the property panel shown.
    editor->setPropertyWidget(new QWidget(editor));
    return editor;
}
