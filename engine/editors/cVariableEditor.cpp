/*
 * Shows a variable's type and initial value as a one-line summary and edits them in a popup.
 * Values come in through setVariable(), are copied into the popup when it opens, and on commit are
 * stored and reported by signals; the name goes through the document instead.
 */
#include "cVariableEditor.h"

#include "documents/cItemDocument.h"
#include "properties/cVarEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

cVariableEditor::cVariableEditor(cItemDocument* document, QWidget* parent)
    : cNameEditor(document, parent)
{
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("variableSummary"));
    addBelowName(summary);
    typeButton = new QPushButton(tr("Тип и начальное значение…"), this);
    typeButton->setObjectName(QStringLiteral("variableTypeBtn"));
    addBelowName(typeButton);
    popup = new cVarEditor(this);
    connect(typeButton, &QPushButton::clicked, this, &cVariableEditor::openPopup);
    connect(popup, &cVarEditor::commit, this, &cVariableEditor::commitPopup);
    // The summary and the button stay hidden until the owner allows typing.
    setTypeEditable(false);
}

void cVariableEditor::setTypeEditable(bool editable)
{
    typeButton->setVisible(editable);
    summary->setVisible(editable);
    showSummary();
}

// Emits nothing, so loading values from outside does not count as an edit.
void cVariableEditor::setVariable(const QString& newType, const QString& initialValue)
{
    type = newType;
    value = initialValue;
    showSummary();
}

void cVariableEditor::showSummary()
{
    if (type.isEmpty())
        summary->setText(tr("Тип не задан: переменная не объявляется в коде C."));
    else if (value.isEmpty())
        summary->setText(tr("Тип: %1").arg(type));
    else
        summary->setText(tr("Тип: %1, начальное значение: %2").arg(type, value));
}

void cVariableEditor::openPopup()
{
    VarValue current;
    current.name = nameEdit->text();
    current.type = type;
    // An empty value leaves initialValue invalid, meaning none; commitPopup() turns that back into
    // an empty string.
    if (!value.isEmpty())
        current.initialValue = value;
    popup->setValue(current);
    // The size must be settled first, as the centring below uses it.
    popup->adjustSize();
    popup->move(width() / 2 - popup->width() / 2, height() / 2 - popup->height() / 2);
    popup->show();
    popup->raise();
}

void cVariableEditor::commitPopup()
{
    const VarValue result = popup->value();
    if (result.name != nameEdit->text())
        document()->rename(result.name);
    const QString newValue = result.initialValue.isValid() ? result.initialValue.toString() : QString();
    // A commit that changed at most the name ends here, without variableChanged.
    if (result.type == type && newValue == value)
        return;
    // Stored before the signals, so slots that ask this editor read the new values.
    setVariable(result.type, newValue);
    emit variableChanged(editorId, type, value);
    emit contentChanged();
}
