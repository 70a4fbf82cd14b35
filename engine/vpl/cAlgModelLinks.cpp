// Connection links, the address map and the handling of text changes.
#include "cAlgModel.h"
#include "algTree.h"

#include <QHash>

namespace vpl {

using namespace tree;

namespace {

using Point = cAlgItem::Point;

QPersistentModelIndex pidx(QStandardItem* item)
{
    return persistentIndexOf(item);
}

// Where the links of one connection run go. A run over a whole diagram (from a top-level item) owns
// every link of the tree: it gathers them and then replaces each item's links, so a link to an item
// that is no longer next to its source is dropped. A run over an inner item cannot tell its own links
// from those the rows above it make, so it only adds, as the rules say.
class LinkRun
{
public:
    explicit LinkRun(bool whole) : whole(whole) {}

    void add(cAlgItem* from, cAlgItem::Point at, cAlgItem* to, int side)
    {
        const int point = int(at);
        if (whole) {
            from->gatherLink(point, to, side);
            return;
        }
        // Both ends are items of this model here, so only the adding is left. A link that is already
        // there is left alone, which saves making and dropping persistent indexes on every run.
        const QModelIndex target = to->index();
        if (!from->hasLink(point, target, side))
            from->addLink(point, QPersistentModelIndex(target), side);
    }

    void clear(cAlgItem* item, cAlgItem::Point at)
    {
        const int point = int(at);
        if (whole)
            item->dropGathered(point);
        else
            item->clearLinks(point);
    }

    void visited(cAlgItem* item)
    {
        if (whole)
            items.append(item);
    }

    void commit()
    {
        for (cAlgItem* item : qAsConst(items))
            item->commitGathered();
    }

private:
    bool whole;
    QVector<cAlgItem*> items;
};

// The return line of an algorithm: each address to the previous one, the first up to its branch.
void linkReturnLine(LinkRun& run, const QList<cAlgItem*>& addresses)
{
    for (int k = 0; k + 1 < addresses.size(); ++k)
        run.add(addresses.at(k + 1), Point::Out, addresses.at(k), SideBottom);
    if (!addresses.isEmpty()) {
        if (cAlgItem* branch = alg(ancestorOfKind(addresses.first(), BRANCH)))
            run.add(addresses.first(), Point::Out, branch, SideTop);
    }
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
            run.add(it, Point::In, s, SideTop);
        if (n) {
            if (s->type() == BRANCH && n->type() == CONNECTOR)
                run.add(s, Point::In, n, SideLeft);
            else if (s->type() == CONNECTOR && n->type() == BRANCH)
                run.add(s, Point::Out, n, SideTop);
        }
    }
}

// A branch or a case: down to its first element.
void linkStarter(LinkRun& run, cAlgItem* it)
{
    if (cAlgItem* top = firstChildItem(it, 0))
        run.add(it, Point::Out, top, SideTop);
}

void linkLoop(LinkRun& run, cAlgItem* it)
{
    cAlgItem* end = lastChildItem(it, 0);
    cAlgItem* next = below(it);
    if (it->parent() && isKind(end, LOOP_END) && next)
        run.add(end, Point::Out, next, SideTop);
    if (cAlgItem* top = firstChildItem(it, 0))
        run.add(it, Point::Out, top, SideTop);
}

// A gap, an action or an insertion: down to what follows it, and only that.
void linkStep(LinkRun& run, cAlgItem* it)
{
    if (cAlgItem* next = below(it)) {
        run.clear(it, Point::Out);
        run.clear(next, Point::In);
        run.add(it, Point::Out, next, SideTop);
    }
}

void linkFork(LinkRun& run, cAlgItem* it)
{
    cAlgItem* f0 = firstChildItem(it, 0);
    cAlgItem* f1 = firstChildItem(it, 1);
    if (f0 && f1) {
        run.add(it, Point::Out, f0, SideTop);
        run.add(it, Point::Aside, f1, SideTop);
    }
    if (!it->data(GroundedRole).toBool()) {
        cAlgItem* l0 = lastChildItem(it, 0);
        cAlgItem* l1 = lastChildItem(it, 1);
        if (isKind(l0, JOIN) && isKind(l1, JOIN)) {
            run.add(l1, Point::Aside, l0, SideRight);
            if (cAlgItem* next = below(it))
                run.add(l0, Point::Out, next, SideTop);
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
            run.add(it, Point::Out, s, SideTop);
            junction = lastChildItem(s, 0);
            cAlgItem* next = below(it);
            if (junction && next)
                run.add(junction, Point::Out, next, SideTop);
        }
        if (c > 0 && junction && s->type() == CASE) {
            if (cAlgItem* last = lastChildItem(s, 0)) {
                run.add(last, Point::Aside, junction, SideRight);
                junction = last;
            }
        }
        if (n) {
            if (s->type() == CASE && n->type() == CONNECTOR)
                run.add(s, Point::In, n, SideLeft);
            else if (s->type() == CONNECTOR && n->type() == CASE)
                run.add(s, Point::Out, n, SideTop);
        }
    }
}

} // namespace

