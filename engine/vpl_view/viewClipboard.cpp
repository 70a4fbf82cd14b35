/*
 * Carries diagram fragments between a model and the system clipboard in cAlgFragment's own mime
 * format. copy serializes an item, cut is a copy followed by a removal, and paste reads the bytes
 * back and inserts them; both changes to the model run inside a cAlgModel::Step. Failures of the
 * three go through refuse, and the caller gets false.
 */
#include "viewClipboard.h"

#include "vpl/cAlgFragment.h"
#include "vpl/cAlgModel.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardItem>

namespace vpl {

ViewClipboard::ViewClipboard(QWidget& window)
    : m_window(window)
{
}

bool ViewClipboard::canCopy(QStandardItem* item)
{
    return cAlgFragment::copiedItem(item);
}

bool ViewClipboard::canPaste(const QStandardItem* place)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return place && data && data->hasFormat(cAlgFragment::mimeType());
}

void ViewClipboard::refuse(const QString& message)
{
    // Not modal: the user reads it and goes on; nothing waits for it.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Буфер обмена"), message, QMessageBox::Ok,
                                &m_window);
    // Nobody keeps the box, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    emit refused(message);
}

bool ViewClipboard::copy(cAlgModel& model, QStandardItem* item)
{
    cAlgFragment fragment;
    if (!fragment.take(&model, item)) {
        refuse(fragment.error());
        return false;
    }
    auto* data = new QMimeData;
    data->setData(cAlgFragment::mimeType(), fragment.bytes());
    // Plain text is offered only when a writer for it was set.
    if (m_fragmentText && fragment.diagram())
        data->setText(m_fragmentText(*fragment.diagram()));
    // The clipboard takes ownership of the data.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool ViewClipboard::cut(cAlgModel& model, QStandardItem* item)
{
    // Resolved first, so that the item removed is the very one copied.
    item = cAlgFragment::copiedItem(item);
    if (!copy(model, item))
        return false;
    // A persistent index turns invalid when its row is removed. Still valid afterwards, it shows
    // that the model kept the element; the item pointer could not be asked, as it may be gone.
    const QPersistentModelIndex index = item->index();
    {
        const cAlgModel::Step step(&model, tr("вырезание"));
        model.removeElement(item);
    }
    if (index.isValid()) {
        refuse(tr("Скопировано, но не вырезано: без этой ветви диаграмме не обойтись."));
        return false;
    }
    return true;
}

bool ViewClipboard::paste(cAlgModel& model, QStandardItem* place)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    cAlgFragment fragment;
    if (!data || !data->hasFormat(cAlgFragment::mimeType())
        || !fragment.read(data->data(cAlgFragment::mimeType()))) {
        // Without the format on the clipboard nothing was read, so the fragment may have no error
        // to show.
        refuse(fragment.error().isEmpty()
                   ? tr("В буфере обмена нет фрагмента диаграммы, который можно вставить.")
                   : fragment.error());
        return false;
    }
    bool placed;
    {
        // The step closes with this block, before any message appears.
        const cAlgModel::Step step(&model, tr("вставка из буфера"));
        placed = fragment.pasteInto(&model, place);
    }
    if (!placed)
        refuse(fragment.error());
    return placed;
}

} // namespace vpl
