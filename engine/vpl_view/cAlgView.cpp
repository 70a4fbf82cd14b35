#include "cAlgView.h"

#include "cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "cAlgToolBar.h"
#include "vpl/algTree.h"

#include <QDragEnterEvent>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace vpl {

namespace {

bool isLineKind(int kind)
{
    return kind == GAP || kind == CONNECTOR;
}

} // namespace

cAlgView::cAlgView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
    connect(this, &QAbstractItemView::entered, this, &cAlgView::enteredSlot);

    bar = new cAlgToolBar(tr("Действия"), viewport());
    bar->setIconSize(QSize(24, 24));
    bar->setAutoFillBackground(true);
    bar->installEventFilter(this);
    bar->hide();
    connect(bar, &QToolBar::actionTriggered, this, &cAlgView::hideToolBar);

    showTimer.setSingleShot(true);
    showTimer.setInterval(200);
    connect(&showTimer, &QTimer::timeout, this, &cAlgView::startTimeout);
    hideTimer.setSingleShot(true);
    hideTimer.setInterval(1200);
    connect(&hideTimer, &QTimer::timeout, this, &cAlgView::stopTimeout);

    layoutTimer.setSingleShot(true);
    layoutTimer.setInterval(0);
    connect(&layoutTimer, &QTimer::timeout, this, [this] { ensureLayout(); });

    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setSingleStep(13);
    verticalScrollBar()->setSingleStep(13);
    setHorizontalScrollMode(ScrollPerItem);
    setVerticalScrollMode(ScrollPerItem);
    setDragEnabled(true);
    setDragDropMode(DragDrop);
    setSelectionBehavior(SelectItems);
    setSelectionMode(ExtendedSelection);
    setTabKeyNavigation(true);
    createViewActions();
}

cAlgView::~cAlgView()
{
    showTimer.stop();
    hideTimer.stop();
    hideToolBar();
    clearCache();
}

cAlgModel* cAlgView::algModel() const
{
    return m_model;
}

cAlgDelegate* cAlgView::algDelegate() const
{
    return m_delegate;
}

QToolBar* cAlgView::toolBar() const
{
    return bar;
}

void cAlgView::setAlgModel(cAlgModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    clearCache();
    m_model = model;
    if (!model)
        return;
    // modelReset reaches reset() through the base class's own connection.
    connect(model, &cAlgModel::softReset, this, &cAlgView::softReset);
    connect(model, &cAlgModel::created, this, &cAlgView::created);
    connect(model, &cAlgModel::closeEverything, this, &cAlgView::closeEverything);
    // The cache holds item pointers: none may outlive its item.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &cAlgView::clearCache);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                noteEdit(parent.isValid() ? itemOf(parent) : nullptr);
                forgetItems(parent, 0, -1, first, last);
            });
    connect(model, &QObject::destroyed, this, &cAlgView::clearCache);
    connect(model, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                insertedParents.insert(parent.isValid() ? itemOf(parent) : nullptr);
                noteEdit(parent.isValid() ? itemOf(parent) : nullptr);
                markChanged(parent, 0, -1, first, last);
            });
    QAbstractItemView::setModel(model);
    // The base class connects selectionChanged and currentChanged of the selection model it gets.
    setSelectionModel(new QItemSelectionModel(model, this));
    reset();
}

void cAlgView::setAlgDelegate(cAlgDelegate* delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
    reset();
}

QStyleOptionViewItem cAlgView::viewOptions() const
{
    QStyleOptionViewItem option;
    option.decorationAlignment = Qt::AlignCenter;
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected = true;
    QPalette palette;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        palette.setColor(group, QPalette::Base, QColor(170, 198, 170));
        palette.setColor(group, QPalette::AlternateBase, QColor(218, 235, 218));
    }
    option.palette = palette;
    return option;
}

