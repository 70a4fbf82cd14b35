#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;

// The statement of a diagram element as the expression editor edits it.
struct ExpressionValue
{
    QString name;
    bool freeCode = false;
    QString code;
};

// Popup for the name, code and free-code flag of an element. It validates nothing;
// its owner fills it, shows it and reads value() on commit().
class cExpEditor : public QWidget
{
    Q_OBJECT

public:
    explicit cExpEditor(QWidget* parent = nullptr);

    ExpressionValue value() const;
    void setValue(const ExpressionValue& value);

signals:
    void commit();
    void cancel();

public slots:
    void okBtnPressed();
    void cancelBtnPressed();
    void decorateEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* nameEdit;
    QCheckBox* freeCodeBox;
    QPlainTextEdit* codeEdit;
};
