#pragma once

#include <QWidget>

class QComboBox;

// Picks one type of the fixed type catalogue. The rest of the system stores and passes
// the short label; cTypeFor turns a short label into the C type the generator writes.
class cTypeSelector : public QWidget
{
    Q_OBJECT

public:
    explicit cTypeSelector(QWidget* parent = nullptr);

    QString currentType() const;
    void setType(const QString& shortLabel);

    static QString cTypeFor(const QString& shortLabel);

private:
    QComboBox* combo;
};
