#include "popupFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* createPopupFrame(QWidget* popup, const QString& objectName)
{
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

QPushButton* addOkButtonRow(QWidget* frame, QBoxLayout* layout)
{
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(3);
    auto* okButton = new QPushButton(QStringLiteral("OK"), frame);
    buttonRow->addWidget(okButton, 1);
    buttonRow->addStretch(3);
    layout->addLayout(buttonRow);
    return okButton;
}
