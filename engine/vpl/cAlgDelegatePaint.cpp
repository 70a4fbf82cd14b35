// Painting of the diagram elements.
#include "cAlgDelegate.h"

#include "cAlgItem.h"
#include "cAlgModel.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vpl {

namespace {

// Centres an extent v in the space s: the offset, and the part of v that fits.
struct Placed
{
    int offset;
    int extent;
};

Placed centre(int v, int s)
{
    return v < s ? Placed{(s - v) / 2, v} : Placed{0, s};
}

// One span per pixel row of the area: from the first to the last pixel centre inside the polygon.
QRegion pixelsInside(const QPolygonF& polygon, const QRect& area)
{
    QVector<QRect> rows;
    QVector<qreal> crossings;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const qreal yc = y + 0.5;
        crossings.clear();
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon.at(i);
            const QPointF b = polygon.at((i + 1) % polygon.size());
            if ((a.y() <= yc) != (b.y() <= yc))
                crossings << a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        }
        if (crossings.size() < 2)
            continue;
        const auto [low, high] = std::minmax_element(crossings.cbegin(), crossings.cend());
        const int left = qMax(area.left(), int(std::ceil(*low - 0.5)));
        const int right = qMin(area.right(), int(std::floor(*high - 0.5)));
        if (left <= right)
            rows << QRect(left, y, right - left + 1, 1);
    }
    QRegion region;
    region.setRects(rows.constData(), rows.size());
    return region;
}

bool isWholePixels(const QRectF& r)
{
    return r.x() == int(r.x()) && r.y() == int(r.y()) && r.width() == int(r.width())
           && r.height() == int(r.height()) && r.width() >= 1 && r.height() >= 1;
}

// What an aliased drawRect with a one-pixel pen paints (the frame to the right of and below the
// mathematical rectangle, the brush inside), in solid fills: a stretched gap is thousands of
// pixels tall and painted on every layout pass.
void drawAliasedRectangle(QPainter* painter, const QRect& r, const QBrush& brush)
{
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    painter->fillRect(QRect(x, y, w + 1, 1), Qt::black);
    painter->fillRect(QRect(x, y + h, w + 1, 1), Qt::black);
    painter->fillRect(QRect(x, y, 1, h + 1), Qt::black);
    painter->fillRect(QRect(x + w, y, 1, h + 1), Qt::black);
    if (w > 1 && h > 1)
        painter->fillRect(QRect(x + 1, y + 1, w - 1, h - 1), brush);
}

} // namespace

void cAlgDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const cAlgModel* model = diagramOf(index);
    const cAlgItem* item = elementOf(model, index);
    if (!painter || !item)
        return;
    const int kind = item->type();
    QRect r = option.rect;
    if (r.width() % 2 == 0)
        r.setRight(r.right() + 1);
    const int w = r.width();
    const int h = r.height();
    const bool plain = kind == GAP || kind == CONNECTOR || kind == INSERTION;

    painter->setClipping(true);
    painter->setRenderHint(QPainter::Antialiasing, !plain);

    QLinearGradient gradient(0, r.top() + 0.2 * h, 0, r.top() + 0.8 * h);
    if (!index.data(TargetValidRole).toBool()) {
        gradient.setColorAt(0, QColor(255, 35, 35));
        gradient.setColorAt(1, QColor(255, 130, 130));
    } else if (option.state & QStyle::State_Selected) {
        gradient.setColorAt(0, option.palette.color(QPalette::Highlight));
        gradient.setColorAt(1, option.palette.color(QPalette::Highlight));
    } else {
        gradient.setColorAt(0, option.palette.color(QPalette::Base));
        gradient.setColorAt(1, option.palette.color(QPalette::AlternateBase));
    }
    painter->setBrush(gradient);
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const QPainterPath path = outline(kind, QRect(0, 0, w, h)).translated(r.topLeft());
    // A rectangle comes out the same drawn as one, and far quicker for a tall stretched gap.
    const QRectF box = path.boundingRect();
    QPainterPath asRectangle;
    asRectangle.setFillRule(path.fillRule());
    asRectangle.addRect(box);
    if (path != asRectangle)
        painter->drawPath(path);
    else if (plain && isWholePixels(box))
        drawAliasedRectangle(painter, box.toRect(), QBrush(gradient));
    else
        painter->drawRect(box);

    // The clip left behind is the element's shape for the view: the pixels whose centres lie
    // inside the outline. (The region Qt makes of a path samples pixel corners instead and loses
    // a pointed top or a sharp corner, so the element would measure a pixel less than its image.)
    if (plain)
        painter->setClipRect(r, Qt::ReplaceClip);
    else
        painter->setClipRegion(pixelsInside(path.toFillPolygon(), r), Qt::ReplaceClip);

    painter->setRenderHint(QPainter::TextAntialiasing, false);
    paintContent(painter, option, index, model, kind, w, h);
}

