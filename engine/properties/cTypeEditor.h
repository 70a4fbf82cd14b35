#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;

// A variable group as the type editor edits it: its name and the position of its
// category in the popup's list (-1 when none is chosen).
struct TypeValue
{
    QString name;
    int index = -1;
};

// Popup for the name and category of a variable group. In class mode it also offers
// the class and global categories.
class cTypeEditor : public QWidget
{
    Q_OBJECT

public:
    explicit cTypeEditor(QWidget* parent = nullptr, bool classMode = false);

    TypeValue value() const;
    void setValue(const TypeValue& value);
    void setValue(const QString& name, int index);

signals:
    void commit();
    void cancel();

public slots:
    void okBtnPressed();
    void cancelBtnPressed();

private:
    QLineEdit* nameEdit;
    QComboBox* categoryBox;
};
