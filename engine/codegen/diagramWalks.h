#pragma once

#include "vpl/cAlgItem.h"

#include <QList>
#include <QStandardItem>

namespace vpl {
class cAlgModel;
}

// The walks over a diagram and its variable panel that the generator and the checks share.

// The title (ENTRY) at the top of a diagram or panel, or null.
const QStandardItem* diagramEntry(const vpl::cAlgModel* model);

// The branches of a diagram (a panel's variable groups), left to right.
QList<const QStandardItem*> entryBranches(const QStandardItem* entry);

// A variable of a panel with the category of its group.
struct PanelVariable
{
    vpl::cAlgItem::Category category;
    const QStandardItem* item;
};

// Every variable of a panel, group by group left to right, each group top to bottom.
QList<PanelVariable> panelVariables(const QStandardItem* entry);

// Every element below the given item, each before what it holds, row by row and left to right
// within a row. The walk stops as soon as visit returns false; the result says whether it ran out.
template<typename Visit>
bool visitElements(const QStandardItem* item, Visit visit)
{
    for (int r = 0; r < item->rowCount(); ++r)
        for (int c = 0; c < item->columnCount(); ++c)
            if (const QStandardItem* child = item->child(r, c))
                if (!visit(child) || !visitElements(child, visit))
                    return false;
    return true;
}
