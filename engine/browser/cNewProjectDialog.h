#pragma once

#include "project/cProjectModel.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// Asks for the name, the type (project or library) and the target platforms of new work.
class cNewProjectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit cNewProjectDialog(QWidget* parent = nullptr);

    cProjectModel::ProjectType projectType() const;
    QString name() const;
    QStringList platforms() const; // ticked rows in list order

public slots:
    void cbChecked();
    void nameEdited(const QString& name);
    void platformItemChanged(QListWidgetItem* item);

private:
    QRadioButton* projectRadio;
    QRadioButton* libraryRadio;
    QLineEdit* nameEdit;
    QListWidget* platformList;
    QPushButton* okButton;
    QString projectName;
    QString libraryName;
};
