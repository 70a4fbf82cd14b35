/*
 * Finds what differs between two writings of a diagram as a list of parts, and puts those parts
 * back into the model in either direction. A writing is the serialized bytes with one span per
 * item, in the order written, span 0 standing for the invisible root. Comparison runs through
 * Tables and Finder, on two whole writings or, in traced, on the touched items alone, after which
 * the stored writing is patched to match. Going back or forth takes apply first, which changes the
 * model, and then rewritten, which builds the matching bytes by walking the model already changed.
 * Where a shortcut does not hold, the code writes the whole model or returns false and leaves that
 * to the caller.
 */
#include "cDiagramChange.h"

#include "writtenSpans.h"

#include "vpl/itemDataCheck.h"

#include <QtEndian>

#include <algorithm>

#include <cstring>

using vpl::cAlgModel;

namespace {

// The items of one writing as tables of span numbers (row by row, -1 for an empty cell).
struct Tables
{
    // Keeps references to the bytes and the spans, so the writing has to outlive the tables and
    // stay unchanged while they are used.
    explicit Tables(const cDiagramChange::Written& written)
        : bytes(written.bytes)
        , spans(written.spans)
        , cells(written.spans.size())
    {
        for (int i = 0; i < spans.size(); ++i)
            cells[i].fill(-1, spans.at(i).rows * spans.at(i).columns);
        // Span 0 is the root and has no parent, so placing starts at 1.
        for (int i = 1; i < spans.size(); ++i) {
            const cAlgModel::ItemSpan& span = spans.at(i);
            const cAlgModel::ItemSpan& parent = spans.at(span.parent);
            // A cell at row 1, column 2 of a three-column table lands in slot 1 * 3 + 2 = 5. The
            // column is checked as well as the row because a column too large would land in a slot
            // of the next row.
            if (span.row < parent.rows && span.column < parent.columns)
                cells[span.parent][span.row * parent.columns + span.column] = i;
        }
    }

    int cell(int item, int row, int column) const
    {
        return cells.at(item).at(row * spans.at(item).columns + column);
    }
    // The whole record from its begin mark to its end mark, children included; data() gives just
    // the item's own data.
    QByteArray record(int item) const
    {
        const cAlgModel::ItemSpan& span = spans.at(item);
        return bytes.mid(int(span.begin), int(span.end - span.begin));
    }
    QByteArray data(int item) const
    {
        const cAlgModel::ItemSpan& span = spans.at(item);
        return bytes.mid(int(span.dataBegin), int(span.dataEnd - span.dataBegin));
    }

    const QByteArray& bytes;
    const QVector<cAlgModel::ItemSpan>& spans;
    QVector<QVector<int>> cells;
};

// Every writing numbers the items afresh: two data records that differ in the number alone are equal.
bool sameData(const Tables& a, int i, const Tables& b, int j)
{
    const cAlgModel::ItemSpan& x = a.spans.at(i);
    const cAlgModel::ItemSpan& y = b.spans.at(j);
    const char* p = a.bytes.constData() + x.dataBegin;
    const char* q = b.bytes.constData() + y.dataBegin;
    const qint64 m = x.dataEnd - x.dataBegin;
    const qint64 n = y.dataEnd - y.dataBegin;
    // Cheap way out for identical bytes; below this the records can still be equal apart from the
    // number.
    if (m == n && memcmp(p, q, size_t(m)) == 0)
        return true;
    const vpl::RoleEntry s = vpl::findRoleEntry(p, m, vpl::SerialRole);
    const vpl::RoleEntry t = vpl::findRoleEntry(q, n, vpl::SerialRole);
    // Both number entries must start at the same offset and leave tails of the same length. With
    // entries at bytes 10 to 20 of two 40-byte records, bytes 0 to 10 and 20 to 40 are compared.
    // Records that differ and lack a number on either side count as different.
    if (s.begin < 0 || t.begin < 0 || s.begin != t.begin || m - s.end != n - t.end)
        return false;
    return memcmp(p, q, size_t(s.begin)) == 0 && memcmp(p + s.end, q + t.end, size_t(m - s.end)) == 0;
}

// Equality of two subtrees apart from their numbers: kind and table size first, then the raw
// bytes, and only when those differ the data and the children one by one.
bool sameTree(const Tables& a, int i, const Tables& b, int j)
{
    const cAlgModel::ItemSpan& x = a.spans.at(i);
    const cAlgModel::ItemSpan& y = b.spans.at(j);
    if (x.kind != y.kind || x.rows != y.rows || x.columns != y.columns)
        return false;
    if (x.end - x.begin == y.end - y.begin
        && memcmp(a.bytes.constData() + x.begin, b.bytes.constData() + y.begin, size_t(x.end - x.begin)) == 0)
        return true;
    if (!sameData(a, i, b, j))
        return false;
    // Rows and columns are equal by now, so both tables have the same length and slot k is the
    // same cell in each.
    const QVector<int>& left = a.cells.at(i);
    const QVector<int>& right = b.cells.at(j);
    for (int k = 0; k < left.size(); ++k) {
        if ((left.at(k) < 0) != (right.at(k) < 0))
            return false;
        if (left.at(k) >= 0 && !sameTree(a, left.at(k), b, right.at(k)))
            return false;
    }
    return true;
}

} // namespace

