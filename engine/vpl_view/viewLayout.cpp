#include "viewLayout.h"

#include "elementSizes.h"
#include "vpl/algTree.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QStandardItem>

#include <cmath>

namespace vpl {

namespace {

bool isRenderedWithSignal(int kind)
{
    return kind == ACTION || kind == INSERTION || kind == CASE || kind == SWITCH || kind == LOOP
           || kind == FORK;
}

} // namespace

ViewLayout::ViewLayout(ElementSizes& sizes)
    : m_sizes(sizes)
{
}

QSize ViewLayout::contentSize() const
{
    if (!m_model)
        return QSize(0, 0);
    // Kept from the last pass: outside one, the widths and heights below are not remembered,
    // and asking them walks the whole diagram.
    if (m_contentKnown && !m_inPass)
        return m_knownContent;
    const QStandardItem* top = m_model->invisibleRootItem()->child(0, 0);
    if (!top)
        return QSize(int(std::trunc(1.5 * hMargin)), 2 * vMargin);
    return QSize(int(std::trunc(m_geometry.branchWidth(top) + 1.5 * hMargin)),
                 m_geometry.branchHeight(top) + 2 * vMargin);
}

QStandardItem* ViewLayout::resizableChild(QStandardItem* item, int column)
{
    if (!item || column >= item->columnCount())
        return nullptr;
    for (int r = item->rowCount() - 1; r >= 0; --r) {
        QStandardItem* child = item->child(r, column);
        if (child && (child->data(ResizableRole).toBool() || child->type() == GAP))
            return child;
    }
    return nullptr;
}

// ---- the layout pass -----------------------------------------------------------------------

void ViewLayout::layOut(const QPoint& origin)
{
    if (!m_model)
        return;
    ++m_passNumber;
    m_origin = origin;
    forgetMetrics();
    m_inPass = true;
    notePassGeometry();
    QStandardItem* root = m_model->invisibleRootItem();

    m_renderGuard = false;
    notePassGeometry();
    m_metInPass = 0;
    m_contentKnown = false;
    QStandardItem* entryItem = renderWhole(root);
    m_renderGuard = true;
    notePassGeometry();
    dropUnmetEntries();
    stretchBranches(entryItem);

    m_placingColumns = m_topEntry != nullptr;
    placeTopLevel();
    m_placingColumns = false;
    liftConnectorsAndTitles();
    recordColumns();
    m_knownContent = contentSize();
    m_contentKnown = true;
}

// The end of either pass: the metrics stay remembered for a local pass.
void ViewLayout::finishPass()
{
    m_inPass = false;
    m_localPass = false;
    notePassGeometry();
    m_retriedPass = 0;
    endPass();
}

// Renders every element; the entry when it is the only top-level item and its columns are one
// row deep (then a column can later be laid out alone), or null.
QStandardItem* ViewLayout::renderWhole(QStandardItem* root)
{
    // A diagram of one entry whose columns are one row deep can later be laid out a column at a
    // time; the entry is rendered first and then each column, as a recursive run would.
    QStandardItem* entryItem = root->rowCount() == 1 && root->columnCount() == 1
                                   ? root->child(0, 0)
                                   : nullptr;
    if (!entryItem || entryItem->type() != ENTRY || entryItem->rowCount() != 1)
        entryItem = nullptr;
    m_topEntry = entryItem;
    m_topColumns.clear();
    if (entryItem) {
        renderElement(entryItem, false);
        m_entryElements = int(m_metInPass);
        m_topColumns.resize(entryItem->columnCount());
        for (int c = 0; c < entryItem->columnCount(); ++c) {
            const size_t before = m_metInPass;
            m_lastAddressMet = nullptr;
            renderElement(entryItem->child(0, c), true);
            m_topColumns[c].elements = int(m_metInPass - before);
            m_topColumns[c].lastAddress = m_lastAddressMet;
        }
    } else {
        for (int c = 0; c < root->columnCount(); ++c) {
            for (int r = 0; r < root->rowCount(); ++r) {
                if (QStandardItem* top = root->child(r, c))
                    renderElement(top, true);
            }
        }
    }
    return entryItem;
}

// Entries of items the pass did not meet go before anything measures.
void ViewLayout::dropUnmetEntries()
{
    if (m_metInPass != m_geometry.entries().size()) {
        for (auto it = m_geometry.entries().begin(); it != m_geometry.entries().end();) {
            if (it->second.pass == m_passNumber) {
                ++it;
            } else {
                m_sizes.release(it->first, it->second);
                it = m_geometry.entries().erase(it);
            }
        }
    }
}

// Every branch as tall as the tallest; the entry's columns note their natural heights.
void ViewLayout::stretchBranches(QStandardItem* entryItem)
{
    const QList<cAlgItem*> branches = m_model->itemsOfKind(BRANCH);
    int deepest = 0;
    int topBranches = 0;
    for (const cAlgItem* branch : branches) {
        const int height = branchHeight(branch);
        deepest = qMax(deepest, height);
        if (entryItem && branch->parent() == entryItem) {
            m_topColumns[branch->column()].naturalHeight = height;
            ++topBranches;
        }
    }
    if (topBranches != branches.size())
        m_topEntry = nullptr; // a branch elsewhere: every pass is a whole one
    m_deepestBranch = deepest;
    for (cAlgItem* branch : branches)
        stretchItem(branch, deepest);
}

// What a later column pass needs of each column of the entry, as the whole pass left it.
void ViewLayout::recordColumns()
{
    if (m_topEntry) {
        const QPoint offset = m_origin;
        for (int c = 0; c < m_topColumns.size(); ++c) {
            TopColumn& column = m_topColumns[c];
            const QStandardItem* top = m_topEntry->child(0, c);
            column.colWidth = m_geometry.colWidth(m_topEntry, c);
            column.zeroColWidth = m_geometry.zeroColWidth(m_topEntry, c);
            column.height = m_geometry.branchHeight(top);
            const ElementImage* e = entry(top);
            column.topPos = e ? e->pos - offset : QPoint();
            const ElementImage* address = entry(column.lastAddress);
            column.lastAddressPos = address ? address->pos - offset : QPoint();
        }
    }
}

// After an edit inside one column of the entry: that column rendered, stretched and placed as
// the whole pass would, while what it leaves to the other columns stays as it was: its widths
// (the columns right of it keep their places) and its top. When the tallest branch changes its
// height every branch is stretched anew; otherwise the column keeps its height and the last
// address of the return line keeps its place (lines from other columns end there). False when
// any of this does not hold or the entries of the diagram do not add up; the whole pass then
// redoes everything.
bool ViewLayout::canLayOutColumn(int column) const
{
    if (!m_model)
        return false;
    QStandardItem* root = m_model->invisibleRootItem();
    if (!m_topEntry || root->rowCount() != 1 || root->columnCount() != 1
        || root->child(0, 0) != m_topEntry || m_topEntry->rowCount() != 1
        || m_topEntry->columnCount() != m_topColumns.size() || column >= m_topColumns.size())
        return false;
    return m_topEntry->child(0, column) && m_geometry.current(m_topEntry);
}

bool ViewLayout::layOutColumn(int column, const QPoint& origin, QVector<QStandardItem*>& moved,
                              bool& linesMoved)
{
    const ElementImage* entryShown = entryOf(m_topEntry);
    // Local: what the edits did not reach keeps its metrics, pictures and stretch from the last
    // pass, and only the edited items, their ancestors and what those stretch are redone.
    const bool local = m_memosKept && !m_addressesChanged;
    ++m_passNumber;
    m_origin = origin;
    if (!local)
        forgetMetrics();
    m_inPass = true;
    m_localPass = local;
    notePassGeometry();
    // The edited column first; every branch when the tallest one changes.
    QVector<int> redo{column};
    int deepest = 0;
    if (!renderColumns(column, local, redo, deepest))
        return giveUpColumnPass();
    size_t expected = size_t(m_entryElements);
    for (const TopColumn& kept : qAsConst(m_topColumns))
        expected += size_t(kept.elements);
    if (expected != m_geometry.entries().size())
        return giveUpColumnPass(); // an entry the edit left behind: the whole pass drops it

    const bool everyBranch = redo.size() > 1;
    GrownBranches grown; // those that only grew or shrank with the tallest: placed already
    if (!stretchColumns(redo, column, deepest, everyBranch, grown))
        return giveUpColumnPass();
    linesMoved = placeColumns(redo, local, everyBranch, grown.inPlace);
    m_deepestBranch = deepest;
    int tallest = 0;
    for (const TopColumn& kept : qAsConst(m_topColumns))
        tallest = qMax(tallest, kept.height);
    m_knownContent.setHeight(entryShown->bounds.height() + vGap + tallest + 2 * vMargin);
    m_contentKnown = true;

    for (int c : qAsConst(redo))
        if (!grown.inPlace.value(c))
            moved << m_topEntry->child(0, c);
    moved += grown.moved;
    return true;
}

// A column pass that found it cannot do the edit alone: the whole pass redoes it.
bool ViewLayout::giveUpColumnPass()
{
    m_inPass = false;
    m_localPass = false;
    notePassGeometry();
    forgetMetrics();
    m_retriedPass = m_passNumber;
    return false;
}

// Renders the edited column (and every branch when the tallest one changes, adding them to
// `redo`), noting each column's natural height; `deepest` is the tallest branch's. False when
// an address came or went in a local pass.
bool ViewLayout::renderColumns(int column, bool local, QVector<int>& redo, int& deepest)
{
    for (int pass = 0; pass < 2; ++pass) {
        m_renderGuard = false;
        notePassGeometry();
        for (int c : qAsConst(redo)) {
            if (pass > 0 && c == column)
                continue; // rendered in the first round
            m_metInPass = 0;
            m_lastAddressMet = nullptr;
            QStandardItem* top = m_topEntry->child(0, c);
            TopColumn& kept = m_topColumns[c];
            if (local) {
                // Other columns only stretch anew: nothing in them changed.
                if (c == column) {
                    const int before = int(m_geometry.entries().size());
                    renderLocal(top);
                    kept.elements += int(m_geometry.entries().size()) - before - m_erasedSincePass;
                }
                m_lastAddressMet = kept.lastAddress;
                continue;
            }
            renderElement(top, true);
            kept.elements = int(m_metInPass);
            kept.lastAddress = m_lastAddressMet;
            kept.naturalHeight = tree::isKind(top, BRANCH) ? branchHeight(top) : 0;
        }
        m_renderGuard = true;
        notePassGeometry();
        if (local && m_addressesChanged)
            return false;
        if (local && pass == 0) {
            QStandardItem* top = m_topEntry->child(0, column);
            m_topColumns[column].naturalHeight = tree::isKind(top, BRANCH) ? branchHeight(top) : 0;
        }
        deepest = 0;
        for (int c = 0; c < m_topColumns.size(); ++c)
            if (tree::isKind(m_topEntry->child(0, c), BRANCH))
                deepest = qMax(deepest, m_topColumns.at(c).naturalHeight);
        if (deepest == m_deepestBranch || redo.size() > 1)
            break;
        redo.clear();
        for (int c = 0; c < m_topColumns.size(); ++c)
            if (c == column || tree::isKind(m_topEntry->child(0, c), BRANCH))
                redo << c;
    }
    return true;
}

// The redone columns stretched to the tallest branch; false when one no longer keeps its
// widths, or its height while the other columns stay. In a local pass the branches other than
// the edited column changed only in the height they stretch to: those that can follow it by
// growing what takes up their height and moving what stands below are noted in `grown`.
bool ViewLayout::stretchColumns(const QVector<int>& redo, int column, int deepest, bool everyBranch,
                              GrownBranches& grown)
{
    grown.inPlace.fill(false, m_topColumns.size());
    for (int c : redo) {
        QStandardItem* top = m_topEntry->child(0, c);
        TopColumn& kept = m_topColumns[c];
        bool inPlace = false; // then its fillers kept their widths, and so did the column
        if (tree::isKind(top, BRANCH)) {
            const int known = grown.moved.size();
            inPlace = everyBranch && m_localPass && c != column
                      && growBy(top, deepest - m_deepestBranch, grown.moved);
            grown.inPlace[c] = inPlace;
            if (!inPlace) {
                grown.moved.resize(known); // the whole column is placed and indexed anew
                stretchItem(top, deepest);
            }
        }
        if (!inPlace
            && (colWidth(m_topEntry, c) != kept.colWidth || zeroColWidth(m_topEntry, c) != kept.zeroColWidth
                || (!everyBranch && branchHeight(top) != kept.height)))
            return false;
        kept.height = branchHeight(top);
    }
    return true;
}

// The redone columns placed where the whole pass placed them (those grown in place stand there).
bool ViewLayout::placeColumns(const QVector<int>& redo, bool local, bool everyBranch,
                              const QVector<bool>& inPlace)
{
    const QPoint offset = m_origin;
    bool linesMoved = false;
    for (int c : redo) {
        QStandardItem* top = m_topEntry->child(0, c);
        TopColumn& kept = m_topColumns[c];
        const QPoint cursor = kept.cursor + offset;
        const int w = kept.axis;
        const int cw = widthOf(top);
        if (!inPlace.value(c))
            placeItem(top, QPoint(cursor.x() + ((w - cw) >= 2 ? (w - cw) / 2 : 0), cursor.y()),
                      QPoint(cursor.x(), cursor.y() + heightOf(top) + vGap), w, true);
        for (const cAlgItem* connector :
             local ? QList<cAlgItem*>() : m_model->itemsOfKind(CONNECTOR, top)) {
            ElementImage* e = entry(connector);
            if (e && connector->parent()) {
                e->pos.ry() -= vGap / 2 + e->bounds.height() / 2;
            }
        }
        const ElementImage* topShown = entry(top);
        const ElementImage* address = entry(kept.lastAddress);
        const QPoint topPos = topShown ? topShown->pos - offset : QPoint();
        const QPoint addressPos = address ? address->pos - offset : QPoint();
        // Lines of other columns end at the top and the last address; when every branch is
        // redone, only the top is left to the entry's own lines.
        if (topPos != kept.topPos
            || (!everyBranch && (kept.lastAddress != m_lastAddressMet || addressPos != kept.lastAddressPos)))
            linesMoved = true;
        kept.topPos = topPos;
        kept.lastAddressPos = addressPos;
    }
    return linesMoved;
}

// The metrics stay remembered for a local pass; edits from now on are marked for the next one.
void ViewLayout::endPass()
{
    m_memosKept = true;
    ++m_editEpoch;
    m_erasedSincePass = 0;
    m_addressesChanged = false;
    m_insertedParents.clear();
}

// A local pass over an item the edits reached (or a new one): it renders anew, and so do its
// children that changed or were stretched; grounded forks below it and the cases of a switch lose
// their stretch, so that natural heights can be measured; the edited children go the same way.
void ViewLayout::renderLocal(QStandardItem* item)
{
    ElementImage* e = entryOf(item);
    if (!e) {
        renderElement(item, true);
        return;
    }
    renderElement(item, false);
    e->heightStamp = 0;
    e->widthStamp = 0;
    renderChildren(item, true);
}

// Back to natural heights: the item's stretched children render at their own size again, and
// its grounded forks go the same way.
void ViewLayout::unstretch(QStandardItem* item)
{
    ElementImage* e = entryOf(item);
    if (!e) {
        renderElement(item, true);
        return;
    }
    e->touched = m_passNumber;
    e->heightStamp = 0;
    e->widthStamp = 0;
    renderChildren(item, false);
}

// The children of an item a local pass renders: new ones whole, grounded forks (and below an
// edit, a switch's cases) unstretched, edited ones locally, the others anew when their picture is
// not current.
void ViewLayout::renderChildren(QStandardItem* item, bool edited)
{
    const bool casesUnstretch = edited && item->type() == SWITCH;
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r, c);
            if (!child)
                continue;
            ElementImage* ce = entryOf(child);
            if (!ce)
                renderElement(child, true);
            else if (edited && ce->dirtyMark == m_editEpoch)
                renderLocal(child);
            else if ((casesUnstretch && child->type() == CASE)
                     || (child->hasChildren() && isGrounded(child)))
                unstretch(child);
            else if (ce->cleanEpoch != m_renderEpoch)
                renderElement(child, false);
        }
    }
}

