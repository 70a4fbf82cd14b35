#include "popupFrame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// As large as its fields want, where there is the room; QScrollArea caps its wish at a few lines.
class PopupScroller : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // A style sheet's min-width is a minimum size, which the hint does not include.
        const QWidget* fields = widget();
        return fields ? fields->sizeHint().expandedTo(fields->minimumSizeHint()).expandedTo(fields->minimumSize())
                      : QScrollArea::sizeHint();
    }
};

} // namespace

QWidget* createPopupFrame(QWidget* popup, const QString& objectName)
{
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);

    // Where the page is smaller than the popup, the popup shrinks to it and its fields scroll.
    auto* scroller = new PopupScroller(popup);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* frame = new QWidget;
    frame->setObjectName(objectName);
    // A plain QWidget paints style-sheet borders only with a styled background.
    frame->setAttribute(Qt::WA_StyledBackground);
    scroller->setWidget(frame);
    outer->addWidget(scroller);
    return frame;
}

QBoxLayout* addPopupLayout(QWidget* frame)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);
    return layout;
}

QLineEdit* addNameRow(QWidget* frame, QBoxLayout* layout, const QString& label)
{
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(label, frame));
    auto* nameEdit = new QLineEdit(frame);
    nameRow->addWidget(nameEdit, 1);
    layout->addLayout(nameRow);
    return nameEdit;
}

QPushButton* addOkButtonRow(QWidget* frame, QBoxLayout* layout, QPushButton** cancelButton)
{
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(3);
    auto* okButton = new QPushButton(QStringLiteral("OK"), frame);
    buttonRow->addWidget(okButton, 1);
    auto* cancel = new QPushButton(QCoreApplication::translate("popupFrame", "Отмена"), frame);
    cancel->setObjectName(QStringLiteral("popupCancelButton"));
    buttonRow->addWidget(cancel, 1);
    buttonRow->addStretch(3);
    layout->addLayout(buttonRow);
    // A caller that has no use for the cancel button may pass null.
    if (cancelButton)
        *cancelButton = cancel;
    return okButton;
}

namespace {

// Tab and Shift+Tab go round the popup's own fields: left to the widgets around it, they reach
// the diagram view, which takes them as moves of its current element. Ctrl+Tab types a tab
// character into code.
class PopupTabs : public QObject
{
public:
    explicit PopupTabs(QWidget* popup)
        : QObject(popup)
        , m_popup(popup)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || (key->modifiers() & Qt::AltModifier))
            return false;
        auto* code = qobject_cast<QPlainTextEdit*>(watched);
        const bool typed = key->modifiers() & Qt::ControlModifier;
        if (typed && !code)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the field's, not a window shortcut's
            return false;
        }
        if (typed)
            code->insertPlainText(QStringLiteral("\t"));
        else
            moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }

private:
    void moveFocus(bool forward)
    {
        QWidget* from = QApplication::focusWidget();
        if (!from || !m_popup->isAncestorOf(from))
            return;
        QWidget* next = from;
        // The focus chain is circular over the whole window: at most once round it.
        for (int guard = 0; guard < 10000; ++guard) {
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            if (next == from)
                return;
            if (m_popup->isAncestorOf(next) && next->isVisible() && next->isEnabled()
                && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                if (auto* scroller = m_popup->findChild<QScrollArea*>())
                    scroller->ensureWidgetVisible(next, 4, 4);
                return;
            }
        }
    }

    QWidget* m_popup;
};

} // namespace

void tabBetweenFields(QWidget* popup)
{
    auto* tabs = new PopupTabs(popup);
    for (QWidget* field : popup->findChildren<QWidget*>())
        if (field->focusPolicy() & Qt::TabFocus)
            field->installEventFilter(tabs);
}

void closeOnEscape(QWidget* popup, QPushButton* cancelButton)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), popup);
    // The shortcut works only while focus is in this popup or a child of it, so Escape elsewhere
    // in the window is left alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, cancelButton, &QPushButton::click);
}

void acceptOnReturn(QWidget* popup, QPushButton* okButton)
{
    // The search is made once, so a field added later would not react to Return.
    for (QLineEdit* field : popup->findChildren<QLineEdit*>())
        QObject::connect(field, &QLineEdit::returnPressed, okButton, &QPushButton::click);
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt treats them as different
    // keys.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* accept = new QShortcut(QKeySequence(Qt::CTRL | key), popup);
        accept->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(accept, &QShortcut::activated, okButton, &QPushButton::click);
    }
}