// Walks two writings side by side and appends a part for each difference. It goes down only
// through tables of equal size, so a part's path leads to the item both before and after the edit,
// and parts at different places do not shift each other.
class cDiagramChange::Finder
{
public:
    Finder(const Written& before, const Written& after, QVector<Part>& parts)
        : a(before)
        , b(after)
        , parts(parts)
    {
    }

    // Data and table are compared separately, so one item can give a data part and parts for its
    // table as well.
    void compare(int i, int j, const Path& path)
    {
        const cAlgModel::ItemSpan& x = a.spans.at(i);
        const cAlgModel::ItemSpan& y = b.spans.at(j);
        if (i > 0 && !sameData(a, i, b, j)) {
            Part part = start(PartKind::Data, path, x.kind);
            part.before.data = a.data(i);
            part.after.data = b.data(j);
            parts.append(part);
        }
        if (x.rows == y.rows && x.columns == y.columns) {
            for (int r = 0; r < x.rows; ++r)
                compareRow(i, j, r, path);
        } else if (x.columns == y.columns) {
            run(i, j, path, Qt::Vertical);
        } else if (x.rows == y.rows) {
            run(i, j, path, Qt::Horizontal);
        } else {
            // Rows and columns both changed in number, so there is no common direction to match
            // lines in; the whole table is kept for both sides.
            Part part = start(PartKind::Table, path, x.kind);
            part.before = side(a, i, 0, x.rows, Qt::Vertical);
            part.after = side(b, j, 0, y.rows, Qt::Vertical);
            parts.append(part);
        }
    }

private:
    Part start(PartKind kind, const Path& path, int itemKind) const
    {
        Part part;
        part.kind = kind;
        part.path = path;
        part.itemKind = itemKind;
        return part;
    }

    // Tables of one shape: a row whose cells keep their kinds is looked into cell by cell.
    void compareRow(int i, int j, int r, const Path& path)
    {
        const int columns = a.spans.at(i).columns;
        // The row stays shaped while each cell is empty on both sides or holds the same kind on
        // both. A cell that appears, vanishes or changes kind makes the whole row one part.
        bool shaped = true;
        for (int c = 0; c < columns && shaped; ++c) {
            const int p = a.cell(i, r, c);
            const int q = b.cell(j, r, c);
            shaped = (p < 0) == (q < 0) && (p < 0 || a.spans.at(p).kind == b.spans.at(q).kind);
        }
        if (!shaped) {
            Part part = start(PartKind::Rows, path, a.spans.at(i).kind);
            // One row gives way to one row, so a part made here leaves the rows below it in place.
            part.first = r;
            part.before = side(a, i, r, 1, Qt::Vertical);
            part.after = side(b, j, r, 1, Qt::Vertical);
            parts.append(part);
            return;
        }
        for (int c = 0; c < columns; ++c) {
            const int p = a.cell(i, r, c);
            const int q = b.cell(j, r, c);
            // Unchanged subtrees are passed over here; compare is entered only where something
            // below differs, with the cell added to the path.
            if (p >= 0 && !sameTree(a, p, b, q))
                compare(p, q, Path(path) << qMakePair(r, c));
        }
    }