void ViewLayout::renderElement(QStandardItem* item, bool recursive)
{
    if (!item || !m_sizes.canRender())
        return;
    if (isRenderedWithSignal(item->type())) {
        // A whole pass redoing a column pass that gave up announces no element twice.
        ElementImage* known = m_inPass ? entryOf(item) : nullptr;
        if (!known || m_retriedPass == 0 || known->announced != m_retriedPass)
            m_sizes.announce(item);
    }
    int state = 0;
    if (!m_sizes.stateOf(item, state))
        return;
    const bool fresh = m_inPass && !entryOf(item);
    if (fresh && item->type() == ADDRESS && m_localPass)
        m_addressesChanged = true; // the last address of its column may be another one
    ElementImage& e = *m_geometry.make(item);
    if (m_inPass) {
        e.announced = m_passNumber;
        e.touched = m_passNumber;
    }
    // An element whose data did not change since it was rendered at its own size renders the
    // same in the same state: nothing but its data, the pass's options and, for a loop end, its
    // loop go into the size and the picture (see markChanged).
    const bool same = m_inPass && e.cleanEpoch == m_renderEpoch && e.look.state == state;
    if (!same) {
        const QRect bounds = e.bounds;
        m_sizes.render(item, e, state);
        e.cleanEpoch = m_renderEpoch;
        e.heightStamp = 0; // its own metrics are out of date (its parent's are forgotten by then)
        e.widthStamp = 0;
        if (!m_inPass && e.bounds != bounds)
            m_memosKept = false; // the metrics of its ancestors changed
    }
    if (m_inPass && e.pass != m_passNumber) {
        // First met in this pass: the entry is new, or one of the last pass to be reused.
        e.pos = QPoint(0, 0);
        e.pass = m_passNumber;
        ++m_metInPass;
        if (item->type() == ADDRESS)
            m_lastAddressMet = item;
    }

    if (recursive && item->hasChildren()) {
        for (int c = 0; c < item->columnCount(); ++c) {
            for (int r = 0; r < item->rowCount(); ++r) {
                if (QStandardItem* child = item->child(r, c))
                    renderElement(child, true);
            }
        }
    }
}

