#include "cTypeEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

cTypeEditor::cTypeEditor(QWidget* parent, bool classMode)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("typeEditor"));
    // A plain QWidget paints style-sheet borders only with a styled background.
    frame->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Имя:"), frame));
    nameEdit = new QLineEdit(frame);
    nameRow->addWidget(nameEdit, 1);
    layout->addLayout(nameRow);

    categoryBox = new QComboBox(frame);
    categoryBox->setEditable(false);
    categoryBox->addItems({ tr("Вход"), tr("Выход"), tr("Вход-Выход"), tr("Локальные"), tr("Временные") });
    if (classMode)
        categoryBox->addItems({ tr("Классы"), tr("Глобальные") });
    layout->addWidget(categoryBox);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(3);
    auto* okButton = new QPushButton(QStringLiteral("OK"), frame);
    connect(okButton, &QPushButton::clicked, this, &cTypeEditor::okBtnPressed);
    buttonRow->addWidget(okButton, 1);
    buttonRow->addStretch(3);
    layout->addLayout(buttonRow);

    setAutoFillBackground(true);
    hide();
}

TypeValue cTypeEditor::value() const
{
    TypeValue result;
    result.name = nameEdit->text();
    result.index = categoryBox->currentIndex();
    return result;
}

void cTypeEditor::setValue(const TypeValue& value)
{
    setValue(value.name, value.index);
}

void cTypeEditor::setValue(const QString& name, int index)
{
    nameEdit->setText(name);
    // A category this popup does not offer leaves none chosen.
    categoryBox->setCurrentIndex(index >= 0 && index < categoryBox->count() ? index : -1);
}

void cTypeEditor::okBtnPressed()
{
    hide();
    emit commit();
}
