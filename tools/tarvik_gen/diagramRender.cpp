/*
 * Writes the diagram of one project item to a picture file, by showing the document's model in a
 * view that is never put on screen and passing that view to writeDiagramPicture().
 */
#include "diagramRender.h"

#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "vpl_view/diagramPicture.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"

bool renderItemDiagram(cProject& project, const QString& id, const QString& fileName, QString* reason)
{
    // The cast gives null both for an ID without a document and for a document of another kind, so
    // both get the same message.
    auto* document = qobject_cast<cAlgDocument*>(project.documentFor(id));
    if (!document) {
        *reason = QStringLiteral("no function, program or class with the ID \"%1\" (see --list).").arg(id);
        return false;
    }
    vpl::cAlgView view;
    vpl::cAlgDelegate delegate;
    view.setAlgModel(document->algorithmModel());
    view.setAlgDelegate(&delegate);
    view.resize(1280, 900);
    QString message;
    if (!writeDiagramPicture(&view, fileName, document->name(), &message)) {
        *reason = message;
        return false;
    }
    return true;
}