void ViewLayout::forgetHeights(const QStandardItem* item)
{
    for (; item; item = item->parent()) {
        if (ElementImage* e = entry(item))
            e->heightStamp = 0;
    }
}

void ViewLayout::stretchItem(QStandardItem* item, int height)
{
    if (!item || !item->hasChildren())
        return;
    const int target = height - heightOf(item) - vGap;
    for (int c = 0; c < item->columnCount(); ++c)
        stretchColumn(item, c, target);
}

void ViewLayout::stretchColumn(QStandardItem* item, int column, int height)
{
    if (!item || !item->hasChildren() || column >= item->columnCount() || !m_sizes.canRender())
        return;
    if (ElementImage* e = entry(item))
        e->touched = m_passNumber; // what it holds may stand elsewhere now
    QStandardItem* filler = resizableChild(item, column);
    int used = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        QStandardItem* child = item->child(r, column);
        if (!child)
            continue;
        if (child != filler && m_localPass && !(child->hasChildren() && isGrounded(child))) {
            const ElementImage* ce = entry(child);
            if (ce && ce->touched != m_passNumber) {
                // Untouched by a local pass: stretched to its own height as before.
                used += branchHeight(child) + vGap;
                continue;
            }
        }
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
                return;
            } else if (child->hasChildren()) {
                stretchItem(child, bh);
            }
            used += branchHeight(child);
        }
        used += vGap;
    }
    if (!filler)
        return;

    ElementImage* e = entry(filler);
    if (!e)
        return;
    const int oldWidth = widthOf(filler);
    if (!m_sizes.renderStretched(filler, *e, QSize(oldWidth, height - (used - vGap))))
        return;
    e->pos = QPoint(0, 0);
    e->cleanEpoch = 0; // stretched: the next pass renders it at its own size again
    e->touched = m_passNumber;
    forgetHeights(filler);
    if (widthOf(filler) != oldWidth)
        m_geometry.forgetWidths();
}

