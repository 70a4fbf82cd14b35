#include "popupFrame.h"

#include <QHBoxLayout>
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
