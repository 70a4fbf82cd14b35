// The diagram view's clipboard actions: copy, cut and paste of what is current.
#include "cAlgView.h"
#include "vpl/cAlgModel.h"

#include <QAction>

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
    copy->setEnabled(ViewClipboard::canCopy(item));
    cut->setEnabled(ViewClipboard::canCopy(item));
    pasteAction->setEnabled(ViewClipboard::canPaste(place));
    return {copy, cut, pasteAction};
}

bool cAlgView::copyCurrent()
{
    return m_model && m_clipboard.copy(*m_model, itemOf(currentIndex()));
}

bool cAlgView::cutCurrent()
{
    return m_model && m_clipboard.cut(*m_model, itemOf(currentIndex()));
}

bool cAlgView::paste()
{
    return m_model && m_clipboard.paste(*m_model, itemOf(insertionPlace()));
}

} // namespace vpl
