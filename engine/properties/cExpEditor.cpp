#include "cExpEditor.h"

#include "popupFrame.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

cExpEditor::cExpEditor(QWidget* parent)
    : QWidget(parent)
{
    QWidget* frame = createPopupFrame(this, QStringLiteral("expEditor"));

    QBoxLayout* layout = addPopupLayout(frame);
    nameEdit = addNameRow(frame, layout, tr("Имя:"));

    freeCodeBox = new QCheckBox(tr("Свободный код"), frame);
    connect(freeCodeBox, &QCheckBox::stateChanged, this, &cExpEditor::decorateEdit);
    layout->addWidget(freeCodeBox);

    codeEdit = new QPlainTextEdit(frame);
    layout->addWidget(codeEdit);

    QPushButton* cancelButton = nullptr;
    QPushButton* okButton = addOkButtonRow(frame, layout, &cancelButton);
    connect(okButton, &QPushButton::clicked, this, &cExpEditor::okBtnPressed);
    connect(cancelButton, &QPushButton::clicked, this, &cExpEditor::cancelBtnPressed);
    closeOnEscape(this, cancelButton);

    setAutoFillBackground(true);
    hide();
    decorateEdit();
}

ExpressionValue cExpEditor::value() const
{
    ExpressionValue result;
    result.name = nameEdit->text();
    result.freeCode = freeCodeBox->isChecked();
    result.code = codeEdit->toPlainText();
    return result;
}

void cExpEditor::setValue(const ExpressionValue& value)
{
    nameEdit->setText(value.name);
    freeCodeBox->setChecked(value.freeCode);
    codeEdit->setPlainText(value.code);
}

void cExpEditor::okBtnPressed()
{
    hide();
    emit commit();
}

void cExpEditor::cancelBtnPressed()
{
    // Nothing is written back: the element keeps what it had.
    hide();
    emit cancel();
}

void cExpEditor::decorateEdit()
{
    codeEdit->setStyleSheet(freeCodeBox->isChecked() ? QStringLiteral("border: 1px solid orange;")
                                                     : QStringLiteral("border: 1px solid green;"));
}
