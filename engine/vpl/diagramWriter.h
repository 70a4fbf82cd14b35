#pragma once

#include "cAlgModel.h"

#include <QVector>

class QDataStream;
class QStandardItem;

namespace vpl {

// Writes a diagram in its byte format: QDataStream version 19, the stream markers, QStandardItem's
// own data records. Every item is numbered in the order written (SerialRole), as the format
// records; the spans, when asked for, say where each item's record lies.
class DiagramWriter
{
public:
    DiagramWriter(QDataStream& stream, QVector<cAlgModel::ItemSpan>* spans);
    // The whole diagram below the model's invisible root.
    void write(QStandardItem* root);
    // One item's record with all it holds, numbered from firstSerial; the spans start with a
    // stand-in root holding the item alone, at (0, 0).
    void writeSubtree(QStandardItem* item, int firstSerial);

private:
    void writeItem(QStandardItem* item, int parent);

    QDataStream& m_stream;
    QVector<cAlgModel::ItemSpan>* m_spans;
    int m_serial = 0;
};

} // namespace vpl
