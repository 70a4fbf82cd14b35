#pragma once

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QVector>

class QStandardItem;
class QStandardItemModel;

namespace vpl {

// What the edits of one diagram touched since it was last asked: items whose own data changed
// and items whose table of children changed, so that whoever keeps the diagram's writing redoes
// those subtrees only. A touch inside a subtree already noted folds into it; past a few dozen
// subtrees, or on a reset, the whole diagram counts as touched (each noted subtree is a
// persistent index, which Qt updates on every row change).
class EditTrace
{
public:
    explicit EditTrace(QStandardItemModel* model);

    // The item's subtree; the invisible root (or none) stands for the whole diagram.
    void touch(QStandardItem* item);
    void touchAll() { clear(); m_all = true; }
    bool all() const { return m_all; }
    // The touched subtrees as they are now, none inside another (ancestors first is not
    // promised). Empty when all() is set. The trace starts afresh.
    QList<QStandardItem*> take();
    void clear();

    static constexpr int maxTouched = 48;

private:
    bool noted(QStandardItem* item) const;

    QStandardItemModel* m_model;
    QVector<QPersistentModelIndex> m_touched;
    // Where each noted item's index is, to find an ancestor among them at once; an entry counts
    // only while its index still leads to that item (an item that went may leave its address).
    QHash<QStandardItem*, int> m_positions;
    bool m_all = false;
};

} // namespace vpl
