// The diagram byte format: writing and guarded reading.
#include "cAlgModel.h"
#include "algTree.h"
#include "itemDataCheck.h"
#include "loadReport.h"

#include <QBuffer>
#include <QDataStream>

namespace vpl {

namespace {

constexpr int streamVersion = 19; // QDataStream::Qt_5_12, the format of Qt 5.13 to 5.15

// Reads a diagram from bytes that may be cut off or hostile. Counts and lengths are checked against
// the bytes left before Qt's readers see them, the nesting is bounded, and so is the number of
// table cells (an empty column costs two bytes but a cell per row).
class DiagramReader
{
public:
    explicit DiagramReader(const QByteArray& bytes)
        : bytes(bytes)
        , buffer(&this->bytes)
        , cellBudget(2 * qint64(bytes.size()) + 64)
    {
        buffer.open(QIODevice::ReadOnly);
        stream.setDevice(&buffer);
        stream.setVersion(streamVersion);
    }

    bool atEnd() const { return buffer.pos() >= bytes.size(); }
    qint64 position() const { return buffer.pos(); }
    bool failed() const { return broken; }

    // Next marker byte; -1 at the end of the data.
    int marker()
    {
        if (atEnd())
            return -1;
        qint8 value;
        stream >> value;
        return value;
    }

    // An item record after its ITEM_BEGIN. Null when even the item's own data is not readable;
    // otherwise the item with whatever of its columns could be read.
    cAlgItem* item(int depth)
    {
        if (depth > cAlgModel::maxNesting || bytes.size() - buffer.pos() < 4) {
            broken = true;
            return nullptr;
        }
        qint32 kind;
        stream >> kind;
        // A kind this format does not have is damage; the record is still read to the end so that
        // what follows stays in step, but it is not kept: the model would write it back and the
        // next read would call the saved file damaged again.
        const bool known = kind >= ENTRY && kind <= INSERTION;
        if (!known)
            report.damaged = true;
        const qint64 start = buffer.pos();
        const ItemDataScan scan = scanItemData(bytes.constData() + start, bytes.size() - start);
        if (scan.length < 0) {
            broken = true;
            return nullptr;
        }
        auto* result = new cAlgItem(kind);
        bool whole;
        if (scan.refused.isEmpty()) {
            result->read(stream);
            whole = stream.status() == QDataStream::Ok && buffer.pos() == start + scan.length;
        } else {
            // Read the record without the values left out, then go on after the whole record.
            QDataStream kept(scan.kept);
            kept.setVersion(streamVersion);
            result->read(kept);
            whole = kept.status() == QDataStream::Ok && kept.atEnd() && buffer.seek(start + scan.length);
            report.add({false, scan.refused});
        }
        if (!whole) {
            delete result;
            broken = true;
            return nullptr;
        }
        qint64 children = 0;
        while (!broken) {
            const int next = marker();
            if (next < 0) {
                broken = true;
                break;
            }
            if (next != COLUMN_BEGIN) {
                if (next != ITEM_END)
                    report.damaged = true;
                break;
            }
            column(result, depth, children);
        }
        if (!known) {
            delete result;
            return nullptr;
        }
        return result;
    }

    // Whatever did not follow the format, including an early end.
    LoadReport result() const
    {
        LoadReport r = report;
        r.damaged = r.damaged || broken;
        return r;
    }
    void markDamaged() { report.damaged = true; }

private:
    void column(cAlgItem* owner, int depth, qint64& children)
    {
        QList<QStandardItem*> cells;
        for (;;) {
            const int next = marker();
            if (next < 0) {
                broken = true;
                break;
            }
            if (next == COLUMN_END)
                break;
            if (next != ITEM_BEGIN) {
                report.damaged = true;
                continue;
            }
            if (cAlgItem* child = item(depth + 1))
                cells.append(child);
            if (broken)
                break;
        }
        const qint64 rows = qMax<qint64>(owner->rowCount(), cells.size());
        const qint64 tableCells = rows * (owner->columnCount() + 1);
        const qint64 added = tableCells - qint64(owner->rowCount()) * owner->columnCount();
        children += cells.size();
        // A diagram's tables are dense (a fork's shorter column at most halves it); a sparse table
        // would only make every later column operation slow.
        if (added > cellBudget || tableCells > 2 * children + 64) {
            qDeleteAll(cells);
            broken = true;
            return;
        }
        cellBudget -= added;
        if (cells.isEmpty())
            owner->insertColumns(owner->columnCount(), 1);
        else
            owner->appendColumn(cells);
    }

