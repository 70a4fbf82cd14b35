// Painting and scrolling of the diagram view.
#include "cAlgView.h"
#include "vpl/algTree.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QVarLengthArray>

#include <algorithm>

namespace vpl {

namespace {

bool isLineKind(int kind)
{
    return kind == GAP || kind == CONNECTOR;
}

QPoint sidePoint(const ElementImage& element, ConnSide side)
{
    const QRect box = element.bounds;
    const int x = element.pos.x();
    const int y = element.pos.y();
    const int w = box.width();
    const int h = box.height();
    switch (side) {
    case ConnSide::Top:
        return QPoint(x + w / 2, y);
    case ConnSide::Bottom:
        return QPoint(x + w / 2, y + h);
    case ConnSide::Left:
        return QPoint(x, y + h / 2);
    case ConnSide::Right:
        return QPoint(x + w, y + h / 2);
    default:
        return QPoint(0, 0);
    }
}

} // namespace

QPoint cAlgView::connectionPoint(const QModelIndex& index, ConnSide side) const
{
    const ElementImage* e = entry(index);
    return e ? sidePoint(*e, side) : QPoint(0, 0);
}

// ---- painting ------------------------------------------------------------------------------

QPoint cAlgView::scrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The links of one item with their end points in viewport coordinates.
void cAlgView::linksOf(QStandardItem* item, const TargetVisitor& visit)
{
    // As the entry stands: a column pass may ask for the paint index of columns it left alone.
    const ElementImage* e = entryOf(item);
    if (!e)
        return;
    const cAlgItem* algItem = tree::alg(item);
    if (!algItem)
        return;
    for (int i = 0; i < algItem->connPointCount(); ++i) {
        if (algItem->linkCount(i) == 0)
            continue;
        const ConnPoint point = algItem->connPoint(i);
        const QPoint src = sidePoint(*e, point.side);
        for (auto link = point.links.cbegin(); link != point.links.cend(); ++link) {
            const QStandardItem* targetItem = link.key();
            if (targetItem->model() != m_model)
                continue; // taken out of the diagram, not yet back
            if (const ElementImage* target = entryOf(targetItem))
                visit(src, point.side, sidePoint(*target, link.value()), link.value(), targetItem);
        }
    }
}

// Every link of the item's subtree with its end points in viewport coordinates, in tree order.
void cAlgView::forEachLink(QStandardItem* item, const LinkVisitor& visit)
{
    if (!entry(item))
        return;
    linksOf(item, [&visit](const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide,
                           const QStandardItem*) { visit(from, side, to, targetSide); });
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r) {
            if (QStandardItem* child = item->child(r, c))
                forEachLink(child, visit);
        }
    }
}

namespace {

// What drawConnector can touch for a link, in the coordinates of its end points.
QRect connectorBounds(const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide, int marginX,
                      int hGap, int vGap)
{
    QRect box = QRect(from, to).normalized().adjusted(-hGap, -vGap, hGap, vGap);
    if (side == ConnSide::Bottom && targetSide == ConnSide::Top && from.y() > to.y())
        box |= QRect(marginX, to.y() - vGap, 1, from.y() - to.y() + 2 * vGap);
    return box.adjusted(-1, -1, 1, 1);
}

// An item's place in tree order (columns before rows, as the layout walks), comparable as a
// sequence from the top.
using TreePath = QVarLengthArray<quint32, 16>;

void pathOf(const QStandardItem* item, TreePath& path)
{
    path.clear();
    for (; item && item->parent(); item = item->parent())
        path.append(quint32(item->column()) << 20 | quint32(item->row()));
    if (item && item->model()) // a top-level item: its parent is the invisible root
        path.append(quint32(item->column()) << 20 | quint32(item->row()));
    std::reverse(path.begin(), path.end());
}

using Owners = QVector<const QStandardItem*>;

// Whether the layer's thing under the number is still the item's.
bool owns(const Owners& owners, int number, const QStandardItem* item)
{
    return number >= 0 && number < owners.size() && owners.at(number) == item;
}

// The item's thing moved to its bounds under its number while the index holds it, else added
// anew; its number either way.
int reindex(ViewPaintIndex& index, ViewPaintIndex::Layer layer, Owners& owners, int number,
            const QStandardItem* item, const QRect& bounds, bool known)
{
    if (known && owns(owners, number, item)) {
        index.move(layer, number, bounds);
        return number;
    }
    owners.append(item);
    return index.add(layer, bounds);
}

} // namespace

