// The diagram view's clipboard: copy, cut and paste of fragments.
#include "cAlgView.h"
#include "vpl/cAlgFragment.h"
#include "vpl/cAlgModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardItem>

namespace vpl {

QList<QAction*> cAlgView::clipboardActions(QObject* owner)
{
    const auto make = [this, owner](const QString& text, QKeySequence::StandardKey key, bool (cAlgView::*run)()) {
        auto* action = new QAction(text, owner);
        action->setShortcut(key);
        // The view's own keys do the work; the shortcut is shown in the menu only.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        return action;
    };
    QStandardItem* item = m_model ? itemOf(currentIndex()) : nullptr;
    QStandardItem* place = m_model ? itemOf(insertionPlace()) : nullptr;
    QAction* copy = make(tr("Копировать"), QKeySequence::Copy, &cAlgView::copyCurrent);
    QAction* cut = make(tr("Вырезать"), QKeySequence::Cut, &cAlgView::cutCurrent);
    QAction* pasteAction = make(tr("Вставить"), QKeySequence::Paste, &cAlgView::paste);
    copy->setEnabled(cAlgFragment::copiedItem(item));
    cut->setEnabled(cAlgFragment::copiedItem(item));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    pasteAction->setEnabled(place && data && data->hasFormat(cAlgFragment::mimeType()));
    return {copy, cut, pasteAction};
}

void cAlgView::refuse(const QString& message)
{
    // Not modal: the user reads it and goes on; nothing waits for it.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Буфер обмена"), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    emit refused(message);
}

bool cAlgView::copyTo(QStandardItem* item)
{
    cAlgFragment fragment;
    if (!fragment.take(m_model, item)) {
        refuse(fragment.error());
        return false;
    }
    auto* data = new QMimeData;
    data->setData(cAlgFragment::mimeType(), fragment.bytes());
    if (m_fragmentText && fragment.diagram())
        data->setText(m_fragmentText(*fragment.diagram()));
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool cAlgView::copyCurrent()
{
    if (!m_model)
        return false;
    return copyTo(itemOf(currentIndex()));
}

bool cAlgView::cutCurrent()
{
    if (!m_model)
        return false;
    QStandardItem* item = cAlgFragment::copiedItem(itemOf(currentIndex()));
    if (!copyTo(item))
        return false;
    const QPersistentModelIndex index = item->index();
    {
        const cAlgModel::Step step(m_model, tr("вырезание"));
        m_model->removeElement(item);
    }
    if (index.isValid()) {
        refuse(tr("Скопировано, но не вырезано: без этой ветви диаграмме не обойтись."));
        return false;
    }
    return true;
}

bool cAlgView::paste()
{
    if (!m_model)
        return false;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    cAlgFragment fragment;
    if (!data || !data->hasFormat(cAlgFragment::mimeType()) || !fragment.read(data->data(cAlgFragment::mimeType()))) {
        refuse(fragment.error().isEmpty() ? tr("В буфере обмена нет фрагмента диаграммы, который можно вставить.")
                                          : fragment.error());
        return false;
    }
    bool placed;
    {
        const cAlgModel::Step step(m_model, tr("вставка из буфера"));
        placed = fragment.pasteInto(m_model, itemOf(insertionPlace()));
    }
    if (!placed)
        refuse(fragment.error());
    return placed;
}

} // namespace vpl