    QByteArray bytes;
    QBuffer buffer;
    QDataStream stream;
    qint64 cellBudget;
    bool broken = false;
    LoadReport report;
};

} // namespace

void cAlgModel::writeItem(QDataStream& stream, QStandardItem* item, QVector<ItemSpan>* spans, int parent)
{
    item->setData(serialCounter++, SerialRole);
    QIODevice* device = stream.device();
    int self = -1;
    if (spans) {
        ItemSpan span;
        span.parent = parent;
        span.row = item->row();
        span.column = item->column();
        span.rows = item->rowCount();
        span.columns = item->columnCount();
        span.kind = item->type();
        span.begin = device->pos();
        self = spans->size();
        spans->append(span);
    }
    stream << qint8(ITEM_BEGIN) << qint32(item->type());
    if (spans)
        (*spans)[self].dataBegin = device->pos();
    item->write(stream);
    if (spans)
        (*spans)[self].dataEnd = device->pos();
    if (item->hasChildren()) {
        const int rows = item->rowCount();
        for (int c = 0; c < item->columnCount(); ++c) {
            stream << qint8(COLUMN_BEGIN);
            for (int r = 0; r < rows; ++r)
                if (QStandardItem* child = item->child(r, c))
                    writeItem(stream, child, spans, self);
            stream << qint8(COLUMN_END);
        }
    }
    stream << qint8(ITEM_END);
    if (spans)
        (*spans)[self].end = device->pos();
}

void cAlgModel::save(QDataStream& stream)
{
    emit closeEverything();
    write(stream);
}

QByteArray cAlgModel::snapshot()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

QByteArray cAlgModel::snapshot(QVector<ItemSpan>& spans)
{
    spans.clear();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream, &spans);
    return bytes;
}

void cAlgModel::write(QDataStream& stream, QVector<ItemSpan>* spans)
{
    // Numbering the items is bookkeeping of the format, not an edit: nobody is told.
    const QSignalBlocker blocker(this);
    serialCounter = 0;
    stream.setVersion(streamVersion);
    QStandardItem* root = invisibleRootItem();
    if (spans) {
        ItemSpan span;
        span.rows = root->rowCount();
        span.columns = root->columnCount();
        span.begin = stream.device()->pos();
        spans->append(span);
    }
    stream << qint8(MODEL_BEGIN);
    root->setData(serialCounter++, SerialRole);
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (QStandardItem* top = root->child(r, c))
                writeItem(stream, top, spans, spans ? 0 : -1);
    stream << qint8(MODEL_END);
    if (spans)
        (*spans)[0].end = stream.device()->pos();
}

void cAlgModel::load(QDataStream& stream)
{
    emit closeEverything();
    clearTree();
    lastLoad = LoadReport();
    QIODevice* device = stream.device();
    if (!device) {
        lastLoad.damaged = true;
        return;
    }
    const qint64 start = device->isSequential() ? 0 : device->pos();
    DiagramReader reader(device->readAll());
    // Leave the caller's stream just after the diagram, as a reader of the stream itself would.
    auto rewind = [&] {
        if (!device->isSequential())
            device->seek(start + reader.position());
    };
    if (reader.marker() != MODEL_BEGIN) {
        lastLoad.damaged = true;
        rewind();
        return;
    }
    QStandardItem* root = invisibleRootItem();
    bool ended = false;
    while (!reader.atEnd() && !reader.failed()) {
        const int next = reader.marker();
        if (next == MODEL_END) {
            ended = true;
            break;
        }
        if (next != ITEM_BEGIN) {
            reader.markDamaged();
            continue;
        }
        if (cAlgItem* top = reader.item(1))
            root->appendColumn({top});
    }
    if (!ended)
        reader.markDamaged();
    lastLoad = reader.result();
    rewind();
    normalizeAll();
    callReset();
}

} // namespace vpl