QRect cAlgView::lineBounds(const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide) const
{
    return connectorBounds(from, side, to, targetSide, hMargin / 2, hGap, vGap);
}

// How far the fork labels reach beyond their fork: they stand right of and below it, a few
// letters wide (left, top: minus; right, bottom: plus).
QRect cAlgView::labelMargins() const
{
    if (m_labelMeasured && m_labelFont == font())
        return m_labelReach;
    m_labelMeasured = true;
    m_labelFont = font();
    const QFontMetrics metrics(m_labelFont);
    const int labelWidth = qMax(metrics.horizontalAdvance(tr("Да")),
                                metrics.horizontalAdvance(tr("Нет"))) + 10;
    const int labelHeight = 2 * metrics.height() + 10;
    m_labelReach = QRect(QPoint(-labelWidth, -labelHeight), QPoint(labelWidth, labelHeight));
    return m_labelReach;
}

// What an element covers in the index: its shape and what its picture draws.
QRect cAlgView::indexedBounds(const ElementImage& e, const QPoint& scroll) const
{
    const QRect drawn = e.live ? e.bounds.translated(e.pos) : QRect(e.pos + e.offset, e.image.size());
    return (drawn | e.bounds.translated(e.pos)).translated(scroll);
}

QRect cAlgView::labelBounds(const ElementImage& e, const QPoint& scroll) const
{
    const QRect labels = labelMargins();
    return e.bounds.translated(e.pos + scroll)
        .adjusted(labels.left(), labels.top(), labels.right(), labels.bottom());
}

// The item's lines as new things of the index, numbered one after another.
void cAlgView::addLines(QStandardItem* item, ElementImage& e, const QPoint& scroll)
{
    e.indexLines = m_paintLines.size();
    e.lineCount = 0;
    linksOf(item, [&](const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide,
                      const QStandardItem* target) {
        const PaintLine line{from + scroll, side, to + scroll, targetSide, item, target};
        const int number = m_paintIndex.add(ViewPaintIndex::Lines,
                                          lineBounds(line.from, side, line.to, targetSide));
        m_paintLines.append(line);
        m_incomingLines[target].append(number);
        ++e.lineCount;
    });
}

// The item's subtree into the paint index: its elements, the lines that start there and the fork
// labels.
void cAlgView::addToPaintIndex(QStandardItem* item, const QPoint& scroll)
{
    QVector<QStandardItem*> stack{item};
    while (!stack.isEmpty()) {
        QStandardItem* current = stack.takeLast();
        ElementImage* e = entryOf(current);
        if (!e)
            continue;
        e->indexGeneration = m_paintGeneration;
        e->indexElement = m_paintIndex.add(ViewPaintIndex::Elements, indexedBounds(*e, scroll));
        m_paintItems.append(current);
        addLines(current, *e, scroll);
        e->indexLabel = -1;
        if (current->type() == FORK) {
            e->indexLabel = m_paintIndex.add(ViewPaintIndex::Labels, labelBounds(*e, scroll));
            m_paintForks.append(current);
        }
        for (int c = current->columnCount() - 1; c >= 0; --c)
            for (int r = current->rowCount() - 1; r >= 0; --r)
                if (QStandardItem* child = current->child(r, c))
                    stack.append(child);
    }
}

void cAlgView::refreshPaintIndex(QStandardItem* item, const QPoint& scroll)
{
    QVector<QStandardItem*> stack{item};
    while (!stack.isEmpty()) {
        QStandardItem* current = stack.takeLast();
        ElementImage* e = entryOf(current);
        if (!e)
            continue;
        const bool known = e->indexGeneration == m_paintGeneration;
        // What a local pass neither rendered nor moved holds nothing it rendered or moved.
        if (known && !movedInPass(*e))
            continue;
        if (known) {
            const auto ending = m_incomingLines.constFind(current);
            if (ending != m_incomingLines.constEnd())
                m_pendingLines += *ending;
        }
        refreshElement(current, *e, scroll);
        for (int c = current->columnCount() - 1; c >= 0; --c)
            for (int r = current->rowCount() - 1; r >= 0; --r)
                if (QStandardItem* child = current->child(r, c))
                    stack.append(child);
    }
}