// An item whose branches are as the last pass left them, to stretch `delta` taller (or shorter)
// than then, as stretchColumn would: in each column what takes up the spare height (the first
// grounded fork, or else the filler) follows, and the rows below it move by `delta`; the fillers
// and the rows that moved are added to `moved`. False when a filler is not a gap (its height
// would not follow); the caller then stretches and places the whole item, which overrides
// whatever was done here.
bool ViewLayout::growBy(QStandardItem* item, int delta, QVector<QStandardItem*>& moved)
{
    if (ElementImage* e = entryOf(item))
        e->touched = m_passNumber; // what it holds stands elsewhere now
    for (int c = 0; c < item->columnCount(); ++c) {
        QStandardItem* filler = resizableChild(item, c);
        int taker = -1;
        for (int r = 0; r < item->rowCount() && taker < 0; ++r) {
            const QStandardItem* child = item->child(r, c);
            if (child && child != filler && child->type() != SWITCH && child->hasChildren()
                && isGrounded(child))
                taker = r;
        }
        if (taker >= 0) {
            if (!growBy(item->child(taker, c), delta, moved))
                return false;
        } else if (!filler) {
            continue; // nothing here takes up height: nothing moves
        } else if (!growFiller(filler, delta)) {
            return false;
        } else {
            taker = filler->row();
            moved << filler;
        }
        for (int r = taker + 1; r < item->rowCount(); ++r) {
            if (QStandardItem* child = item->child(r, c)) {
                translateSubtree(child, QPoint(0, delta));
                moved << child;
            }
        }
    }
    return true;
}

