#pragma once

#include "vpl/cAlgItem.h"

#include <QList>

class QStandardItem;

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
