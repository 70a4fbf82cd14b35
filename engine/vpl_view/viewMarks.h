#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QRect>

#include <functional>

class QPainter;

namespace vpl {

struct ElementImage;
class ViewZoom;

// What results put on a diagram's elements, and how it is drawn over them: a check's problems, a
// run's breakpoints and executing element, test coverage, and colours of their own (a
// comparison's). An edit of an element takes its problem and coverage marks away.
class ViewMarks
{
public:
    enum class Coverage { Reached, Partly, Missed };
    // Where an element stands, null when it is not laid out.
    using Lookup = std::function<const ElementImage*(const QModelIndex&)>;

    void setProblems(const QList<QPair<QPersistentModelIndex, bool>>& marksWithError)
    {
        m_problems = marksWithError;
    }
    int problemCount() const { return m_problems.size(); }
    void setBreakpoints(const QList<QPersistentModelIndex>& elements) { m_breakpoints = elements; }
    int breakpointCount() const { return m_breakpoints.size(); }
    // False when it was executing already.
    bool setExecuting(const QPersistentModelIndex& element);
    QPersistentModelIndex executing() const { return m_executing; }
    void setCoverage(const QList<QPair<QPersistentModelIndex, Coverage>>& marks) { m_coverage = marks; }
    int coverageCount() const { return m_coverage.size(); }
    void setHighlights(const QList<QPair<QPersistentModelIndex, QColor>>& highlights)
    {
        m_highlights = highlights;
    }
    int highlightCount() const { return m_highlights.size(); }
    // Invalid when the element has none.
    QColor highlight(const QModelIndex& index) const;
    void dropEdited(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    // The colours of their own, in device pixels, where they meet `exposed` (the layout's part
    // repainted; null: all).
    void drawHighlights(QPainter* painter, const Lookup& at, const ViewZoom& zoom,
                        const QRect& exposed) const;
    // Coverage stripes, then problem dots, then the run's marks.
    void drawResults(QPainter* painter, const Lookup& at) const;

private:
    void drawCoverage(QPainter* painter, const Lookup& at) const;
    void drawProblems(QPainter* painter, const Lookup& at) const;
    void drawRun(QPainter* painter, const Lookup& at) const;

    QList<QPair<QPersistentModelIndex, bool>> m_problems; // element, whether an error
    QList<QPersistentModelIndex> m_breakpoints;
    QPersistentModelIndex m_executing;
    QList<QPair<QPersistentModelIndex, Coverage>> m_coverage;
    QList<QPair<QPersistentModelIndex, QColor>> m_highlights;
};

} // namespace vpl
