#pragma once

#include <QModelIndex>
#include <QString>
#include <QTreeView>

class QAbstractItemModel;
class QContextMenuEvent;

// The project tree: a click opens an item, new items are made current and opened,
// the context menu offers export and delete, column 1 keeps the "[+]" buttons alive.
class cProjectView : public QTreeView
{
    Q_OBJECT

public:
    explicit cProjectView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Width the shown rows need without eliding, both columns.
    int contentWidth() const;

signals:
    void itemActivated(QString id);
    void deleteItemRequest(QModelIndex index);
    void generateItemRequest(QModelIndex index);

public slots:
    void resizeTreeToConnents();
    void fitColumns();
    void itemAdded(const QModelIndex& index);
    void modelRowsInserted(const QModelIndex& parent, int first, int last);
    void modelRowsRemoved(const QModelIndex& parent, int first, int last);
    void indexActivated(const QModelIndex& index);
    void deleteItem();
    void generateItem();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Items are not selectable; the current one is painted as selected so that the item whose
    // editor is shown stands out.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
