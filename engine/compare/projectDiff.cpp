/*
 * Compares two snapshots of a project and lists what changed in its devices, items and diagram
 * lines. Devices are compared first, since the item comparison needs to know which were renamed.
 * Items are then matched by ID, and the lines of each matched pair go through a sequence diff
 * whose removals and additions are paired into moves and text changes. report() turns the stored
 * result into plain text, leaving out changes that a change of their parent line already covers.
 */
#include "projectDiff.h"

#include "projectText.h"
#include "sequenceDiff.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace {

// What the sequence diff left unmatched, before pairing. hunkOfRemoved runs parallel to removed
// and hunkOfAdded to added, while newPosOfOld has an entry for each old line.
struct Pending
{
    QVector<int> removed; // old lines, in order
    QVector<int> added;   // new lines, in order
    QVector<int> hunkOfRemoved;
    QVector<int> hunkOfAdded;
    QVector<int> newPosOfOld; // where an old line stood among the new lines
};

// Numbers each unbroken stretch of changes as a hunk and collects its lines. For the steps
// Removed, Added, Same, Added the hunks are 0, 0 and 1. Heading lines take part in the diff and in
// the positions but are not collected, so they are not reported as changes.
Pending pendingChanges(const QVector<DiagramLine>& before, const QVector<DiagramLine>& after)
{
    // The depth is part of the key, so a line that keeps its text but is nested deeper does not
    // count as the same. It comes out as one removal and one addition, which pairChanges joins
    // into a move.
    auto keys = [](const QVector<DiagramLine>& lines) {
        QVector<QString> out;
        out.reserve(lines.size());
        for (const DiagramLine& l : lines)
            out.append(QString::number(l.depth) + QLatin1Char('\x1e') + l.content());
        return out;
    };
    Pending p;
    p.newPosOfOld.fill(0, before.size());
    int hunk = 0;
    int newPos = 0;
    bool inHunk = false;
    for (const sequenceDiff::Step& step : sequenceDiff::diff(keys(before), keys(after))) {
        if (step.kind == sequenceDiff::Step::Same) {
            p.newPosOfOld[step.oldIndex] = step.newIndex;
            newPos = step.newIndex + 1;
            if (inHunk)
                ++hunk;
            inHunk = false;
            continue;
        }
        inHunk = true;
        if (step.kind == sequenceDiff::Step::Removed) {
            // The index of the new line that would come next. compareLines uses it to show a
            // removed line at the place it left.
            p.newPosOfOld[step.oldIndex] = newPos;
            if (!before.at(step.oldIndex).heading) {
                p.removed << step.oldIndex;
                p.hunkOfRemoved << hunk;
            }
        } else {
            newPos = step.newIndex + 1;
            if (!after.at(step.newIndex).heading) {
                p.added << step.newIndex;
                p.hunkOfAdded << hunk;
            }
        }
    }
    return p;
}

