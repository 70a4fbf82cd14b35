// Layout of a diagram: rendering every element, stretching the fillers, placing on the grid.
#include "cAlgView.h"

#include "cAlgDelegate.h"
#include "cAlgItem.h"
#include "cAlgModel.h"

#include <QPainter>

#include <cmath>

namespace vpl {

namespace {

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

int cAlgView::heightOf(const QStandardItem* item) const
{
    const ElementImage* e = entry(item);
    return e ? e->shape.boundingRect().height() : 0;
}

int cAlgView::widthOf(const QStandardItem* item) const
{
    const ElementImage* e = entry(item);
    return e ? e->shape.boundingRect().width() : 0;
}

// ---- metrics -------------------------------------------------------------------------------

int cAlgView::branchHeight(const QStandardItem* item) const
{
    if (!item)
        return 0;
    const bool memo = inPass && renderGuard;
    if (memo) {
        const auto it = heightMemo.constFind(item);
        if (it != heightMemo.constEnd())
            return it.value();
    }
    int height = heightOf(item);
    if (item->hasChildren()) {
        int tallest = 0;
        for (int c = 0; c < item->columnCount(); ++c) {
            int column = -vGap;
            for (int r = 0; r < item->rowCount(); ++r) {
                if (const QStandardItem* child = item->child(r, c))
                    column += branchHeight(child) + vGap;
            }
            tallest = qMax(tallest, column);
        }
        height += vGap + tallest;
    }
    if (memo)
        heightMemo.insert(item, height);
    return height;
}

int cAlgView::colWidth(const QStandardItem* item, int column) const
{
    if (!hasRows(item) || column < 0 || column > item->columnCount())
        return 0;
    const bool memo = inPass && renderGuard;
    const QPair<const QStandardItem*, int> key(item, column);
    if (memo) {
        const auto it = colWidthMemo.constFind(key);
        if (it != colWidthMemo.constEnd())
            return it.value();
    }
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
    if (memo)
        colWidthMemo.insert(key, widest);
    return widest;
}

int cAlgView::zeroColWidth(const QStandardItem* item, int column) const
{
    if (!hasRows(item) || column < 0 || column > item->columnCount())
        return 0;
    const bool memo = inPass && renderGuard;
    const QPair<const QStandardItem*, int> key(item, column);
    if (memo) {
        const auto it = zeroColWidthMemo.constFind(key);
        if (it != zeroColWidthMemo.constEnd())
            return it.value();
    }
    int widest = 0;
    for (int r = 0; r < item->rowCount(); ++r) {
        const QStandardItem* child = item->child(r, column);
        if (!child)
            continue;
        widest = qMax(widest, widthOf(child));
        if (child->hasChildren())
            widest = qMax(widest, zeroColWidth(child, 0));
    }
    if (memo)
        zeroColWidthMemo.insert(key, widest);
    return widest;
}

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
    clearCache();
    passOptions = viewOptions();
    checkPictures(passOptions);
    // The pass keeps the pictures it uses again; the rest go with `previous` at the end.
    PictureCache previous;
    previous.swap(pictures);
    previousPictures = &previous;
    inPass = true;
    QStandardItem* root = m_model->invisibleRootItem();

    renderGuard = false;
    for (int c = 0; c < root->columnCount(); ++c) {
        for (int r = 0; r < root->rowCount(); ++r) {
            if (QStandardItem* top = root->child(r, c))
                renderElement(top, true);
        }
    }
    renderGuard = true;

    const QList<cAlgItem*> branches = m_model->itemsOfKind(BRANCH);
    int deepest = 0;
    for (const cAlgItem* branch : branches)
        deepest = qMax(deepest, branchHeight(branch));
    for (cAlgItem* branch : branches)
        stretchItem(branch, deepest);

    placeTopLevel();
    adjustAfterPlacement();
    updateGeometries();

    inPass = false;
    previousPictures = nullptr;
    heightMemo.clear();
    colWidthMemo.clear();
    zeroColWidthMemo.clear();
}

void cAlgView::renderElement(QStandardItem* item, bool recursive)
{
    if (!item || !m_delegate)
        return;
    if (isRenderedWithSignal(item->type()))
        emit updateImage(item);
    const QModelIndex index = item->index();
    if (!index.isValid())
        return;

    QStyleOptionViewItem option = baseOptions();
    if (!inPass)
        checkPictures(option);
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (index == currentIndex())
        option.state |= QStyle::State_HasFocus;
    const QPersistentModelIndex key(index);
    ElementImage rendered = renderImage(option, index);

    auto it = elements.find(key);
    if (it == elements.end())
        it = elements.emplace(key, ElementImage()).first;
    it->second.shape = std::move(rendered.shape);
    it->second.image = std::move(rendered.image);
    it->second.offset = rendered.offset;
    it->second.look = std::move(rendered.look);
    if (inPass)
        passElements.insert(item, &it->second);
    else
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

void cAlgView::forgetHeights(const QStandardItem* item)
{
    for (; item; item = item->parent())
        heightMemo.remove(item);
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
            } else if (isGrounded(child) && child->hasChildren()) {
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
    ElementImage rendered = renderImage(option, index);
    e->pos = QPoint(0, 0);
    e->shape = std::move(rendered.shape);
    e->image = std::move(rendered.image);
    e->offset = rendered.offset;
    e->look = std::move(rendered.look);
    forgetHeights(filler);
    if (widthOf(filler) != oldWidth) {
        colWidthMemo.clear();
        zeroColWidthMemo.clear();
    }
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
    e->pos = pos;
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

void cAlgView::adjustAfterPlacement()
{
    if (!m_model)
        return;
    for (const cAlgItem* connector : m_model->itemsOfKind(CONNECTOR)) {
        ElementImage* e = entry(connector);
        if (e && connector->parent())
            e->pos.ry() -= vGap / 2 + e->shape.boundingRect().height() / 2;
    }
    for (const cAlgItem* title : m_model->itemsOfKind(ENTRY)) {
        if (ElementImage* e = entry(title))
            e->pos.ry() -= 10;
    }
}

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
