/*
 * Builds the undo and redo actions of the main window and decides which stack they work on. The
 * actions act on the undoStacks group, which passes them to its active stack. That stack is chosen
 * in two ways: followFocus() picks it from the focused widget, and addStack() makes a stack active
 * whenever its index moves. The group's signals then lead to updateUndoActions(), which refreshes
 * the enabled state and tooltips.
 */
#include "cMainWindow.h"

#include "editors/cEditor.h"
#include "browser/cProjectView.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "engineInstance.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoStack>

// Undo and redo: one stack per document and one for the tree, the active one following focus.

namespace {

// A curved arrow drawn at run time: the icon set has none, and a theme may be missing.
QIcon arrowIcon(bool backwards)
{
    // The shape below is the redo arrow, pointing right on a 32 by 32 canvas.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (backwards) {
        // Undo is the mirror image: x becomes 32 - x, so the tail at 6 lands at 26. Without the
        // shift the flipped drawing would fall at negative x, outside the pixmap.
        painter.translate(32, 0);
        painter.scale(-1, 1);
    }
    const QColor colour(QStringLiteral("#2f6fb0"));
    QPainterPath arc;
    arc.moveTo(6, 24);
    arc.cubicTo(6, 10, 18, 6, 24, 13);
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);
    QPainterPath head;
    head.moveTo(27, 6);
    head.lineTo(28, 18);
    head.lineTo(17, 16);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(head);
    return QIcon(pixmap);
}

} // namespace

// Needs undoStacks to exist already, since it connects to it and reads its state at the end.
void cMainWindow::buildUndoActions(QToolBar* toolBar)
{
    undoAct = new QAction(arrowIcon(true), tr("Отменить"), this);
    undoAct->setObjectName(QStringLiteral("undoAction"));
    undoAct->setShortcuts(QKeySequence::Undo);
    redoAct = new QAction(arrowIcon(false), tr("Повторить"), this);
    redoAct->setObjectName(QStringLiteral("redoAction"));
    // Both redo keys people know, whatever the platform's own choice.
    redoAct->setShortcuts({QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)});
    for (QAction* action : {undoAct, redoAct})
        action->setShortcutContext(Qt::WindowShortcut);
    // An edit still waiting to become a step is what undo must take back first.
    const auto commitPending = [this] {
        // The document is found as the parent of its stack. With no active stack, or one whose
        // parent is not a cItemDocument, there is nothing to commit.
        if (QUndoStack* stack = undoStacks->activeStack()) {
            if (auto* document = qobject_cast<cItemDocument*>(stack->parent()))
                document->commitPendingEdit();
        }
    };
    connect(undoAct, &QAction::triggered, this, [this, commitPending] {
        commitPending();
        undoStacks->undo();
    });
    // If the commit pushes a step, Qt discards the undone ones, and redo then has nothing to
    // repeat.
    connect(redoAct, &QAction::triggered, this, [this, commitPending] {
        commitPending();
        undoStacks->redo();
    });
    connect(undoStacks, &QUndoGroup::canUndoChanged, this, &cMainWindow::updateUndoActions);
    connect(undoStacks, &QUndoGroup::canRedoChanged, this, &cMainWindow::updateUndoActions);
    connect(undoStacks, &QUndoGroup::undoTextChanged, this, &cMainWindow::updateUndoActions);
    connect(undoStacks, &QUndoGroup::redoTextChanged, this, &cMainWindow::updateUndoActions);
    connect(undoStacks, &QUndoGroup::activeStackChanged, this, &cMainWindow::updateUndoActions);

    toolBar->addSeparator();
    toolBar->addAction(undoAct);
    toolBar->addAction(redoAct);

    // No signal has come yet, so the first state is set by hand.
    updateUndoActions();
}

// With no active stack the group reports that neither is possible, so both actions are disabled
// and show their plain tooltips.
void cMainWindow::updateUndoActions()
{
    const bool canUndo = undoStacks->canUndo();
    const bool canRedo = undoStacks->canRedo();
    undoAct->setEnabled(canUndo);
    redoAct->setEnabled(canRedo);
    undoAct->setToolTip(canUndo ? tr("Отменить: %1").arg(undoStacks->undoText()) : tr("Отменить"));
    redoAct->setToolTip(canRedo ? tr("Повторить: %1").arg(undoStacks->redoText()) : tr("Повторить"));
}

// May be called again for the same stack: the property on the stack marks it as connected, so that
// repeated calls do not pile up connections.
void cMainWindow::addStack(QUndoStack* stack)
{
    undoStacks->addStack(stack);
    if (stack->property("followedByWindow").toBool())
        return;
    stack->setProperty("followedByWindow", true);
    // Whatever the user just did is what Ctrl+Z takes back, wherever the focus is.
    connect(stack, &QUndoStack::indexChanged, this, [this, stack] { undoStacks->setActiveStack(stack); });
}

// Climbs from the focused widget to the first ancestor that owns a stack: the project tree or an
// editor. Focus elsewhere in the window, such as a tool panel, reaches the window itself and
// leaves the active stack as it was, as does a null widget. Undo thus keeps working on what was
// last edited.
void cMainWindow::followFocus(QWidget* now)
{
    for (QWidget* w = now; w; w = w->parentWidget()) {
        if (w == projectView) {
            undoStacks->setActiveStack(currentProject->treeStack());
            return;
        }
        if (auto* editor = qobject_cast<cEditor*>(w)) {
            undoStacks->setActiveStack(editor->document()->undoStack());
            return;
        }
        if (w == this)
            return;
    }
}
