#include "diagramReader.h"
#include "cAlgModel.h"
#include "itemDataCheck.h"

namespace vpl {

DiagramReader::DiagramReader(const QByteArray& bytes)
    : m_bytes(bytes)
    , m_buffer(&m_bytes)
    , m_cellBudget(2 * qint64(bytes.size()) + 64)
{
    m_buffer.open(QIODevice::ReadOnly);
    m_stream.setDevice(&m_buffer);
    m_stream.setVersion(diagramStreamVersion);
}

bool DiagramReader::readInto(QStandardItem* root)
{
    if (marker() != MODEL_BEGIN) {
        damage();
        return false;
    }
    bool ended = false;
    while (!atEnd() && !m_broken) {
        const int next = marker();
        if (next == MODEL_END) {
            ended = true;
            break;
        }
        if (next != ITEM_BEGIN) {
            damage();
            continue;
        }
        if (cAlgItem* top = item(1))
            root->appendColumn({top});
    }
    if (!ended)
        damage();
    return true;
}

LoadReport DiagramReader::result() const
{
    LoadReport r = m_report;
    r.damaged = r.damaged || m_broken;
    return r;
}

// Next marker byte; -1 at the end of the data.
int DiagramReader::marker()
{
    if (atEnd())
        return -1;
    qint8 value;
    m_stream >> value;
    return value;
}

// An item record after its ITEM_BEGIN. Null when even the item's own data is not readable;
// otherwise the item with whatever of its columns could be read.
cAlgItem* DiagramReader::item(int depth)
{
    if (depth > cAlgModel::maxNesting || m_bytes.size() - m_buffer.pos() < 4) {
        m_broken = true;
        return nullptr;
    }
    qint32 kind;
    m_stream >> kind;
    // A kind neither of this version nor one a later version may add is damage; the record is
    // still read to the end so that what follows stays in step, but it is not kept: the model
    // would write it back and the next read would call the saved file damaged again.
    const bool unknown = isUnknownKind(kind);
    const bool known = (kind >= ENTRY && kind <= INSERTION) || unknown;
    if (!known)
        damage();
    const qint64 start = m_buffer.pos();
    const ItemDataScan scan = scanItemData(m_bytes.constData() + start, m_bytes.size() - start);
    if (scan.length < 0) {
        m_broken = true;
        return nullptr;
    }
    auto* result = new cAlgItem(kind);
    if (!readOwnData(result, start, scan)) {
        delete result;
        m_broken = true;
        return nullptr;
    }
    ++m_itemsRead;
    if (unknown && m_keptDepth == 0)
        ++m_report.unknownElements;
    const qint64 columnsBegin = m_buffer.pos();
    qint64 columnsEnd = columnsBegin;
    const int itemsBefore = m_itemsRead;
    const int damagesBefore = m_damages;
    if (unknown)
        ++m_keptDepth;
    qint64 children = 0;
    while (!m_broken) {
        columnsEnd = m_buffer.pos();
        const int next = marker();
        if (next < 0) {
            m_broken = true;
            break;
        }
        if (next != COLUMN_BEGIN) {
            if (next != ITEM_END)
                damage();
            break;
        }
        column(result, depth, children);
    }
    if (unknown)
        --m_keptDepth;
    if (!known) {
        delete result;
        return nullptr;
    }
    if (unknown && result->hasChildren()) {
        // The columns were read only to find where they end and that they are whole; they stay
        // the bytes they were. Damaged ones go, so that what is saved reads back whole.
        result->removeColumns(0, result->columnCount());
        if (!m_broken && m_damages == damagesBefore)
            result->keepColumns(m_bytes.mid(int(columnsBegin), int(columnsEnd - columnsBegin)), m_itemsRead - itemsBefore);
    }
    return result;
}

void DiagramReader::damage()
{
    m_report.damaged = true;
    ++m_damages;
}

// The item's data record as scanned from start; false when it does not read whole.
bool DiagramReader::readOwnData(cAlgItem* item, qint64 start, const ItemDataScan& scan)
{
    if (scan.refused.isEmpty()) {
        item->read(m_stream);
        return m_stream.status() == QDataStream::Ok && m_buffer.pos() == start + scan.length;
    }
    // Read the record without the values left out, then go on after the whole record.
    QDataStream kept(scan.kept);
    kept.setVersion(diagramStreamVersion);
    item->read(kept);
    const bool whole = kept.status() == QDataStream::Ok && kept.atEnd() && m_buffer.seek(start + scan.length);
    m_report.add({false, scan.refused});
    return whole;
}

void DiagramReader::column(cAlgItem* owner, int depth, qint64& children)
{
    QList<QStandardItem*> cells;
    for (;;) {
        const int next = marker();
        if (next < 0) {
            m_broken = true;
            break;
        }
        if (next == COLUMN_END)
            break;
        if (next != ITEM_BEGIN) {
            damage();
            continue;
        }
        if (cAlgItem* child = item(depth + 1))
            cells.append(child);
        if (m_broken)
            break;
    }
    const qint64 rows = qMax<qint64>(owner->rowCount(), cells.size());
    const qint64 tableCells = rows * (owner->columnCount() + 1);
    const qint64 added = tableCells - qint64(owner->rowCount()) * owner->columnCount();
    children += cells.size();
    // A diagram's tables are dense (a fork's shorter column at most halves it); a sparse table
    // would only make every later column operation slow.
    if (added > m_cellBudget || tableCells > 2 * children + 64) {
        qDeleteAll(cells);
        m_broken = true;
        return;
    }
    m_cellBudget -= added;
    if (cells.isEmpty())
        owner->insertColumns(owner->columnCount(), 1);
    else
        owner->appendColumn(cells);
}

} // namespace vpl
