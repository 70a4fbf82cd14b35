#include "cExpEditor.h"

#include "popupFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

cExpEditor::cExpEditor(QWidget* parent)
    : QWidget(parent)
{
    QWidget* frame = createPopupFrame(this, QStringLiteral("expEditor"));

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Имя:"), frame));
    nameEdit = new QLineEdit(frame);
    nameRow->addWidget(nameEdit, 1);
    layout->addLayout(nameRow);

    freeCodeBox = new QCheckBox(tr("Свободный код"), frame);
    connect(freeCodeBox, &QCheckBox::stateChanged, this, &cExpEditor::decorateEdit);
    layout->addWidget(freeCodeBox);

    codeEdit = new QPlainTextEdit(frame);
    layout->addWidget(codeEdit);

    QPushButton* okButton = addOkButtonRow(frame, layout);
    connect(okButton, &QPushButton::clicked, this, &cExpEditor::okBtnPressed);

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

void cExpEditor::decorateEdit()
{
    codeEdit->setStyleSheet(freeCodeBox->isChecked() ? QStringLiteral("border: 1px solid orange;")
                                                     : QStringLiteral("border: 1px solid green;"));
}