// One element's things where the pass put it: moved under their numbers, or added when new.
void cAlgView::refreshElement(QStandardItem* item, ElementImage& e, const QPoint& scroll)
{
    const bool known = e.indexGeneration == m_paintGeneration;
    e.indexGeneration = m_paintGeneration;
    e.indexedPass = m_layout.passNumber();
    e.indexElement = reindex(m_paintIndex, ViewPaintIndex::Elements, m_paintItems, e.indexElement, item,
                             indexedBounds(e, scroll), known);
    if (!known)
        addLines(item, e, scroll);
    else if (!shiftLines(item, e))
        refreshLines(item, e, scroll);

    e.indexLabel = item->type() != FORK ? -1
                                        : reindex(m_paintIndex, ViewPaintIndex::Labels, m_paintForks, e.indexLabel,
                                                  item, labelBounds(e, scroll), known);
}

// The lines of an item in the index drawn anew from its links: as many as before keep their
// numbers, otherwise they are numbered anew.
void cAlgView::refreshLines(QStandardItem* item, ElementImage& e, const QPoint& scroll)
{
    QVarLengthArray<PaintLine, 8> lines;
    linksOf(item, [&](const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide,
                      const QStandardItem* target) {
        lines.append(PaintLine{from + scroll, side, to + scroll, targetSide, item, target});
    });
    const bool sameCount = e.indexLines >= 0 && e.lineCount == lines.size()
                           && e.indexLines + e.lineCount <= m_paintLines.size();
    if (!sameCount) {
        for (int i = 0; e.indexLines >= 0 && i < e.lineCount; ++i)
            m_paintIndex.remove(ViewPaintIndex::Lines, e.indexLines + i);
        e.indexLines = m_paintLines.size();
        e.lineCount = lines.size();
    }
    for (int i = 0; i < lines.size(); ++i) {
        const PaintLine& line = lines.at(i);
        const QRect bounds = lineBounds(line.from, line.side, line.to, line.targetSide);
        int number = e.indexLines + i;
        if (sameCount) {
            if (m_paintLines.at(number).target != line.target)
                m_incomingLines[line.target].append(number);
            m_paintLines[number] = line;
            m_paintIndex.move(ViewPaintIndex::Lines, number, bounds);
        } else {
            number = m_paintIndex.add(ViewPaintIndex::Lines, bounds);
            m_paintLines.append(line);
            m_incomingLines[line.target].append(number);
        }
    }
}

// The lines of an element the pass moved as a whole, when every target moved with it by the same
// offset: nothing between their ends changed, so neither did the links, and the lines move by
// that offset. False, changing nothing, otherwise.
bool cAlgView::shiftLines(const QStandardItem* item, const ElementImage& e)
{
    if (!movedRigidly(e) || e.indexLines < 0 || e.indexLines + e.lineCount > m_paintLines.size())
        return false;
    for (int i = e.indexLines; i < e.indexLines + e.lineCount; ++i) {
        const PaintLine& line = m_paintLines.at(i);
        const ElementImage* target = m_geometry.current(line.target);
        if (line.source != item || m_paintIndex.bounds(ViewPaintIndex::Lines, i).isEmpty() || !target
            || !movedRigidly(*target) || target->shift != e.shift)
            return false;
    }
    for (int i = e.indexLines; i < e.indexLines + e.lineCount; ++i) {
        PaintLine& line = m_paintLines[i];
        line.from += e.shift;
        line.to += e.shift;
        m_paintIndex.move(ViewPaintIndex::Lines, i,
                        lineBounds(line.from, line.side, line.to, line.targetSide));
    }
    return true;
}

bool cAlgView::movedRigidly(const ElementImage& e) const
{
    return e.shiftPass == m_layout.passNumber() && e.touched != m_layout.passNumber();
}

// Lines whose targets went or moved while their sources stayed.
void cAlgView::refreshPendingLines(const QPoint& scroll)
{
    const QVector<int> pending = std::move(m_pendingLines);
    m_pendingLines.clear();
    for (int number : pending) {
        if (m_paintIndex.bounds(ViewPaintIndex::Lines, number).isEmpty())
            continue; // its source went, or redid it since
        QStandardItem* source = m_paintLines.at(number).source;
        ElementImage* e = entryOf(source);
        if (e && e->indexedPass == m_layout.passNumber())
            continue; // redone after the pass placed everything
        if (e && e->indexGeneration == m_paintGeneration && number >= e->indexLines
            && number < e->indexLines + e->lineCount)
            refreshLines(source, *e, scroll);
    }
}

