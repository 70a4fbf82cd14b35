// Layout of a diagram: rendering every element, stretching the fillers, placing on the grid.
#include "cAlgView.h"

#include "cAlgDelegate.h"
#include "cAlgItem.h"
#include "cAlgModel.h"

#include <QPainter>

#include <cmath>
#include <iterator>

namespace vpl {

namespace {

// Gives each diagram element its picture, size and position, kept in its ElementImage entry.
// relayout() runs the steps in a fixed order: render the elements at their own size, drop entries
// of items that are gone, stretch the branches to one height, place from the top level down, then
// shift connectors and titles. Each step reads what the one before left in the entries. The width
// and height measures walk the tree recursively, so between rendering and the end of the pass
// their results are remembered in the entries under epoch stamps; outside a pass they are worked
// out afresh.
bool isRenderedWithSignal(int kind)
{
    return kind == ACTION || kind == INSERTION || kind == CASE || kind == SWITCH || kind == LOOP
           || kind == FORK;
}

bool hasRows(const QStandardItem* item)
{
    return item && item->hasChildren() && item->rowCount() > 0;
}

} // namespace

// An element without an entry measures 0, so measures make sense only after rendering.
int cAlgView::heightOf(const QStandardItem* item) const
{
    const ElementImage* e = entry(item);
    return e ? e->bounds.height() : 0;
}

int cAlgView::widthOf(const QStandardItem* item) const
{
    const ElementImage* e = entry(item);
    return e ? e->bounds.width() : 0;
}

// ---- metrics -------------------------------------------------------------------------------

int cAlgView::branchHeight(const QStandardItem* item) const
{
    if (!item)
        return 0;
    ElementImage* e = const_cast<cAlgView*>(this)->entry(item);
    // Heights are remembered once the pass has finished rendering, since sizes still change before
    // that. A remembered value holds while its stamp equals heightEpoch.
    const bool memo = e && inPass && renderGuard;
    if (memo && e->heightStamp == heightEpoch)
        return e->height;
    int height = e ? e->bounds.height() : 0;
    if (item->hasChildren()) {
        int tallest = 0;
        for (int c = 0; c < item->columnCount(); ++c) {
            // Starting one gap below zero makes the gaps fall between the children only: with vGap
            // 20, heights 30 and 50 give -20 + 50 + 70 = 100. Under an element 40 high that makes
            // 40 + 20 + 100 = 160. An empty column stays negative and loses to the 0 in tallest.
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
        e->heightStamp = heightEpoch;
        e->height = height;
    }
    return height;
}

// The entry that remembers the column widths of the item, or null where nothing is remembered.
ElementImage* cAlgView::widthMemo(const QStandardItem* item, int column) const
{
    // Columns from memoColumns on have no slot in the entry and are measured on each call.
    if (!inPass || !renderGuard || column >= ElementImage::memoColumns)
        return nullptr;
    ElementImage* e = const_cast<cAlgView*>(this)->entry(item);
    if (!e)
        return nullptr;
    // A change of widthEpoch voids all remembered widths at once; each entry clears its bits here
    // when it is next asked. A set bit means that the width of that column is known.
    if (e->widthStamp != widthEpoch) {
        e->widthStamp = widthEpoch;
        e->colKnown = 0;
        e->zeroKnown = 0;
    }
    return e;
}

// Width of the widest child with all that stands below and beside it. For a child 100 wide whose
// column 0 takes 140 and column 1 takes 80, with hGap 20, that is max(100, 140) + 80 + 20 = 240.
int cAlgView::colWidth(const QStandardItem* item, int column) const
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
        int width = widthOf(child);
        if (child->hasChildren()) {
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

// Unlike colWidth(), goes down through column 0 alone and leaves the side columns out. The result
// is the width of the vertical axis on which placement centres elements, so a wide side column
// does not pull them off it.
int cAlgView::zeroColWidth(const QStandardItem* item, int column) const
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
        widest = qMax(widest, widthOf(child));
        if (child->hasChildren())
            widest = qMax(widest, zeroColWidth(child, 0));
    }
    if (e) {
        e->zeroColWidth[column] = widest;
        e->zeroKnown |= quint8(1u << column);
    }
    return widest;
}

// The sum colWidth() makes for each child, here for one element itself.
int cAlgView::branchWidth(const QStandardItem* item) const
{
    if (!item)
        return 0;
    int width = qMax(widthOf(item), colWidth(item, 0));
    for (int c = 1; c < item->columnCount(); ++c)
        width += colWidth(item, c) + hGap;
    return width;
}

QSize cAlgView::contentSize() const
{
    if (!m_model)
        return QSize(0, 0);
    // The top-level item at row 0, column 0 alone decides the size. An empty diagram still gets
    // its margins.
    const QStandardItem* top = m_model->invisibleRootItem()->child(0, 0);
    if (!top)
        return QSize(int(std::trunc(1.5 * hMargin)), 2 * vMargin);
    return QSize(int(std::trunc(branchWidth(top) + 1.5 * hMargin)),
                 branchHeight(top) + 2 * vMargin);
}

QStandardItem* cAlgView::resizableChild(QStandardItem* item, int column) const
{
    if (!item || column >= item->columnCount())
        return nullptr;
    // The search runs from the bottom, so the lowest candidate stretches. A gap counts even
    // without ResizableRole.
    for (int r = item->rowCount() - 1; r >= 0; --r) {
        QStandardItem* child = item->child(r, column);
        if (child && (child->data(ResizableRole).toBool() || child->type() == GAP))
            return child;
    }
    return nullptr;
}

// ---- the layout pass -----------------------------------------------------------------------

void cAlgView::relayout()
{
    if (!m_model)
        return;
    ++passNumber;
    // The paint index was built over the positions that this pass is about to replace.
    paintIndexValid = false;
    forgetMetrics();
    passOptions = viewOptions();
    checkPictures(passOptions);
    inPass = true;
    QStandardItem* root = m_model->invisibleRootItem();

    renderGuard = false;
    // Counts the entries met for the first time in this pass. If it equals the number of entries,
    // none is left over and the sweep below is skipped; with 40 entries and 38 met, two are
    // erased.
    metInPass = 0;
    for (int c = 0; c < root->columnCount(); ++c) {
        for (int r = 0; r < root->rowCount(); ++r) {
            if (QStandardItem* top = root->child(r, c))
                renderElement(top, true);
        }
    }
    renderGuard = true;
    // Entries of items this pass did not meet go before anything measures.
    if (metInPass != elements.size()) {
        for (auto it = elements.begin(); it != elements.end();) {
            if (it->second.pass == passNumber) {
                ++it;
            } else {
                releasePicture(it->second);
                it = elements.erase(it);
            }
        }
        renewNoteStamp();
    }

    const QList<cAlgItem*> branches = m_model->itemsOfKind(BRANCH);
    // All branches are measured before any is stretched, as the common height is known only after
    // the last one. With heights 300 and 460, the first grows to 460 and their ends line up.
    int deepest = 0;
    for (const cAlgItem* branch : branches)
        deepest = qMax(deepest, branchHeight(branch));
    for (cAlgItem* branch : branches)
        stretchItem(branch, deepest);

    placeTopLevel();
    // Shifts the positions just set, so it has to follow the placement and run once for each.
    adjustAfterPlacement();
    updateGeometries();

    inPass = false;
    forgetMetrics();
    dropUnusedPictures();
}

void cAlgView::renderElement(QStandardItem* item, bool recursive)
{
    if (!item || !m_delegate)
        return;
    // Sent before anything of the item is read, so a connected slot can still change it and have
    // the change in the picture drawn below.
    if (isRenderedWithSignal(item->type()))
        emit updateImage(item);
    const QModelIndex index = item->index();
    if (!index.isValid())
        return;

    QStyle::State state = inPass ? passOptions.state : viewOptions().state;
    if (selectionModel() && selectionModel()->isSelected(index))
        state |= QStyle::State_Selected;
    if (index == currentIndex())
        state |= QStyle::State_HasFocus;
    ElementImage& e = *entryForRender(item);
    // An element whose data did not change since it was rendered at its own size renders the
    // same in the same state: nothing but its data, the pass's options and, for a loop end, its
    // loop go into the size and the picture (see markChanged).
    const bool same = inPass && e.cleanEpoch == renderEpoch && e.look.state == int(state);
    if (!same) {
        QStyleOptionViewItem option = baseOptions();
        if (!inPass)
            checkPictures(option);
        option.state = state;
        // What the paint index holds of it (at least: an image let go since counts as its shape).
        const auto indexed = [&e] {
            return e.live ? e.bounds : QRect(e.offset, e.image.size()) | e.bounds;
        };
        // Read before takePicture() replaces the picture, to compare the old extent with the new
        // one.
        const QRect drawn = indexed();
        const bool live = e.live;
        takePicture(e, renderImage(option, index, &e));
        e.cleanEpoch = renderEpoch;
        // A new state of the same element (current, selected) mostly covers the same place: the
        // index, built over the whole diagram, stays while the element does not reach beyond it.
        if (!inPass && (!drawn.contains(indexed()) || live != e.live))
            paintIndexValid = false; // it no longer stands where the index has it
    }
    if (inPass && e.pass != passNumber) {
        // First met in this pass: the entry is new, or one of the last pass to be reused.
        e.pos = QPoint(0, 0);
        e.pass = passNumber;
        ++metInPass;
    }
    if (!inPass)
        update();

    if (recursive && item->hasChildren()) {
        for (int c = 0; c < item->columnCount(); ++c) {
            for (int r = 0; r < item->rowCount(); ++r) {
                if (QStandardItem* child = item->child(r, c))
                    renderElement(child, true);
            }
        }
    }
}

// A new height enters the branch height of every ancestor, so the memo is voided up to the root
// while other subtrees keep theirs.
void cAlgView::forgetHeights(const QStandardItem* item)
{
    for (; item; item = item->parent()) {
        if (ElementImage* e = entry(item))
            e->heightStamp = 0;
    }
}

void cAlgView::stretchItem(QStandardItem* item, int height)
{
    if (!item || !item->hasChildren())
        return;
    // The reverse of the sum in branchHeight(): a total of 460 with an element 40 high and vGap 20
    // leaves 400 for each column.
    const int target = height - heightOf(item) - vGap;
    for (int c = 0; c < item->columnCount(); ++c)
        stretchColumn(item, c, target);
}

// Adds up the children other than the filler, evening out their inner columns on the way, and then
// renders the filler at the height that is left. Without a filler the column keeps its length,
// though the columns inside it are still evened out.
void cAlgView::stretchColumn(QStandardItem* item, int column, int height)
{
    if (!item || !item->hasChildren() || column >= item->columnCount() || !m_delegate)
        return;
    QStandardItem* filler = resizableChild(item, column);
    int used = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        QStandardItem* child = item->child(r, column);
        if (!child)
            continue;
        if (child != filler) {
            const int bh = branchHeight(child);
            if (child->type() == SWITCH) {
                for (int j = 0; j < child->columnCount(); ++j) {
                    QStandardItem* branch = child->child(0, j);
                    if (branch && branch->type() == CASE)
                        stretchColumn(branch, 0,
                                      bh - heightOf(child) - heightOf(branch) - 2 * vGap);
                }
            } else if (child->hasChildren() && isGrounded(child)) { // leaves ask no data
                // A grounded fork runs to the end of the column and takes what is left.
                stretchItem(child, height - used - (filler ? heightOf(filler) : 0));
                // The fork has taken the rest of the column, less the filler's present height, so
                // neither later rows nor the filler are touched.
                return;
            } else if (child->hasChildren()) {
                // Stretching to its own height leaves the child as tall as it was and only evens
                // out its columns.
                stretchItem(child, bh);
            }
            // Measured again, as the stretching above may have changed the child.
            used += branchHeight(child);
        }
        used += vGap;
    }
    if (!filler)
        return;