// Pairs removed with added lines: the same element elsewhere is a move, a line of the same kind
// in the same stretch of changes is a change of its text.
QVector<LineChange> pairChanges(const Pending& p, const QVector<DiagramLine>& before, const QVector<DiagramLine>& after)
{
    QVector<LineChange> changes;
    QVector<bool> removedUsed(p.removed.size(), false);
    QVector<bool> addedUsed(p.added.size(), false);
    QMultiHash<QString, int> addedByContent;
    // QMultiHash gives equal keys back latest first. Inserting from the end therefore makes lines
    // with the same content pair up in their order from the top.
    for (int j = p.added.size() - 1; j >= 0; --j)
        addedByContent.insert(after.at(p.added.at(j)).content(), j);
    // Moves are settled for all removed lines before any text change is tried, so that a line with
    // identical content elsewhere is not used up as a mere change of its neighbour.
    for (int i = 0; i < p.removed.size(); ++i) {
        const QString content = before.at(p.removed.at(i)).content();
        for (auto it = addedByContent.find(content); it != addedByContent.end() && it.key() == content; ++it) {
            if (addedUsed.at(it.value()))
                continue;
            addedUsed[it.value()] = removedUsed[i] = true;
            changes.append({LineChange::Moved, p.removed.at(i), p.added.at(it.value()), false});
            break;
        }
    }
    // Each line left over takes the first free added line of its own hunk and kind. If "a = 1" is
    // replaced by "a = 2" in one hunk, with both of the same kind, the result is one Changed
    // entry; with no partner the line stays Removed.
    for (int i = 0; i < p.removed.size(); ++i) {
        if (removedUsed.at(i))
            continue;
        for (int j = 0; j < p.added.size(); ++j) {
            if (addedUsed.at(j) || p.hunkOfAdded.at(j) != p.hunkOfRemoved.at(i)
                || after.at(p.added.at(j)).kind != before.at(p.removed.at(i)).kind)
                continue;
            addedUsed[j] = removedUsed[i] = true;
            changes.append({LineChange::Changed, p.removed.at(i), p.added.at(j), false});
            break;
        }
        if (!removedUsed.at(i))
            changes.append({LineChange::Removed, p.removed.at(i), -1, false});
    }
    for (int j = 0; j < p.added.size(); ++j)
        if (!addedUsed.at(j))
            changes.append({LineChange::Added, -1, p.added.at(j), false});
    return changes;
}

// Marks a change as nested when its direct parent line changed in the same way, so that removing a
// branch is reported once and not again for its children. Looking one level up is enough: a parent
// that is nested too has its own parent to speak for it. Headings are not among the changes, so a
// line directly under a removed heading is still reported. Changed lines are left unmarked.
void markNested(QVector<LineChange>& changes, const QVector<DiagramLine>& before, const QVector<DiagramLine>& after)
{
    QHash<int, LineChange::Kind> oldKind;
    QHash<int, LineChange::Kind> newKind;
    for (const LineChange& c : changes) {
        if (c.oldLine >= 0)
            oldKind.insert(c.oldLine, c.kind);
        if (c.newLine >= 0)
            newKind.insert(c.newLine, c.kind);
    }
    // contains() is needed because value() returns a default kind for a missing line, which could
    // pass for a real one.
    auto parentIs = [](const QHash<int, LineChange::Kind>& kinds, int parent, LineChange::Kind kind) {
        return parent >= 0 && kinds.contains(parent) && kinds.value(parent) == kind;
    };
    for (LineChange& c : changes) {
        const int oldParent = c.oldLine >= 0 ? before.at(c.oldLine).parent : -1;
        const int newParent = c.newLine >= 0 ? after.at(c.newLine).parent : -1;
        if (c.kind == LineChange::Removed)
            c.nested = parentIs(oldKind, oldParent, LineChange::Removed);
        else if (c.kind == LineChange::Added)
            c.nested = parentIs(newKind, newParent, LineChange::Added);
        else if (c.kind == LineChange::Moved)
            c.nested = parentIs(oldKind, oldParent, LineChange::Moved) && parentIs(newKind, newParent, LineChange::Moved);
    }
}

// Climbs from the line to its nearest branch or group and names it. The result is empty when there
// is none up to the top, where parent is negative.
QString where(const QVector<DiagramLine>& lines, int line)
{
    for (int p = lines.at(line).parent; p >= 0; p = lines.at(p).parent)
        if (lines.at(p).kind == QLatin1String("branch") || lines.at(p).kind == QLatin1String("group"))
            return QStringLiteral(" in ") + projectText::lineText(lines.at(p));
    return QString();
}