    // The two line numbers may differ: at the tail of tables of 4 and 5 rows, row 3 of one is held
    // against row 4 of the other.
    bool sameLine(int i, int j, int lineA, int lineB, Qt::Orientation lines) const
    {
        // Taking the length of a line from one side is enough, because run is called only when the
        // other dimension is equal.
        const int across = lines == Qt::Vertical ? a.spans.at(i).columns : a.spans.at(i).rows;
        for (int k = 0; k < across; ++k) {
            const int p = lines == Qt::Vertical ? a.cell(i, lineA, k) : a.cell(i, k, lineA);
            const int q = lines == Qt::Vertical ? b.cell(j, lineB, k) : b.cell(j, k, lineB);
            if ((p < 0) != (q < 0) || (p >= 0 && !sameTree(a, p, b, q)))
                return false;
        }
        return true;
    }

    // Tables that gained or lost lines: what lies between the lines both share at the start and
    // at the end is the part.
    void run(int i, int j, const Path& path, Qt::Orientation lines)
    {
        const bool rows = lines == Qt::Vertical;
        const int m = rows ? a.spans.at(i).rows : a.spans.at(i).columns;
        const int n = rows ? b.spans.at(j).rows : b.spans.at(j).columns;
        // Example: rows A B C D become A B X C D. The head is 2 and the tail is 2, so the part
        // starts at 2 with no rows before and one row after.
        int head = 0;
        while (head < qMin(m, n) && sameLine(i, j, head, head, lines))
            ++head;
        // The head is taken off the limit so that no line counts twice. When A A becomes A A A,
        // the head is 2 and the tail must stay 0; a tail of 2 would give the before side a count
        // of -2.
        int tail = 0;
        while (tail < qMin(m, n) - head && sameLine(i, j, m - 1 - tail, n - 1 - tail, lines))
            ++tail;
        Part part = start(rows ? PartKind::Rows : PartKind::Columns, path, a.spans.at(i).kind);
        part.first = head;
        part.before = side(a, i, head, m - head - tail, lines);
        part.after = side(b, j, head, n - head - tail, lines);
        parts.append(part);
    }

    // The item's table on one side, with the cells of lines [first, first + count).
    Side side(const Tables& t, int item, int first, int count, Qt::Orientation lines) const
    {
        Side s;
        // Rows and columns are the size of the full table, which fits checks against the model;
        // count is just the number of lines kept.
        s.rows = t.spans.at(item).rows;
        s.columns = t.spans.at(item).columns;
        s.count = count;
        const bool rows = lines == Qt::Vertical;
        for (int line = first; line < first + count; ++line) {
            const int across = rows ? s.columns : s.rows;
            for (int k = 0; k < across; ++k) {
                const int cell = rows ? t.cell(item, line, k) : t.cell(item, k, line);
                // Empty cells are not recorded, so the number of cells is the number of filled
                // ones, which fits relies on.
                if (cell < 0)
                    continue;
                cAlgModel::RecordCell record;
                // Positions count from the first line kept: with rows kept from 3 on, a cell in
                // row 4 is recorded as row 1. The position across the line stays as it is.
                record.row = rows ? line - first : k;
                record.column = rows ? k : line - first;
                record.record = t.record(cell);
                s.cells.append(record);
            }
        }
        return s;
    }

    // These refer into the two writings given to the constructor, so both must live as long as the
    // finder.
    Tables a;
    Tables b;
    QVector<Part>& parts;
};

cDiagramChange::Written cDiagramChange::write(cAlgModel* model)
{
    Written written;
    written.bytes = model->snapshot(written.spans);
    return written;
}

cDiagramChange cDiagramChange::between(const Written& before, const Written& after)
{
    cDiagramChange change;
    // Without spans there is no tree to compare, so a side never written gives an empty change,
    // just as equal bytes do.
    if (before.bytes == after.bytes || before.spans.isEmpty() || after.spans.isEmpty())
        return change;
    Finder(before, after, change.m_parts).compare(0, 0, Path());
    return change;
}

namespace {

// QStandardItem::parent() gives null for a top item, so the invisible root is not part of the
// path. The walk goes upwards, hence the prepend to get the topmost step first.
writtenSpans::Path pathOf(QStandardItem* item)
{
    writtenSpans::Path path;
    for (; item; item = item->parent())
        path.prepend(qMakePair(item->row(), item->column()));
    return path;
}

} // namespace

// With no done flag, traced may not give up: it writes the whole model if it has to, and the
// writing is up to date on return.
cDiagramChange cDiagramChange::recorded(cAlgModel* model, Written& written)
{
    return traced(model, written, true, nullptr);
}

