#pragma once

class QStandardItem;

namespace vpl {

class cAlgItem;
class cAlgModel;

// Takes elements out of a diagram so that what is left stays a diagram: an element goes with the
// gap above it, a grounded fork leaves the end of the branch it took in, a branch or a case goes
// with its connector, the last branch hands the exit to the one before it.
class ElementRemover
{
public:
    explicit ElementRemover(cAlgModel& model) : m_model(model) {}

    void removeElement(QStandardItem* item);
    // The item and all it holds, nothing else; its cell closes. Of the invisible root, every item.
    void removeSubtree(QStandardItem* item);

private:
    void removeWithGapAbove(QStandardItem* element);
    void removeGroundedFork(QStandardItem* fork);
    void removeCase(QStandardItem* item);
    void removeBranch(QStandardItem* item);
    void handOverExit(QStandardItem* last, QStandardItem* previous);

    cAlgModel& m_model;
};

} // namespace vpl
