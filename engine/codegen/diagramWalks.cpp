/*
 * Finds the title of a diagram or panel, its branches, and the variables inside a panel's
 * branches, reading the item tree without changing it. A null model or entry gives null or an
 * empty list, so the calls can be chained without checks in between.
 */
#include "diagramWalks.h"

#include "vpl/cAlgModel.h"

#include <QStandardItem>

const QStandardItem* diagramEntry(const vpl::cAlgModel* model)
{
    const QStandardItem* top = model ? model->item(0, 0) : nullptr;
    return top && top->type() == vpl::ENTRY ? top : nullptr;
}

QList<const QStandardItem*> entryBranches(const QStandardItem* entry)
{
    QList<const QStandardItem*> branches;
    for (int c = 0; entry && c < entry->columnCount(); ++c) {
        const QStandardItem* branch = entry->child(0, c);
        if (branch && branch->type() == vpl::BRANCH)
            branches << branch;
    }
    return branches;
}

QList<PanelVariable> panelVariables(const QStandardItem* entry)
{
    QList<PanelVariable> variables;
    for (const QStandardItem* group : entryBranches(entry)) {
        const vpl::cAlgItem::Category category = vpl::cAlgItem::categoryOf(group);
        for (int r = 0; r < group->rowCount(); ++r) {
            // Variables are looked for in column 0 of a group; empty cells and items that are not
            // ACTION are passed over.
            const QStandardItem* variable = group->child(r, 0);
            if (variable && variable->type() == vpl::ACTION)
                variables << PanelVariable{category, variable};
        }
    }
    return variables;
}
