#pragma once

#include "documents/cAlgDocument.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class QAbstractItemModel;
class QStandardItem;
class cProject;

namespace vpl {
class cAlgModel;
}

// How a problem names a diagram element: its (row, column) path from the diagram's top, and the
// text the user sees on it.
QVector<QPair<int, int>> elementPath(const QStandardItem* item);
QString elementText(const QStandardItem* item);
// What a problem or a line of a unit says of the item a diagram belongs to. Plain values and the
// item's models, so that copies of the models read in another thread have owners too.
struct DiagramOwner
{
    QString id;
    QString name;
    cAlgDocument::Kind kind = cAlgDocument::Kind::Function;
    const vpl::cAlgModel* algorithm = nullptr;
    const vpl::cAlgModel* parameters = nullptr;
};
using DiagramOwners = QHash<const QAbstractItemModel*, DiagramOwner>;

DiagramOwner diagramOwner(const cAlgDocument& document);
// The owner of each diagram of the project, by its algorithm model.
DiagramOwners diagramOwners(const cProject& project);