// A stretched gap rendered `delta` taller than it is, where it stands; false when that changed
// its width too.
bool ViewLayout::growFiller(QStandardItem* filler, int delta)
{
    ElementImage* e = entryOf(filler);
    if (!e || filler->type() != GAP || !m_sizes.canRender())
        return false;
    const int oldWidth = widthOf(filler);
    // A gap is as tall as asked once stretched, so its look holds the height it was given.
    if (!m_sizes.renderStretched(filler, *e, QSize(oldWidth, e->look.size.height() + delta)))
        return false;
    e->cleanEpoch = 0;
    e->touched = m_passNumber;
    forgetHeights(filler);
    if (widthOf(filler) == oldWidth)
        return true;
    m_geometry.forgetWidths();
    return false;
}

void ViewLayout::placeTopLevel()
{
    if (!m_model)
        return;
    QStandardItem* root = m_model->invisibleRootItem();
    int ox = m_origin.x();
    const int oy = m_origin.y();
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
            if (d >= 2)
                pos.rx() += d / 2;
            cursor.ry() += heightOf(top) + vGap;
            placeItem(top, pos, cursor, axis, true);
        }
        ox += colWidth(root, c) + hGap;
    }
}

void ViewLayout::placeItem(QStandardItem* item, const QPoint& pos, const QPoint& cursor,
                         int axisWidth, bool recursive)
{
    ElementImage* e = entry(item);
    if (!e)
        return;
    // A connector is lifted after placement (see adjustAfterPlacement): compared where it ends.
    const int lift = item->type() == CONNECTOR && item->parent()
                         ? vGap / 2 + e->bounds.height() / 2
                         : 0;
    if (m_localPass && recursive && e->touched != m_passNumber && e->placedCursor == cursor - pos
        && e->placedAxis == axisWidth) {
        // Nothing in it changed and it is placed as before: it moves as a whole, if at all.
        const QPoint delta = pos - QPoint(0, lift) - e->pos;
        if (!delta.isNull())
            translateSubtree(item, delta);
        return;
    }
    // Placed anew: it, or what it holds, may stand elsewhere now (a new axis can move its
    // children while it stays).
    e->movedPass = m_passNumber;
    e->shiftPass = 0;
    // A local pass lifts its connectors at once: those it moves as a whole are lifted already.
    e->pos = m_localPass ? pos - QPoint(0, lift) : pos;
    e->placedCursor = cursor - pos;
    e->placedAxis = axisWidth;
    if (!recursive || !item->hasChildren())
        return;
    const int itemWidth = widthOf(item);
    const int itemHeight = heightOf(item);
    int cx = cursor.x();
    int cy = cursor.y();
    for (int c = 0; c < item->columnCount(); ++c) {
        const int w = c == 0 ? qMax(axisWidth, zeroColWidth(item, 0)) : zeroColWidth(item, c);
        int y = cy;
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r, c);
            if (!child)
                continue;
            const int cw = widthOf(child);
            const int ch = heightOf(child);
            const QPoint childPos(cx + ((w - cw) >= 2 ? (w - cw) / 2 : 0), y);
            if (m_placingColumns && item == m_topEntry) {
                TopColumn& column = m_topColumns[c];
                column.cursor = QPoint(cx, y) - m_origin;
                column.axis = w;
            }
            placeItem(child, childPos, QPoint(cx, y + ch + vGap), w, true);
            y += branchHeight(child) + vGap;
        }
        if (c == 0) {
            const int column0 = colWidth(item, 0);
            cy = pos.y() + itemHeight + vGap;
            cx = pos.x() + (itemWidth <= column0
                                ? itemWidth / 2 + column0 - zeroColWidth(item, 0) / 2
                                : itemWidth);
        } else {
            cx += colWidth(item, c);
        }
        cx += hGap;
    }
}

