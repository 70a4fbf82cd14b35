#pragma once

#include "vpl/cAlgModel.h"

#include <QByteArray>
#include <QPair>
#include <QVector>

// What one edit changed in a diagram: the smallest parts in which the diagram written before it
// and the one written after it differ (an item's own data, a run of rows or columns of a table, a
// whole table), each with both versions. Putting one side's parts back into the model showing
// the other side gives exactly that side's bytes, and costs what the edit changed, not the size
// of the diagram.
class cDiagramChange
{
public:
    // A diagram as written by snapshot(), with the span of every item.
    struct Written
    {
        QByteArray bytes;
        QVector<vpl::cAlgModel::ItemSpan> spans;
    };
    static Written write(vpl::cAlgModel* model);
    // The writing of a model that has just read these bytes, without writing it: the spans are
    // found in the bytes and each checked against the model's item. False when the model holds
    // other items than the bytes, or its trace saw a change since it read them.
    static bool readBack(vpl::cAlgModel* model, const QByteArray& bytes, Written& written);

    // The parts that differ; none when the two differ in the items' numbers alone, which every
    // writing gives afresh.
    static cDiagramChange between(const Written& before, const Written& after);
    // What the model's edits since `written` was brought up to date changed, found in the
    // subtrees they touched alone (the model traces them); `written` is brought up to date the
    // same way. The same parts as between() the writings before and after, at the cost of the
    // subtrees touched.
    static cDiagramChange recorded(vpl::cAlgModel* model, Written& written);
    // The same bringing up to date alone, after the model's changes were parts put back; false,
    // changing nothing, when the subtrees touched are so large that rewritten() costs less.
    static bool followed(vpl::cAlgModel* model, Written& written);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // Bytes the change holds.
    qint64 size() const;
    // Puts the parts of after (or of before) into the model, which shows the other side. False,
    // with the model left as it was, when the model is not as that other side was.
    bool apply(vpl::cAlgModel* model, bool toAfter) const;
    // What writing the model would give (the items' numbers apart) after apply() put the side in,
    // made from the writing of the other side and the parts, without writing the model again.
    Written rewritten(vpl::cAlgModel* model, const Written& other, bool toAfter) const;

private:
    using Path = QVector<QPair<int, int>>; // (row, column) of each item from the top down
    enum class PartKind { Data, Rows, Columns, Table };

    struct Side
    {
        int rows = 0; // the item's whole table on this side
        int columns = 0;
        int count = 0; // lines of the run (Rows, Columns)
        QVector<vpl::cAlgModel::RecordCell> cells; // cells of the run or the table
        QByteArray data; // the item's data record (Data)
    };

    struct Part
    {
        PartKind kind = PartKind::Data;
        Path path;
        int itemKind = 0; // of the item at the path; 0 for the invisible root
        int first = 0;    // first line of the run
        Side before;
        Side after;
    };

    class Finder;
    class Writer;

    static cDiagramChange traced(vpl::cAlgModel* model, Written& written, bool findParts, bool* done);

    bool fits(vpl::cAlgModel* model, const Part& part, const Side& from) const;

    QVector<Part> m_parts;
};
