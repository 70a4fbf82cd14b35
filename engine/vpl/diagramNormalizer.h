#pragma once

#include <QVarLengthArray>

class QStandardItem;

namespace vpl {

// Brings a diagram's tree into its normal form after an edit or a load. Each property of a level
// is one rule; the rules run on a level in a fixed order, then on the levels below. Links and
// addresses are not its business: the model makes them again after a repair.
class DiagramNormalizer
{
public:
    // The item's own table and those of all items below it.
    static void normalize(QStandardItem* item);
    // Closes the holes of the item's columns (rows empty everywhere go first, keeping indexes).
    static void compactColumns(QStandardItem* item);

private:
    // The one rule for connectors: a branch or a case followed by anything but a connector.
    static bool needsConnectorBetween(const QStandardItem* first, const QStandardItem* next);
    using Nested = QVarLengthArray<QStandardItem*, 32>;
    using Lines = QVarLengthArray<int, 16>;

    static bool levelIsNormal(QStandardItem* item, Nested& nested);
    static void dropJoins(QStandardItem* fork);
    static void insertConnectors(QStandardItem* item);
    static void endColumnsAtAddresses(QStandardItem* item);
    static void openColumnWithGap(QStandardItem* item, int column);
    static void mergeGaps(QStandardItem* item, int column);
    static void dropEmptyRows(QStandardItem* item);
    // How a rule's changes are made: cell by cell while they are few, so that what they do not move
    // keeps its persistent index; past a threshold the column or the row is rebuilt in one go.
    static void addConnectors(QStandardItem* item, const Lines& after);
    static void dropCells(QStandardItem* item, int column, const Lines& rows);
};

} // namespace vpl
