#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// Turns every add-button cell of the project tree into a square "[+]" tool button
// and translates a press into the add request of the button's section.
class cProjectDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit cProjectDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

signals:
    void addClassRequest(QPersistentModelIndex ind);
    void addFunctionRequest(QPersistentModelIndex ind);
    void addGlobalVarRequest(QPersistentModelIndex ind);
    void addClassMethodRequest(QPersistentModelIndex ind);
    void addClassInsertionRequest(QPersistentModelIndex ind);
    void addProgramRequest(QPersistentModelIndex ind);
    // The user typed a new name into the tree's name cell; nothing is written yet.
    void renameRequested(QPersistentModelIndex ind, QString name);

public slots:
    void addBtnPressed();
};
