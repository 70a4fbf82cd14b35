#pragma once

#include "diagramLinker.h"

#include <QMap>
#include <QPersistentModelIndex>

class QStandardItemModel;

namespace vpl {

// Which branch each address of a diagram names: the first branch of that name in pre-order. Each
// address is marked whether its target exists.
class AddressMap
{
public:
    using Map = QMap<QPersistentModelIndex, QPersistentModelIndex>;

    const Map& map() const { return m_map; }
    void clear() { m_map.clear(); }
    // Made again from the model's tree, or from the lists a repair's connection run met just before
    // (they are used once). Marking an address tells the model, which may ask for a rebuild while
    // one runs: such a request is done right after, not inside it.
    void rebuild(QStandardItemModel& model, DiagramLinker::Walk* walk);

private:
    Map m_map;
    bool m_rebuilding = false;
    bool m_stale = false;
};

} // namespace vpl
