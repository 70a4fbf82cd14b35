/*
 * Builds a form of line edits, one for an input parameter, and lets it close with Ok when
 * RunUnit::argumentError finds nothing wrong with the texts. The constructor creates the edits in
 * the order of the inputs, so an index means the same parameter in m_inputs and in m_fields;
 * reading, lookup and checking all rest on that pairing. accept() and arguments() trim a text in
 * the same way, so the caller reads exactly what was checked.
 */
#include "cRunArgumentsDialog.h"

#include "run/runUnit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

cRunArgumentsDialog::cRunArgumentsDialog(const QString& itemName, const QVector<RunVariable>& inputs,
                                         const QHash<QString, QString>& remembered, QWidget* parent)
    : QDialog(parent)
    , m_inputs(inputs)
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("runArgumentsDialog"));
    setWindowTitle(tr("Запуск: %1").arg(itemName));
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const RunVariable& v : inputs) {
        // Looked up by shown name, the key arguments() also uses, so the result of one run can be
        // handed in as the remembered values of the next; an unknown name gives an empty field.
        auto* field = new QLineEdit(remembered.value(v.shownName), this);
        field->setObjectName(QStringLiteral("argument_") + v.cName);
        field->setMinimumWidth(180);
        auto* label = new QLabel(tr("%1 (%2):").arg(v.shownName, v.type), this);
        label->setBuddy(field);
        label->setToolTip(v.cName);
        form->addRow(label, field);
        m_fields << field;
    }
    m_message->setObjectName(QStringLiteral("argumentMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_message->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Запустить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &cRunArgumentsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Входные параметры функции «%1»:").arg(itemName), this));
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    // A function without inputs has no first field. Selecting the text lets typing replace the
    // remembered value at once.
    if (!m_fields.isEmpty()) {
        m_fields.first()->setFocus();
        m_fields.first()->selectAll();
    }
}

QHash<QString, QString> cRunArgumentsDialog::arguments() const
{
    QHash<QString, QString> values;
    for (int i = 0; i < m_inputs.size(); ++i)
        values.insert(m_inputs.at(i).shownName, m_fields.at(i)->text().trimmed());
    return values;
}

QLineEdit* cRunArgumentsDialog::field(const QString& shownName) const
{
    for (int i = 0; i < m_inputs.size(); ++i)
        if (m_inputs.at(i).shownName == shownName)
            return m_fields.at(i);
    return nullptr;
}

QString cRunArgumentsDialog::message() const
{
    // isHidden() reflects the label's own hide() and show(), so the message can be read even while
    // the dialog is not on screen.
    return m_message->isHidden() ? QString() : m_message->text();
}

void cRunArgumentsDialog::accept()
{
    // Stops at the first refused field, so one message is shown at a time, and the base accept()
    // that closes the dialog is reached when no field is refused.
    for (int i = 0; i < m_inputs.size(); ++i) {
        const QString error = RunUnit::argumentError(m_inputs.at(i), m_fields.at(i)->text().trimmed());
        if (error.isEmpty())
            continue;
        // The message names the parameter itself.
        m_message->setText(error);
        m_message->show();
        m_fields.at(i)->setFocus();
        m_fields.at(i)->selectAll();
        return;
    }
    m_message->hide();
    QDialog::accept();
}
