#pragma once

#include <QRandomGenerator>
#include <QString>

namespace vpl {
class cAlgModel;
}

namespace diagram {

// Edits a diagram the way a user does: picks an element, asks the model for the actions it offers
// (createActions) and triggers one of them. Deterministic for a seed.
class RandomEditor
{
public:
    RandomEditor(vpl::cAlgModel& model, quint32 seed);

    // One edit; returns what was done ("" when the picked element offered nothing).
    QString step();
    // Gaps are picked this often (percent), so that diagrams grow while deletes still happen.
    void setGapBias(int percent) { gapBias = percent; }

private:
    vpl::cAlgModel& model;
    QRandomGenerator random;
    int gapBias = 55;
};

} // namespace diagram