// Brings the writing up to date without looking for parts. False means that the writing was left
// as it was and the caller has to renew it.
bool cDiagramChange::followed(cAlgModel* model, Written& written)
{
    bool done = true;
    traced(model, written, false, &done);
    return done;
}

// Replaces only the touched items in the stored writing and, if asked, finds the parts within
// them. The writing is not altered before the last loop, so until then each way out still has the
// old state to compare with.
cDiagramChange cDiagramChange::traced(cAlgModel* model, Written& written, bool findParts, bool* done)
{
    bool whole = false;
    const QList<QStandardItem*> touched = model->takeTouched(&whole);
    // The way out when tracing does not hold: a caller with a done flag is told so and gets
    // nothing, the other gets a full writing compared with the old one.
    const auto everything = [&] {
        if (done) {
            *done = false;
            return cDiagramChange();
        }
        Written after = write(model);
        cDiagramChange change = between(written, after);
        written = std::move(after);
        return change;
    };
    if (whole || written.spans.isEmpty())
        return everything();
    // A touched item: its span in the old writing, its path, and its new writing on its own.
    struct Region
    {
        int span;
        Path path;
        Written fresh;
    };
    QVector<Region> regions;
    qint64 items = 0;
    for (QStandardItem* item : touched) {
        Region region{-1, pathOf(item), {}};
        region.span = writtenSpans::spanAt(written.spans, region.path);
        // Untouched tables above it keep it where it was; anything else is no change it traced.
        if (region.span < 0 || written.spans.at(region.span).kind != item->type())
            return everything();
        regions.append(std::move(region));
        // Counts the item with all spans below it. For a writing of 1000 spans, 25 such items are
        // still patched (25 * 40 = 1000), while 26 make a caller with a done flag do the work
        // itself.
        items += writtenSpans::afterSubtree(written.spans, regions.last().span) - regions.last().span;
    }
    // Writing an item costs some forty times copying its span: a large part of the diagram is
    // better put together from the parts by the caller.
    if (done && items * 40 > written.spans.size()) {
        *done = false;
        return cDiagramChange();
    }
    for (int i = 0; i < regions.size(); ++i) {
        Region& region = regions[i];
        QStandardItem* item = touched.at(i);
        // The item's present number is handed to the new writing; an item without one hands on 0.
        const QVariant serial = item->data(vpl::SerialRole);
        region.fresh.bytes = model->snapshotOf(item, region.fresh.spans, serial.isValid() ? serial.toInt() : 0);
    }
    cDiagramChange change;
    for (const Region& region : qAsConst(regions)) {
        if (!findParts)
            break;
        const Written before{written.bytes, writtenSpans::subtree(written.spans, region.span)};
        QVector<Part> parts;
        Finder(before, region.fresh, parts).compare(0, 0, Path());
        // The stand-in root's cell is the item: its place in the whole goes in front.
        for (Part& part : parts) {
            // An empty path means that the item's own cell differs, which cannot be told as a
            // change within the item. Parts gathered so far are dropped for a full comparison.
            if (part.path.isEmpty())
                return everything();
            part.path = region.path + part.path.mid(1);
            change.m_parts.append(std::move(part));
        }
    }
    // From the last record to the first, so that the spans still to be replaced stay where they are.
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.span > b.span; });
    for (const Region& region : qAsConst(regions))
        writtenSpans::replace(written.bytes, written.spans, region.span, region.fresh.bytes, region.fresh.spans);
    return change;
}

// Counts elements and their payload bytes, not the containers' own headers or spare room.
qint64 cDiagramChange::size() const
{
    qint64 total = 0;
    for (const Part& part : m_parts) {
        total += sizeof(Part) + part.path.size() * sizeof(QPair<int, int>);
        for (const Side* side : {&part.before, &part.after}) {
            total += side->data.size();
            for (const cAlgModel::RecordCell& cell : side->cells)
                total += sizeof(cell) + cell.record.size();
        }
    }
    return total;
}

