#include "cExpEditor.h"

#include "popupFrame.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

cExpEditor::cExpEditor(QWidget* parent)
    : QWidget(parent)
{
    QWidget* frame = createPopupFrame(this, QStringLiteral("expEditor"));

    QBoxLayout* layout = addPopupLayout(frame);
    nameEdit = addNameRow(frame, layout, tr("Имя:"));
    setFocusProxy(nameEdit);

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
    acceptOnReturn(this, okButton);
    tabBetweenFields(this);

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

// The popup lies over the diagram inside its view: a key its fields leave alone (Return that
// accepted it, the arrows) must not go on to the view, which would open the element again or
// move its current element behind the popup.
void cExpEditor::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void cExpEditor::decorateEdit()
{
    codeEdit->setStyleSheet(freeCodeBox->isChecked() ? QStringLiteral("border: 1px solid orange;")
                                                     : QStringLiteral("border: 1px solid green;"));
}