    const QModelIndex index = filler->index();
    ElementImage* e = entry(filler);
    if (!index.isValid() || !e)
        return;
    QStyleOptionViewItem option = baseOptions();
    // used holds one gap for each child, the filler included, which is one more than there are
    // gaps between them. For a height of 400, other children of 120 and 80 and vGap 20, used is
    // 260 and the filler gets 400 - 240 = 160.
    option.rect = QRect(0, 0, widthOf(filler), height - (used - vGap));
    // Has to be read before takePicture(), since the width comes from the entry being replaced.
    const int oldWidth = widthOf(filler);
    ElementImage* rendered = renderImage(option, index, e);
    e->pos = QPoint(0, 0);
    takePicture(*e, rendered);
    e->cleanEpoch = 0; // stretched: the next pass renders it at its own size again
    forgetHeights(filler);
    // Widths of any ancestor may depend on this one, so all are voided, but just when the width
    // really changed.
    if (widthOf(filler) != oldWidth)
        ++widthEpoch;
}

void cAlgView::placeTopLevel()
{
    if (!m_model)
        return;
    QStandardItem* root = m_model->invisibleRootItem();
    int ox = horizontalOffset();
    const int oy = verticalOffset();
    for (int c = 0; c < root->columnCount(); ++c) {
        QPoint cursor(ox, oy);
        for (int r = 0; r < root->rowCount(); ++r) {
            QStandardItem* top = root->child(r, c);
            if (!top)
                continue;
            const int width = widthOf(top);
            const int axis = c == 0 ? qMax(zeroColWidth(top, 0), width) : zeroColWidth(top, c);
            QPoint pos = cursor;
            const int d = zeroColWidth(top, c) - width;
            // Centres the element on its axis: 100 wide on an axis of 140 moves 20 to the right.
            // An element wider than the axis is not moved to the left.
            if (d >= 2)
                pos.rx() += d / 2;
            cursor.ry() += heightOf(top) + vGap;
            placeItem(top, pos, cursor, axis, true);
        }
        ox += colWidth(root, c) + hGap;
    }
}

