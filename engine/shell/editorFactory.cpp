/*
 * Picks the editor widget from the item's kind and, for the diagram kinds, also from the
 * document's real type; each path returns a new editor built with the given parent.
 */
#include "editorFactory.h"

#include "editors/cAlgEditor.h"
#include "editors/cNameEditor.h"
#include "editors/cVariableEditor.h"
#include "documents/cAlgDocument.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

cEditor* createAlgEditor(cAlgDocument* document, bool forClass, QWidget* parent)
{
    auto* editor = new cAlgEditor(document, parent);
    if (forClass)
        editor->setParamBtnText(QCoreApplication::translate("cMainWindow", "Задать переменные класса"));
    // An empty extra widget keeps the property panel shown.
    editor->setPropertyWidget(new QWidget(editor));
    return editor;
}

} // namespace

cEditor* createItemEditor(cProjectItem::Kind kind, cItemDocument* document, QWidget* parent)
{
    using Kind = cProjectItem::Kind;
    switch (kind) {
    case Kind::FUNCTION:
    case Kind::CLASS_METHOD:
    case Kind::PROGRAM:
    case Kind::CLASS:
        // The kind alone does not decide: when the document is null or not a cAlgDocument, the
        // cast gives null and the item gets the name editor at the end, like an insertion.
        if (auto* algDocument = qobject_cast<cAlgDocument*>(document))
            return createAlgEditor(algDocument, kind == Kind::CLASS, parent);
        break;
    case Kind::VARIABLE:
        return new cVariableEditor(document, parent);
    default:
        break;
    }
    // An insertion: nothing but its name.
    return new cNameEditor(document, parent);
}
