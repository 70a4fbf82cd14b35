#pragma once

#include <QList>

namespace vpl {

class cAlgItem;

// The links between a diagram's elements, made from the tree alone: each element kind links its
// own connection points and those of its children, and an algorithm's addresses make the return
// line. The tree decides every link; nothing else is stored.
class DiagramLinker
{
public:
    // Branches and addresses met by the connection run of a whole-diagram repair, in pre-order,
    // handed on to the address map so that it need not walk the tree again.
    struct Walk
    {
        QList<cAlgItem*> branches;
        QList<cAlgItem*> addresses;
        bool ready = false;
    };

    // Links of the subtree of self. A whole run owns every link of the subtree and leaves exactly
    // those of the current tree; otherwise it only adds, since the rows above own some links of
    // the subtree too. returnLines: addresses link back along the return line (algorithms only).
    // The walk, when given, receives the branches and addresses met.
    static void connect(cAlgItem* self, bool whole, bool returnLines, Walk* walk);
};

} // namespace vpl
