#pragma once

#include "loadReport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

class QStandardItem;

namespace vpl {

class cAlgItem;
struct ItemDataScan;

// Reads a diagram from bytes that may be cut off or hostile. Counts and lengths are checked against
// the bytes left before Qt's readers see them, the nesting is bounded, and so is the number of
// table cells (an empty column costs two bytes but a cell per row).
class DiagramReader
{
public:
    explicit DiagramReader(const QByteArray& bytes);

    // The diagram's top-level items, appended to root as columns. False when the bytes do not
    // start a diagram at all. Reading stops at the first break of the format; every item whose own
    // data was read whole stays.
    bool readInto(QStandardItem* root);
    // Whatever did not follow the format, including an early end.
    LoadReport result() const;
    // Bytes read so far, up to just after the diagram when it was whole.
    qint64 position() const { return m_buffer.pos(); }

private:
    bool atEnd() const { return m_buffer.pos() >= m_bytes.size(); }
    int marker();
    cAlgItem* item(int depth);
    bool readOwnData(cAlgItem* item, qint64 start, const ItemDataScan& scan);
    void column(cAlgItem* owner, int depth, qint64& children);
    void damage();

    QByteArray m_bytes;
    QBuffer m_buffer;
    QDataStream m_stream;
    qint64 m_cellBudget;
    bool m_broken = false;
    int m_damages = 0;
    int m_itemsRead = 0;
    // Inside the columns of an element of an unknown kind: what is read there is only measured.
    int m_keptDepth = 0;
    LoadReport m_report;
};

} // namespace vpl
