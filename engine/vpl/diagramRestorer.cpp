#include "diagramRestorer.h"
#include "algTree.h"

#include <QDataStream>
#include <QIODevice>
#include <QSignalBlocker>

#include <memory>

namespace vpl {

using namespace tree;

namespace {

// Our own bytes, written by snapshot() in this process: read as the writer wrote them, children
// packed down their columns as the loader does. An element of an unknown kind keeps its columns
// as bytes, as the loader left them.
cAlgItem* readItem(QDataStream& in, int depth, int* items)
{
    qint32 kind = 0;
    in >> kind;
    const bool unknown = isUnknownKind(kind);
    if (in.status() != QDataStream::Ok || depth > cAlgModel::maxNesting || ((kind < ENTRY || kind > INSERTION) && !unknown))
        return nullptr;
    std::unique_ptr<cAlgItem> item(new cAlgItem(kind));
    item->read(in);
    ++*items;
    QIODevice* device = in.device();
    const qint64 columnsBegin = device->pos();
    const int itemsBefore = *items;
    for (;;) {
        const qint64 columnsEnd = device->pos();
        qint8 marker = 0;
        in >> marker;
        if (in.status() != QDataStream::Ok)
            return nullptr;
        if (marker == ITEM_END) {
            if (unknown && item->hasChildren()) {
                item->removeColumns(0, item->columnCount());
                device->seek(columnsBegin);
                item->keepColumns(device->read(columnsEnd - columnsBegin), *items - itemsBefore);
                device->seek(columnsEnd + 1);
            }
            break;
        }
        if (marker != COLUMN_BEGIN)
            return nullptr;
        QList<QStandardItem*> cells;
        for (;;) {
            in >> marker;
            if (in.status() != QDataStream::Ok || (marker != COLUMN_END && marker != ITEM_BEGIN)) {
                qDeleteAll(cells);
                return nullptr;
            }
            if (marker == COLUMN_END)
                break;
            cAlgItem* child = readItem(in, depth + 1, items);
            if (!child) {
                qDeleteAll(cells);
                return nullptr;
            }
            cells.append(child);
        }
        if (cells.isEmpty())
            item->insertColumns(item->columnCount(), 1);
        else
            item->appendColumn(cells);
    }
    return item.release();
}

cAlgItem* readRecord(const QByteArray& record)
{
    QDataStream in(record);
    in.setVersion(diagramStreamVersion);
    qint8 marker = 0;
    in >> marker;
    if (marker != ITEM_BEGIN)
        return nullptr;
    int items = 0;
    cAlgItem* item = readItem(in, 1, &items);
    if (item && !in.atEnd()) {
        delete item;
        return nullptr;
    }
    return item;
}

// The cells read into a table of rows x columns (cells outside it are refused); null entries are empty cells.
bool readCells(const QVector<cAlgModel::RecordCell>& cells, int rows, int columns, QVector<QStandardItem*>& table)
{
    table.fill(nullptr, rows * columns);
    for (const cAlgModel::RecordCell& cell : cells) {
        QStandardItem*& slot = table[cell.row * columns + cell.column];
        cAlgItem* item = cell.row >= 0 && cell.row < rows && cell.column >= 0 && cell.column < columns && !slot
                             ? readRecord(cell.record)
                             : nullptr;
        if (!item) {
            qDeleteAll(table);
            table.clear();
            return false;
        }
        slot = item;
    }
    return true;
}

} // namespace

bool DiagramRestorer::replaceLines(QStandardItem* parent, Qt::Orientation lines, int first, int count, int newCount,
                             const QVector<cAlgModel::RecordCell>& cells)
{
    if (!parent || (parent != m_model.invisibleRootItem() && parent->model() != &m_model))
        return false;
    const bool rows = lines == Qt::Vertical;
    const int have = rows ? parent->rowCount() : parent->columnCount();
    const int across = rows ? parent->columnCount() : parent->rowCount();
    if (first < 0 || count < 0 || newCount < 0 || first + count > have)
        return false;
    QVector<QStandardItem*> table;
    if (!readCells(cells, rows ? newCount : across, rows ? across : newCount, table))
        return false;
    emit m_model.closeEverything();
    if (count > 0) {
        for (int line = first; line < first + count; ++line) {
            for (int i = 0; i < across; ++i) {
                if (QStandardItem* gone = rows ? parent->child(line, i) : parent->child(i, line))
                    m_model.detach(gone);
            }
        }
        if (rows)
            parent->removeRows(first, count);
        else
            parent->removeColumns(first, count);
    }
    // Whole lines, so that the views hear of them as insertions. (Qt's insertRows taking a list
    // of items does not give their children the model; insertRow does.)
    for (int line = 0; line < newCount; ++line) {
        QList<QStandardItem*> cellsOfLine;
        for (int i = 0; i < across; ++i)
            cellsOfLine.append(rows ? table.at(line * across + i) : table.at(i * newCount + line));
        if (rows)
            parent->insertRow(first + line, cellsOfLine);
        else
            parent->insertColumn(first + line, cellsOfLine);
    }
    return true;
}

bool DiagramRestorer::replaceTable(QStandardItem* parent, int rows, int columns, const QVector<cAlgModel::RecordCell>& cells)
{
    if (!parent || (parent != m_model.invisibleRootItem() && parent->model() != &m_model) || rows < 0 || columns < 0)
        return false;
    QVector<QStandardItem*> table;
    if (!readCells(cells, rows, columns, table))
        return false;
    emit m_model.closeEverything();
    if (parent == m_model.invisibleRootItem()) {
        // The whole diagram: the views start afresh, as after loading. Clearing makes a new root.
        m_model.clearTree();
        parent = m_model.invisibleRootItem();
    } else {
        for (int r = 0; r < parent->rowCount(); ++r) {
            for (int c = 0; c < parent->columnCount(); ++c) {
                if (QStandardItem* gone = parent->child(r, c))
                    m_model.detach(gone);
            }
        }
        parent->removeRows(0, parent->rowCount());
        parent->setColumnCount(0);
    }
    parent->setColumnCount(columns);
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem*> cellsOfRow;
        for (int c = 0; c < columns; ++c)
            cellsOfRow.append(table.at(r * columns + c));
        parent->insertRow(r, cellsOfRow);
    }
    return true;
}

bool DiagramRestorer::restoreItemData(QStandardItem* item, const QByteArray& data)
{
    if (!alg(item) || item->model() != &m_model)
        return false;
    {
        // Read aside first: a record that does not read whole leaves the item as it is.
        cAlgItem probe(item->type());
        QDataStream in(data);
        in.setVersion(diagramStreamVersion);
        probe.read(in);
        if (in.status() != QDataStream::Ok || !in.atEnd())
            return false;
    }
    // A popup still open on the item would write its old value back over the one put back.
    emit m_model.closeEverything();
    QDataStream in(data);
    in.setVersion(diagramStreamVersion);
    {
        // The record replaces every value at once; the views hear of it once, below.
        const QSignalBlocker blocker(&m_model);
        item->read(in);
    }
    // Straight to the views: the model's own reaction to an edited branch would rename its
    // addresses, which are put back as they were by their own records.
    const QModelIndex index = item->index();
    emit m_model.dataChanged(index, index);
    return true;
}

} // namespace vpl
