// Layout of a diagram: rendering every element, stretching the fillers, placing on the grid.
#include "cAlgView.h"
#include "vpl/algTree.h"

#include "cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QPainter>

#include <cmath>
#include <iterator>

namespace vpl {

namespace {

bool isRenderedWithSignal(int kind)
{
    return kind == ACTION || kind == INSERTION || kind == CASE || kind == SWITCH || kind == LOOP
           || kind == FORK;
}

} // namespace

int cAlgView::heightOf(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.height(item);
}

int cAlgView::widthOf(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.width(item);
}

// ---- metrics -------------------------------------------------------------------------------

int cAlgView::branchHeight(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.branchHeight(item);
}

int cAlgView::colWidth(const QStandardItem* item, int column) const
{
    if (item)
        ensureLayout();
    return m_geometry.colWidth(item, column);
}

int cAlgView::zeroColWidth(const QStandardItem* item, int column) const
{
    if (item)
        ensureLayout();
    return m_geometry.zeroColWidth(item, column);
}

int cAlgView::branchWidth(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.branchWidth(item);
}

QSize cAlgView::contentSize() const
{
    if (!m_model)
        return QSize(0, 0);
    // Kept from the last pass: outside one, the widths and heights below are not remembered,
    // and asking them walks the whole diagram.
    if (!inPass)
        ensureLayout();
    if (contentKnown && !inPass)
        return knownContent;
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
    paintIndexValid = false;
    forgetMetrics();
    passOptions = viewOptions();
    checkPictures(passOptions);
    notePassState();
    inPass = true;
    notePassGeometry();
    QStandardItem* root = m_model->invisibleRootItem();

    renderGuard = false;
    notePassGeometry();
    metInPass = 0;
    contentKnown = false;
    QStandardItem* entryItem = renderWhole(root);
    renderGuard = true;
    notePassGeometry();
    dropUnmetEntries();
    stretchBranches(entryItem);

    placingColumns = topEntry != nullptr;
    placeTopLevel();
    placingColumns = false;
    adjustAfterPlacement();
    recordColumns();
    knownContent = contentSize();
    contentKnown = true;
    updateGeometries();

    inPass = false;
    notePassGeometry();
    retriedPass = 0;
    endPass();
    m_pictures.dropUnused(passNumber);
}

// Renders every element; the entry when it is the only top-level item and its columns are one
// row deep (then a column can later be laid out alone), or null.
QStandardItem* cAlgView::renderWhole(QStandardItem* root)
{
    // A diagram of one entry whose columns are one row deep can later be laid out a column at a
    // time; the entry is rendered first and then each column, as a recursive run would.
    QStandardItem* entryItem = root->rowCount() == 1 && root->columnCount() == 1
                                   ? root->child(0, 0)
                                   : nullptr;
    if (!entryItem || entryItem->type() != ENTRY || entryItem->rowCount() != 1)
        entryItem = nullptr;
    topEntry = entryItem;
    topColumns.clear();
    if (entryItem) {
        renderElement(entryItem, false);
        entryElements = int(metInPass);
        topColumns.resize(entryItem->columnCount());
        for (int c = 0; c < entryItem->columnCount(); ++c) {
            const size_t before = metInPass;
            lastAddressMet = nullptr;
            renderElement(entryItem->child(0, c), true);
            topColumns[c].elements = int(metInPass - before);
            topColumns[c].lastAddress = lastAddressMet;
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
void cAlgView::dropUnmetEntries()
{
    if (metInPass != elements().size()) {
        for (auto it = elements().begin(); it != elements().end();) {
            if (it->second.pass == passNumber) {
                ++it;
            } else {
                m_pictures.release(it->second);
                it = elements().erase(it);
            }
        }
    }
}

// Every branch as tall as the tallest; the entry's columns note their natural heights.
void cAlgView::stretchBranches(QStandardItem* entryItem)
{
    const QList<cAlgItem*> branches = m_model->itemsOfKind(BRANCH);
    int deepest = 0;
    int topBranches = 0;
    for (const cAlgItem* branch : branches) {
        const int height = branchHeight(branch);
        deepest = qMax(deepest, height);
        if (entryItem && branch->parent() == entryItem) {
            topColumns[branch->column()].naturalHeight = height;
            ++topBranches;
        }
    }
    if (topBranches != branches.size())
        topEntry = nullptr; // a branch elsewhere: every pass is a whole one
    deepestBranch = deepest;
    for (cAlgItem* branch : branches)
        stretchItem(branch, deepest);
}

// What a later column pass needs of each column of the entry, as the whole pass left it.
void cAlgView::recordColumns()
{
    if (topEntry) {
        const QPoint offset(horizontalOffset(), verticalOffset());
        for (int c = 0; c < topColumns.size(); ++c) {
            TopColumn& column = topColumns[c];
            const QStandardItem* top = topEntry->child(0, c);
            column.colWidth = colWidth(topEntry, c);
            column.zeroColWidth = zeroColWidth(topEntry, c);
            column.height = branchHeight(top);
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
bool cAlgView::relayoutColumn(int column)
{
    QStandardItem* root = m_model->invisibleRootItem();
    if (!topEntry || root->rowCount() != 1 || root->columnCount() != 1
        || root->child(0, 0) != topEntry || topEntry->rowCount() != 1
        || topEntry->columnCount() != topColumns.size() || column >= topColumns.size())
        return false;
    const QStyleOptionViewItem options = viewOptions();
    const ElementImage* entryShown = entryOf(topEntry);
    if (!topEntry->child(0, column) || !entryShown || !picturesCurrent(options))
        return false;

    // Local: what the edits did not reach keeps its metrics, pictures and stretch from the last
    // pass, and only the edited items, their ancestors and what those stretch are redone.
    const bool local = memosKept && !addressesChanged;
    ++passNumber;
    if (!local)
        forgetMetrics();
    passOptions = options;
    notePassState();
    inPass = true;
    localPass = local;
    notePassGeometry();
    // The edited column first; every branch when the tallest one changes.
    QVector<int> redo{column};
    int deepest = 0;
    if (!renderColumns(column, local, redo, deepest))
        return giveUpColumnPass();
    size_t expected = size_t(entryElements);
    for (const TopColumn& kept : qAsConst(topColumns))
        expected += size_t(kept.elements);
    if (expected != elements().size())
        return giveUpColumnPass(); // an entry the edit left behind: the whole pass drops it

    const bool everyBranch = redo.size() > 1;
    GrownBranches grown; // those that only grew or shrank with the tallest: placed already
    if (!stretchColumns(redo, column, deepest, everyBranch, grown))
        return giveUpColumnPass();
    placeColumns(redo, local, everyBranch, grown.inPlace);
    deepestBranch = deepest;
    int tallest = 0;
    for (const TopColumn& kept : qAsConst(topColumns))
        tallest = qMax(tallest, kept.height);
    knownContent.setHeight(entryShown->bounds.height() + vGap + tallest + 2 * vMargin);
    contentKnown = true;

    if (paintIndexValid) {
        const QPoint scroll = scrollPosition();
        for (int c : qAsConst(redo))
            if (!grown.inPlace.value(c))
                refreshPaintIndex(topEntry->child(0, c), scroll);
        for (QStandardItem* item : qAsConst(grown.moved))
            refreshPaintIndex(item, scroll);
        refreshPendingLines(scroll);
        int live = 0;
        for (int layer = 0; layer < ViewPaintIndex::LayerCount; ++layer)
            live += paintIndex.count(ViewPaintIndex::Layer(layer));
        if (paintIndex.removedCount() > live / 2)
            paintIndexValid = false; // mostly removed things: a fresh index is smaller
    }
    updateGeometries();

    inPass = false;
    localPass = false;
    notePassGeometry();
    endPass();
    m_pictures.dropUnused(passNumber);
    return true;
}

// A column pass that found it cannot do the edit alone: the whole pass redoes it.
bool cAlgView::giveUpColumnPass()
{
    inPass = false;
    localPass = false;
    notePassGeometry();
    forgetMetrics();
    retriedPass = passNumber;
    return false;
}

// Renders the edited column (and every branch when the tallest one changes, adding them to
// `redo`), noting each column's natural height; `deepest` is the tallest branch's. False when
// an address came or went in a local pass.
bool cAlgView::renderColumns(int column, bool local, QVector<int>& redo, int& deepest)
{
    for (int pass = 0; pass < 2; ++pass) {
        renderGuard = false;
        notePassGeometry();
        for (int c : qAsConst(redo)) {
            if (pass > 0 && c == column)
                continue; // rendered in the first round
            metInPass = 0;
            lastAddressMet = nullptr;
            QStandardItem* top = topEntry->child(0, c);
            TopColumn& kept = topColumns[c];
            if (local) {
                // Other columns only stretch anew: nothing in them changed.
                if (c == column) {
                    const int before = int(elements().size());
                    renderLocal(top);
                    kept.elements += int(elements().size()) - before - erasedSincePass;
                }
                lastAddressMet = kept.lastAddress;
                continue;
            }
            renderElement(top, true);
            kept.elements = int(metInPass);
            kept.lastAddress = lastAddressMet;
            kept.naturalHeight = tree::isKind(top, BRANCH) ? branchHeight(top) : 0;
        }
        renderGuard = true;
        notePassGeometry();
        if (local && addressesChanged)
            return false;
        if (local && pass == 0) {
            QStandardItem* top = topEntry->child(0, column);
            topColumns[column].naturalHeight = tree::isKind(top, BRANCH) ? branchHeight(top) : 0;
        }
        deepest = 0;
        for (int c = 0; c < topColumns.size(); ++c)
            if (tree::isKind(topEntry->child(0, c), BRANCH))
                deepest = qMax(deepest, topColumns.at(c).naturalHeight);
        if (deepest == deepestBranch || redo.size() > 1)
            break;
        redo.clear();
        for (int c = 0; c < topColumns.size(); ++c)
            if (c == column || tree::isKind(topEntry->child(0, c), BRANCH))
                redo << c;
    }
    return true;
}

// The redone columns stretched to the tallest branch; false when one no longer keeps its
// widths, or its height while the other columns stay. In a local pass the branches other than
// the edited column changed only in the height they stretch to: those that can follow it by
// growing what takes up their height and moving what stands below are noted in `grown`.
bool cAlgView::stretchColumns(const QVector<int>& redo, int column, int deepest, bool everyBranch,
                              GrownBranches& grown)
{
    grown.inPlace.fill(false, topColumns.size());
    for (int c : redo) {
        QStandardItem* top = topEntry->child(0, c);
        TopColumn& kept = topColumns[c];
        bool inPlace = false; // then its fillers kept their widths, and so did the column
        if (tree::isKind(top, BRANCH)) {
            const int known = grown.moved.size();
            inPlace = everyBranch && localPass && c != column
                      && growBy(top, deepest - deepestBranch, grown.moved);
            grown.inPlace[c] = inPlace;
            if (!inPlace) {
                grown.moved.resize(known); // the whole column is placed and indexed anew
                stretchItem(top, deepest);
            }
        }
        if (!inPlace
            && (colWidth(topEntry, c) != kept.colWidth || zeroColWidth(topEntry, c) != kept.zeroColWidth
                || (!everyBranch && branchHeight(top) != kept.height)))
            return false;
        kept.height = branchHeight(top);
    }
    return true;
}

// The redone columns placed where the whole pass placed them (those grown in place stand there).
void cAlgView::placeColumns(const QVector<int>& redo, bool local, bool everyBranch,
                            const QVector<bool>& inPlace)
{
    const QPoint offset(horizontalOffset(), verticalOffset());
    for (int c : redo) {
        QStandardItem* top = topEntry->child(0, c);
        TopColumn& kept = topColumns[c];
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
            || (!everyBranch && (kept.lastAddress != lastAddressMet || addressPos != kept.lastAddressPos)))
            paintIndexValid = false;
        kept.topPos = topPos;
        kept.lastAddressPos = addressPos;
    }
}

// The metrics stay remembered for a local pass; edits from now on are marked for the next one.
void cAlgView::endPass()
{
    memosKept = true;
    ++editEpoch;
    erasedSincePass = 0;
    addressesChanged = false;
    insertedParents.clear();
}

// Memos of the item and its ancestors are out of date.
void cAlgView::forgetMemos(const QStandardItem* item)
{
    for (; item; item = item->parent()) {
        if (ElementImage* e = entryOf(item)) {
            e->heightStamp = 0;
            e->widthStamp = 0;
        }
    }
}

// A local pass over an item the edits reached (or a new one): it renders anew, and so do its
// children that changed or were stretched; grounded forks below it and the cases of a switch lose
// their stretch, so that natural heights can be measured; the edited children go the same way.
void cAlgView::renderLocal(QStandardItem* item)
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
void cAlgView::unstretch(QStandardItem* item)
{
    ElementImage* e = entryOf(item);
    if (!e) {
        renderElement(item, true);
        return;
    }
    e->touched = passNumber;
    e->heightStamp = 0;
    e->widthStamp = 0;
    renderChildren(item, false);
}

// The children of an item a local pass renders: new ones whole, grounded forks (and below an
// edit, a switch's cases) unstretched, edited ones locally, the others anew when their picture is
// not current.
void cAlgView::renderChildren(QStandardItem* item, bool edited)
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
            else if (edited && ce->dirtyMark == editEpoch)
                renderLocal(child);
            else if ((casesUnstretch && child->type() == CASE)
                     || (child->hasChildren() && isGrounded(child)))
                unstretch(child);
            else if (ce->cleanEpoch != renderEpoch)
                renderElement(child, false);
        }
    }
}

void cAlgView::renderElement(QStandardItem* item, bool recursive)
{
    if (!item || !m_delegate)
        return;
    if (isRenderedWithSignal(item->type())) {
        // A whole pass redoing a column pass that gave up announces no element twice.
        ElementImage* known = inPass ? entryOf(item) : nullptr;
        if (!known || retriedPass == 0 || known->announced != retriedPass)
            emit updateImage(item);
    }
    QModelIndex index;
    QStyle::State state;
    if (!renderState(item, index, state))
        return;
    const bool fresh = inPass && !entryOf(item);
    if (fresh && item->type() == ADDRESS && localPass)
        addressesChanged = true; // the last address of its column may be another one
    ElementImage& e = *entryForRender(item);
    if (inPass) {
        e.announced = passNumber;
        e.touched = passNumber;
    }
    // An element whose data did not change since it was rendered at its own size renders the
    // same in the same state: nothing but its data, the pass's options and, for a loop end, its
    // loop go into the size and the picture (see markChanged).
    const bool same = inPass && e.cleanEpoch == renderEpoch && e.look.state == int(state);
    if (!same)
        renderAnew(item, e, index, state);
    if (inPass && e.pass != passNumber) {
        // First met in this pass: the entry is new, or one of the last pass to be reused.
        e.pos = QPoint(0, 0);
        e.pass = passNumber;
        ++metInPass;
        if (item->type() == ADDRESS)
            lastAddressMet = item;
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

// The state an item renders in. Within a pass the current item and whether anything is
// selected are asked once, so an element that renders as before needs no model index of its
// own (`index` stays invalid then). False: the item is in no model.
bool cAlgView::renderState(QStandardItem* item, QModelIndex& index, QStyle::State& state) const
{
    state = inPass ? passOptions.state : viewOptions().state;
    if (inPass) {
        if (!item->model())
            return false;
        if (passSelection) {
            index = item->index();
            if (selectionModel()->isSelected(index))
                state |= QStyle::State_Selected;
        }
        if (item == passCurrent)
            state |= QStyle::State_HasFocus;
        return true;
    }
    index = item->index();
    if (!index.isValid())
        return false;
    if (selectionModel() && selectionModel()->isSelected(index))
        state |= QStyle::State_Selected;
    if (index == currentIndex())
        state |= QStyle::State_HasFocus;
    return true;
}

// The element's picture and shape drawn for the state, at its own size.
void cAlgView::renderAnew(QStandardItem* item, ElementImage& e, QModelIndex index,
                          QStyle::State state)
{
    if (!index.isValid())
        index = item->index();
    QStyleOptionViewItem option = baseOptions();
    if (!inPass)
        checkPictures(option);
    option.state = state;
    // What the paint index holds of it (at least: an image let go since counts as its shape).
    const auto indexed = [&e] {
        return e.live ? e.bounds : QRect(e.offset, e.image.size()) | e.bounds;
    };
    const QRect drawn = indexed();
    const bool live = e.live;
    const QRect bounds = e.bounds;
    m_pictures.take(e, renderImage(option, index, &e));
    e.cleanEpoch = renderEpoch;
    e.heightStamp = 0; // its own metrics are out of date (its parent's are forgotten by then)
    e.widthStamp = 0;
    // A new state of the same element (current, selected) mostly covers the same place: the
    // index, built over the whole diagram, stays while the element does not reach beyond it.
    if (!inPass && (!drawn.contains(indexed()) || live != e.live))
        paintIndexValid = false; // it no longer stands where the index has it
    if (!inPass && e.bounds != bounds)
        memosKept = false; // the metrics of its ancestors changed
}

void cAlgView::notePassState()
{
    passSelection = selectionModel() && selectionModel()->hasSelection();
    passCurrent = itemOf(currentIndex());
}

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
    const int target = height - heightOf(item) - vGap;
    for (int c = 0; c < item->columnCount(); ++c)
        stretchColumn(item, c, target);
}

void cAlgView::stretchColumn(QStandardItem* item, int column, int height)
{
    if (!item || !item->hasChildren() || column >= item->columnCount() || !m_delegate)
        return;
    if (ElementImage* e = entry(item))
        e->touched = passNumber; // what it holds may stand elsewhere now
    QStandardItem* filler = resizableChild(item, column);
    int used = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        QStandardItem* child = item->child(r, column);
        if (!child)
            continue;
        if (child != filler && localPass && !(child->hasChildren() && isGrounded(child))) {
            const ElementImage* ce = entry(child);
            if (ce && ce->touched != passNumber) {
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

    const QModelIndex index = filler->index();
    ElementImage* e = entry(filler);
    if (!index.isValid() || !e)
        return;
    QStyleOptionViewItem option = baseOptions();
    option.rect = QRect(0, 0, widthOf(filler), height - (used - vGap));
    const int oldWidth = widthOf(filler);
    ElementImage* rendered = renderImage(option, index, e);
    e->pos = QPoint(0, 0);
    m_pictures.take(*e, rendered);
    e->cleanEpoch = 0; // stretched: the next pass renders it at its own size again
    e->touched = passNumber;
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
bool cAlgView::growBy(QStandardItem* item, int delta, QVector<QStandardItem*>& moved)
{
    if (ElementImage* e = entryOf(item))
        e->touched = passNumber; // what it holds stands elsewhere now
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
bool cAlgView::growFiller(QStandardItem* filler, int delta)
{
    ElementImage* e = entryOf(filler);
    const QModelIndex index = filler->index();
    if (!e || !index.isValid() || filler->type() != GAP || !m_delegate)
        return false;
    QStyleOptionViewItem option = baseOptions();
    const int oldWidth = widthOf(filler);
    // A gap is as tall as asked once stretched, so its look holds the height it was given.
    option.rect = QRect(0, 0, oldWidth, e->look.size.height() + delta);
    m_pictures.take(*e, renderImage(option, index, e));
    e->cleanEpoch = 0;
    e->touched = passNumber;
    forgetHeights(filler);
    if (widthOf(filler) == oldWidth)
        return true;
    m_geometry.forgetWidths();
    return false;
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
            if (d >= 2)
                pos.rx() += d / 2;
            cursor.ry() += heightOf(top) + vGap;
            placeItem(top, pos, cursor, axis, true);
        }
        ox += colWidth(root, c) + hGap;
    }
}

void cAlgView::placeItem(QStandardItem* item, const QPoint& pos, const QPoint& cursor,
                         int axisWidth, bool recursive)
{
    ElementImage* e = entry(item);
    if (!e)
        return;
    // A connector is lifted after placement (see adjustAfterPlacement): compared where it ends.
    const int lift = item->type() == CONNECTOR && item->parent()
                         ? vGap / 2 + e->bounds.height() / 2
                         : 0;
    if (localPass && recursive && e->touched != passNumber && e->placedCursor == cursor - pos
        && e->placedAxis == axisWidth) {
        // Nothing in it changed and it is placed as before: it moves as a whole, if at all.
        const QPoint delta = pos - QPoint(0, lift) - e->pos;
        if (!delta.isNull())
            translateSubtree(item, delta);
        return;
    }
    // Placed anew: it, or what it holds, may stand elsewhere now (a new axis can move its
    // children while it stays).
    e->movedPass = passNumber;
    e->shiftPass = 0;
    // A local pass lifts its connectors at once: those it moves as a whole are lifted already.
    e->pos = localPass ? pos - QPoint(0, lift) : pos;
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
            if (placingColumns && item == topEntry) {
                TopColumn& column = topColumns[c];
                column.cursor = QPoint(cx - horizontalOffset(), y - verticalOffset());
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

void cAlgView::translateSubtree(QStandardItem* item, const QPoint& delta)
{
    QVector<QStandardItem*> stack{item};
    while (!stack.isEmpty()) {
        QStandardItem* current = stack.takeLast();
        if (ElementImage* e = entryOf(current)) {
            e->pos += delta;
            // Placed anew earlier in the pass, it is no longer where it was plus the offset.
            if (e->shiftPass == passNumber || e->movedPass != passNumber) {
                e->shift = (e->shiftPass == passNumber ? e->shift : QPoint()) + delta;
                e->shiftPass = passNumber;
            }
            e->movedPass = passNumber;
        }
        for (int c = current->columnCount() - 1; c >= 0; --c)
            for (int r = current->rowCount() - 1; r >= 0; --r)
                if (QStandardItem* child = current->child(r, c))
                    stack.append(child);
    }
}

void cAlgView::adjustAfterPlacement()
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

QString cAlgView::describeGeometry(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.describe(item);
}

} // namespace vpl
