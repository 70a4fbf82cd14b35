#pragma once

// Grows a diagram as users nest theirs, in time linear in its size: shared by the benchmarks
// so that every figure is taken on diagrams of the same shape.
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QRandomGenerator>
#include <QVector>

#include <functional>

namespace bench {

// Items below `item`, all of them.
inline int countItems(const QStandardItem* item)
{
    int n = 0;
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (const QStandardItem* child = item->child(r, c))
                n += 1 + countItems(child);
    return n;
}

inline bool isElement(int kind)
{
    return kind == vpl::ACTION || kind == vpl::FORK || kind == vpl::LOOP || kind == vpl::SWITCH
           || kind == vpl::INSERTION;
}

// Elements (actions, forks, loops, switches, insertions) in the item's subtree, the item included.
inline int countElements(const QStandardItem* item)
{
    int n = isElement(item->type()) ? 1 : 0;
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (const QStandardItem* child = item->child(r, c))
                n += countElements(child);
    return n;
}

// Grows the model (which already holds an algorithm) until `size(root)` reaches `target`: a new
// branch now and then, elements of every kind below random gaps. The gaps are kept in a list of
// their own (an insert below a gap never merges or drops one) and the size is carried along from
// what each insert made, so nothing rescans the diagram.
inline void growDiagram(vpl::cAlgModel& model, int target, quint32 seed,
                        const std::function<int(const QStandardItem*)>& size)
{
    using namespace vpl;
    QRandomGenerator random(seed);
    cAlgItem* firstBranch = model.itemsOfKind(BRANCH).first();
    QVector<cAlgItem*> gaps;
    for (cAlgItem* gap : model.itemsOfKind(GAP))
        gaps << gap;
    int count = size(model.invisibleRootItem());
    while (count < target) {
        const int pick = int(random.bounded(100));
        if (pick < 3) {
            if (cAlgItem* added = model.addBranch(firstBranch)) {
                for (cAlgItem* gap : model.itemsOfKind(GAP, added))
                    gaps << gap;
                count += size(added);
            }
            continue;
        }
        cAlgItem* gap = gaps.at(int(random.bounded(gaps.size())));
        cAlgItem* made = pick < 60   ? model.insertAction(gap)
                         : pick < 72 ? model.insertFork(gap)
                         : pick < 82 ? model.insertLoop(gap)
                         : pick < 88 ? model.insertSwitch(gap)
                                     : model.insertInsertion(gap);
        if (!made)
            continue;
        made->setText(QStringLiteral("x%1 = y + %2").arg(random.bounded(1000)).arg(random.bounded(10)));
        for (cAlgItem* inner : model.itemsOfKind(GAP, made))
            gaps << inner;
        QStandardItem* parent = made->parent();
        QStandardItem* below = parent ? parent->child(made->row() + 1, made->column()) : nullptr;
        if (below && below->type() == GAP) {
            gaps << static_cast<cAlgItem*>(below); // the model holds only its own items
            count += size(below);
        }
        count += size(made);
    }
}

} // namespace bench