void reportLines(QString& out, const QVector<LineChange>& changes, const QVector<DiagramLine>& before,
                 const QVector<DiagramLine>& after)
{
    for (const LineChange& c : changes) {
        if (c.nested)
            continue;
        switch (c.kind) {
        case LineChange::Added:
            out += QStringLiteral("  added: ") + projectText::lineText(after.at(c.newLine)) + where(after, c.newLine);
            break;
        case LineChange::Removed:
            out += QStringLiteral("  removed: ") + projectText::lineText(before.at(c.oldLine)) + where(before, c.oldLine);
            break;
        case LineChange::Moved:
            out += QStringLiteral("  moved: ") + projectText::lineText(after.at(c.newLine)) + where(after, c.newLine);
            break;
        case LineChange::Changed:
            out += QStringLiteral("  changed: ") + projectText::lineText(before.at(c.oldLine)) + QStringLiteral(" -> ")
                   + projectText::lineText(after.at(c.newLine)) + where(after, c.newLine);
            break;
        }
        out += QLatin1Char('\n');
    }
}

} // namespace

QVector<LineChange> ProjectDiff::compareLines(const QVector<DiagramLine>& before, const QVector<DiagramLine>& after)
{
    const Pending pending = pendingChanges(before, after);
    QVector<LineChange> changes = pairChanges(pending, before, after);
    markNested(changes, before, after);
    // In the order of the new version, removed lines where they stood.
    auto place = [&pending](const LineChange& c) {
        return c.newLine >= 0 ? qint64(c.newLine) * 2 + 1 : qint64(pending.newPosOfOld.at(c.oldLine)) * 2;
    };
    // The sort must be stable: several lines removed at one spot share a place and keep their old
    // order.
    std::stable_sort(changes.begin(), changes.end(),
                     [&place](const LineChange& a, const LineChange& b) { return place(a) < place(b); });
    return changes;
}

namespace {

// Items are matched by ID; an ID a file holds twice matches its second use with the other's second.
QStringList matchKeys(const ProjectSnapshot& s)
{
    QStringList keys;
    QHash<QString, int> seen;
    for (const ItemSnapshot& item : s.items) {
        const int n = seen[item.id]++;
        keys << (n == 0 ? item.id : item.id + QLatin1Char('#') + QString::number(n));
    }
    return keys;
}

} // namespace

ProjectDiff::ProjectDiff(const ProjectSnapshot& before, const ProjectSnapshot& after)
    : m_before(before)
    , m_after(after)
{
    // Must run before any compareItem call, which looks up renamed devices through deviceName to
    // tell a real move from a rename.
    compareDevices();
    const QStringList oldKeys = matchKeys(m_before);
    const QStringList newKeys = matchKeys(m_after);
    QHash<QString, int> oldIndex;
    QHash<QString, int> newIndex;
    for (int i = 0; i < oldKeys.size(); ++i)
        oldIndex.insert(oldKeys.at(i), i);
    for (int j = 0; j < newKeys.size(); ++j)
        newIndex.insert(newKeys.at(j), j);
    QVector<bool> listed(oldKeys.size(), false);
    // Follows the order of the new version; i is -1 for an item the old version lacks.
    for (int j = 0; j < newKeys.size(); ++j) {
        const int i = oldIndex.value(newKeys.at(j), -1);
        // Removed items before the item that followed them.
        if (i >= 0) {
            // Walks back over the removed items that stood directly before this one. With old
            // items A, B, C and new items A, C, reaching C finds B, so the list becomes A, B
            // removed, C.
            int first = i;
            while (first > 0 && !newIndex.contains(oldKeys.at(first - 1)) && !listed.at(first - 1))
                --first;
            for (int r = first; r < i; ++r) {
                listed[r] = true;
                m_items.append(compareItem(r, -1));
            }
            listed[i] = true;
        }
        m_items.append(compareItem(i, j));
    }
    // What is left are removed items with no surviving item after them, such as those at the end
    // of the old list.
    for (int i = 0; i < oldKeys.size(); ++i)
        if (!listed.at(i))
            m_items.append(compareItem(i, -1));
}

