/*
 * Connects each trigger to the virtual run(), which subclasses can override.
 */
#include "cBasicAction.h"

namespace vpl {

cBasicAction::cBasicAction()
    : QAction(nullptr)
{
    connect(this, &QAction::triggered, this, [this] { run(); });
}

} // namespace vpl
