#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class QAbstractItemModel;
class QStandardItem;
class cAlgDocument;
class cProject;

// How a problem names a diagram element: its (row, column) path from the diagram's top, and the
// text the user sees on it.
QVector<QPair<int, int>> elementPath(const QStandardItem* item);
QString elementText(const QStandardItem* item);
// The document of each diagram of the project.
QHash<const QAbstractItemModel*, const cAlgDocument*> diagramOwners(const cProject& project);
