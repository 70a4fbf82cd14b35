#include "cMainWindow.h"

#include "cCodeViewer.h"
#include "cEditor.h"
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "cProjectView.h"
#include "deviceCode.h"
#include "editorFactory.h"
#include "engineInstance.h"
#include "transliteration.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QtDebug>

// Editor dispatch, deletion and code generation for the items of the project tree.

QPair<int, cEditor*> cMainWindow::editorFor(const QString& id)
{
    if (cEditor* editor = editorRegistry.value(id))
        return qMakePair(editorStack->indexOf(editor), editor);

    cEditor* editor = createItemEditor(id, projectModel->nameById(id), this);
    if (!editor)
        return qMakePair(-1, static_cast<cEditor*>(nullptr));
    connect(editor, &cEditor::nameChanged, projectModel, &cProjectModel::nameChanged);
    // Every edit the user makes inside an editor is an unsaved change of the project.
    connect(editor, &cEditor::contentChanged, this, &cMainWindow::changesDetectedSlot);
    const int index = editorStack->addWidget(editor);
    editorRegistry.insert(id, editor);
    changesDetectedSlot();
    return qMakePair(index, editor);
}

cEditor* cMainWindow::registeredEditor(const QString& id) const
{
    return editorRegistry.value(id);
}

cEditor* cMainWindow::restoringEditor(const QString& id)
{
    return editorFor(id).second;
}

void cMainWindow::projectItemActivated(QString id)
{
    const QPair<int, cEditor*> page = editorFor(id);
    qDebug() << "Item ID activated:" << id << ", index:" << page.first << ", widget:" << page.second;
    if (page.first > 0) {
        editorStack->setCurrentIndex(page.first);
        // The code viewer stays above whatever page comes to the front.
        if (codeViewer->isVisible())
            codeViewer->raise();
    } else {
        // A section or device has no editor: show none rather than the previous item's.
        editorStack->setCurrentIndex(0);
    }
}

namespace {

void dropEditor(const QString& id)
{
    if (cEditor* editor = editorRegistry.take(id))
        delete editor;
}

} // namespace

void cMainWindow::deleteItem(QModelIndex index)
{
    cProjectItem* item = projectModel->projectItem(index);
    if (!item)
        return;
    QStandardItem* parent = item->parent();
    if (!parent)
        return;
    const QString id = cProjectModel::itemId(item);

    switch (item->type()) {
    case CLASS:
        dropEditor(id);
        for (cProjectItem* method : projectModel->classMethodItems(item))
            dropEditor(cProjectModel::itemId(method));
        // Insertions cannot be reached once their class is gone.
        for (int row = 0; row < item->rowCount(); ++row) {
            QStandardItem* section = item->child(row, 0);
            if (section && section->type() == CLASS_INSERTIONS) {
                for (int i = 0; i < section->rowCount(); ++i)
                    dropEditor(cProjectModel::itemId(section->child(i, 0)));
            }
        }
        item->removeRows(0, item->rowCount());
        parent->removeRow(item->row());
        break;
    case CLASS_METHOD:
    case CLASS_INSERTION:
    case FUNCTION:
    case PROGRAM:
        parent->removeRow(item->row());
        dropEditor(id);
        break;
    case VARIABLE:
        // Only the user's own ("ПЗУ") variables; the platform's come from the catalogue.
        if (!cProjectModel::isDeletable(item->index()))
            return;
        parent->removeRow(item->row());
        dropEditor(id);
        break;
    default:
        return;
    }

    projectView->setCurrentIndex(parent->index());
    editorStack->setCurrentIndex(0);
    projectView->resizeTreeToConnents();
    // Deleting is an edit like any other: closing must not silently keep the item.
    changesDetectedSlot();
}

void cMainWindow::generateItem(QModelIndex index)
{
    cProjectItem* item = projectModel->projectItem(index);
    if (!item)
        return;
    QString text;
    switch (item->type()) {
    case FUNCTION:
    case PROGRAM:
        if (!itemCodeText(*this, item, &text))
            return;
        break;
    case DEVICE:
        text = deviceCodeText(*this, item->text());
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