void cAlgModel::buildConnections(QStandardItem* item)
{
    cAlgItem* self = alg(item);
    if (self)
        connectSubtree(self, !self->parent());
}

// Every link a source in a subtree holds is made while visiting that source, its parent or its
// grandparent within the subtree, apart from the return line of the addresses: a subtree without
// addresses can own its links as a whole diagram does.
void cAlgModel::relinkSubtree(QStandardItem* item)
{
    if (cAlgItem* self = alg(item))
        connectSubtree(self, true);
}

void cAlgModel::connectSubtree(cAlgItem* self, bool whole)
{
    LinkRun run(whole);
    QList<cAlgItem*> addresses;
    bool returnLine = false;
    // A repair of the whole diagram hands the branches and addresses it met to the address map,
    // which would otherwise walk the tree once more right after (see normalizeAll).
    QStandardItem* root = invisibleRootItem();
    WalkLists* walk = walkLists && !self->parent() && root->rowCount() == 1 && root->columnCount() == 1
                              && root->child(0, 0) == self ? walkLists : nullptr;
    if (walk) {
        walk->branches.clear();
        walk->ready = false;
    }
    // Explicit stack: the item first, then its children in column order, depth first.
    QVector<cAlgItem*> stack{self};
    while (!stack.isEmpty()) {
        cAlgItem* it = stack.takeLast();
        run.visited(it);
        if (it->type() == ADDRESS)
            addresses.append(it);
        else if (it->type() == BRANCH && walk)
            walk->branches.append(it);
        const int columns = it->columnCount();
        const int rows = it->rowCount();
        switch (it->type()) {
        case ENTRY:
            linkEntry(run, it);
            // The run's own root finds its addresses in this walk (the same pre-order) and draws the
            // return line after it; no rule clears an address's point 1, so the order does not matter.
            if (m_mode == AlgorithmMode) {
                if (it == self)
                    returnLine = true;
                else
                    linkReturnLine(run, itemsOfKind(ADDRESS, it));
            }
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

void cAlgModel::rebuildAddressMap()
{
    // Writing a flag signals itemChanged, which asks for this rebuild again; such nested requests
    // only mark the map stale, and the loop below runs once more instead of recursing.
    if (rebuildingAddresses) {
        addressesStale = true;
        return;
    }
    rebuildingAddresses = true;
    do {
        addressesStale = false;
        addressMap.clear();
        QHash<QString, cAlgItem*> firstByName;
        QList<cAlgItem*> branches;
        QList<cAlgItem*> addresses;
        if (walkLists && walkLists->ready) {
            // Met by the repair that ran just before; the tree has not changed since.
            branches = walkLists->branches;
            addresses = walkLists->addresses;
            walkLists->ready = false;
        } else {
            collect(nullptr, BRANCH, branches, ADDRESS, addresses);
        }
        for (cAlgItem* branch : qAsConst(branches)) {
            const QString name = branch->text();
            if (!firstByName.contains(name))
                firstByName.insert(name, branch);
        }
        QVector<QPersistentModelIndex> targets;
        for (cAlgItem* address : qAsConst(addresses)) {
            cAlgItem* branch = firstByName.value(address->text());
            if (branch)
                addressMap.insert(pidx(address), pidx(branch));
            targets.append(pidx(address));
        }
        for (const QPersistentModelIndex& target : targets) {
            QStandardItem* address = itemFromIndex(target);
            if (target.isValid() && address)
                setTargetValid(address, firstByName.contains(address->text()));
        }
    } while (addressesStale);
    rebuildingAddresses = false;
}

void cAlgModel::itemChanged(QStandardItem* item)
{
    if (!item || item->type() < ENTRY || item->type() > 99999)
        return;
    if (item->type() == BRANCH) {
        const QPersistentModelIndex branch = pidx(item);
        const auto snapshot = addressMap;
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            if (it.value() != branch || !it.key().isValid())
                continue;
            if (QStandardItem* address = itemFromIndex(it.key())) {
                address->setText(item->text());
                address->setToolTip(item->text());
            }
        }
        rebuildAddressMap();
    } else if (item->type() == ADDRESS) {
        rebuildAddressMap();
    }
    callReset();
}

} // namespace vpl