// pos is the element's own corner, already centred; cursor is the upper left corner of its column
// 0, where the children begin. The two differ in x when the element is narrower than its axis.
void cAlgView::placeItem(QStandardItem* item, const QPoint& pos, const QPoint& cursor,
                         int axisWidth, bool recursive)
{
    ElementImage* e = entry(item);
    if (!e)
        return;
    e->pos = pos;
    if (!recursive || !item->hasChildren())
        return;
    const int itemWidth = widthOf(item);
    const int itemHeight = heightOf(item);
    int cx = cursor.x();
    int cy = cursor.y();
    for (int c = 0; c < item->columnCount(); ++c) {
        // Column 0 takes over the axis of its parent when that is wider, which keeps a chain of
        // elements on one vertical line. Side columns start an axis of their own.
        const int w = c == 0 ? qMax(axisWidth, zeroColWidth(item, 0)) : zeroColWidth(item, c);
        int y = cy;
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r, c);
            if (!child)
                continue;
            const int cw = widthOf(child);
            const int ch = heightOf(child);
            const QPoint childPos(cx + ((w - cw) >= 2 ? (w - cw) / 2 : 0), y);
            placeItem(child, childPos, QPoint(cx, y + ch + vGap), w, true);
            // Moves on by the whole branch height, as the child's own children take up the room
            // below it.
            y += branchHeight(child) + vGap;
        }
        if (c == 0) {
            const int column0 = colWidth(item, 0);
            cy = pos.y() + itemHeight + vGap;
            // Finds the right end of column 0, where the side columns start. For an element at x
            // 20 and 100 wide, with column 0 taking 240 and its axis 140, the centre 70 less half
            // the axis is the left end 0, and adding 240 gives 240. An element wider than its
            // column 0 sets the start by its own right edge.
            cx = pos.x() + (itemWidth <= column0
                                ? itemWidth / 2 + column0 - zeroColWidth(item, 0) / 2
                                : itemWidth);
        } else {
            cx += colWidth(item, c);
        }
        cx += hGap;
    }
}