// Whether the model still looks like the side to be replaced, judged by place, kind, table size
// and filled cells. The contents of the data are not compared.
bool cDiagramChange::fits(cAlgModel* model, const Part& part, const Side& from) const
{
    QStandardItem* item = model->invisibleRootItem();
    for (const auto& step : part.path) {
        item = item->child(step.first, step.second);
        if (!item)
            return false;
    }
    // The root is recorded with kind 0, so its own type() is not asked.
    if ((part.path.isEmpty() ? 0 : item->type()) != part.itemKind)
        return false;
    if (part.kind == PartKind::Data)
        return true;
    if (item->rowCount() != from.rows || item->columnCount() != from.columns)
        return false;
    // The cells given way to hold what that side held there.
    const bool columns = part.kind == PartKind::Columns;
    const int rowBase = part.kind == PartKind::Rows ? part.first : 0;
    const int columnBase = columns ? part.first : 0;
    const int rowCount = part.kind == PartKind::Rows ? from.count : from.rows;
    const int columnCount = columns ? from.count : from.columns;
    // The window covers only the lines that give way: a Rows part with first 2 and count 3 in a
    // table of four columns looks at rows 2 to 4, twelve cells. A Table part looks at all cells.
    int filled = 0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            filled += item->child(rowBase + r, columnBase + c) ? 1 : 0;
    // Equal counts here, and each recorded cell found below, together mean that no unrecorded item
    // would be lost in the replacement.
    if (filled != from.cells.size())
        return false;
    for (const cAlgModel::RecordCell& cell : from.cells) {
        const QStandardItem* there = item->child(rowBase + cell.row, columnBase + cell.column);
        // Byte 0 of a record is its begin mark; the kind follows as four big-endian bytes.
        const qint32 kind = qFromBigEndian<qint32>(cell.record.constData() + 1);
        if (!there || there->type() != kind)
            return false;
    }
    return true;
}

bool cDiagramChange::apply(cAlgModel* model, bool toAfter) const
{
    // Every part is checked before any is put back: a model that is not as expected stays whole.
    for (const Part& part : m_parts)
        if (!fits(model, part, toAfter ? part.before : part.after))
            return false;
    if (m_parts.isEmpty())
        return true;
    bool whole = true;
    // The parts never overlap and none moves another: the order does not matter.
    for (const Part& part : m_parts) {
        QStandardItem* item = model->invisibleRootItem();
        for (const auto& step : part.path)
            item = item->child(step.first, step.second);
        // From is what the model holds now, to is what it shall hold; toAfter swaps them between
        // redo and undo.
        const Side& from = toAfter ? part.before : part.after;
        const Side& to = toAfter ? part.after : part.before;
        switch (part.kind) {
        case PartKind::Data:
            // The call stands before "&& whole" so that the remaining parts are still put back
            // after one has failed; the other way round would skip them.
            whole = model->restoreItemData(item, to.data) && whole;
            break;
        case PartKind::Rows:
            whole = model->replaceLines(item, Qt::Vertical, part.first, from.count, to.count, to.cells) && whole;
            break;
        case PartKind::Columns:
            whole = model->replaceLines(item, Qt::Horizontal, part.first, from.count, to.count, to.cells) && whole;
            break;
        case PartKind::Table:
            whole = model->replaceTable(item, to.rows, to.columns, to.cells) && whole;
            break;
        }
    }
    // Called once, after the last part, and not at all for an empty change.
    model->finishRestore();
    return whole;
}

namespace {

// The spans of an item record as the writer would give them, the record starting at `at` of
// the bytes; returns the end of the record, or -1 when it is not whole.
qint64 recordSpans(const QByteArray& bytes, qint64 at, int parent, int row, int column,
                   QVector<cAlgModel::ItemSpan>& spans)
{
    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    // A record starts with one mark byte and four bytes of kind, so fewer than five bytes left
    // cannot be one.
    if (size - at < 5 || data[at] != vpl::ITEM_BEGIN)
        return -1;
    cAlgModel::ItemSpan span;
    span.parent = parent;
    span.row = row;
    span.column = column;
    span.kind = qFromBigEndian<qint32>(data + at + 1);
    span.begin = at;
    span.dataBegin = at + 5;
    const vpl::ItemDataScan scan = vpl::scanItemData(data + span.dataBegin, size - span.dataBegin);
    if (scan.length < 0)
        return -1;
    span.dataEnd = span.dataBegin + scan.length;
    // The span goes in before those of its children, which gives the order parent first. It is
    // filled in later by index, since the recursion can grow the vector and move its elements.
    const int self = spans.size();
    spans.append(span);
    qint64 pos = span.dataEnd;
    int columns = 0;
    int rows = 0;
    // Children come packed down their columns, as reading puts them.
    while (pos < size && data[pos] == vpl::COLUMN_BEGIN) {
        ++pos;
        int r = 0;
        while (pos < size && data[pos] == vpl::ITEM_BEGIN) {
            pos = recordSpans(bytes, pos, self, r++, columns, spans);
            if (pos < 0)
                return -1;
        }
        if (pos >= size || data[pos] != vpl::COLUMN_END)
            return -1;
        ++pos;
        // The table is as high as its longest column: columns of 2 and 3 items give 3 rows and 2
        // columns.
        rows = qMax(rows, r);
        ++columns;
    }
    if (pos >= size || data[pos] != vpl::ITEM_END)
        return -1;
    spans[self].rows = rows;
    spans[self].columns = columns;
    spans[self].end = pos + 1;
    return pos + 1;
}

} // namespace

