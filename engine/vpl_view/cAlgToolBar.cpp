#include "cAlgToolBar.h"

#include <QAction>

namespace vpl {

cAlgToolBar::cAlgToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
}

void cAlgToolBar::setShownActions(const QList<QAction*>& list)
{
    for (QAction* action : list) {
        if (!action->parent())
            action->setParent(this);
        addAction(action);
    }
}

void cAlgToolBar::clearShownActions()
{
    const QList<QAction*> shown = actions();
    for (QAction* action : shown) {
        removeAction(action);
        // Later, not now: the action may be the one whose trigger is still being delivered.
        if (action->parent() == this)
            action->deleteLater();
    }
}

} // namespace vpl
