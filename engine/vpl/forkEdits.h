#pragma once

class QStandardItem;

namespace vpl {

class cAlgModel;

// Castling and grounding of forks. Castling swaps a fork's columns (the yes column and the rest of
// a grounded fork's branch go with them); grounding moves the rest of the fork's branch into its
// first column and lets the second leave through an address, ungrounding puts it back below.
class ForkEdits
{
public:
    explicit ForkEdits(cAlgModel& model) : m_model(model) {}

    void castle(QStandardItem* item);
    void setGrounded(QStandardItem* item, bool ground);
    static bool canGround(const QStandardItem* item);
    // A grounded fork holding no grounded fork.
    static bool canUnground(const QStandardItem* item);

private:
    bool groundFork(QStandardItem* item);
    void ungroundFork(QStandardItem* item);

    cAlgModel& m_model;
};

} // namespace vpl
