#include "cTypeEditor.h"

#include "popupFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

cTypeEditor::cTypeEditor(QWidget* parent, bool classMode)
    : QWidget(parent)
{
    QWidget* frame = createPopupFrame(this, QStringLiteral("typeEditor"));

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

    QPushButton* okButton = addOkButtonRow(frame, layout);
    connect(okButton, &QPushButton::clicked, this, &cTypeEditor::okBtnPressed);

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