void cAlgView::adjustAfterPlacement()
{
    if (!m_model)
        return;
    for (const cAlgItem* connector : m_model->itemsOfKind(CONNECTOR)) {
        ElementImage* e = entry(connector);
        // Puts the connector's centre in the middle of the gap above its row: with vGap 20 and a
        // height of 16 it rises 18, so from y 100 it comes to cover 82 to 98 around 90. Connectors
        // at the top level stay where they are.
        if (e && connector->parent())
            e->pos.ry() -= vGap / 2 + e->bounds.height() / 2;
    }
    for (const cAlgItem* title : m_model->itemsOfKind(ENTRY)) {
        if (ElementImage* e = entry(title))
            e->pos.ry() -= 10;
    }
}

// Describes the entries as they stand, without calling for a layout first, so after a change the
// figures can be those of the last pass. A null item is allowed and gets a line of its own.
QString cAlgView::describeGeometry(const QStandardItem* item) const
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
              << QStringLiteral("Width = %1, Height = %2").arg(widthOf(item)).arg(heightOf(item))
              << QStringLiteral("branchWidth = %1").arg(branchWidth(item))
              << QStringLiteral("branchHeight = %1").arg(branchHeight(item))
              << QStringLiteral("Resizable = %1").arg(yesNo(item->data(ResizableRole).toBool()))
              << QStringLiteral("Grounded = %1").arg(yesNo(item->data(GroundedRole).toBool()));
        for (int c = 0; c < item->columnCount(); ++c)
            lines << QStringLiteral("colWidth[%1] = %2").arg(c).arg(colWidth(item, c));
        for (int c = 0; c < item->columnCount(); ++c)
            lines << QStringLiteral("zeroColWidth[%1] = %2").arg(c).arg(zeroColWidth(item, c));
        if (const auto* algItem = dynamic_cast<const cAlgItem*>(item))
            lines << QStringLiteral("connPoints = %1").arg(algItem->connPointCount());
    }
    lines << QStringLiteral("---");
    return lines.join(QLatin1Char('\n'));
}

} // namespace vpl
