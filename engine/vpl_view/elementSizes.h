#pragma once

#include "viewElementImage.h"

class QStandardItem;

namespace vpl {

// What a layout asks of whoever draws the elements: each element's size, given as the bounds
// and shape of its entry. A view draws the pictures; a test gives fixed sizes.
class ElementSizes
{
public:
    virtual ~ElementSizes() = default;

    // False: nothing can be drawn (no delegate), and nothing is laid out.
    virtual bool canRender() const = 0;
    // The state (QStyle::State) the item is drawn in; false when it is in no model.
    virtual bool stateOf(QStandardItem* item, int& state) const = 0;
    // The entry drawn at the item's own size in that state: its bounds, shape and look.
    virtual void render(QStandardItem* item, ElementImage& e, int state) = 0;
    // A filler drawn `size` large; false when it cannot be, and the entry is left as it was.
    virtual bool renderStretched(QStandardItem* item, ElementImage& e, const QSize& size) = 0;
    // An element whose picture its editors want to hear of is about to be rendered.
    virtual void announce(QStandardItem* item) = 0;
    // The item's entry leaves the layout.
    virtual void release(const QStandardItem* item, ElementImage& e) = 0;
};

} // namespace vpl
