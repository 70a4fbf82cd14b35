#pragma once

#include "cNameEditor.h"

class QLabel;
class QPushButton;
class cVarEditor;

// Editor of a global variable: its name and, for the user's own variables ("ПЗУ"), its type
// and initial value through the variable popup. The editor keeps no data of its own: the
// shell gives it the values the tree holds and writes back what it reports.
class cVariableEditor : public cNameEditor
{
    Q_OBJECT

public:
    cVariableEditor(cItemDocument* document, QWidget* parent = nullptr);

    // Platform variables are typed by the catalogue; only the user's own offer the popup.
    void setTypeEditable(bool editable);
    void setVariable(const QString& type, const QString& initialValue);
    QString variableType() const { return type; }
    QString initialValue() const { return value; }

signals:
    void variableChanged(QString id, QString type, QString initialValue);

private:
    void openPopup();
    void commitPopup();
    void showSummary();

    QString type;
    QString value;
    QLabel* summary;
    QPushButton* typeButton;
    cVarEditor* popup;
};
