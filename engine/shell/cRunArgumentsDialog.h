#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class QLabel;
class QLineEdit;
struct RunVariable;

// Asks for a function's input parameters before it runs: one field per parameter, labelled with
// its shown name and type. A value its type cannot take is refused with a message under the
// fields, and the dialog stays open on that field.
class cRunArgumentsDialog : public QDialog
{
    Q_OBJECT

public:
    cRunArgumentsDialog(const QString& itemName, const QVector<RunVariable>& inputs,
                        const QHash<QString, QString>& remembered, QWidget* parent = nullptr);

    // Shown name -> typed value.
    QHash<QString, QString> arguments() const;
    QLineEdit* field(const QString& shownName) const;
    QString message() const;

    void accept() override;

private:
    QVector<RunVariable> m_inputs;
    QList<QLineEdit*> m_fields;
    QLabel* m_message;
};
