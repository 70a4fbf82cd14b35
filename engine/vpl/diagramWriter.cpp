/*
 * Walks an item tree depth first, column by column, and streams each item as a begin marker, its
 * kind, its own data, its children and an end marker. Both entry points set the serial counter and
 * the stream version before they hand over to the recursive writeItem(). When spans are asked for,
 * the device position is sampled around each part of a record.
 */
#include "diagramWriter.h"
#include "algTree.h"

#include <QDataStream>
#include <QIODevice>

namespace vpl {

DiagramWriter::DiagramWriter(QDataStream& stream, QVector<cAlgModel::ItemSpan>* spans)
    : m_stream(stream)
    , m_spans(spans)
{
}

void DiagramWriter::write(QStandardItem* root)
{
    m_serial = 0;
    m_stream.setVersion(diagramStreamVersion);
    if (m_spans) {
        cAlgModel::ItemSpan span;
        span.rows = root->rowCount();
        span.columns = root->columnCount();
        span.begin = m_stream.device()->pos();
        m_spans->append(span);
    }
    m_stream << qint8(MODEL_BEGIN);
    root->setData(m_serial++, SerialRole);
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (QStandardItem* top = root->child(r, c))
                writeItem(top, m_spans ? 0 : -1);
    m_stream << qint8(MODEL_END);
    // The root's span is at 0 if the list came in empty; the parent number 0 given to the top
    // items counts on the same.
    if (m_spans)
        (*m_spans)[0].end = m_stream.device()->pos();
}

void DiagramWriter::writeSubtree(QStandardItem* item, int firstSerial)
{
    m_serial = firstSerial;
    m_stream.setVersion(diagramStreamVersion);
    if (m_spans) {
        cAlgModel::ItemSpan root;
        root.rows = 1;
        root.columns = 1;
        root.begin = m_stream.device()->pos();
        m_spans->append(root);
    }
    writeItem(item, m_spans ? 0 : -1);
    if (m_spans) {
        cAlgModel::ItemSpan& own = (*m_spans)[1];
        own.row = 0;
        own.column = 0;
        (*m_spans)[0].end = own.end;
    }
}

void DiagramWriter::writeItem(QStandardItem* item, int parent)
{
    item->setData(m_serial++, SerialRole);
    QIODevice* device = m_stream.device();
    int self = -1;
    if (m_spans) {
        cAlgModel::ItemSpan span;
        span.parent = parent;
        span.row = item->row();
        span.column = item->column();
        span.rows = item->rowCount();
        span.columns = item->columnCount();
        span.kind = item->type();
        span.begin = device->pos();
        // Kept as an index, not a reference: the children append to the same vector, which may
        // move its storage.
        self = m_spans->size();
        m_spans->append(span);
    }
    m_stream << qint8(ITEM_BEGIN) << qint32(item->type());
    if (m_spans)
        (*m_spans)[self].dataBegin = device->pos();
    item->write(m_stream);
    if (m_spans)
        (*m_spans)[self].dataEnd = device->pos();
    const cAlgItem* element = tree::alg(item);
    if (element && !element->keptColumns().isEmpty()) {
        // Kept columns go out as the bytes they are, without a walk, so the serial jumps over the
        // items in them and the numbering of what follows stays right.
        m_stream.writeRawData(element->keptColumns().constData(), element->keptColumns().size());
        m_serial += element->keptItems();
    } else if (item->hasChildren()) {
        const int rows = item->rowCount();
        for (int c = 0; c < item->columnCount(); ++c) {
            m_stream << qint8(COLUMN_BEGIN);
            for (int r = 0; r < rows; ++r)
                if (QStandardItem* child = item->child(r, c))
                    writeItem(child, self);
            m_stream << qint8(COLUMN_END);
        }
    }
    m_stream << qint8(ITEM_END);
    if (m_spans)
        (*m_spans)[self].end = device->pos();
}

} // namespace vpl
