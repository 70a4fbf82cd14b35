/*
 * Makes one random edit per step through the actions the model itself offers. Each step draws an
 * element and then one of its actions from a single generator, so a seed repeats a run only if the
 * candidates also come in the same order.
 */
#include "diagramRandomEditor.h"
#include "diagramNotation.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QAction>

namespace diagram {

RandomEditor::RandomEditor(vpl::cAlgModel& model, quint32 seed)
    : model(model)
    , random(seed)
{
}

QString RandomEditor::step()
{
    QList<vpl::cAlgItem*> candidates;
    // bounded(100) gives 0 to 99, so a bias of 55 picks gaps for 0 to 54.
    if (int(random.bounded(100)) < gapBias)
        candidates = model.itemsOfKind(vpl::GAP);
    if (candidates.isEmpty()) {
        QVector<QStandardItem*> stack{model.invisibleRootItem()};
        while (!stack.isEmpty()) {
            QStandardItem* item = stack.takeLast();
            for (int c = 0; c < item->columnCount(); ++c)
                for (int r = 0; r < item->rowCount(); ++r)
                    if (QStandardItem* child = item->child(r, c)) {
                        if (auto* element = dynamic_cast<vpl::cAlgItem*>(child))
                            candidates.append(element);
                        stack.append(child);
                    }
        }
    }
    if (candidates.isEmpty())
        return QString();
    vpl::cAlgItem* element = candidates.at(int(random.bounded(candidates.size())));
    const QModelIndex index = element->index();
    QList<QAction*> actions = model.createActions(index);
    QList<QAction*> usable;
    for (QAction* action : actions)
        if (!action->isSeparator())
            usable.append(action);
    QString done;
    if (!usable.isEmpty()) {
        QAction* action = usable.at(int(random.bounded(usable.size())));
        // Described before the trigger, which may change or delete the element.
        done = action->text() + " @ " + shape(element);
        action->trigger();
    }
    // step owns the actions, separators included.
    qDeleteAll(actions);
    return done;
}

} // namespace diagram
