#include "cAlgView.h"

#include "cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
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
    , m_layout(*this)
    , m_hoverBar(*this)
    , m_clipboard(*this)
{
    connect(&m_clipboard, &ViewClipboard::refused, this, &cAlgView::refused);
    setAttribute(Qt::WA_MouseTracking);
    viewport()->setMouseTracking(true);
    connect(this, &QAbstractItemView::entered, this, &cAlgView::enteredSlot);

    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, [this] { ensureLayout(); });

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
    m_hoverBar.cancel();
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
    return m_hoverBar.toolBar();
}

void cAlgView::setAlgModel(cAlgModel* model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    clearCache();
    m_model = model;
    m_layout.setModel(model);
    m_hoverBar.setModel(model);
    if (!model)
        return;
    // modelReset reaches reset() through the base class's own connection.
    connect(model, &cAlgModel::softReset, this, &cAlgView::softReset);
    connect(model, &cAlgModel::created, this, &cAlgView::created);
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
                m_layout.noteInsertedInto(parent.isValid() ? itemOf(parent) : nullptr);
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

QStandardItem* cAlgView::itemOf(const QModelIndex& index) const
{
    // QStandardItemModel::itemFromIndex would put a new item into an empty cell. Its indexes
    // carry their parent item.
    if (!m_model || !index.isValid() || index.model() != m_model)
        return nullptr;
    const auto* parent = static_cast<const QStandardItem*>(index.internalPointer());
    return parent ? parent->child(index.row(), index.column()) : nullptr;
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

void cAlgView::clearCache()
{
    for (auto& kept : elements())
        m_pictures.cache().release(kept.second);
    m_layout.clear();
    m_paintIndexValid = false;
}

// Where the model changes: `item` is the one whose children or own data change; null for the
// invisible root.
void cAlgView::noteEdit(const QStandardItem* item)
{
    m_layout.noteEdit(item);
}

// What the model announces after its changes: the pass is due, and lays out no more than the
// changes seen since the last one reach.
void cAlgView::softReset()
{
    if (m_layout.rendering())
        return;
    // The model's own itemChanged handler resets before the view sees the dataChanged of the
    // same change: the pass decides, and lays out everything when it has seen no change at all.
    const bool full = m_layout.wholePassDue();
    reset();
    m_layout.setWholePassDue(full);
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
    // The paint index let their things go; a whole pass makes it anew.
    if (m_layout.forgetItems(item, firstRow, lastRow, firstColumn, lastColumn)
        && m_layout.wholePassDue())
        m_paintIndexValid = false;
}

// Items that come into the tree (new, or moved here) and the loop ends below them render anew.
void cAlgView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    m_layout.noteInsertedInto(parent.isValid() ? itemOf(parent) : nullptr);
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
    m_layout.markChanged(parent.isValid() ? itemOf(parent) : m_model->invisibleRootItem(),
                         firstRow, lastRow, firstColumn, lastColumn);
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
    return m_pictures.cache().count();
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
    return e ? m_zoom.toDevice(e->bounds.translated(e->pos)) : QRect();
}

QModelIndex cAlgView::indexAt(const QPoint& point) const
{
    auto* self = const_cast<cAlgView*>(this);
    self->ensurePaintIndex();
    const QPoint at = m_zoom.toLogical(point);
    const QRect spot(at + scrollPosition(), QSize(1, 1));
    for (int number : findInOrder(ViewPaintIndex::Elements, spot)) {
        const QStandardItem* item = m_paintItems.at(number);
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
            region += m_zoom.factor() == 1.0 ? e->shape.translated(e->pos)
                                    : QRegion(m_zoom.toDevice(e->bounds.translated(e->pos)));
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
    if (m_layout.rendering())
        return;
    m_hoverBar.hide();
    // One edit of the model resets the view several times while it works; the pass runs once,
    // when a geometry question or a paint needs it, or at the next turn of the event loop.
    // Until then the old entries are never read (every reader runs the pass first); the pass
    // reuses their pictures.
    m_layoutValid = false;
    m_layout.invalidate();
    m_layoutTimer.start();
    viewport()->update();
    update();
}

void cAlgView::ensureLayout() const
{
    auto* self = const_cast<cAlgView*>(this);
    if (m_layoutValid || m_layout.inPass() || m_layout.rendering())
        return;
    self->m_layoutValid = true;
    self->m_layoutTimer.stop();
    const int column = self->m_layout.takeDueColumn();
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
    m_marks.dropEdited(topLeft, bottomRight);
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
        m_layout.renderAllAnew();
    // While a pass is due, asking for an element's rectangle would run it in the middle of an edit.
    if (!m_layoutValid) {
        viewport()->update();
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void cAlgView::rerender(const QModelIndex& index)
{
    if (!m_layoutValid) {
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
        m_layout.renderElement(item, false);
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
