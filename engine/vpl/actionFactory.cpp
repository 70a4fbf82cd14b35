/*
 * Builds the list of actions that fit one item of the diagram, chosen by the item's type, the
 * model's mode and what the model allows. create looks up the item and its switch adds the actions
 * in their order, with offerBranch adding the one for a new branch and withIcon setting the icons.
 * Nothing here edits the model: the actions are made with it and an index to work on.
 */
#include "actionFactory.h"
#include "cAddAction.h"
#include "cAlgModel.h"
#include "cDeleteAction.h"
#include "cGroundAction.h"
#include "cRotateAction.h"

#include <QIcon>

namespace vpl {

namespace {

QAction* withIcon(QAction* action, const char* path)
{
    action->setIcon(QIcon(QString::fromLatin1(path)));
    return action;
}

// The branch of the diagram's row that holds the item (the last one for the title).
QModelIndex branchOf(const QStandardItem* item)
{
    // From the title the way leads down, to the last column of its first row; no child there, or
    // one that isn't a branch, gives an invalid index.
    if (item->type() == ENTRY) {
        const QStandardItem* last = item->columnCount() > 0 ? item->child(0, item->columnCount() - 1) : nullptr;
        return last && last->type() == BRANCH ? last->index() : QModelIndex();
    }
    // From elsewhere it climbs until the parent is the title, so a loop nested in a branch leads
    // to that branch. An item without a parent ends the climb and counts only if it is a branch
    // itself.
    while (item && item->parent() && item->parent()->type() != ENTRY)
        item = item->parent();
    return item && item->type() == BRANCH ? item->index() : QModelIndex();
}

// Wherever a user looks for it: the title, a branch's title and its end add a branch after it.
void offerBranch(cAlgModel* model, const QStandardItem* item, QList<QAction*>& actions)
{
    if (model->mode() != cAlgModel::Mode::Algorithm)
        return;
    const QModelIndex branch = branchOf(item);
    if (branch.isValid())
        actions.append(withIcon(new cAddAction(model, branch, BRANCH), ":/vpl/16x16_branch.png"));
}

} // namespace

QList<QAction*> ActionFactory::create(cAlgModel* model, const QModelIndex& index, QObject* owner)
{
    QList<QAction*> actions;
    // Only an index of this very model is looked up; an invalid one or one of another model gives
    // an empty list.
    QStandardItem* item = index.isValid() && index.model() == model ? model->itemFromIndex(index) : nullptr;
    if (!item)
        return actions;
    switch (item->type()) {
    case BRANCH: {
        // These two modes and Algorithm, which offerBranch requires, exclude each other, so a
        // branch never gets two add actions.
        if (model->mode() == cAlgModel::Mode::Variables || model->mode() == cAlgModel::Mode::ClassVariables)
            actions.append(withIcon(new cAddAction(model, index, BRANCH), ":/vpl/16x16_branch.png"));
        offerBranch(model, item, actions);
        const QVariant deletable = item->data(BranchDeletableRole);
        // An algorithm keeps at least one branch: deleting the only one would do nothing.
        const bool only = model->mode() == cAlgModel::Mode::Algorithm && model->itemsOfKind(BRANCH).size() < 2;
        // The role forbids deleting only by an explicit false; unset or null leaves it allowed.
        if (!only && !(deletable.isValid() && !deletable.isNull() && !deletable.toBool()))
            actions.append(withIcon(new cDeleteAction(model, index), ":/vpl/16x16_delete.png"));
        break;
    }
    case GAP:
        actions.append(withIcon(new cAddAction(model, index, ACTION), ":/vpl/16x16_action.png"));
        if (model->mode() == cAlgModel::Mode::Algorithm) {
            actions.append(withIcon(new cAddAction(model, index, INSERTION), ":/vpl/16x16_insertion.png"));
            actions.append(withIcon(new cAddAction(model, index, FORK), ":/vpl/16x16_fork.png"));
            actions.append(withIcon(new cAddAction(model, index, LOOP), ":/vpl/16x16_loop.png"));
            actions.append(withIcon(new cAddAction(model, index, SWITCH), ":/vpl/16x16_case.png"));
        }
        break;
    case CONNECTOR: {
        QStandardItem* parent = item->parent();
        // What a connector can add depends on its parent: a branch under the title, a case under a
        // switch, nothing elsewhere.
        if (parent && parent->type() == ENTRY)
            actions.append(withIcon(new cAddAction(model, index, BRANCH), ":/vpl/16x16_branch.png"));
        else if (parent && parent->type() == SWITCH)
            actions.append(withIcon(new cAddAction(model, index, CASE), ":/vpl/16x16_branch.png"));
        break;
    }
    case ACTION:
    case LOOP:
    case LOOP_END:
    case SWITCH:
    case CASE:
    case INSERTION:
        actions.append(withIcon(new cDeleteAction(model, index), ":/vpl/16x16_delete.png"));
        break;
    case FORK: {
        const bool grounded = isGrounded(index);
        // At most one of the two is offered, and neither when the model refuses the change.
        if (grounded && model->canUnground(item))
            actions.append(withIcon(new cGroundAction(model, index, false), ":/vpl/16x16_unground.png"));
        else if (!grounded && model->canGround(item))
            actions.append(withIcon(new cGroundAction(model, index, true), ":/vpl/16x16_ground.png"));
        actions.append(withIcon(new cRotateAction(model, index), ":/vpl/16x16_rotate.png"));
        auto* separator = new QAction(nullptr);
        separator->setSeparator(true);
        actions.append(separator);
        actions.append(withIcon(new cDeleteAction(model, index), ":/vpl/16x16_delete.png"));
        break;
    }
    case ENTRY:
    case ADDRESS:
    case EXIT:
        offerBranch(model, item, actions);
        break;
    default:
        break;
    }
    // With an owner the actions are deleted along with it. Without one they keep the parent they
    // were made with; the separator has none, so the caller must free it.
    if (owner)
        for (QAction* action : qAsConst(actions))
            action->setParent(owner);
    return actions;
}

} // namespace vpl
