#pragma once

#include "vpl/cAlgModel.h"

#include <QByteArray>
#include <QPair>
#include <QVector>

// Finding and replacing one item's record in a diagram's writing (its bytes with the span of
// every item, in the order written), without walking the rest of it.
namespace writtenSpans {

using Spans = QVector<vpl::cAlgModel::ItemSpan>;
using Path = QVector<QPair<int, int>>;

// The first span after the subtree of span k: spans are in the order written, so their records
// start further on the further they are.
int afterSubtree(const Spans& spans, int k);
// The span at the path ((row, column) from the top down), or -1.
int spanAt(const Spans& spans, const Path& path);
// The subtree of span k as a writing of its own: a stand-in root whose only cell, (0, 0), is the
// item, then its spans; offsets stay those of the whole writing.
Spans subtree(const Spans& spans, int k);
// The record of span k gives way to `record`, whose spans (from a stand-in root, offsets from the
// record's start) are `recordSpans`: bytes and spans of the whole are brought up to date.
void replace(QByteArray& bytes, Spans& spans, int k, const QByteArray& record, const Spans& recordSpans);

// The items' numbers a fresh writing gives (the n-th record written holds n), written over
// those a replaced or copied record brought along.
void renumber(QByteArray& bytes, const Spans& spans);

} // namespace writtenSpans
