// Connection links, the address map and the handling of text changes.
#include "cAlgModel.h"
#include "algTree.h"

#include <QHash>

namespace vpl {

using namespace tree;

namespace {

QPersistentModelIndex pidx(QStandardItem* item)
{
    return persistentIndexOf(item);
}

// The link of link(): both ends are items of this model here, so only the adding is left. A link that
// is already there is left alone, which saves making and dropping persistent indexes on every run.
void join(cAlgItem* from, int point, cAlgItem* to, int side)
{
    const QModelIndex target = to->index();
    if (!from->hasLink(point, target, side))
        from->addLink(point, QPersistentModelIndex(target), side);
}

} // namespace

void cAlgModel::buildConnections(QStandardItem* item)
{
    cAlgItem* self = alg(item);
    if (!self)
        return;
    // Explicit stack: the item first, then its children in column order, depth first.
    QVector<cAlgItem*> stack{self};
    while (!stack.isEmpty()) {
        cAlgItem* it = stack.takeLast();
        const int columns = it->columnCount();
        const int rows = it->rowCount();
        switch (it->type()) {
        case ENTRY: {
            for (int c = 0; c < columns; ++c) {
                cAlgItem* s = firstChildItem(it, c);
                if (!s)
                    continue;
                cAlgItem* n = c + 1 < columns ? firstChildItem(it, c + 1) : nullptr;
                if (c == 0 && s->type() == BRANCH)
                    join(it, 0, s, SideTop);
                if (n) {
                    if (s->type() == BRANCH && n->type() == CONNECTOR)
                        join(s, 0, n, SideLeft);
                    else if (s->type() == CONNECTOR && n->type() == BRANCH)
                        join(s, 1, n, SideTop);
                }
            }
            if (m_mode == AlgorithmMode) {
                const auto addresses = itemsOfKind(ADDRESS, it);
                for (int k = 0; k + 1 < addresses.size(); ++k)
                    join(addresses.at(k + 1), 1, addresses.at(k), SideBottom);
                if (!addresses.isEmpty()) {
                    if (cAlgItem* branch = alg(ancestorOfKind(addresses.first(), BRANCH)))
                        join(addresses.first(), 1, branch, SideTop);
                }
            }
            break;
        }
        case BRANCH:
        case CASE:
            if (cAlgItem* top = firstChildItem(it, 0))
                join(it, 1, top, SideTop);
            break;
        case LOOP: {
            cAlgItem* end = lastChildItem(it, 0);
            cAlgItem* next = below(it);
            if (it->parent() && isKind(end, LOOP_END) && next)
                join(end, 1, next, SideTop);
            if (cAlgItem* top = firstChildItem(it, 0))
                join(it, 1, top, SideTop);
            break;
        }
        case GAP:
        case ACTION:
        case INSERTION:
            if (cAlgItem* next = below(it)) {
                // Clearing and linking again would leave exactly this; skip it when it is already so.
                if (it->linkCount(1) == 1 && it->hasLink(1, next->index(), SideTop) && next->linkCount(0) == 0)
                    break;
                it->clearLinks(1);
                next->clearLinks(0);
                join(it, 1, next, SideTop);
            }
            break;
        case FORK: {
            cAlgItem* f0 = firstChildItem(it, 0);
            cAlgItem* f1 = firstChildItem(it, 1);
            if (f0 && f1) {
                join(it, 1, f0, SideTop);
                join(it, 2, f1, SideTop);
            }
            if (!it->data(GroundedRole).toBool()) {
                cAlgItem* l0 = lastChildItem(it, 0);
                cAlgItem* l1 = lastChildItem(it, 1);
                if (isKind(l0, JOIN) && isKind(l1, JOIN)) {
                    join(l1, 2, l0, SideRight);
                    if (cAlgItem* next = below(it))
                        join(l0, 1, next, SideTop);
                }
            }
            break;
        }
        case SWITCH: {
            cAlgItem* junction = nullptr;
            for (int c = 0; c < columns; ++c) {
                cAlgItem* s = firstChildItem(it, c);
                if (!s)
                    continue;
                cAlgItem* n = c + 1 < columns ? firstChildItem(it, c + 1) : nullptr;
                if (c == 0 && s->type() == CASE) {
                    join(it, 1, s, SideTop);
                    junction = lastChildItem(s, 0);
                    cAlgItem* next = below(it);
                    if (junction && next)
                        join(junction, 1, next, SideTop);
                }
                if (c > 0 && junction && s->type() == CASE) {
                    if (cAlgItem* last = lastChildItem(s, 0)) {
                        join(last, 2, junction, SideRight);
                        junction = last;
                    }
                }
                if (n) {
                    if (s->type() == CASE && n->type() == CONNECTOR)
                        join(s, 0, n, SideLeft);
                    else if (s->type() == CONNECTOR && n->type() == CASE)
                        join(s, 1, n, SideTop);
                }
            }
            break;
        }
        default:
            break;
        }
        for (int c = columns - 1; c >= 0; --c)
            for (int r = rows - 1; r >= 0; --r)
                if (cAlgItem* child = alg(it->child(r, c)))
                    stack.append(child);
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
        const auto branches = itemsOfKind(BRANCH, nullptr);
        for (cAlgItem* branch : branches) {
            const QString name = branch->text();
            if (!firstByName.contains(name))
                firstByName.insert(name, branch);
        }
        const auto addresses = itemsOfKind(ADDRESS, nullptr);
        QVector<QPersistentModelIndex> targets;
        for (cAlgItem* address : addresses) {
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