namespace {

// Whether the spans from `k` on are the items below `item`, in the order written; `k` moves past them.
bool sameItems(QStandardItem* item, int self, const QVector<cAlgModel::ItemSpan>& spans, int& k)
{
    const cAlgModel::ItemSpan& own = spans.at(self);
    if (own.rows != item->rowCount() || own.columns != item->columnCount())
        return false;
    // Column by column, as records are written; another order would pair items with the wrong
    // spans.
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r, c);
            if (!child)
                continue;
            // Takes the child's own span; the recursive call then moves k past everything below
            // the child, so the next sibling finds its span at k.
            const int at = k++;
            if (at >= spans.size() || spans.at(at).parent != self || spans.at(at).kind != child->type()
                || spans.at(at).row != r || spans.at(at).column != c || !sameItems(child, at, spans, k))
                return false;
        }
    return true;
}

} // namespace

// Takes bytes the model was just read from as its writing, which saves writing it again. They must
// parse completely and match the model item by item; on false the writing is untouched.
bool cDiagramChange::readBack(cAlgModel* model, const QByteArray& bytes, Written& written)
{
    bool whole = false;
    // An item touched since the reading means that the bytes may no longer be what the model
    // holds. The flag is read after the call that sets it.
    if (!model->takeTouched(&whole).isEmpty() || whole)
        return false;
    const char* data = bytes.constData();
    if (bytes.size() < 2 || data[0] != vpl::MODEL_BEGIN)
        return false;
    QStandardItem* root = model->invisibleRootItem();
    QVector<cAlgModel::ItemSpan> spans;
    cAlgModel::ItemSpan rootSpan;
    // The bytes do not state the size of the root table, so it comes from the model.
    rootSpan.rows = root->rowCount();
    rootSpan.columns = root->columnCount();
    spans.append(rootSpan);
    qint64 at = 1;
    // The top items come without column marks, down each column in turn, as the writer puts them.
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (root->child(r, c) && (at = recordSpans(bytes, at, 0, r, c, spans)) < 0)
                return false;
    // After the top items exactly one byte, the end mark, may be left; more would be items the
    // model does not have at the top.
    if (at != bytes.size() - 1 || data[at] != vpl::MODEL_END)
        return false;
    spans[0].end = bytes.size();
    int k = 1;
    // The walk must also use up the spans: any left over would belong to no item of the model.
    if (!sameItems(root, 0, spans, k) || k != spans.size())
        return false;
    // A writing numbers every item; bytes that lack a number somewhere are not one.
    for (int i = 1; i < spans.size(); ++i)
        if (vpl::findRoleEntry(data + spans.at(i).dataBegin, spans.at(i).dataEnd - spans.at(i).dataBegin, vpl::SerialRole).begin < 0)
            return false;
    written.bytes = bytes;
    written.spans = std::move(spans);
    return true;
}

// Walks the model along the paths of the parts only: a subtree no part lies in is copied from the
// old writing, bytes and spans; a cell the part put in is its record.
class cDiagramChange::Writer
{
public:
    // Keeps references to the parts and the old writing; toAfter must be the direction in which
    // the model was just changed.
    Writer(const QVector<Part>& parts, const Written& old, bool toAfter)
        : parts(parts)
        , old(old)
        , toAfter(toAfter)
    {
    }

