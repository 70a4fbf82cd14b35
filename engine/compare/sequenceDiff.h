#pragma once

#include <QString>
#include <QVector>

// The shortest edit between two sequences of lines (Myers' algorithm, after the common start
// and end are taken off). Past a bound on the number of differences the middle is given as
// removed and added whole, so two unrelated diagrams cost no more than two related ones.
namespace sequenceDiff {

struct Step
{
    enum Kind { Same, Removed, Added };
    Kind kind;
    int oldIndex; // -1 for Added
    int newIndex; // -1 for Removed
};

QVector<Step> diff(const QVector<QString>& before, const QVector<QString>& after, int maxDifferences = 2000);

} // namespace sequenceDiff
