/*
 * Keeps the add buttons of the project tree open and its columns fitted to the viewport. Each
 * insertion reported by the model opens persistent editors in column 1 and then has the widths
 * measured again, with fitColumns() capping the name column. Clicks and newly added items leave as
 * itemActivated() with the item's ID, and the context menu leads to the delete and generate
 * requests, so the view itself changes nothing in the model. Selection is switched off: the
 * current index marks the open item, and drawRow() paints its row as selected.
 */
#include "cProjectView.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>

cProjectView::cProjectView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setIconSize(QSize(24, 24));
    setAnimated(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QTreeView::clicked, this, &cProjectView::indexActivated);
}

void cProjectView::setModel(QAbstractItemModel* newModel)
{
    QAbstractItemModel* old = model();
    // Setting the same model again keeps the connections as they are. Before a different one comes
    // in, the old model is disconnected, or its later insertions would still open editors here.
    if (old == newModel) {
        QTreeView::setModel(newModel);
        return;
    }
    if (old) {
        disconnect(old, &QAbstractItemModel::rowsInserted, this, &cProjectView::modelRowsInserted);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &cProjectView::modelRowsRemoved);
    }
    if (newModel) {
        connect(newModel, &QAbstractItemModel::rowsInserted, this, &cProjectView::modelRowsInserted);
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, &cProjectView::modelRowsRemoved);
    }
    QTreeView::setModel(newModel);
}

void cProjectView::resizeTreeToConnents()
{
    resizeColumnToContents(0);
    resizeColumnToContents(1);
    fitColumns();
}

int cProjectView::contentWidth() const
{
    return sizeHintForColumn(0) + sizeHintForColumn(1);
}

void cProjectView::fitColumns()
{
    // The "[+]" column stays in sight: names give way (elided) rather than push it under the
    // scroll bar or out of the dock.
    if (!isVisible() || !model())
        return;
    // The [+] column's own need, not its width: as the last column it stretches over whatever
    // the names left, which would keep them as narrow as they once were.
    const int room = viewport()->width() - qMax(sizeHintForColumn(1), header()->minimumSectionSize());
    // Names get what they need, up to the room left, but at least 60 pixels. With a viewport of
    // 300 and 30 for the buttons, room is 270: a hint of 400 gives 270 and a hint of 150 gives
    // 150. A viewport of 80 leaves 50, so the floor of 60 wins.
    const int width = qMax(60, qMin(sizeHintForColumn(0), room));
    if (columnWidth(0) != width)
        setColumnWidth(0, width);
}

void cProjectView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    fitColumns();
}

void cProjectView::itemAdded(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Changing the current index from code emits no clicked(), so the activation has to be
    // signalled separately below.
    setCurrentIndex(index);
    expand(index);
    emit itemActivated(index.data(IdRole).toString());
}

void cProjectView::modelRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Both ends of the range are inclusive. A parent without a second column gives an invalid
    // cell, which is skipped.
    for (int row = first; row <= last; ++row) {
        const QModelIndex cell = model()->index(row, 1, parent);
        if (cell.isValid())
            openPersistentEditor(cell);
    }
    resizeTreeToConnents();
}

void cProjectView::modelRowsRemoved(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex cell = model()->index(row, 1, parent);
        if (cell.isValid())
            closePersistentEditor(cell);
    }
    resizeTreeToConnents();
}

void cProjectView::indexActivated(const QModelIndex& index)
{
    if (index.isValid())
        emit itemActivated(index.data(IdRole).toString());
}

void cProjectView::deleteItem()
{
    qDebug() << "Delete request:" << currentIndex().data(IdRole).toString();
    emit deleteItemRequest(currentIndex());
}

void cProjectView::generateItem()
{
    qDebug() << "Generate request:" << currentIndex().data(IdRole).toString();
    emit generateItemRequest(currentIndex());
}

void cProjectView::contextMenuEvent(QContextMenuEvent* event)
{
    // The event reaches a scroll area in viewport coordinates, hence indexAt() without mapping
    // here and the viewport's mapToGlobal() for the menu.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const bool generatable = index.data(GeneratableRole).toBool();
    const bool deletable = cProjectModel::isDeletable(index);
    qDebug() << index.data(Qt::DisplayRole).toString() << "isG" << (generatable ? "true" : "false")
             << "isD" << (deletable ? "true" : "false");
    if (!generatable && !deletable)
        return;

    QMenu menu(this);
    if (generatable)
        menu.addAction(tr("Экспортировать"), this, &cProjectView::generateItem);
    if (deletable)
        menu.addAction(tr("Удалить"), this, &cProjectView::deleteItem);
    menu.exec(viewport()->mapToGlobal(event->pos()));
}

void cProjectView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QModelIndex current = currentIndex();
    // Row and parent are compared, not the indexes themselves, because the current index may lie
    // in the other column. The row number alone would also match rows under other parents.
    if (current.isValid() && index.row() == current.row() && index.parent() == current.parent()) {
        QStyleOptionViewItem highlighted = option;
        highlighted.state |= QStyle::State_Selected;
        QTreeView::drawRow(painter, highlighted, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

void cProjectView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Both whole rows change their look, not only the cells Qt repaints for focus.
    viewport()->update();
}
