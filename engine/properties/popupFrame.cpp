/*
 * Supplies the pieces from which popups are put together: a styled frame, a layout, a name row, a
 * button row and the keyboard shortcuts. The frame comes first, as the other widgets are built
 * inside it. The shortcuts need the finished buttons and work by clicking them, so whatever a
 * popup connects to clicked() also serves the keyboard.
 */
#include "popupFrame.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

QWidget* createPopupFrame(QWidget* popup, const QString& objectName)
{
    // The popup must not have a layout yet, since Qt refuses to install a second one on the same
    // widget.
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* frame = new QWidget(popup);
    frame->setObjectName(objectName);
    // A plain QWidget paints style-sheet borders only with a styled background.
    frame->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(frame);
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
