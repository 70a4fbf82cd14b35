#pragma once

#include <QStringList>

namespace vpl {
class cAlgModel;
}

namespace diagram {

// The shape rules every diagram keeps after any edit: one ENTRY over branches separated by
// connectors, element columns alternating gap and element and ending in their end element,
// two-column forks, switches of at least two cases, top-aligned columns, one exit at the end of
// the last branch of an algorithm, and the links of every column. Empty when all hold; otherwise
// one line per fault, naming the item by its path of (row,column) cells.
QStringList faults(const vpl::cAlgModel& model);

// The links equal those a fresh build of the same tree makes: the tree is copied into a new model
// (cells, roles and flags, no links) and connected there from scratch, and the links of both are
// compared item by item as (source path, point, target path, side). Empty when they are equal;
// otherwise one line per link that only one side has.
QStringList linkFaults(const vpl::cAlgModel& model);

} // namespace diagram
