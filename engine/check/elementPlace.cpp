/*
 * Describes a diagram element by its path and visible text, and builds the plain owner records
 * that lead from an algorithm model back to its document.
 */
#include "elementPlace.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"

#include <QStandardItem>

// Climbing through the parents and prepending puts the topmost ancestor first; a null item gives
// an empty path.
QVector<QPair<int, int>> elementPath(const QStandardItem* item)
{
    QVector<QPair<int, int>> path;
    for (; item; item = item->parent())
        path.prepend(qMakePair(item->row(), item->column()));
    return path;
}

QString elementText(const QStandardItem* item)
{
    // The first role with text left after whitespace is folded wins, so typed code stands in for
    // an element with no name.
    for (int role : {int(vpl::NameRole), int(Qt::DisplayRole), int(vpl::CodeRole)}) {
        const QString text = item->data(role).toString().simplified();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

DiagramOwner diagramOwner(const cAlgDocument& document)
{
    return DiagramOwner{document.id(), document.name(), document.kind(), document.algorithmModel(),
                        document.parametersModel()};
}

DiagramOwners diagramOwners(const cProject& project)
{
    DiagramOwners owners;
    for (const cItemDocument* document : project.documents())
        if (auto* alg = qobject_cast<const cAlgDocument*>(document))
            owners.insert(alg->algorithmModel(), diagramOwner(*alg));
    return owners;
}