void ViewLayout::translateSubtree(QStandardItem* item, const QPoint& delta)
{
    QVector<QStandardItem*> stack{item};
    while (!stack.isEmpty()) {
        QStandardItem* current = stack.takeLast();
        if (ElementImage* e = entryOf(current)) {
            e->pos += delta;
            // Placed anew earlier in the pass, it is no longer where it was plus the offset.
            if (e->shiftPass == m_passNumber || e->movedPass != m_passNumber) {
                e->shift = (e->shiftPass == m_passNumber ? e->shift : QPoint()) + delta;
                e->shiftPass = m_passNumber;
            }
            e->movedPass = m_passNumber;
        }
        for (int c = current->columnCount() - 1; c >= 0; --c)
            for (int r = current->rowCount() - 1; r >= 0; --r)
                if (QStandardItem* child = current->child(r, c))
                    stack.append(child);
    }
}

void ViewLayout::liftConnectorsAndTitles()
{
    if (!m_model)
        return;
    for (const cAlgItem* connector : m_model->itemsOfKind(CONNECTOR)) {
        ElementImage* e = entry(connector);
        if (e && connector->parent())
            e->pos.ry() -= vGap / 2 + e->bounds.height() / 2;
    }
    for (const cAlgItem* title : m_model->itemsOfKind(ENTRY)) {
        if (ElementImage* e = entry(title))
            e->pos.ry() -= 10;
    }
}

