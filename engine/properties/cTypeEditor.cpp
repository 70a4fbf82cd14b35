/*
 * Edits a group's name and category in a popup that writes nothing back itself: the owner fills it
 * with setValue() and reads value() after commit(). The category travels as a bare list position,
 * so the order of the list is part of the contract.
 */
#include "cTypeEditor.h"

#include "popupFrame.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

cTypeEditor::cTypeEditor(QWidget* parent, bool classMode)
    : QWidget(parent)
{
    QWidget* frame = createPopupFrame(this, QStringLiteral("typeEditor"));

    QBoxLayout* layout = addPopupLayout(frame);
    nameEdit = addNameRow(frame, layout, tr("Имя:"));
    setFocusProxy(nameEdit);

    categoryBox = new QComboBox(frame);
    categoryBox->setEditable(false);
    // Positions 0 to 4 mean the same in both modes because class mode appends its two as 5 and 6.
    // Without class mode, setValue() with index 5 therefore chooses nothing, and value() returns
    // -1.
    categoryBox->addItems({ tr("Вход"), tr("Выход"), tr("Вход-Выход"), tr("Локальные"), tr("Временные") });
    if (classMode)
        categoryBox->addItems({ tr("Классы"), tr("Глобальные") });
    layout->addWidget(categoryBox);

    QPushButton* cancelButton = nullptr;
    QPushButton* okButton = addOkButtonRow(frame, layout, &cancelButton);
    connect(okButton, &QPushButton::clicked, this, &cTypeEditor::okBtnPressed);
    connect(cancelButton, &QPushButton::clicked, this, &cTypeEditor::cancelBtnPressed);
    closeOnEscape(this, cancelButton);
    acceptOnReturn(this, okButton);
    tabBetweenFields(this);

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
    // Hidden before the signal, so the owner's slot finds the popup closed; the fields keep their
    // contents for value().
    hide();
    emit commit();
}

void cTypeEditor::cancelBtnPressed()
{
    // Nothing is written back: the element keeps what it had.
    hide();
    emit cancel();
}