void cAlgDelegate::paintContent(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index, const cAlgModel* model, int kind,
                                int width, int height) const
{
    const QPoint origin = option.rect.topLeft();
    const TextBox box = measureText(option, index, model, kind);
    int tw0 = box.textSize.width();
    int th0 = box.textSize.height();
    if (!box.category.isEmpty()) {
        tw0 = qMax(tw0, box.categorySize.width() + 2 * padX);
        th0 += box.categorySize.height() + padY;
    }

    const bool alwaysText = kind == ENTRY || kind == EXIT || kind == BRANCH || kind == ADDRESS;
    const bool labelled = kind == ACTION || kind == FORK || kind == LOOP || kind == SWITCH
                          || kind == CASE || kind == INSERTION;
    if (!alwaysText && !labelled)
        return;
    const bool useText = alwaysText || (preferText && !box.text.isEmpty());

    const ContentArea area = contentArea(kind, width, height);
    if (useText) {
        paintText(painter, option, box, area, QSize(tw0, th0));
        return;
    }

    const QPixmap image = decorationImage(index);
    if (image.isNull())
        return;
    const Placed px = centre(image.width(), area.width);
    Placed py = centre(image.height(), area.height);
    if (kind == CASE) { // offset tested against the whole height, computed in the part above the point
        const int ah = height - 2 * padY;
        py.offset = image.height() < ah ? (ah - insetA(qMin(elemWidth, elemHeight)) - image.height()) / 2 : 0;
    }
    const QRect target(origin.x() + padX + area.left + px.offset, origin.y() + padY + area.top + py.offset,
                       px.extent, py.extent);
    painter->drawPixmap(target, image, QRect(0, 0, px.extent, py.extent));
}

// Content area by kind: left and top inset inside the inner margins, and the space left.
cAlgDelegate::ContentArea cAlgDelegate::contentArea(int kind, int width, int height) const
{
    const int a = insetA(qMin(elemWidth, elemHeight));
    const int b = insetB(qMin(elemWidth, elemHeight));
    ContentArea area{0, 0, width - 2 * padX, height - 2 * padY};
    switch (kind) {
    case ENTRY:
    case EXIT:
    case LOOP:
        area.left = b;
        area.width -= 2 * b;
        break;
    case BRANCH:
    case CASE:
        area.height -= a;
        break;
    case ADDRESS:
        area.top = a;
        area.height -= a;
        break;
    case FORK:
    case SWITCH:
    case INSERTION: // the label sits between the two inner lines, as a fork's between its points
        area.left = a;
        area.width -= 2 * a;
        break;
    default:
        break;
    }
    return area;
}

// The text centred in the area, a variable group's category in a smaller italic below it.
void cAlgDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option, const TextBox& box,
                             const ContentArea& area, const QSize& extent) const
{
    const Placed px = centre(extent.width(), area.width);
    const Placed py = centre(extent.height(), area.height);
    const int x = option.rect.left() + padX + area.left + px.offset;
    const int y = option.rect.top() + padY + area.top + py.offset;
    const int tb = px.extent;
    const int hb = py.extent;
    if (option.state & QStyle::State_Selected)
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    painter->drawText(QRect(x, y, tb + padX, hb + padY), Qt::AlignHCenter | Qt::TextWordWrap, box.text);
    if (box.category.isEmpty())
        return;
    QFont font = painter->font();
    font.setItalic(true);
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() - 1);
    painter->setFont(font);
    painter->setPen(QColor(75, 75, 75));
    painter->drawText(QRect(x, y + hb - box.categorySize.height(), tb + padX, hb + padY), Qt::AlignHCenter,
                      box.category);
}

} // namespace vpl
