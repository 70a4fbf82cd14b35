/*
 * Works on a diagram's bytes through a flat list of spans in which each item is followed directly
 * by its subtree. afterSubtree finds where a subtree ends, and the lookup, the extraction and the
 * replacement all build on it. replace leaves the numbers stored inside the records alone, so
 * renumber has to come after it, with the updated spans.
 */
#include "writtenSpans.h"

#include "vpl/itemDataCheck.h"

#include <QtEndian>

#include <algorithm>

using vpl::cAlgModel;

namespace writtenSpans {

int afterSubtree(const Spans& spans, int k)
{
    // With begins 0, 10, 14, 30 and span 1 ending at 30, the search passes 14 and stops at index
    // 3. A leaf gives k + 1, the last subtree spans.size().
    const qint64 end = spans.at(k).end;
    const auto it = std::lower_bound(spans.cbegin() + k + 1, spans.cend(), end,
                                     [](const cAlgModel::ItemSpan& span, qint64 at) { return span.begin < at; });
    return int(it - spans.cbegin());
}

int spanAt(const Spans& spans, const Path& path)
{
    if (spans.isEmpty())
        return -1;
    // An empty path yields the root, span 0.
    int k = 0;
    for (const auto& step : path) {
        const int end = afterSubtree(spans, k);
        int found = -1;
        // The children only, each subtree stepped over at once.
        for (int child = k + 1; child < end && found < 0; child = afterSubtree(spans, child))
            if (spans.at(child).row == step.first && spans.at(child).column == step.second)
                found = child;
        if (found < 0)
            return -1;
        k = found;
    }
    return k;
}

Spans subtree(const Spans& spans, int k)
{
    const int end = afterSubtree(spans, k);
    Spans sub;
    sub.reserve(end - k + 1);
    cAlgModel::ItemSpan root;
    root.rows = 1;
    root.columns = 1;
    root.begin = spans.at(k).begin;
    root.end = spans.at(k).end;
    sub.append(root);
    for (int i = k; i < end; ++i) {
        cAlgModel::ItemSpan span = spans.at(i);
        if (i == k) {
            span.parent = 0;
            span.row = 0;
            span.column = 0;
        } else {
            // For k = 5 the item lands at index 1, so a parent of 5 becomes 1 and a parent of 7
            // becomes 3.
            span.parent = span.parent - k + 1;
        }
        sub.append(span);
    }
    return sub;
}

void replace(QByteArray& bytes, Spans& spans, int k, const QByteArray& record, const Spans& recordSpans)
{
    // A copy, since the entry itself is overwritten at the end while its old offsets and parent
    // are still needed.
    const cAlgModel::ItemSpan old = spans.at(k);
    const int end = afterSubtree(spans, k);
    const qint64 shift = record.size() - (old.end - old.begin);
    const int grown = (recordSpans.size() - 1) - (end - k);
    bytes.replace(int(old.begin), int(old.end - old.begin), record);

    Spans fresh;
    fresh.reserve(recordSpans.size() - 1);
    for (int i = 1; i < recordSpans.size(); ++i) {
        cAlgModel::ItemSpan span = recordSpans.at(i);
        // The record's own item hangs where the old one did; deeper parents move from record
        // indexes to whole ones, so with k = 3 parent 1 becomes 3.
        span.parent = i == 1 ? old.parent : span.parent - 1 + k;
        if (i == 1) {
            span.row = old.row;
            span.column = old.column;
        }
        span.begin += old.begin;
        span.end += old.begin;
        span.dataBegin += old.begin;
        span.dataEnd += old.begin;
        fresh.append(span);
    }
    // What follows moves by the change in length, and its parents that follow too.
    for (int i = end; i < spans.size(); ++i) {
        cAlgModel::ItemSpan& span = spans[i];
        span.begin += shift;
        span.end += shift;
        span.dataBegin += shift;
        span.dataEnd += shift;
        if (span.parent >= end)
            span.parent += grown;
    }
    // The ancestors stand before k, so the loop above has not touched them. They start where they
    // did and only their ends move.
    for (int up = old.parent; up >= 0; up = spans.at(up).parent)
        spans[up].end += shift;
    if (grown > 0)
        spans.insert(end, grown, cAlgModel::ItemSpan());
    else if (grown < 0)
        spans.remove(end + grown, -grown);
    // The list now has exactly the room for the fresh spans from k on, so nothing after them is
    // overwritten.
    std::copy(fresh.cbegin(), fresh.cend(), spans.begin() + k);
}

void renumber(QByteArray& bytes, const Spans& spans)
{
    // Numbers are overwritten in place without changing any length, so the spans stay valid.
    char* data = bytes.data();
    // The root is number 0 and holds no record of its own.
    for (int i = 1; i < spans.size(); ++i) {
        const cAlgModel::ItemSpan& span = spans.at(i);
        const vpl::RoleEntry entry =
            vpl::findRoleEntry(data + span.dataBegin, span.dataEnd - span.dataBegin, vpl::SerialRole);
        // The entry ends in the number, a 32-bit integer.
        if (entry.begin >= 0 && entry.end - entry.begin >= 4 + 4 + 1 + 4)
            qToBigEndian<qint32>(i, data + span.dataBegin + entry.end - 4);
    }
}

} // namespace writtenSpans
