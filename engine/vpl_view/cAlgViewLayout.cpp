// The view's side of the layout: the passes run with the view's options and scrolling, the
// elements measured as their pictures, and the geometry questions answered once laid out.
#include "cAlgView.h"

#include "cAlgDelegate.h"
#include "vpl/cAlgModel.h"

namespace vpl {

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
    if (!m_layout.inPass())
        ensureLayout();
    return m_layout.contentSize();
}

QString cAlgView::describeGeometry(const QStandardItem* item) const
{
    if (item)
        ensureLayout();
    return m_geometry.describe(item);
}

// ---- the passes ----------------------------------------------------------------------------

void cAlgView::relayout()
{
    if (!m_model)
        return;
    m_paintIndexValid = false;
    m_passOptions = viewOptions();
    checkPictures(m_passOptions);
    notePassState();
    m_layout.layOut(QPoint(horizontalOffset(), verticalOffset()));
    updateGeometries();
    m_layout.finishPass();
    m_pictures.cache().dropUnused(m_layout.passNumber());
}

bool cAlgView::relayoutColumn(int column)
{
    if (!m_layout.canLayOutColumn(column))
        return false;
    const QStyleOptionViewItem options = viewOptions();
    if (!m_pictures.current(m_delegate, m_model, options))
        return false;
    m_passOptions = options;
    notePassState();
    QVector<QStandardItem*> moved;
    bool linesMoved = false;
    if (!m_layout.layOutColumn(column, QPoint(horizontalOffset(), verticalOffset()), moved,
                               linesMoved))
        return false;
    if (linesMoved)
        m_paintIndexValid = false;
    if (m_paintIndexValid) {
        const QPoint scroll = scrollPosition();
        for (QStandardItem* item : qAsConst(moved))
            refreshPaintIndex(item, scroll);
        refreshPendingLines(scroll);
        int live = 0;
        for (int layer = 0; layer < ViewPaintIndex::LayerCount; ++layer)
            live += m_paintIndex.count(ViewPaintIndex::Layer(layer));
        if (m_paintIndex.removedCount() > live / 2)
            m_paintIndexValid = false; // mostly removed things: a fresh index is smaller
    }
    updateGeometries();
    m_layout.finishPass();
    m_pictures.cache().dropUnused(m_layout.passNumber());
    return true;
}

// Pictures drawn with another delegate, settings, palette or font are not reused.
void cAlgView::checkPictures(const QStyleOptionViewItem& options)
{
    if (m_pictures.renew(m_delegate, m_model, options, elements()))
        m_layout.renderAllAnew();
}

ElementImage* cAlgView::renderImage(const QStyleOptionViewItem& option, const QModelIndex& index,
                                    const ElementImage* shown)
{
    return m_pictures.picture(*m_delegate, option, index, shown, m_layout.passNumber());
}

void cAlgView::notePassState()
{
    m_passSelection = selectionModel() && selectionModel()->hasSelection();
    m_passCurrent = itemOf(currentIndex());
}

// ---- the elements measured as their pictures -----------------------------------------------

// Within a pass the current item and whether anything is selected are asked once, so an element
// that renders as before needs no model index of its own.
bool cAlgView::stateOf(QStandardItem* item, int& state) const
{
    QStyle::State s = m_layout.inPass() ? m_passOptions.state : viewOptions().state;
    if (m_layout.inPass()) {
        if (!item->model())
            return false;
        if (m_passSelection && selectionModel()->isSelected(item->index()))
            s |= QStyle::State_Selected;
        if (item == m_passCurrent)
            s |= QStyle::State_HasFocus;
        state = int(s);
        return true;
    }
    const QModelIndex index = item->index();
    if (!index.isValid())
        return false;
    if (selectionModel() && selectionModel()->isSelected(index))
        s |= QStyle::State_Selected;
    if (index == currentIndex())
        s |= QStyle::State_HasFocus;
    state = int(s);
    return true;
}

// The element's picture and shape drawn for the state, at its own size.
void cAlgView::render(QStandardItem* item, ElementImage& e, int state)
{
    const QModelIndex index = item->index();
    QStyleOptionViewItem option = baseOptions();
    if (!m_layout.inPass())
        checkPictures(option);
    option.state = QStyle::State(state);
    // What the paint index holds of it (at least: an image let go since counts as its shape).
    const auto indexed = [&e] {
        return e.live ? e.bounds : QRect(e.offset, e.image.size()) | e.bounds;
    };
    const QRect drawn = indexed();
    const bool live = e.live;
    m_pictures.cache().take(e, renderImage(option, index, &e));
    if (m_layout.inPass())
        return;
    // A new state of the same element (current, selected) mostly covers the same place: the
    // index, built over the whole diagram, stays while the element does not reach beyond it.
    if (!drawn.contains(indexed()) || live != e.live)
        m_paintIndexValid = false; // it no longer stands where the index has it
    update();
}

bool cAlgView::renderStretched(QStandardItem* item, ElementImage& e, const QSize& size)
{
    const QModelIndex index = item->index();
    if (!index.isValid())
        return false;
    QStyleOptionViewItem option = baseOptions();
    option.rect = QRect(QPoint(0, 0), size);
    m_pictures.cache().take(e, renderImage(option, index, &e));
    return true;
}

void cAlgView::release(const QStandardItem* item, ElementImage& e)
{
    dropFromPaintIndex(item, e);
    m_pictures.cache().release(e);
}

} // namespace vpl
