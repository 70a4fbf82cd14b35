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

} // namespace diagram
