/*
 * Rebuilds the address-to-branch map from scratch, then writes to each address whether its name
 * was found. Those writes can call back into rebuild, so two flags turn a nested call into another
 * pass of the outer loop.
 */
#include "addressMap.h"
#include "algTree.h"

#include <QHash>
#include <QStandardItemModel>

namespace vpl {

using namespace tree;

void AddressMap::rebuild(QStandardItemModel& model, DiagramLinker::Walk* walk)
{
    if (m_rebuilding) {
        m_stale = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_stale = false;
        m_map.clear();
        QHash<QString, cAlgItem*> firstByName;
        QList<cAlgItem*> branches;
        QList<cAlgItem*> addresses;
        if (walk && walk->ready) {
            // Met by the repair that ran just before; the tree has not changed since.
            branches = walk->branches;
            addresses = walk->addresses;
            // Cleared at once, so a repeated pass walks the tree itself instead of using item
            // pointers that may be out of date.
            walk->ready = false;
        } else {
            collectKinds(model.invisibleRootItem(), BRANCH, branches, ADDRESS, addresses);
        }
        for (cAlgItem* branch : qAsConst(branches)) {
            const QString name = branch->text();
            if (!firstByName.contains(name))
                firstByName.insert(name, branch);
        }
        // Persistent indexes are gathered before any marking, because marking can change the
        // model; a target that has vanished by then is skipped.
        QVector<QPersistentModelIndex> targets;
        for (cAlgItem* address : qAsConst(addresses)) {
            cAlgItem* branch = firstByName.value(address->text());
            if (branch)
                m_map.insert(persistentIndexOf(address), persistentIndexOf(branch));
            targets.append(persistentIndexOf(address));
        }
        for (const QPersistentModelIndex& target : targets) {
            QStandardItem* address = model.itemFromIndex(target);
            if (target.isValid() && address)
                setTargetValid(address, firstByName.contains(address->text()));
        }
    } while (m_stale);
    // Released only after the last pass, since a nested request relies on the flag to return
    // early.
    m_rebuilding = false;
}

} // namespace vpl