QStyleOptionViewItem cAlgView::itemViewOptions(const QStandardItem* item) const
{
    QStyleOptionViewItem option = viewOptions();
    option.textElideMode = Qt::ElideNone;
    const bool selected = item && selectionModel() && selectionModel()->isSelected(item->index());
    QPalette palette = option.palette;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        const QColor text = selected ? palette.color(group, QPalette::HighlightedText) : Qt::black;
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::BrightText, text);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Window, selected ? QColor(0, 0, 0, 1) : Qt::transparent);
    }
    if (selected)
        option.state |= QStyle::State_Selected;
    option.palette = palette;
    return option;
}

// ---- element cache -------------------------------------------------------------------------

ElementImage* cAlgView::entry(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    ensureLayout();
    return m_geometry.find(itemOf(index));
}

const ElementImage* cAlgView::entry(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    ensureLayout();
    return m_geometry.find(itemOf(index));
}

ElementImage* cAlgView::entry(const QStandardItem* item)
{
    if (!item)
        return nullptr;
    ensureLayout(); // nothing during a pass
    return m_geometry.find(item);
}

const ElementImage* cAlgView::entry(const QStandardItem* item) const
{
    if (!item)
        return nullptr;
    ensureLayout();
    return m_geometry.find(item);
}

// What the geometry shows the running pass, and whether it remembers the metrics meanwhile.
void cAlgView::notePassGeometry()
{
    m_geometry.setPass(inPass && !localPass ? passNumber : 0, inPass && renderGuard);
}

void cAlgView::clearCache()
{
    for (auto& kept : elements())
        m_pictures.release(kept.second);
    elements().clear();
    paintIndexValid = false;
    forgetMetrics();
    topEntry = nullptr;
    fullPassDue = true;
    contentKnown = false;
}

void cAlgView::forgetMetrics()
{
    m_geometry.forgetHeights();
    m_geometry.forgetWidths();
    memosKept = false;
}

// The item and its ancestors render and measure anew in the next local pass.
void cAlgView::markEdited(const QStandardItem* item)
{
    if (inPass)
        memosKept = false; // the pass ends by starting a new epoch: the marks would be lost
    for (; item; item = item->parent()) {
        if (ElementImage* e = entryOf(item)) {
            e->dirtyMark = editEpoch;
            e->heightStamp = 0;
            e->widthStamp = 0;
        }
    }
}

// True when an entry went.
bool cAlgView::forgetSubtree(const QStandardItem* item)
{
    if (!item)
        return false;
    bool forgot = false;
    const auto it = elements().find(item);
    if (it != elements().end()) {
        dropFromPaintIndex(item, it->second);
        m_pictures.release(it->second);
        elements().erase(it);
        ++erasedSincePass;
        if (item->type() == ADDRESS)
            addressesChanged = true;
        forgot = true;
    }
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r)
            forgot = forgetSubtree(item->child(r, c)) || forgot;
    }
    return forgot;
}

// Where the model changes: inside one column of the entry, or anywhere else. `item` is the one
// whose children or own data change; null for the invisible root.
void cAlgView::noteEdit(const QStandardItem* item)
{
    markEdited(item);
    const QStandardItem* top = item;
    while (top && top->parent() != topEntry)
        top = top->parent();
    if (!topEntry || !top || top == topEntry) {
        fullPassDue = true;
        return;
    }
    if (dirtyColumn < 0)
        dirtyColumn = top->column();
    else if (dirtyColumn != top->column())
        fullPassDue = true;
}

// What the model announces after its changes: the pass is due, and lays out no more than the
// changes seen since the last one reach.
void cAlgView::softReset()
{
    if (!renderGuard)
        return;
    // The model's own itemChanged handler resets before the view sees the dataChanged of the
    // same change: the pass decides, and lays out everything when it has seen no change at all.
    const bool full = fullPassDue;
    reset();
    fullPassDue = full;
}