void cAlgView::dropFromPaintIndex(const QStandardItem* item, ElementImage& e)
{
    if (!m_paintIndexValid || e.indexGeneration != m_paintGeneration)
        return;
    e.indexGeneration = 0;
    if (owns(m_paintItems, e.indexElement, item))
        m_paintIndex.remove(ViewPaintIndex::Elements, e.indexElement);
    for (int i = 0; e.indexLines >= 0 && i < e.lineCount; ++i)
        m_paintIndex.remove(ViewPaintIndex::Lines, e.indexLines + i);
    if (owns(m_paintForks, e.indexLabel, item))
        m_paintIndex.remove(ViewPaintIndex::Labels, e.indexLabel);
    const auto ending = m_incomingLines.find(item);
    if (ending != m_incomingLines.end()) {
        m_pendingLines += *ending;
        m_incomingLines.erase(ending);
    }
}

bool cAlgView::movedInPass(const ElementImage& e) const
{
    return e.touched == m_layout.passNumber() || e.movedPass == m_layout.passNumber();
}

// The things found in tree order: an item's element before those of its children, lines in the
// order of their items, then their own.
QVector<int> cAlgView::findInOrder(ViewPaintIndex::Layer layer, const QRect& rect) const
{
    const QVector<int> found = m_paintIndex.find(layer, rect);
    const auto owner = [this, layer](int number) -> const QStandardItem* {
        switch (layer) {
        case ViewPaintIndex::Elements:
            return m_paintItems.at(number);
        case ViewPaintIndex::Lines:
            return m_paintLines.at(number).source;
        default:
            return m_paintForks.at(number);
        }
    };
    std::vector<TreePath> paths(size_t(found.size()));
    std::vector<int> order(size_t(found.size()));
    for (int i = 0; i < found.size(); ++i) {
        pathOf(owner(found.at(i)), paths[size_t(i)]);
        order[size_t(i)] = i;
    }
    // Numbers ascend in found: equal paths (the lines of one item) keep their order.
    std::stable_sort(order.begin(), order.end(), [&paths](int a, int b) {
        const TreePath& pa = paths[size_t(a)];
        const TreePath& pb = paths[size_t(b)];
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
    });
    QVector<int> sorted;
    sorted.reserve(found.size());
    for (int i : order)
        sorted.append(found.at(i));
    return sorted;
}

void cAlgView::ensurePaintIndex()
{
    ensureLayout();
    if (m_paintIndexValid)
        return;
    m_paintIndexValid = true;
    m_paintIndex.clear();
    m_paintItems.clear();
    m_paintLines.clear();
    m_paintForks.clear();
    m_incomingLines.clear();
    m_pendingLines.clear();
    ++m_paintGeneration;
    if (!m_model)
        return;
    const QPoint scroll = scrollPosition();
    QStandardItem* root = m_model->invisibleRootItem();
    for (int c = 0; c < root->columnCount(); ++c) {
        for (int r = 0; r < root->rowCount(); ++r) {
            QStandardItem* top = root->child(r, c);
            if (!top)
                continue;
            m_layout.forgetColumnsUnless(top); // changed without a pass: no column alone
            addToPaintIndex(top, scroll);
        }
    }
}