// ---- what the edits since the last pass reached ---------------------------------------------

// What the geometry shows the running pass, and whether it remembers the metrics meanwhile.
void ViewLayout::notePassGeometry()
{
    m_geometry.setPass(m_inPass && !m_localPass ? m_passNumber : 0, m_inPass && m_renderGuard);
}

void ViewLayout::forgetMetrics()
{
    m_geometry.forgetHeights();
    m_geometry.forgetWidths();
    m_memosKept = false;
}

void ViewLayout::clear()
{
    m_geometry.entries().clear();
    forgetMetrics();
    m_topEntry = nullptr;
    m_fullPassDue = true;
    m_contentKnown = false;
}

void ViewLayout::invalidate()
{
    m_fullPassDue = true; // the model's softReset narrows it down
    m_contentKnown = false;
}

int ViewLayout::takeDueColumn()
{
    const int column = m_fullPassDue ? -1 : m_dirtyColumn;
    m_dirtyColumn = -1;
    m_fullPassDue = false;
    return column;
}

void ViewLayout::forgetColumnsUnless(const QStandardItem* top)
{
    if (top == m_topEntry
        && (top->rowCount() != 1 || top->columnCount() != m_topColumns.size()))
        m_topEntry = nullptr;
}

// The item and its ancestors render and measure anew in the next local pass.
void ViewLayout::markEdited(const QStandardItem* item)
{
    if (m_inPass)
        m_memosKept = false; // the pass ends by starting a new epoch: the marks would be lost
    for (; item; item = item->parent()) {
        if (ElementImage* e = entryOf(item)) {
            e->dirtyMark = m_editEpoch;
            e->heightStamp = 0;
            e->widthStamp = 0;
        }
    }
}