// Pairs renamed devices in two steps, first by equal sets of item IDs and then by position.
// Whatever stays unpaired is stored as removed or added.
void ProjectDiff::compareDevices()
{
    QStringList removed;
    QStringList added;
    for (const QString& d : m_before.devices)
        if (!m_after.devices.contains(d))
            removed << d;
    for (const QString& d : m_after.devices)
        if (!m_before.devices.contains(d))
            added << d;
    // A device gone and one come with the same items is the device renamed.
    auto idsOf = [](const ProjectSnapshot& s, const QString& device) {
        QSet<QString> ids;
        const int d = s.devices.indexOf(device);
        for (const ItemSnapshot& item : s.items)
            if (item.device == d)
                ids.insert(item.id);
        return ids;
    };
    // Both loops run over copies, because a match takes names out of the lists themselves.
    for (const QString& r : QStringList(removed)) {
        const QSet<QString> ids = idsOf(m_before, r);
        for (const QString& a : QStringList(added)) {
            // Devices without items are not matched here: their empty sets would all be equal and
            // prove nothing.
            if (!ids.isEmpty() && idsOf(m_after, a) == ids) {
                m_devicesRenamed.append(qMakePair(r, a));
                removed.removeOne(r);
                added.removeOne(a);
                break;
            }
        }
    }
    // When a single device is gone and a single one has come at the same index, it counts as a
    // rename even if the items differ. [A, B] against [A, C] gives B renamed to C.
    if (removed.size() == 1 && added.size() == 1 && m_before.devices.size() == m_after.devices.size()
        && m_before.devices.indexOf(removed.first()) == m_after.devices.indexOf(added.first())) {
        m_devicesRenamed.append(qMakePair(removed.first(), added.first()));
        removed.clear();
        added.clear();
    }
    m_devicesRemoved = removed;
    m_devicesAdded = added;
}

// For the old snapshot this returns the new name of a renamed device, so both sides can be
// compared by name. The snapshot is recognised by its address, so the caller must pass m_before
// itself and not a copy. An index out of range gives an empty name.
QString ProjectDiff::deviceName(const ProjectSnapshot& s, int device) const
{
    QString name = device >= 0 && device < s.devices.size() ? s.devices.at(device) : QString();
    if (&s == &m_before)
        for (const auto& renamed : m_devicesRenamed)
            if (renamed.first == name)
                return renamed.second;
    return name;
}

// Takes indexes into the old and new items, with -1 for a side that has none. A one-sided item
// gets its status and nothing more; no line lists are built for it.
ItemDiff ProjectDiff::compareItem(int oldItem, int newItem) const
{
    ItemDiff d;
    d.oldItem = oldItem;
    d.newItem = newItem;
    if (oldItem < 0 || newItem < 0) {
        d.status = oldItem < 0 ? ItemDiff::Added : ItemDiff::Removed;
        return d;
    }
    const ItemSnapshot& a = m_before.items.at(oldItem);
    const ItemSnapshot& b = m_after.items.at(newItem);
    d.renamed = a.name != b.name;
    // Compares names, not indexes, so a change in the order of the devices does not look like a
    // move.
    d.movedDevice = deviceName(m_before, a.device) != deviceName(m_after, b.device);
    d.returnTypeChanged = a.returnType != b.returnType;
    d.parameters = compareLines(a.parameters, b.parameters);
    d.diagram = compareLines(a.diagram, b.diagram);
    // Drops the title line's change when it says exactly the same as the rename. Checking for
    // Changed first ensures that both line indexes are valid before they are used.
    if (d.renamed) {
        // The title shows the item's name: the rename says it already.
        d.diagram.erase(std::remove_if(d.diagram.begin(), d.diagram.end(), [&](const LineChange& c) {
                            return c.kind == LineChange::Changed && a.diagram.at(c.oldLine).kind == QLatin1String("entry")
                                   && a.diagram.at(c.oldLine).text == a.name && b.diagram.at(c.newLine).text == b.name;
                        }), d.diagram.end());
    }
    const bool shown = d.renamed || d.movedDevice || d.returnTypeChanged || !d.parameters.isEmpty() || !d.diagram.isEmpty();
    // Set when the saved content differs but none of the comparisons above can show where, so the
    // item still counts as changed.
    d.otherData = !shown && a.content != b.content;
    d.status = shown || d.otherData || a.content != b.content ? ItemDiff::Changed : ItemDiff::Same;
    return d;
}