// Called before rows or columns go; a last row or column of -1 means all of them.
void cAlgView::forgetItems(const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                           int lastColumn)
{
    if (!m_model || elements().empty())
        return;
    const QStandardItem* item = parent.isValid() ? itemOf(parent) : m_model->invisibleRootItem();
    if (!item)
        return;
    if (lastRow < 0)
        lastRow = item->rowCount() - 1;
    if (lastColumn < 0)
        lastColumn = item->columnCount() - 1;
    bool forgot = false;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        for (int r = firstRow; r <= lastRow; ++r)
            forgot = forgetSubtree(item->child(r, c)) || forgot;
    }
    // The paint index let their things go; a whole pass makes it anew.
    if (forgot && fullPassDue)
        paintIndexValid = false;
}

// Items that come into the tree (new, or moved here) and the loop ends below them render anew.
void cAlgView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    insertedParents.insert(parent.isValid() ? itemOf(parent) : nullptr);
    noteEdit(parent.isValid() ? itemOf(parent) : nullptr);
    markChanged(parent, start, end, 0, -1);
    QAbstractItemView::rowsInserted(parent, start, end);
}

// Elements in the range render anew in the next pass, and so do their children: a loop end is
// as wide as its loop.
void cAlgView::markChanged(const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                           int lastColumn)
{
    if (!m_model || elements().empty())
        return;
    const QStandardItem* item = parent.isValid() ? itemOf(parent) : m_model->invisibleRootItem();
    if (!item) {
        ++renderEpoch;
        return;
    }
    const int rows = qMin(lastRow < 0 ? item->rowCount() - 1 : lastRow, item->rowCount() - 1);
    const int columns = qMin(lastColumn < 0 ? item->columnCount() - 1 : lastColumn,
                             item->columnCount() - 1);
    for (int r = qMax(0, firstRow); r <= rows; ++r) {
        for (int c = qMax(0, firstColumn); c <= columns; ++c) {
            const QStandardItem* cell = item->child(r, c);
            if (!cell)
                continue;
            if (ElementImage* e = entryOf(cell)) {
                e->cleanEpoch = 0;
                e->dirtyMark = editEpoch;
                e->heightStamp = 0;
                e->widthStamp = 0;
            } else if (!insertedParents.contains(item)) {
                // Put into a cell no row came for: what stood there may have left without a
                // word, and only a pass that meets every entry finds its entry.
                memosKept = false;
            }
            for (int cc = 0; cc < cell->columnCount(); ++cc)
                for (int cr = 0; cr < cell->rowCount(); ++cr)
                    if (ElementImage* e = entryOf(cell->child(cr, cc)))
                        e->cleanEpoch = 0;
        }
    }
}

void cAlgView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    noteEdit(parent.isValid() ? itemOf(parent) : nullptr);
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    forgetItems(parent, start, end, 0, -1);
}

int cAlgView::elementCount() const
{
    ensureLayout();
    return m_geometry.count();
}

int cAlgView::pictureCount() const
{
    ensureLayout();
    return m_pictures.count();
}

bool cAlgView::hasElement(const QModelIndex& index) const
{
    return entry(index) != nullptr;
}

QSize cAlgView::elementSize(const QModelIndex& index) const
{
    return index.isValid() ? elementSize(itemOf(index)) : QSize(0, 0);
}

QSize cAlgView::elementSize(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.size(item);
}

QPoint cAlgView::elementPos(const QModelIndex& index) const
{
    return index.isValid() ? elementPos(itemOf(index)) : QPoint(0, 0);
}

QPoint cAlgView::elementPos(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.pos(item);
}

// ---- geometry questions of the item view ---------------------------------------------------

QRect cAlgView::visualRect(const QModelIndex& index) const
{
    const ElementImage* e = entry(index);
    return e ? toDevice(e->bounds.translated(e->pos)) : QRect();
}

QModelIndex cAlgView::indexAt(const QPoint& point) const
{
    auto* self = const_cast<cAlgView*>(this);
    self->ensurePaintIndex();
    const QPoint at = m_zoom == 1.0 ? point
                                    : QPoint(int(std::floor(point.x() / m_zoom)),
                                             int(std::floor(point.y() / m_zoom)));
    const QRect spot(at + scrollPosition(), QSize(1, 1));
    for (int number : findInOrder(ViewPaintIndex::Elements, spot)) {
        const QStandardItem* item = paintItems.at(number);
        const ElementImage* e = m_geometry.current(item);
        if (!e)
            continue;
        const QPoint local = at - e->pos;
        if (e->bounds.contains(local) && e->shape.contains(local))
            return item->index();
    }
    return QModelIndex();
}

