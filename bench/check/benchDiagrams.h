#pragma once

// What the check benchmarks share: the median of their runs and the filling of large diagrams.
#include "vpl/cAlgItem.h"

#include <QStandardItem>
#include <QString>

#include <algorithm>
#include <vector>

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The last gap of a column: where the next element goes.
inline QStandardItem* lowestGap(QStandardItem* owner)
{
    for (int r = owner->rowCount() - 1; r >= 0; --r)
        if (QStandardItem* cell = owner->child(r, 0); cell && cell->type() == vpl::GAP)
            return cell;
    return nullptr;
}

// What the expression popup writes for an element whose code is shown as its text.
inline void setCode(QStandardItem* item, const QString& code)
{
    item->setData(code, Qt::DisplayRole);
    item->setData(code, vpl::CodeRole);
}
