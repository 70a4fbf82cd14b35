#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QStandardItem;

namespace vpl {
class cAlgModel;
}

// A short text form of diagram trees, for building fixtures and comparing results.
//   node    := kind ['*'] ['!'] ['"' text '"'] ['(' column ('|' column)* ')']
//   column  := [cell (',' cell)*]      cell := node | '_' (an empty cell)
// kinds: entry exit branch address gap conn action fork join loop loopend switch case insert;
// '*' marks a resizable gap, '!' a grounded fork or branch. Branch and address texts are given
// in quotes; a branch also gets its tool tip, an address its tool tip, from the text.
namespace diagram {

// Replaces the model's tree by the one described; returns false (model left empty) on a syntax error.
bool build(vpl::cAlgModel& model, const QString& text);
// Makes a detached item tree from the description; null on a syntax error.
QStandardItem* make(const QString& text);
// The text form of an item's subtree (texts only for branches and addresses, when asked).
QString shape(const QStandardItem* item, bool texts = false);
// The text form of the model's first top-level item, or "" for an empty model.
QString shape(const vpl::cAlgModel& model, bool texts = false);
// Every item of the model's tree, each before its children, columns left to right.
QList<QStandardItem*> allItems(const vpl::cAlgModel& model);
// The model's diagram bytes with the record of its first item of kind `from` turned into one of
// kind `to` (its kind role too), as a later version writes an element this one does not know;
// empty when there is no such item.
QByteArray withLaterKind(vpl::cAlgModel& model, int from, qint32 to);

} // namespace diagram