// True when an entry went.
bool ViewLayout::forgetSubtree(const QStandardItem* item)
{
    if (!item)
        return false;
    bool forgot = false;
    const auto it = m_geometry.entries().find(item);
    if (it != m_geometry.entries().end()) {
        m_sizes.release(item, it->second);
        m_geometry.entries().erase(it);
        ++m_erasedSincePass;
        if (item->type() == ADDRESS)
            m_addressesChanged = true;
        forgot = true;
    }
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r)
            forgot = forgetSubtree(item->child(r, c)) || forgot;
    }
    return forgot;
}

// Where the model changes: inside one column of the entry, or anywhere else.
void ViewLayout::noteEdit(const QStandardItem* item)
{
    markEdited(item);
    const QStandardItem* top = item;
    while (top && top->parent() != m_topEntry)
        top = top->parent();
    if (!m_topEntry || !top || top == m_topEntry) {
        m_fullPassDue = true;
        return;
    }
    if (m_dirtyColumn < 0)
        m_dirtyColumn = top->column();
    else if (m_dirtyColumn != top->column())
        m_fullPassDue = true;
}

bool ViewLayout::forgetItems(const QStandardItem* parent, int firstRow, int lastRow,
                             int firstColumn, int lastColumn)
{
    if (!parent || m_geometry.entries().empty())
        return false;
    if (lastRow < 0)
        lastRow = parent->rowCount() - 1;
    if (lastColumn < 0)
        lastColumn = parent->columnCount() - 1;
    bool forgot = false;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        for (int r = firstRow; r <= lastRow; ++r)
            forgot = forgetSubtree(parent->child(r, c)) || forgot;
    }
    return forgot;
}

// A loop end is as wide as its loop: the children of what changed render anew too.
void ViewLayout::markChanged(const QStandardItem* parent, int firstRow, int lastRow,
                             int firstColumn, int lastColumn)
{
    if (m_geometry.entries().empty())
        return;
    if (!parent) {
        ++m_renderEpoch;
        return;
    }
    const int rows = qMin(lastRow < 0 ? parent->rowCount() - 1 : lastRow, parent->rowCount() - 1);
    const int columns = qMin(lastColumn < 0 ? parent->columnCount() - 1 : lastColumn,
                             parent->columnCount() - 1);
    for (int r = qMax(0, firstRow); r <= rows; ++r) {
        for (int c = qMax(0, firstColumn); c <= columns; ++c) {
            const QStandardItem* cell = parent->child(r, c);
            if (!cell)
                continue;
            if (ElementImage* e = entryOf(cell)) {
                e->cleanEpoch = 0;
                e->dirtyMark = m_editEpoch;
                e->heightStamp = 0;
                e->widthStamp = 0;
            } else if (!m_insertedParents.contains(parent)) {
                // Put into a cell no row came for: what stood there may have left without a
                // word, and only a pass that meets every entry finds its entry.
                m_memosKept = false;
            }
            for (int cc = 0; cc < cell->columnCount(); ++cc)
                for (int cr = 0; cr < cell->rowCount(); ++cr)
                    if (ElementImage* e = entryOf(cell->child(cr, cc)))
                        e->cleanEpoch = 0;
        }
    }
}

} // namespace vpl
