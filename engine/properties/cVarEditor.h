#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class cTypeSelector;

// One variable as the variable editor edits it. The type is a short label of the type
// catalogue; an invalid initial value means the variable has none.
struct VarValue
{
    QString name;
    QString type;
    QVariant initialValue;
    QString comment;
};

// Popup for the name, type, initial value and comment of one variable. It checks nothing;
// its owner reacts to commit() (write back) and cancel() (drop the pending edit).
class cVarEditor : public QWidget
{
    Q_OBJECT

public:
    explicit cVarEditor(QWidget* parent = nullptr);

    VarValue value() const;
    void setValue(const VarValue& value);
    // The identifier the generated C gives the variable, shown under its name; empty hides it.
    void setCName(const QString& identifier);
    // Where the identifier of a name being typed comes from; the line under the name follows it.
    void setCNameSource(std::function<QString(const QString&)> source) { cNameSource = std::move(source); }

signals:
    void commit();
    void cancel();

public slots:
    void okBtnPressed();
    void cancelBtnPressed();

private:
    void showEnumeration();
    QGridLayout* valueRows(QWidget* frame);

    QLineEdit* nameEdit;
    QLineEdit* valueEdit;
    cTypeSelector* typeSelector;
    QLineEdit* commentEdit;
    QLabel* cNameLabel;
    QLabel* enumLabel;
    QPushButton* enumButton;
    std::function<QString(const QString&)> cNameSource;
};
