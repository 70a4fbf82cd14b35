/*
 * Answers where laid-out elements stand and how much room they and their branches take, from one
 * table of entries keyed by item. Reads of an entry pass through lookUp, which applies outstanding
 * scrolling, and the metrics also through seen, which can hide entries of other passes. Branch and
 * column metrics are computed recursively from the entries' bounds and may be remembered in them,
 * stamped with an epoch; moving the epoch on makes them stale without walking the table. An item
 * without a visible entry counts as zero in size.
 */
#include "viewGeometry.h"

#include "vpl/cAlgItem.h"

#include <QStandardItem>
#include <QStringList>

namespace vpl {

namespace {

bool hasRows(const QStandardItem* item)
{
    return item && item->hasChildren() && item->rowCount() > 0;
}

} // namespace

ElementImage* ViewGeometry::current(const QStandardItem* item)
{
    return lookUp(item);
}

const ElementImage* ViewGeometry::current(const QStandardItem* item) const
{
    return lookUp(item);
}

// The lookup behind every other: brings the entry's pos up to date with the scrolling.
ElementImage* ViewGeometry::lookUp(const QStandardItem* item) const
{
    if (!item)
        return nullptr;
    const auto it = m_entries.find(item);
    if (it == m_entries.end())
        return nullptr;
    ElementImage& e = it->second;
    // An entry at (50, 200) last stamped (0, 0) moves to (50, 170) once the view has scrolled by
    // (0, -30). The new stamp keeps a second lookup from moving it again.
    if (e.scrolledBy != m_scrolled) {
        e.pos = shownPos(e);
        e.scrolledBy = m_scrolled;
    }
    return &e;
}

// Shown to the running pass: a full pass sees only what it rendered.
ElementImage* ViewGeometry::seen(const QStandardItem* item) const
{
    ElementImage* e = lookUp(item);
    // With m_onlyPass at 0 nothing is hidden.
    if (e && m_onlyPass && e->pass != m_onlyPass)
        return nullptr;
    return e;
}

ElementImage* ViewGeometry::find(const QStandardItem* item)
{
    return seen(item);
}

const ElementImage* ViewGeometry::find(const QStandardItem* item) const
{
    return seen(item);
}

ElementImage* ViewGeometry::make(const QStandardItem* item)
{
    // Looks past the pass filter: an entry left by an earlier pass is reused with what it
    // remembers, even while find would hide it.
    if (ElementImage* e = lookUp(item))
        return e;
    ElementImage* e = &m_entries[item]; // entries stay in place when the table grows
    // Stamped with the scrolling so far, or the first lookup would shift the new entry by
    // scrolling that happened before it existed.
    e->scrolledBy = m_scrolled;
    return e;
}

bool ViewGeometry::contains(const QStandardItem* item) const
{
    return m_entries.find(item) != m_entries.end();
}

// Values remembered earlier are not dropped here; they stay current until forgetHeights or
// forgetWidths is called.
void ViewGeometry::setPass(quint32 onlyPass, bool remember)
{
    m_onlyPass = onlyPass;
    m_remember = remember;
}

QSize ViewGeometry::size(const QStandardItem* item) const
{
    const ElementImage* e = find(item);
    return e ? e->bounds.size() : QSize(0, 0);
}

QPoint ViewGeometry::pos(const QStandardItem* item) const
{
    const ElementImage* e = find(item);
    return e ? e->pos : QPoint(0, 0);
}

int ViewGeometry::height(const QStandardItem* item) const
{
    const ElementImage* e = find(item);
    return e ? e->bounds.height() : 0;
}

int ViewGeometry::width(const QStandardItem* item) const
{
    const ElementImage* e = find(item);
    return e ? e->bounds.width() : 0;
}

// The item's own height, a gap, and its tallest column. An item 40 high over one column of
// childless elements 20 and 30 high gives 40 + 10 + (20 + 10 + 30) = 110.
int ViewGeometry::branchHeight(const QStandardItem* item) const
{
    if (!item)
        return 0;
    ElementImage* e = seen(item);
    const bool memo = e && m_remember;
    // New entries carry stamp 0 while the epochs start at 1, so a fresh entry is not taken for a
    // remembered one.
    if (memo && e->heightStamp == m_heightEpoch)
        return e->height;
    int height = e ? e->bounds.height() : 0;
    if (item->hasChildren()) {
        int tallest = 0;
        for (int c = 0; c < item->columnCount(); ++c) {
            // Starts one gap below zero because every child adds a gap, though gaps belong only
            // between children. A column without children stays at -10 and loses to the 0 that
            // tallest starts from.
            int column = -vGap;
            for (int r = 0; r < item->rowCount(); ++r) {
                if (const QStandardItem* child = item->child(r, c))
                    column += branchHeight(child) + vGap;
            }
            tallest = qMax(tallest, column);
        }
        height += vGap + tallest;
    }
    if (memo) {
        e->heightStamp = m_heightEpoch;
        e->height = height;
    }
    return height;
}

// The entry that remembers the column widths of the item, or null where nothing is remembered.
ElementImage* ViewGeometry::widthMemo(const QStandardItem* item, int column) const
{
    // The known columns are bits of a quint8, so only columns 0 to 7 are remembered; wider items
    // have the rest computed at each call. Callers have already turned away negative columns.
    if (!m_remember || column >= ElementImage::memoColumns)
        return nullptr;
    ElementImage* e = seen(item);
    if (!e)
        return nullptr;
    // Both kinds of width share this stamp, so the flags of both are cleared together; the old
    // numbers may stay, as they are not read without their flag.
    if (e->widthStamp != m_widthEpoch) {
        e->widthStamp = m_widthEpoch;
        e->colKnown = 0;
        e->zeroKnown = 0;
    }
    return e;
}

// The widest branch among the children in the column, each taken with all its own columns.
int ViewGeometry::colWidth(const QStandardItem* item, int column) const
{
    if (!hasRows(item) || column < 0 || column > item->columnCount())
        return 0;
    ElementImage* e = widthMemo(item, column);
    if (e && (e->colKnown & (1u << column)))
        return e->colWidth[column];
    int widest = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        const QStandardItem* child = item->child(r, column);
        if (!child)
            continue;
        int width = this->width(child);
        if (child->hasChildren()) {
            // Column 0 stands under the child and shares its width, while the others are set
            // beside it with a gap. A child 50 wide with columns of 80 and 60 takes max(50, 80) +
            // 60 + 10 = 150.
            int spread = qMax(width, colWidth(child, 0));
            for (int j = 1; j < child->columnCount(); ++j)
                spread += colWidth(child, j) + hGap;
            width = qMax(width, spread);
        }
        widest = qMax(widest, width);
    }
    if (e) {
        e->colWidth[column] = widest;
        e->colKnown |= quint8(1u << column);
    }
    return widest;
}