    bool write(cAlgModel* model, Written& out)
    {
        QStandardItem* root = model->invisibleRootItem();
        cAlgModel::ItemSpan span;
        span.rows = root->rowCount();
        span.columns = root->columnCount();
        out.spans.append(span);
        out.bytes.append(char(vpl::MODEL_BEGIN));
        // Starts at the root of the output, the root of the old writing and the empty path, which
        // then go down together.
        if (!children(root, 0, 0, Path(), out))
            return false;
        out.bytes.append(char(vpl::MODEL_END));
        out.spans[0].end = out.bytes.size();
        return true;
    }

private:
    // The parts at the item, and whether any part lies below it.
    void partsAt(const Path& path, QVector<const Part*>& here, bool& below) const
    {
        for (const Part& part : parts) {
            // A part concerns the path if it begins with it: for the path (1,0), a part at (1,0)
            // is here, one at (1,0) (2,0) is below, one at (2,0) is neither.
            if (part.path.size() < path.size() || !std::equal(path.cbegin(), path.cend(), part.path.cbegin()))
                continue;
            if (part.path.size() == path.size())
                here.append(&part);
            else
                below = true;
        }
    }

    // The children of the item (at span `self` of the output, `oldSelf` of the old writing).
    bool children(QStandardItem* item, int self, int oldSelf, const Path& path, Written& out)
    {
        QVector<const Part*> here;
        bool below = false;
        partsAt(path, here, below);
        Q_UNUSED(below)
        const int rows = item->rowCount();
        const int columns = item->columnCount();
        const bool isRoot = self == 0;
        // Old children by old cell. The walk follows the model's new table, so each cell that was
        // kept has to be looked up where it used to be.
        const QVector<int> was = oldTable(oldSelf);
        for (int c = 0; c < columns; ++c) {
            if (!isRoot)
                out.bytes.append(char(vpl::COLUMN_BEGIN));
            for (int r = 0; r < rows; ++r) {
                QStandardItem* child = item->child(r, c);
                if (!child)
                    continue;
                // Where the cell was in the old writing, or the record the part put there.
                int oldRow = r;
                int oldColumn = c;
                const cAlgModel::RecordCell* fresh = nullptr;
                for (const Part* part : here) {
                    const Side& to = toAfter ? part->after : part->before;
                    const Side& from = toAfter ? part->before : part->after;
                    const int line = part->kind == PartKind::Columns ? c : r;
                    if (part->kind == PartKind::Table || ((part->kind == PartKind::Rows || part->kind == PartKind::Columns)
                                                          && line >= part->first && line < part->first + to.count)) {
                        for (const cAlgModel::RecordCell& cell : to.cells) {
                            const int cr = part->kind == PartKind::Rows ? part->first + cell.row : cell.row;
                            const int cc = part->kind == PartKind::Columns ? part->first + cell.column : cell.column;
                            if (cr == r && cc == c)
                                fresh = &cell;
                        }
                        // The model has an item in the replaced lines that the part does not hold,
                        // so the two disagree and the caller writes afresh.
                        if (!fresh)
                            return false;
                    } else if (part->kind == PartKind::Rows && r >= part->first + to.count) {
                        // With first 2, one row before and three after, new row 5 was row 5 - 3 +
                        // 1 = 3. The value is set, not added up: where an item has several Rows
                        // parts, each swaps one row for one, and nothing shifts.
                        oldRow = r - to.count + from.count;
                    } else if (part->kind == PartKind::Columns && c >= part->first + to.count) {
                        oldColumn = c - to.count + from.count;
                    }
                }
                if (fresh) {
                    const qint64 at = out.bytes.size();
                    out.bytes.append(fresh->record);
                    // The record must end exactly where the output ends, so a broken or overlong
                    // one is refused.
                    if (recordSpans(out.bytes, at, self, r, c, out.spans) != out.bytes.size())
                        return false;
                    continue;
                }
                const cAlgModel::ItemSpan& parentSpan = old.spans.at(oldSelf);
                if (oldRow >= parentSpan.rows || oldColumn >= parentSpan.columns)
                    return false;
                // Still -1 if the old cell was empty although the model has an item there; the
                // next check refuses that.
                const int oldChild = was.at(oldRow * parentSpan.columns + oldColumn);
                if (oldChild < 0 || !copyItem(child, oldChild, self, r, c, path, out))
                    return false;
            }
            if (!isRoot)
                out.bytes.append(char(vpl::COLUMN_END));
        }
        return true;
    }

