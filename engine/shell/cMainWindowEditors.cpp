#include "cMainWindow.h"

#include "cCodeViewer.h"
#include "editors/cEditor.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "documents/deviceCode.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "editorFactory.h"
#include "engineInstance.h"
#include "project/projectTree.h"
#include "codegen/transliteration.h"
#include "variableData.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QUndoGroup>
#include <QUndoStack>
#include <QtDebug>

// Editor dispatch, deletion and code generation for the items of the project tree.

namespace {

// Views kept besides the one shown; a diagram's view and pictures cost far more than its document.
const int keptViews = 8;

} // namespace

QPair<int, cEditor*> cMainWindow::editorFor(const QString& id)
{
    if (cEditor* editor = editorRegistry.value(id))
        return qMakePair(editorStack->indexOf(editor), editor);

    cItemDocument* document = currentProject->documentFor(id);
    if (!document)
        return qMakePair(-1, static_cast<cEditor*>(nullptr));
    const QStandardItem* item = projectModel->itemFromIndex(projectModel->indexById(id));
    cEditor* editor = createItemEditor(cProjectItem::kindOf(item), document, this);
    editor->setNameReadOnly(isPlatformVariable(item));
    attachVariableData(editor, currentProject, id);
    const int index = editorStack->addWidget(editor);
    editorRegistry.insert(id, editor);
    markProblems(editor);
    emit editorCreated(id);
    return qMakePair(index, editor);
}

cEditor* cMainWindow::registeredEditor(const QString& id) const
{
    return editorRegistry.value(id);
}

void cMainWindow::projectItemActivated(QString id)
{
    const QPair<int, cEditor*> page = editorFor(id);
    if (page.first > 0) {
        editorStack->setCurrentIndex(page.first);
        rememberShown(id);
        // The code viewer stays above whatever page comes to the front.
        if (codeViewer->isVisible())
            codeViewer->raise();
    } else {
        // A section or device has no editor: show none rather than the previous item's.
        editorStack->setCurrentIndex(0);
    }
}

void cMainWindow::rememberShown(const QString& id)
{
    shownEditors.removeAll(id);
    shownEditors.prepend(id);
    while (shownEditors.size() > keptViews + 1)
        dropEditor(shownEditors.takeLast());
}

void cMainWindow::dropEditor(const QString& id)
{
    shownEditors.removeAll(id);
    if (cEditor* editor = editorRegistry.take(id)) {
        if (editorStack->currentWidget() == editor)
            editorStack->setCurrentIndex(0);
        delete editor;
    }
}

void cMainWindow::itemsLeftTree(const QStringList& ids)
{
    for (const QString& id : ids)
        dropEditor(id);
}

// The project removes the item with everything in it (a class's methods and insertions) and its
// documents as one step; undo puts them back. Its itemsRemoved drops their editors.
void cMainWindow::deleteItem(QModelIndex index)
{
    const QPersistentModelIndex parentIndex = index.parent();
    if (!projectModel->projectItem(index) || !parentIndex.isValid())
        return;
    undoStacks->setActiveStack(currentProject->treeStack());
    if (currentProject->removeItem(index).isEmpty())
        return;

    projectView->setCurrentIndex(parentIndex);
    editorStack->setCurrentIndex(0);
    projectView->resizeTreeToConnents();
}

void cMainWindow::generateItem(QModelIndex index)
{
    cProjectItem* item = projectModel->projectItem(index);
    if (!item)
        return;
    QString text;
    switch (item->kind()) {
    case cProjectItem::Kind::FUNCTION:
    case cProjectItem::Kind::PROGRAM:
    case cProjectItem::Kind::CLASS:
        if (!itemCodeText(*currentProject, item, &text))
            return;
        break;
    case cProjectItem::Kind::DEVICE:
        text = deviceCodeText(*currentProject, item);
        break;
    default:
        return;
    }
    showCode(text, toIdentifier(item->text(), true));
}

void cMainWindow::showCode(const QString& text, const QString& suggestedName)
{
    codeText->setPlainText(text);
    codeViewer->setSuggestedFileName(QDir(projectFolder()).filePath(suggestedName + QStringLiteral(".c")));
    codeViewer->setGeometry(20, 20, editorStack->width() - 40, editorStack->height() - 40);
    codeViewer->show();
    codeViewer->raise();
    codeText->setFocus();
}