// Like colWidth, but going down through column 0 alone, so side columns add nothing. For the child
// 50 wide above, with childless elements in its columns, this gives 80 instead of 150.
int ViewGeometry::zeroColWidth(const QStandardItem* item, int column) const
{
    if (!hasRows(item) || column < 0 || column > item->columnCount())
        return 0;
    ElementImage* e = widthMemo(item, column);
    if (e && (e->zeroKnown & (1u << column)))
        return e->zeroColWidth[column];
    int widest = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        const QStandardItem* child = item->child(r, column);
        if (!child)
            continue;
        widest = qMax(widest, width(child));
        if (child->hasChildren())
            widest = qMax(widest, zeroColWidth(child, 0));
    }
    if (e) {
        e->zeroColWidth[column] = widest;
        e->zeroKnown |= quint8(1u << column);
    }
    return widest;
}

// The sum colWidth makes for a child, here for the item itself. The total is not remembered, but
// the column widths it is made of can be.
int ViewGeometry::branchWidth(const QStandardItem* item) const
{
    if (!item)
        return 0;
    int width = qMax(this->width(item), colWidth(item, 0));
    for (int c = 1; c < item->columnCount(); ++c)
        width += colWidth(item, c) + hGap;
    return width;
}

// Plain text for diagnosis. The numbers come from the same questions the layout asks, so during a
// full pass an element not yet rendered shows zero for its own width and height.
QString ViewGeometry::describe(const QStandardItem* item) const
{
    QStringList lines{QStringLiteral("---")};
    if (!item) {
        lines << QStringLiteral("Null item");
    } else {
        const auto yesNo = [](bool value) {
            return value ? QStringLiteral("true") : QStringLiteral("false");
        };
        lines << QStringLiteral("Type = %1").arg(item->type())
              << QStringLiteral("Rows = %1, Columns = %2").arg(item->rowCount()).arg(item->columnCount())
              << QStringLiteral("Width = %1, Height = %2").arg(width(item)).arg(height(item))
              << QStringLiteral("branchWidth = %1").arg(branchWidth(item))
              << QStringLiteral("branchHeight = %1").arg(branchHeight(item))
              << QStringLiteral("Resizable = %1").arg(yesNo(item->data(ResizableRole).toBool()))
              << QStringLiteral("Grounded = %1").arg(yesNo(item->data(GroundedRole).toBool()));
        for (int c = 0; c < item->columnCount(); ++c)
            lines << QStringLiteral("colWidth[%1] = %2").arg(c).arg(colWidth(item, c));
        for (int c = 0; c < item->columnCount(); ++c)
            lines << QStringLiteral("zeroColWidth[%1] = %2").arg(c).arg(zeroColWidth(item, c));
        // Only a cAlgItem has connection points; for other items the line is left out.
        if (const auto* algItem = dynamic_cast<const cAlgItem*>(item))
            lines << QStringLiteral("connPoints = %1").arg(algItem->connPointCount());
    }
    lines << QStringLiteral("---");
    return lines.join(QLatin1Char('\n'));
}

} // namespace vpl