QRegion cAlgView::visualRegionForSelection(const QItemSelection& selection) const
{
    ensureLayout();
    QRegion region;
    for (const QModelIndex& index : selection.indexes()) {
        if (const ElementImage* e = entry(index))
            region += m_zoom == 1.0 ? e->shape.translated(e->pos)
                                    : QRegion(toDevice(e->bounds.translated(e->pos)));
    }
    return region;
}

bool cAlgView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void cAlgView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
}

int cAlgView::horizontalOffset() const
{
    return 70 - horizontalScrollBar()->value();
}

int cAlgView::verticalOffset() const
{
    return 30 - verticalScrollBar()->value();
}

// ---- reset and re-rendering ----------------------------------------------------------------

void cAlgView::reset()
{
    if (!renderGuard)
        return;
    hideToolBar();
    // One edit of the model resets the view several times while it works; the pass runs once,
    // when a geometry question or a paint needs it, or at the next turn of the event loop.
    // Until then the old entries are never read (every reader runs the pass first); the pass
    // reuses their pictures.
    layoutValid = false;
    fullPassDue = true; // softReset() narrows it down
    contentKnown = false;
    layoutTimer.start();
    viewport()->update();
    update();
}

void cAlgView::ensureLayout() const
{
    auto* self = const_cast<cAlgView*>(this);
    if (layoutValid || inPass || !renderGuard)
        return;
    self->layoutValid = true;
    self->layoutTimer.stop();
    const int column = fullPassDue ? -1 : dirtyColumn;
    // Edits made from here on (in the pass, by those it tells) belong to the next one.
    self->dirtyColumn = -1;
    self->fullPassDue = false;
    if (m_model) {
        if (column < 0 || !self->relayoutColumn(column))
            self->relayout(); // ends with updateGeometries()
    } else {
        self->updateGeometries();
    }
    for (const QPersistentModelIndex& index : std::exchange(self->m_looksDue, {}))
        self->rerender(index);
}

void cAlgView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QVector<int>& roles)
{
    dropEditedMarks(topLeft, bottomRight);
    if (topLeft == bottomRight)
        noteEdit(itemOf(topLeft));
    else
        noteEdit(topLeft.isValid() && topLeft.parent() == bottomRight.parent()
                     ? itemOf(topLeft.parent())
                     : nullptr);
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == bottomRight.parent())
        markChanged(topLeft.parent(), topLeft.row(), bottomRight.row(), topLeft.column(),
                    bottomRight.column());
    else
        ++renderEpoch;
    // While a pass is due, asking for an element's rectangle would run it in the middle of an edit.
    if (!layoutValid) {
        viewport()->update();
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void cAlgView::rerender(const QModelIndex& index)
{
    if (!layoutValid) {
        if (index.isValid())
            m_looksDue << QPersistentModelIndex(index);
        return;
    }
    if (!m_model || !index.isValid() || isLineKind(index.data(ElementKindRole).toInt()))
        return;
    // Only laid-out elements change their look: an item whose entry went with its removal (the
    // selection model reports it as previous after that) must not come back.
    QStandardItem* item = itemOf(index);
    if (item && m_geometry.contains(item))
        renderElement(item, false);
}

void cAlgView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!m_model)
        return;
    rerender(current);
    rerender(previous);
    update();
    viewport()->update();
}

void cAlgView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!m_model)
        return;
    for (const QModelIndex& index : selected.indexes())
        rerender(index);
    for (const QModelIndex& index : deselected.indexes())
        rerender(index);
    viewport()->update();
}

// Dropped items would bypass the model's editing operations and break the diagram's shape.
void cAlgView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void cAlgView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void cAlgView::dropEvent(QDropEvent* event)
{
    event->ignore();
}

} // namespace vpl