// Removed items are looked up by their old ID, the others by their new one. If an ID occurs twice,
// the first in the list is returned. The pointer leads into this object's own list and must not
// outlive it.
const ItemDiff* ProjectDiff::itemById(const QString& id) const
{
    for (const ItemDiff& d : m_items) {
        const QString itemId = d.newItem >= 0 ? m_after.items.at(d.newItem).id : m_before.items.at(d.oldItem).id;
        if (itemId == id)
            return &d;
    }
    return nullptr;
}

// Devices or items merely listed in another order do not count as a difference here.
bool ProjectDiff::isEmpty() const
{
    if (projectRenamed() || m_before.type != m_after.type || !m_devicesAdded.isEmpty() || !m_devicesRemoved.isEmpty()
        || !m_devicesRenamed.isEmpty())
        return false;
    return std::all_of(m_items.begin(), m_items.end(), [](const ItemDiff& d) { return d.status == ItemDiff::Same; });
}

// Writes project changes first, then devices, then items in the order the constructor gave them.
// Unchanged items are left out.
QString ProjectDiff::report() const
{
    using projectText::quoted;
    QString out;
    if (m_before.type != m_after.type)
        out += QStringLiteral("type changed: %1 -> %2\n").arg(m_before.type, m_after.type);
    if (projectRenamed())
        out += QStringLiteral("project renamed: %1 -> %2\n").arg(quoted(m_before.name), quoted(m_after.name));
    for (const auto& r : m_devicesRenamed)
        out += QStringLiteral("device renamed: %1 -> %2\n").arg(quoted(r.first), quoted(r.second));
    for (const QString& d : m_devicesAdded)
        out += QStringLiteral("device added: %1\n").arg(quoted(d));
    for (const QString& d : m_devicesRemoved)
        out += QStringLiteral("device removed: %1\n").arg(quoted(d));
    for (const ItemDiff& d : m_items) {
        const ItemSnapshot& s = d.newItem >= 0 ? m_after.items.at(d.newItem) : m_before.items.at(d.oldItem);
        const QString head = s.tag + QLatin1Char(' ') + s.id + QLatin1Char(' ') + quoted(s.name);
        if (d.status == ItemDiff::Added || d.status == ItemDiff::Removed) {
            out += (d.status == ItemDiff::Added ? QStringLiteral("item added: ") : QStringLiteral("item removed: ")) + head;
            // A removed item gets no device in its line, since s then comes from the old snapshot
            // and its index does not fit m_after.devices.
            const int device = d.status == ItemDiff::Added ? s.device : -1;
            if (device >= 0)
                out += QStringLiteral(" in device ") + quoted(m_after.devices.at(device));
            out += QLatin1Char('\n');
            continue;
        }
        if (d.status == ItemDiff::Same)
            continue;
        // Added and removed items have been dealt with above, so both indexes are valid from here
        // on.
        const ItemSnapshot& old = m_before.items.at(d.oldItem);
        if (d.renamed)
            out += QStringLiteral("item renamed: %1 %2 -> %3\n").arg(s.id, quoted(old.name), quoted(s.name));
        if (d.movedDevice)
            out += QStringLiteral("item moved: %1 to device %2\n").arg(s.id, quoted(m_after.devices.value(s.device)));
        // An item that was just renamed or moved to another device is complete with the lines
        // above and gets no "item changed" block.
        const bool inside = d.returnTypeChanged || d.otherData || !d.parameters.isEmpty() || !d.diagram.isEmpty();
        if (!inside)
            continue;
        out += QStringLiteral("item changed: ") + head + QLatin1Char('\n');
        if (d.returnTypeChanged)
            out += QStringLiteral("  returns: %1 -> %2\n").arg(old.returnType, s.returnType);
        reportLines(out, d.parameters, old.parameters, s.parameters);
        reportLines(out, d.diagram, old.diagram, s.diagram);
        if (d.otherData)
            out += QStringLiteral("  other saved data changed (not shown as text)\n");
    }
    return out;
}
