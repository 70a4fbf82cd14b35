#include "diagramLinker.h"
#include "algTree.h"

namespace vpl {

using namespace tree;

namespace {

using Point = cAlgItem::Point;

// Where the links of one connection run go. A run over a whole diagram (from a top-level item) owns
// every link of the tree: it gathers them and then replaces each item's links, so a link to an item
// that is no longer next to its source is dropped. A run over an inner item cannot tell its own links
// from those the rows above it make, so it only adds, as the rules say.
class LinkRun
{
public:
    explicit LinkRun(bool whole) : m_whole(whole) {}

    void add(cAlgItem* from, cAlgItem::Point at, cAlgItem* to, ConnSide side)
    {
        const int point = int(at);
        if (m_whole) {
            from->gatherLink(point, to, side);
            return;
        }
        // Both ends are items of this model here, so only the adding is left.
        from->addLink(point, to, side);
    }

    void clear(cAlgItem* item, cAlgItem::Point at)
    {
        const int point = int(at);
        if (m_whole)
            item->dropGathered(point);
        else
            item->clearLinks(point);
    }

    void visited(cAlgItem* item)
    {
        if (m_whole)
            m_items.append(item);
    }

    void commit()
    {
        for (cAlgItem* item : qAsConst(m_items))
            item->commitGathered();
    }

private:
    bool m_whole;
    QVector<cAlgItem*> m_items;
};

// The return line of an algorithm: each address to the previous one, the first up to its branch.
void linkReturnLine(LinkRun& run, const QList<cAlgItem*>& addresses)
{
    for (int k = 0; k + 1 < addresses.size(); ++k)
        run.add(addresses.at(k + 1), Point::Out, addresses.at(k), ConnSide::Bottom);
    if (!addresses.isEmpty()) {
        if (cAlgItem* branch = alg(ancestorOfKind(addresses.first(), BRANCH)))
            run.add(addresses.first(), Point::Out, branch, ConnSide::Top);
    }
}

// Between a column's head (a branch or a case) and the connector beside it, either way round.
void linkBeside(LinkRun& run, cAlgItem* s, cAlgItem* n, int head)
{
    if (s->type() == head && n->type() == CONNECTOR)
        run.add(s, Point::In, n, ConnSide::Left);
    else if (s->type() == CONNECTOR && n->type() == head)
        run.add(s, Point::Out, n, ConnSide::Top);
}

// The links each kind of element makes, from its own connection points and those of its children.
void linkEntry(LinkRun& run, cAlgItem* it)
{
    const int columns = it->columnCount();
    for (int c = 0; c < columns; ++c) {
        cAlgItem* s = firstChildItem(it, c);
        if (!s)
            continue;
        cAlgItem* n = c + 1 < columns ? firstChildItem(it, c + 1) : nullptr;
        if (c == 0 && s->type() == BRANCH)
            run.add(it, Point::In, s, ConnSide::Top);
        if (n)
            linkBeside(run, s, n, BRANCH);
    }
}

// A branch, a case or a loop: down to its first element.
void linkStarter(LinkRun& run, cAlgItem* it)
{
    if (cAlgItem* top = firstChildItem(it, 0))
        run.add(it, Point::Out, top, ConnSide::Top);
}

void linkLoop(LinkRun& run, cAlgItem* it)
{
    cAlgItem* end = lastChildItem(it, 0);
    cAlgItem* next = below(it);
    if (it->parent() && isKind(end, LOOP_END) && next)
        run.add(end, Point::Out, next, ConnSide::Top);
    linkStarter(run, it);
}

// A gap, an action or an insertion: down to what follows it, and only that.
void linkStep(LinkRun& run, cAlgItem* it)
{
    if (cAlgItem* next = below(it)) {
        run.clear(it, Point::Out);
        run.clear(next, Point::In);
        run.add(it, Point::Out, next, ConnSide::Top);
    }
}

void linkFork(LinkRun& run, cAlgItem* it)
{
    cAlgItem* f0 = firstChildItem(it, 0);
    cAlgItem* f1 = firstChildItem(it, 1);
    if (f0 && f1) {
        run.add(it, Point::Out, f0, ConnSide::Top);
        run.add(it, Point::Aside, f1, ConnSide::Top);
    }
    if (!it->data(GroundedRole).toBool()) {
        cAlgItem* l0 = lastChildItem(it, 0);
        cAlgItem* l1 = lastChildItem(it, 1);
        if (isKind(l0, JOIN) && isKind(l1, JOIN)) {
            run.add(l1, Point::Aside, l0, ConnSide::Right);
            if (cAlgItem* next = below(it))
                run.add(l0, Point::Out, next, ConnSide::Top);
        }
    }
}

void linkSwitch(LinkRun& run, cAlgItem* it)
{
    const int columns = it->columnCount();
    cAlgItem* junction = nullptr;
    for (int c = 0; c < columns; ++c) {
        cAlgItem* s = firstChildItem(it, c);
        if (!s)
            continue;
        cAlgItem* n = c + 1 < columns ? firstChildItem(it, c + 1) : nullptr;
        if (c == 0 && s->type() == CASE) {
            run.add(it, Point::Out, s, ConnSide::Top);
            junction = lastChildItem(s, 0);
            cAlgItem* next = below(it);
            if (junction && next)
                run.add(junction, Point::Out, next, ConnSide::Top);
        }
        if (c > 0 && junction && s->type() == CASE) {
            if (cAlgItem* last = lastChildItem(s, 0)) {
                run.add(last, Point::Aside, junction, ConnSide::Right);
                junction = last;
            }
        }
        if (n)
            linkBeside(run, s, n, CASE);
    }
}

// The links of the element's kind.
void linkOwn(LinkRun& run, cAlgItem* it)
{
    switch (it->type()) {
    case ENTRY:
        linkEntry(run, it);
        break;
    case BRANCH:
    case CASE:
        linkStarter(run, it);
        break;
    case LOOP:
        linkLoop(run, it);
        break;
    case GAP:
    case ACTION:
    case INSERTION:
        linkStep(run, it);
        break;
    case FORK:
        linkFork(run, it);
        break;
    case SWITCH:
        linkSwitch(run, it);
        break;
    default:
        break;
    }
}

} // namespace

// Explicit stack: the item first, then its children in column order, depth first.
void DiagramLinker::connect(cAlgItem* self, bool whole, bool returnLines, Walk* walk)
{
    LinkRun run(whole);
    QList<cAlgItem*> addresses;
    bool returnLine = false;
    if (walk) {
        walk->branches.clear();
        walk->ready = false;
    }
    QVector<cAlgItem*> stack{self};
    while (!stack.isEmpty()) {
        cAlgItem* it = stack.takeLast();
        run.visited(it);
        if (it->type() == ADDRESS)
            addresses.append(it);
        else if (it->type() == BRANCH && walk)
            walk->branches.append(it);
        linkOwn(run, it);
        if (it->type() == ENTRY && returnLines) {
            // The run's own root finds its addresses in this walk (the same pre-order) and draws the
            // return line after it; no rule clears an address's point 1, so the order does not matter.
            if (it == self) {
                returnLine = true;
            } else {
                QList<cAlgItem*> inner;
                QList<cAlgItem*> none;
                collectKinds(it, ADDRESS, inner, -1, none);
                linkReturnLine(run, inner);
            }
        }
        const int columns = it->columnCount();
        const int rows = it->rowCount();
        for (int c = columns - 1; c >= 0; --c)
            for (int r = rows - 1; r >= 0; --r)
                if (cAlgItem* child = alg(it->child(r, c)))
                    stack.append(child);
    }
    if (returnLine)
        linkReturnLine(run, addresses);
    run.commit();
    if (walk) {
        walk->addresses = addresses;
        walk->ready = true;
    }
}

} // namespace vpl