// A stretched gap, drawn into the exposed part only. Where a picture of it could be drawn (above
// the raster engine's 32,767 rows), the rows are drawn in the picture's own coordinates, into a
// buffer that holds only them, so they come out exactly as the picture would show them.
void cAlgView::paintLive(QPainter* painter, const QStandardItem* item, const ElementImage& e,
                         QStyleOptionViewItem option)
{
    const QModelIndex index = item->index();
    if (!m_delegate || !index.isValid())
        return;
    option.state = QStyle::State(e.look.state);
    option.rect = QRect(QPoint(0, 0), e.look.size);
    const QRect area = (m_exposed & e.bounds.translated(e.pos)).translated(-e.pos);
    if (area.isEmpty())
        return;
    // Scaled, nothing would come out as the picture did: all of it is drawn straight.
    const int rasterRows = m_zoom.factor() == 1.0 && !m_drawingStraight ? 32767 : 0;
    const int first = area.top();
    const int rows = qMin(area.bottom() + 1, rasterRows) - first;
    if (rows > 0 && e.drawnWidth > 0) {
        QImage slice(e.drawnWidth, rows, QImage::Format_ARGB32_Premultiplied);
        slice.fill(Qt::transparent);
        // An image as tall as the gap whose rows above the slice are never touched: the clip
        // keeps the painter within the slice's own rows.
        QImage whole(slice.bits() - qsizetype(first) * slice.bytesPerLine(), slice.width(),
                     first + rows, slice.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        QPainter picture(&whole);
        picture.setClipRect(QRect(0, first, slice.width(), rows));
        picture.translate(-e.offset.x(), 0);
        m_delegate->paint(&picture, option, index);
        picture.end();
        painter->drawImage(e.pos + QPoint(e.offset.x(), first), slice);
    }
    if (area.bottom() >= rasterRows) {
        // No picture could hold these rows: drawn straight on the viewport.
        painter->save();
        painter->setClipRect(QRect(area.left(), qMax(area.top(), rasterRows), area.width(),
                                   area.bottom() + 1 - qMax(area.top(), rasterRows))
                                 .translated(e.pos));
        painter->translate(e.pos);
        m_delegate->paint(painter, option, index);
        painter->restore();
    }
}

void cAlgView::paintEvent(QPaintEvent* event)
{
    ensurePaintIndex();
    m_exposed = m_zoom.toLogical(event->rect());
    const QRect wanted = m_exposed.translated(scrollPosition());
    QPainter painter(viewport());
    const QStyleOptionViewItem options = viewOptions();
    m_pictures.beginPaint();
    const QVector<int> shown = m_zoom.factor() == 1.0
                                   ? findInOrder(ViewPaintIndex::Elements, wanted)
                                   : QVector<int>();
    if (m_zoom.factor() != 1.0)
        paintZoomed(painter, m_exposed);
    for (int number : shown) {
        const QStandardItem* item = m_paintItems.at(number);
        ElementImage* e = entryOf(item);
        if (!e)
            continue;
        if (e->live) {
            if (m_exposed.intersects(e->bounds.translated(e->pos)))
                paintLive(&painter, item, *e, options);
            continue;
        }
        const QPixmap& image = m_pictures.imageForPaint(*e, item, m_delegate, options);
        if (!image.isNull() && m_exposed.intersects(QRect(e->pos + e->offset, image.size())))
            painter.drawPixmap(e->pos + e->offset, image);
    }
    drawForkLabels(&painter);
    const ViewMarks::Lookup at = [this](const QModelIndex& index) { return entry(index); };
    m_marks.drawHighlights(&painter, at, m_zoom, m_exposed);
    drawFocusFrame(&painter);
    m_marks.drawResults(&painter, at);

    if (m_model) {
        // One painter for all lines instead of one per line: the result is the same.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        m_linePainter = &painter;
        const QPoint scroll = scrollPosition();
        for (int number : findInOrder(ViewPaintIndex::Lines, wanted)) {
            const PaintLine& line = m_paintLines.at(number);
            drawConnector(line.from - scroll, line.side, line.to - scroll, line.targetSide);
        }
        m_linePainter = nullptr;
    }
    m_exposed = QRect();
    m_pictures.evict(elements());
}

void cAlgView::drawConnections(QStandardItem* item)
{
    forEachLink(item, [this](const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide) {
        drawConnector(from, side, to, targetSide);
    });
}

void cAlgView::drawConnector(const QPoint& from, ConnSide side, const QPoint& to, ConnSide targetSide)
{
    QPolygon line;
    line << from;
    int bx = from.x();
    int by = from.y();
    switch (side) {
    case ConnSide::Top:
        by = from.y() - vGap / 2;
        break;
    case ConnSide::Left:
        bx = from.x() - hGap / 2;
        break;
    case ConnSide::Right:
        bx = from.x() + hGap / 2;
        break;
    case ConnSide::Bottom:
        by = from.y() + vGap;
        if (targetSide == ConnSide::Top && from.y() > to.y()) {
            // Back up to a higher element: down, left to the margin line, up, across.
            const int lx = hMargin / 2 - horizontalScrollBar()->value();
            line << QPoint(from.x(), by) << QPoint(lx, by) << QPoint(lx, to.y() - vGap / 2)
                 << QPoint(to.x(), to.y() - vGap / 2) << to;
        }
        break;
    default:
        break;
    }
    if (line.size() == 1)
        line << QPoint(bx, by) << QPoint(to.x(), by) << to;

    if (m_linePainter) {
        if (m_exposed.intersects(line.boundingRect().adjusted(-1, -1, 1, 1)))
            m_linePainter->drawPolyline(line);
        return;
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawPolyline(line);
}

void cAlgView::drawForkLabels(QPainter* painter)
{
    if (!m_model || !painter)
        return;
    painter->save();
    const QString yes = tr("Да");
    const QString no = tr("Нет");
    const QFontMetrics metrics = painter->fontMetrics();
    const int yesHeight = metrics.boundingRect(yes).height();
    const int noHeight = metrics.boundingRect(no).height();
    // In a paint only the forks near the exposed rectangle, otherwise all.
    QList<const QStandardItem*> forks;
    if (m_exposed.isNull() || !m_paintIndexValid) {
        for (const cAlgItem* fork : m_model->itemsOfKind(FORK))
            forks << fork;
    } else {
        for (int number : findInOrder(ViewPaintIndex::Labels,
                                          m_exposed.translated(scrollPosition())))
            forks << m_paintForks.at(number);
    }
    for (const QStandardItem* fork : qAsConst(forks)) {
        const int yesColumn = m_model->yesColumn(fork);
        if (yesColumn != 0 && yesColumn != 1)
            continue;
        const ElementImage* e = entry(fork);
        if (!e)
            continue;
        const QSize size = e->bounds.size();
        const int x = e->pos.x();
        const int y = e->pos.y();
        const int w = size.width();
        const int h = size.height();
        if (yesColumn == 0) {
            painter->drawText(QPoint(x + w / 2 + 7, y + h + yesHeight), yes);
            painter->drawText(QPoint(x + w + 1, y + h / 2 - 4), no);
        } else {
            painter->drawText(QPoint(x + w + 2, y + h / 2 - 5), yes);
            painter->drawText(QPoint(x + w / 2 + 7, y + h + noHeight), no);
        }
    }
    painter->restore();
}

void cAlgView::drawFocusFrame(QPainter* painter)
{
    const QModelIndex current = currentIndex();
    if (!painter || !current.isValid() || isLineKind(current.data(ElementKindRole).toInt()))
        return;
    const ElementImage* e = entry(current);
    if (!e)
        return;
    const QSize size = e->bounds.size();
    const QStyleOptionViewItem options = viewOptions();
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(options);
    frame.state |= QStyle::State_KeyboardFocusChange;
    const QPalette::ColorGroup group =
        (options.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    frame.backgroundColor = options.palette.color(
        group, (options.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    frame.rect = QRect(e->pos - QPoint(1, 1),
                       e->pos + QPoint(size.width(), size.height()));
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, this);
}

// ---- scrolling -----------------------------------------------------------------------------

void cAlgView::updateGeometries()
{
    if (!m_layoutValid && !m_layout.inPass() && m_model) {
        ensureLayout(); // the pass ends by coming back here
        return;
    }
    const QSize content = contentSize();
    const QSize port = m_zoom.factor() == 1.0 ? viewport()->size() : viewport()->size() / m_zoom.factor();
    horizontalScrollBar()->setPageStep(port.width());
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - port.width()));
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setRange(0, qMax(0, content.height() - port.height() - vGap / 2));
    QAbstractItemView::updateGeometries(); // keeps an open in-place editor on its element
    update();
}

void cAlgView::resizeEvent(QResizeEvent*)
{
    updateGeometries();
}

void cAlgView::scrollContentsBy(int dx, int dy)
{
    m_geometry.scroll(QPoint(dx, dy));
    if (m_zoom.factor() == 1.0)
        viewport()->scroll(dx, dy);
    viewport()->update();
}

void cAlgView::scrollTo(const QModelIndex& index, ScrollHint)
{
    // In pixels at 100 %, as the scroll bars count.
    const ElementImage* e = entry(index);
    const QSize port = m_zoom.factor() == 1.0 ? viewport()->size() : viewport()->size() / m_zoom.factor();
    // A margin for the focus frame and the run's arrow drawn around the element, when it fits.
    const int margin = 12;
    QRect r = e ? e->bounds.translated(e->pos) : QRect();
    if (e && r.width() + 2 * margin <= port.width() && r.height() + 2 * margin <= port.height())
        r.adjust(-margin, -margin, margin, margin);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (r.left() < 0)
        h->setValue(h->value() + r.left());
    else if (r.right() > port.width() - 1)
        h->setValue(h->value() + qMin(r.left(), r.right() - (port.width() - 1)));
    if (r.top() < 0)
        v->setValue(v->value() + r.top());
    else if (r.bottom() > port.height() - 1)
        v->setValue(v->value() + qMin(r.top(), r.bottom() - (port.height() - 1)));
    update();
}

} // namespace vpl
