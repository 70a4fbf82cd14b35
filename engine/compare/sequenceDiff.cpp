/*
 * Finds the steps that turn one list of strings into another. diff() replaces strings by numbers,
 * takes off the common start and end, and gives the rest to middle(), which searches forward in
 * rounds and then walks back through the saved rounds to collect the steps. Steps carry indexes
 * into the full lists, so middle() has to be told where its part begins.
 */
#include "sequenceDiff.h"

#include <QHash>

#include <algorithm>

namespace sequenceDiff {

namespace {

// Myers on the middle part [0, n) x [0, m) of the two id sequences; false past the bound.
bool middle(const int* a, int n, const int* b, int m, int bound, QVector<Step>& steps, int oldBase, int newBase)
{
    const int most = std::min(n + m, bound);
    // Diagonals k run from -most to most and each looks at both neighbours: with most = 4 the
    // offset is 5 and the 11 cells hold k from -5 to 5.
    const int offset = most + 1;
    QVector<int> v(2 * most + 3, 0);
    // trace[d] holds v[k] for k in [-d, d] after round d.
    QVector<QVector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        // Round d reaches only diagonals of its own parity, so k steps by 2; the neighbours it
        // reads still hold round d - 1, and one array is enough.
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                 : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m)
                found = d;
        }
        trace.append(QVector<int>(v.constBegin() + offset - d, v.constBegin() + offset + d + 1));
    }
    if (found < 0)
        return false;
    QVector<Step> back;
    int x = n;
    int y = m;
    for (int d = found; d > 0; --d) {
        const QVector<int>& prev = trace.at(d - 1);
        auto get = [&](int k) { return prev.at(k + d - 1); };
        const int k = x - y;
        // The same choice as in the forward search, from the same values; a different rule for
        // ties would leave the path that was found.
        const bool down = k == -d || (k != d && get(k - 1) < get(k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = get(prevK);
        const int prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
            back.append({Step::Same, oldBase + x, newBase + y});
        }
        if (down)
            back.append({Step::Added, -1, newBase + prevY});
        else
            back.append({Step::Removed, oldBase + prevX, -1});
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        back.append({Step::Same, oldBase + x, newBase + y});
    }
    std::reverse(back.begin(), back.end());
    steps += back;
    return true;
}

} // namespace

QVector<Step> diff(const QVector<QString>& before, const QVector<QString>& after, int maxDifferences)
{
    QHash<QString, int> ids;
    // Both lists share one table, so equal lines get equal numbers: x, y, x gives 0, 1, 0.
    auto idsOf = [&ids](const QVector<QString>& lines) {
        QVector<int> out;
        out.reserve(lines.size());
        for (const QString& line : lines)
            out.append(ids.insert(line, ids.value(line, ids.size())).value());
        return out;
    };
    const QVector<int> a = idsOf(before);
    const QVector<int> b = idsOf(after);
    int start = 0;
    while (start < a.size() && start < b.size() && a.at(start) == b.at(start))
        ++start;
    int endA = a.size();
    int endB = b.size();
    // The tests against start keep the common end from reusing lines of the common start: for A, A
    // against A the start takes one line and the second A is left as removed.
    while (endA > start && endB > start && a.at(endA - 1) == b.at(endB - 1)) {
        --endA;
        --endB;
    }
    QVector<Step> steps;
    steps.reserve(std::max(a.size(), b.size()) + 16);
    for (int i = 0; i < start; ++i)
        steps.append({Step::Same, i, i});
    if (!middle(a.constData() + start, endA - start, b.constData() + start, endB - start, maxDifferences, steps,
                start, start)) {
        for (int i = start; i < endA; ++i)
            steps.append({Step::Removed, i, -1});
        for (int j = start; j < endB; ++j)
            steps.append({Step::Added, -1, j});
    }
    for (int i = 0; i < a.size() - endA; ++i)
        steps.append({Step::Same, endA + i, endB + i});
    return steps;
}

} // namespace sequenceDiff
