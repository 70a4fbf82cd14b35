#pragma once

#include <QColor>
#include <QHash>
#include <QPersistentModelIndex>
#include <QString>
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
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // What results say of an item (its tests, say): a dot at the right of its name and a line
    // added to its tool tip. By item ID; the tree's data is not touched.
    struct ItemMark
    {
        QColor color; // no dot when invalid
        QString note;
    };
    void setItemMarks(const QHash<QString, ItemMark>& marks);
    ItemMark itemMark(const QString& id) const { return m_marks.value(id); }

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

private:
    QHash<QString, ItemMark> m_marks;
};