    bool copyItem(QStandardItem* item, int oldIndex, int parent, int row, int column, const Path& parentPath,
               Written& out)
    {
        const Path path = Path(parentPath) << qMakePair(row, column);
        QVector<const Part*> here;
        bool below = false;
        partsAt(path, here, below);
        const cAlgModel::ItemSpan& was = old.spans.at(oldIndex);
        if (was.kind != item->type())
            return false;
        const int self = out.spans.size();
        if (here.isEmpty() && !below) {
            // Untouched: the subtree's spans follow it in the old writing, in the order written.
            const qint64 shift = out.bytes.size() - was.begin;
            out.bytes.append(old.bytes.constData() + was.begin, int(was.end - was.begin));
            const int last = afterSubtree(oldIndex);
            for (int k = oldIndex; k < last; ++k) {
                cAlgModel::ItemSpan span = old.spans.at(k);
                // Parent numbers move with the block: if the subtree started at span 10 and now
                // starts at 14, a parent of 12 becomes 16. The top of the subtree gets its new
                // parent and cell instead.
                span.parent = k == oldIndex ? parent : span.parent - oldIndex + self;
                if (k == oldIndex) {
                    span.row = row;
                    span.column = column;
                }
                span.begin += shift;
                span.end += shift;
                span.dataBegin += shift;
                span.dataEnd += shift;
                out.spans.append(span);
            }
            return true;
        }
        // Something changed at or below the item, so its record is rebuilt: the old mark and kind,
        // the data of the old writing or of a Data part, then the children. Its end is known only
        // after they are written.
        cAlgModel::ItemSpan span;
        span.parent = parent;
        span.row = row;
        span.column = column;
        span.rows = item->rowCount();
        span.columns = item->columnCount();
        span.kind = was.kind;
        span.begin = out.bytes.size();
        out.bytes.append(old.bytes.constData() + was.begin, int(was.dataBegin - was.begin));
        span.dataBegin = out.bytes.size();
        QByteArray data = old.bytes.mid(int(was.dataBegin), int(was.dataEnd - was.dataBegin));
        for (const Part* part : here)
            if (part->kind == PartKind::Data)
                data = toAfter ? part->after.data : part->before.data;
        out.bytes.append(data);
        span.dataEnd = out.bytes.size();
        out.spans.append(span);
        if (!children(item, self, oldIndex, path, out))
            return false;
        out.bytes.append(char(vpl::ITEM_END));
        out.spans[self].end = out.bytes.size();
        return true;
    }

    // The first span after the subtree of span k: spans are in the order written, so their
    // records start further on the further they are.
    int afterSubtree(int k) const
    {
        // Binary search for the first later span that begins at or after this record's end. Spans
        // inside the record begin before that end, so they are passed over.
        const qint64 end = old.spans.at(k).end;
        const auto it = std::lower_bound(old.spans.cbegin() + k + 1, old.spans.cend(), end,
                                         [](const cAlgModel::ItemSpan& span, qint64 at) { return span.begin < at; });
        return int(it - old.spans.cbegin());
    }

    // The old spans of the item's children as its table (row by row, -1 for an empty cell);
    // only the children are stepped over, not what they hold.
    QVector<int> oldTable(int item) const
    {
        const cAlgModel::ItemSpan& self = old.spans.at(item);
        QVector<int> table(self.rows * self.columns, -1);
        const int end = afterSubtree(item);
        // Each step jumps over a child's whole subtree, so k lands on direct children only and
        // their parent need not be checked.
        for (int k = item + 1; k < end; k = afterSubtree(k)) {
            const cAlgModel::ItemSpan& span = old.spans.at(k);
            if (span.row < self.rows && span.column < self.columns)
                table[span.row * self.columns + span.column] = k;
        }
        return table;
    }

    const QVector<Part>& parts;
    const Written& old;
    bool toAfter;
};

// Gives the writing of the model after apply, from other, the writing of the side it came from.
// Both calls need the same toAfter.
cDiagramChange::Written cDiagramChange::rewritten(cAlgModel* model, const Written& other, bool toAfter) const
{
    if (m_parts.isEmpty())
        return other;
    Written out;
    out.bytes.reserve(other.bytes.size() + 1024);
    out.spans.reserve(other.spans.size() + 64);
    // A half-built output is dropped and the whole model written, so a mismatch costs time but not
    // the result.
    if (!Writer(m_parts, other, toAfter).write(model, out))
        return write(model);
    return out;
}
