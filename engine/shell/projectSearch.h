#pragma once

#include <QMap>
#include <QPersistentModelIndex>
#include <QString>
#include <QVector>

class QStandardItem;
class QStandardItemModel;
class cEditor;

// One place where the searched text occurs: a tree item's name, or a text of one element of
// the item's diagrams (element stays invalid for a name).
struct SearchHit
{
    QString itemId;
    QString itemName;
    QPersistentModelIndex element;
    QString elementLabel;
    QString matchText;
};

// Case-insensitive search through the names of the project tree and the names, code,
// types and values of every element of every diagram the editors hold.
QVector<SearchHit> searchProject(const QStandardItemModel* tree, const QMap<QString, cEditor*>& editors,
                                 const QString& text);
// "Действие", "Развилка" ...: what the results list calls an element; the negated kinds of an
// action and a branch name a variable and a group of a variable panel.
QString elementKindLabel(int kind);
