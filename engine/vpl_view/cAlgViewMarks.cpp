// The marks that results put on elements (a check's problems, a run's, test coverage) and the
// colours of their own given by whoever shows the diagram (the comparison window).
#include "cAlgView.h"

namespace vpl {

void cAlgView::setProblemMarks(const QList<QPair<QPersistentModelIndex, bool>>& marksWithError)
{
    m_marks.setProblems(marksWithError);
    viewport()->update();
}

void cAlgView::setBreakpointMarks(const QList<QPersistentModelIndex>& elements)
{
    m_marks.setBreakpoints(elements);
    viewport()->update();
}

void cAlgView::setExecutingElement(const QPersistentModelIndex& element)
{
    if (m_marks.setExecuting(element))
        viewport()->update();
}

void cAlgView::setCoverageMarks(const QList<QPair<QPersistentModelIndex, CoverageMark>>& marks)
{
    m_marks.setCoverage(marks);
    viewport()->update();
}

void cAlgView::setElementHighlights(const QList<QPair<QPersistentModelIndex, QColor>>& highlights)
{
    m_marks.setHighlights(highlights);
    viewport()->update();
}

} // namespace vpl
