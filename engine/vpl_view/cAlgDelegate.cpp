/*
 * Measures, draws and edits the cells of a diagram, each in the shape of its element kind.
 * sizeHint() and paint() work from the same settings, insets and text measurement, so a change to
 * one of these shows in both. paint() fills the outline, leaves the element's shape behind as the
 * painter's clip, then places the text or picture in the content area of the kind. The editor
 * methods offer a list of branches for an address and a text line for a branch name, and
 * setModelData() checks and writes the outcome.
 */
#include "cAlgDelegate.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QAbstractItemView>
#include <QBitmap>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vpl {

namespace {

const int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

bool isVariablePanel(const cAlgModel* model)
{
    return model->mode() == cAlgModel::Mode::Variables || model->mode() == cAlgModel::Mode::ClassVariables;
}

// An element of a kind a later version added is drawn as what it is to this one: a plain box.
int shapeOf(int kind)
{
    return isUnknownKind(kind) ? ACTION : kind;
}

int kindOf(const QModelIndex& index)
{
    return index.data(ElementKindRole).toInt();
}

// Centres an extent v in the space s: the offset, and the part of v that fits.
struct Placed
{
    int offset;
    int extent;
};

// An extent of 30 in a space of 50 gives offset 10 and extent 30; 70 in 50 gives offset 0 and
// extent 50, so the excess is lost at the far end.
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
            // An edge counts when its ends lie on different sides of the row's centre line, an end
            // on the line counting as above it. Horizontal edges therefore never count, which also
            // rules out a division by zero, and a corner on the line counts once where the outline
            // passes through it.
            if ((a.y() <= yc) != (b.y() <= yc))
                crossings << a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        }
        if (crossings.size() < 2)
            continue;
        // Only the outermost crossings are used, so an outline with a notch in its side would have
        // the notch filled in. The shapes that come here have none.
        const auto [low, high] = std::minmax_element(crossings.cbegin(), crossings.cend());
        // Pixel x belongs to the row when its centre, x + 0.5, lies between the crossings.
        // Crossings at 2.3 and 7.6 give ceil(1.8) = 2 and floor(7.1) = 7, that is pixels 2 to 7.
        const int left = qMax(area.left(), int(std::ceil(*low - 0.5)));
        const int right = qMin(area.right(), int(std::floor(*high - 0.5)));
        if (left <= right)
            rows << QRect(left, y, right - left + 1, 1);
    }
    QRegion region;
    // setRects() relies on rectangles that are sorted from the top and do not overlap, which one
    // span per row in rising order provides.
    region.setRects(rows.constData(), rows.size());
    return region;
}

// The solid fills take whole coordinates; a fraction would be rounded by toRect() and the frame
// would shift against what drawRect() paints.
bool isWholePixels(const QRectF& r)
{
    return r.x() == int(r.x()) && r.y() == int(r.y()) && r.width() == int(r.width())
           && r.height() == int(r.height()) && r.width() >= 1 && r.height() >= 1;
}

// What an aliased drawRect with a one-pixel pen paints (the frame to the right of and below the
// mathematical rectangle, the brush inside), in solid fills: a stretched gap is thousands of
// pixels tall and painted on every layout pass. Scaled, one-pixel fills would round away.
void drawAliasedRectangle(QPainter* painter, const QRect& r, const QBrush& brush)
{
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The frame reaches one pixel past the width: with x = 10 and w = 2 its sides are columns 10
    // and 12, and the brush fills column 11. At a width or height of 1 there is nothing between
    // the sides.
    painter->fillRect(QRect(x, y, w + 1, 1), Qt::black);
    painter->fillRect(QRect(x, y + h, w + 1, 1), Qt::black);
    painter->fillRect(QRect(x, y, 1, h + 1), Qt::black);
    painter->fillRect(QRect(x + w, y, 1, h + 1), Qt::black);
    if (w > 1 && h > 1)
        painter->fillRect(QRect(x + 1, y + 1, w - 1, h - 1), brush);
}

} // namespace

// Null for an index of any other model, a proxy included; sizeHint() then answers with an invalid
// size and paint() draws nothing.
const cAlgModel* cAlgDelegate::diagramOf(const QModelIndex& index)
{
    return index.isValid() ? qobject_cast<const cAlgModel*>(index.model()) : nullptr;
}

const cAlgItem* cAlgDelegate::elementOf(const cAlgModel* model, const QModelIndex& index)
{
    return model ? dynamic_cast<const cAlgItem*>(model->itemFromIndex(index)) : nullptr;
}

cAlgDelegate::cAlgDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    setSettings(DelegateSettings());
    setClipping(true);
}

DelegateSettings cAlgDelegate::settings() const
{
    DelegateSettings s;
    s.elemWidth = m_elemWidth;
    s.elemHeight = m_elemHeight;
    s.padX = m_padX;
    s.padY = m_padY;
    s.hLineWidth = m_hLineWidth;
    s.hLineHeight = m_hLineHeight;
    s.vLineWidth = m_vLineWidth;
    s.vLineHeight = m_vLineHeight;
    s.fitToContent = m_fitToContent;
    s.preferText = m_preferText;
    s.ratioA = m_ratioA;
    s.ratioB = m_ratioB;
    return s;
}

// The fields here and in settings() have to match, or a value would be lost when settings are read
// and set back. The cached text sizes can stay, since they depend on font and text alone.
void cAlgDelegate::setSettings(const DelegateSettings& s)
{
    m_elemWidth = s.elemWidth;
    m_elemHeight = s.elemHeight;
    m_padX = s.padX;
    m_padY = s.padY;
    m_hLineWidth = s.hLineWidth;
    m_hLineHeight = s.hLineHeight;
    m_vLineWidth = s.vLineWidth;
    m_vLineHeight = s.vLineHeight;
    m_fitToContent = s.fitToContent;
    m_preferText = s.preferText;
    m_ratioA = s.ratioA;
    m_ratioB = s.ratioB;
}

// Plainly, the inset is a share of the length. Inverse, the length is what is left after the inset
// came off: with a ratio of 0.25, 100 gives 25, and the remaining 75 gives 75 * 0.25 / 0.75 = 25
// again. The ratio has to stay below 1, where the inverse would divide by zero.
int cAlgDelegate::insetA(int length, bool inverse) const
{
    return int(std::trunc(inverse ? length * m_ratioA / (1.0 - m_ratioA) : length * m_ratioA));
}

int cAlgDelegate::insetB(int length, bool inverse) const
{
    return int(std::trunc(inverse ? length * m_ratioB / (1.0 - m_ratioB) : length * m_ratioB));
}

QSize cAlgDelegate::baseSize(int kind) const
{
    kind = shapeOf(kind);
    const int a = insetA(qMin(m_elemWidth, m_elemHeight));
    const int b = insetB(qMin(m_elemWidth, m_elemHeight));
    switch (kind) {
    case ENTRY:
    case EXIT:
    case ACTION:
        return QSize(m_elemWidth, m_elemHeight);
    case BRANCH:
    case ADDRESS:
    case CASE:
        return QSize(m_elemWidth, m_elemHeight + a);
    case GAP:
        return QSize(m_vLineWidth, m_vLineHeight);
    case CONNECTOR:
        return QSize(m_hLineWidth, m_hLineHeight);
    case FORK:
    case SWITCH:
    case INSERTION:
        return QSize(m_elemWidth + 2 * a, m_elemHeight);
    case JOIN:
        return QSize(1, 1);
    case LOOP:
    case LOOP_END:
        return QSize(m_elemWidth + 2 * b, m_elemHeight);
    default:
        return QSize(-1, -1);
    }
}

// ENTRY and EXIT follow the rectangle's position while the other shapes start at (0, 0), so a
// caller passes a rectangle at the origin and moves the finished path, as paint() does.
QPainterPath cAlgDelegate::outline(int kind, const QRect& rect) const
{
    kind = shapeOf(kind);
    // Taken from the configured element size, not from the rectangle, so points and corners keep
    // their size when a box grows with its text.
    const int m = qMin(m_elemWidth, m_elemHeight);
    const qreal k = (kind == ENTRY || kind == EXIT || kind == LOOP || kind == LOOP_END)
                        ? insetA(m) : insetB(m);
    const qreal w = rect.width();
    const qreal h = rect.height();
    // Halved as integers: a width of 101 puts the point at 50, not at 50.5.
    const qreal w2 = rect.width() / 2;
    const qreal h2 = rect.height() / 2;

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    auto polygon = [&path](std::initializer_list<QPointF> points) {
        path.addPolygon(QPolygonF(QVector<QPointF>(points)));
        path.closeSubpath();
    };
    switch (kind) {
    case ENTRY:
    case EXIT:
        path.addRoundedRect(QRectF(rect.left(), rect.top(), w, h), k, k);
        break;
    case BRANCH:
    case CASE:
        polygon({{0, 0}, {w, 0}, {w, h - k}, {w2, h}, {0, h - k}});
        break;
    case ADDRESS:
        polygon({{w2, 0}, {w, k}, {w, h}, {0, h}, {0, k}});
        break;
    case GAP:
        // At a width of 21 the left edge is 10.5 - 1.5 = 9 and the right one 11. With the
        // one-pixel frame that fills columns 9 to 11, centred on column 10 of 0 to 20. An even
        // width would give half pixels, and paint() could not use its solid fills.
        path.addRect(QRectF(w * 0.5 - 1.5, 0, 2, h - 1));
        break;
    case CONNECTOR:
        path.addRect(QRectF(0, h * 0.5 - 1.5, w - 1, 2));
        break;
    case ACTION:
    case JOIN:
        path.addRect(QRectF(0, 0, w, h));
        break;
    case FORK:
        polygon({{k, 0}, {w - k, 0}, {w, h2}, {w - k, h}, {k, h}, {0, h2}});
        break;
    case LOOP:
        polygon({{k, 0}, {w - k, 0}, {w, k}, {w, h}, {0, h}, {0, k}});
        break;
    case LOOP_END:
        polygon({{0, 0}, {w, 0}, {w, h - k}, {w - k, h}, {k, h}, {0, h - k}});
        break;
    case SWITCH:
        polygon({{k, 0}, {w, 0}, {w - k, h}, {0, h}});
        break;
    case INSERTION:
        polygon({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
        // A polygon of two points has no area: the pen alone shows it, as an inner line.
        polygon({{k, 0}, {k, h}});
        polygon({{w - k, 0}, {w - k, h}});
        break;
    default:
        break;
    }
    return path;
}

QPixmap cAlgDelegate::decorationImage(const QModelIndex& index) const
{
    if (!index.isValid())
        return QPixmap();
    const QVariant value = index.data(Qt::DecorationRole);
    switch (value.userType()) {
    case QMetaType::QPixmap:
        return value.value<QPixmap>();
    case QMetaType::QBitmap:
        return value.value<QBitmap>();
    case QMetaType::QIcon:
        // An icon made of pixmaps does not scale them up, so asking for a huge size brings its
        // largest one.
        return value.value<QIcon>().pixmap(QSize(100000, 100000), QIcon::Normal, QIcon::On);
    case QMetaType::QImage:
        return QPixmap::fromImage(value.value<QImage>());
    default:
        return QPixmap();
    }
}

QSize cAlgDelegate::textExtent(const QStyleOptionViewItem& option, const QString& text) const
{
    // The sizes are stored by text alone, so they hold for one font and are dropped when another
    // comes. The limit keeps texts that change all the time from filling memory.
    if (!(option.font == m_extentFont) || m_extents.size() > 4096) {
        m_extents.clear();
        m_extentFont = option.font;
    }
    auto it = m_extents.constFind(text);
    if (it == m_extents.constEnd()) {
        // Long texts wrap at about forty characters rather than make boxes as wide as the text.
        const int readable = option.fontMetrics.averageCharWidth() * 40;
        // The height of 10 does not limit the result: the text wraps to the width, and the box
        // returned is as tall as the lines need.
        const QRect box = option.fontMetrics.boundingRect(QRect(0, 0, readable, 10), textFlags, text, 2);
        it = m_extents.insert(text, box.size());
    }
    return it.value();
}

// Both contentSize() and paintContent() take their text from here, so that the label added for an
// unknown kind is measured exactly as it is drawn.
cAlgDelegate::TextBox cAlgDelegate::measureText(const QStyleOptionViewItem& option,
                                                const QModelIndex& index,
                                                const cAlgModel* model, int kind) const
{
    TextBox box;
    box.text = index.data(Qt::DisplayRole).toString();
    if (isUnknownKind(kind))
        box.text = box.text.isEmpty() ? tr("Неизвестный элемент")
                                      : tr("Неизвестный элемент") + QLatin1Char('\n') + box.text;
    box.textSize = textExtent(option, box.text);
    if (kind == BRANCH && isVariablePanel(model)) {
        box.category = categoryLabel(index.data(CategoryRole).toInt());
        box.categorySize = textExtent(option, box.category);
    }
    return box;
}

QSize cAlgDelegate::contentSize(const QStyleOptionViewItem& option, const QModelIndex& index,
                                const cAlgModel* model, int kind) const
{
    const TextBox box = measureText(option, index, model, kind);
    // With margins of 5 and 4, a text of 80 by 16 asks for 90 by 24. A category of 60 by 14 below
    // it leaves the width at 90, as 70 is less, and makes the height 24 + 14 + 4 = 42.
    int tw = box.textSize.width() + 2 * m_padX;
    int th = box.textSize.height() + 2 * m_padY;
    if (!box.category.isEmpty()) {
        tw = qMax(tw, box.categorySize.width() + 2 * m_padX);
        th += box.categorySize.height() + m_padY;
    }
    // These kinds are sized by their text whatever the preference; the others only when text is
    // preferred and there is some, and by their picture otherwise.
    const bool textSized = kind == ENTRY || kind == BRANCH || kind == ADDRESS
                           || (m_preferText && !box.text.isEmpty());
    if (textSized)
        return QSize(qMax(tw, m_elemWidth), qMax(th, m_elemHeight));
    const QPixmap image = decorationImage(index);
    if (!image.isNull())
        return QSize(qMax(image.width() + 2 * m_padX, m_elemWidth),
                     qMax(image.height() + 2 * m_padY, m_elemHeight));
    return baseSize(kind);
}

QSize cAlgDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const cAlgModel* model = diagramOf(index);
    const cAlgItem* item = elementOf(model, index);
    if (!item)
        return QSize(-1, -1);
    const int kind = item->type();
    const QSize base = baseSize(kind);
    const int a = insetA(qMin(m_elemWidth, m_elemHeight));
    const int b = insetB(qMin(m_elemWidth, m_elemHeight));

    int width = base.width();
    int height = base.height();
    // Gaps and connectors go on to their own cases even when fitting is off, because they stretch
    // to fill the cell they are given.
    if (!m_fitToContent && kind != GAP && kind != CONNECTOR) {
        // every element at its base size
    } else if (kind == GAP) {
        // The height offered in the option stretches the gap; the configured line height is the
        // least it takes.
        height = qMax(option.rect.height(), m_vLineHeight);
    } else if (kind == CONNECTOR) {
        width = qMax(option.rect.width(), m_hLineWidth);
        height = m_hLineHeight;
    } else if (kind == JOIN) {
        width = height = 1;
    } else if (kind == LOOP_END) {
        // The end of a loop copies the width of its parent, the loop, so that the two line up. The
        // loop's own size asks for no parent, so the recursion stops after one step.
        if (index.parent().isValid())
            width = sizeHint(option, index.parent()).width();
        height = m_elemHeight;
    } else {
        const QSize content = contentSize(option, index, model, kind);
        switch (shapeOf(kind)) {
        case ENTRY:
        case EXIT:
        case LOOP:
            width = content.width() + 2 * b;
            height = content.height();
            break;
        case BRANCH:
        case ADDRESS:
        case CASE:
            width = content.width();
            height = content.height() + a;
            break;
        case ACTION:
            width = content.width();
            height = content.height();
            break;
        case FORK:
        case SWITCH:
        case INSERTION:
            width = content.width() + 2 * a;
            height = content.height();
            break;
        default:
            return QSize(-1, -1);
        }
    }
    if (width % 2 == 0)
        ++width; // an odd width puts the centre line on a pixel column
    return QSize(width, height);
}

// Painting of the diagram elements.

void cAlgDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const cAlgModel* model = diagramOf(index);
    const cAlgItem* item = elementOf(model, index);
    if (!painter || !item)
        return;
    const int kind = item->type();
    QRect r = option.rect;
    // sizeHint() gives odd widths, but the rectangle handed in may still be even. One more pixel
    // gives the shape a centre column again: 100 becomes 101.
    if (r.width() % 2 == 0)
        r.setRight(r.right() + 1);
    const int w = r.width();
    const int h = r.height();
    // These kinds consist of horizontal and vertical lines, which antialiasing could blur over two
    // pixels.
    const bool plain = kind == GAP || kind == CONNECTOR || kind == INSERTION;

    painter->setClipping(true);
    painter->setRenderHint(QPainter::Antialiasing, !plain);

    // The gradient is in the painter's coordinates, hence the offset by the top of the rectangle.
    // The colours blend between 20 and 80 percent of the height and are even beyond that.
    QLinearGradient gradient(0, r.top() + 0.2 * h, 0, r.top() + 0.8 * h);
    // Tested before the selection, so an element with an invalid target stays red while it is
    // selected. An empty answer for the role also counts as invalid, since it converts to false.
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
    // Dashed: this version does not know what the element is.
    painter->setPen(QPen(Qt::black, 1, isUnknownKind(kind) ? Qt::DashLine : Qt::SolidLine));
    const QPainterPath path = outline(kind, QRect(0, 0, w, h)).translated(r.topLeft());
    // A rectangle comes out the same drawn as one, and far quicker for a tall stretched gap.
    const QRectF box = path.boundingRect();
    QPainterPath asRectangle;
    // Comparing paths takes the fill rule into account, so without this line even an equal
    // rectangle would not match.
    asRectangle.setFillRule(path.fillRule());
    asRectangle.addRect(box);
    if (path != asRectangle)
        painter->drawPath(path);
    else if (plain && isWholePixels(box) && painter->transform().type() <= QTransform::TxTranslate)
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
        tw0 = qMax(tw0, box.categorySize.width() + 2 * m_padX);
        th0 += box.categorySize.height() + m_padY;
    }

    const bool alwaysText = kind == ENTRY || kind == EXIT || kind == BRANCH || kind == ADDRESS;
    const bool labelled = kind == ACTION || kind == FORK || kind == LOOP || kind == SWITCH
                          || kind == CASE || kind == INSERTION || isUnknownKind(kind);
    // Gaps, connectors, joins and loop ends hold neither text nor picture and are finished here.
    if (!alwaysText && !labelled)
        return;
    // When text is not preferred, or there is none, a labelled element shows its picture, and
    // stays blank if it has no picture either.
    const bool useText = alwaysText || (m_preferText && !box.text.isEmpty());

    const ContentArea area = contentArea(shapeOf(kind), width, height);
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
        const int ah = height - 2 * m_padY;
        py.offset = image.height() < ah ? (ah - insetA(qMin(m_elemWidth, m_elemHeight)) - image.height()) / 2 : 0;
    }
    const QRect target(origin.x() + m_padX + area.left + px.offset, origin.y() + m_padY + area.top + py.offset,
                       px.extent, py.extent);
    // Source and target have the same extent, so a picture larger than the area is cut at the
    // right and the bottom rather than scaled down.
    painter->drawPixmap(target, image, QRect(0, 0, px.extent, py.extent));
}

// Content area by kind: left and top inset inside the inner margins, and the space left.
cAlgDelegate::ContentArea cAlgDelegate::contentArea(int kind, int width, int height) const
{
    const int a = insetA(qMin(m_elemWidth, m_elemHeight));
    const int b = insetB(qMin(m_elemWidth, m_elemHeight));
    ContentArea area{0, 0, width - 2 * m_padX, height - 2 * m_padY};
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
        // The point of an address is at the top, so its area moves down as well as shrinking; a
        // branch or a case has its point at the bottom and loses height alone.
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
    // Text and category are centred as one block, whose joint extent the caller has worked out.
    const Placed px = centre(extent.width(), area.width);
    const Placed py = centre(extent.height(), area.height);
    const int x = option.rect.left() + m_padX + area.left + px.offset;
    const int y = option.rect.top() + m_padY + area.top + py.offset;
    const int tb = px.extent;
    const int hb = py.extent;
    // Otherwise the black pen from paint() is still set and colours the text.
    if (option.state & QStyle::State_Selected)
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    // The rectangle is a margin wider than the measured extent, which leaves slack against one
    // more line break. The vertical centring is already in y, so the flags ask for the horizontal
    // one alone.
    painter->drawText(QRect(x, y, tb + m_padX, hb + m_padY), Qt::AlignHCenter | Qt::TextWordWrap, box.text);
    if (box.category.isEmpty())
        return;
    QFont font = painter->font();
    font.setItalic(true);
    // A font sized in pixels reports a point size of -1, so the size is reduced in the unit the
    // font was set in.
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() - 1);
    else if (font.pixelSize() > 1) // drawn for a printer or a file
        font.setPixelSize(font.pixelSize() - 1);
    painter->setFont(font);
    painter->setPen(QColor(75, 75, 75));
    // The category takes the bottom of the block: in a block 40 high, a category of 14 starts 26
    // below the top.
    painter->drawText(QRect(x, y + hb - box.categorySize.height(), tb + m_padX, hb + m_padY), Qt::AlignHCenter,
                      box.category);
}

// In-place editing of branch names and addresses.

QWidget* cAlgDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return nullptr;
    const auto* model = qobject_cast<const cAlgModel*>(index.model());
    const int kind = kindOf(index);
    if (kind == ADDRESS) {
        // Null keeps the view from opening an editor: outside an algorithm diagram an address
        // cannot be chosen.
        if (!model || model->mode() != cAlgModel::Mode::Algorithm)
            return nullptr;
        auto* combo = new QComboBox(parent);
        for (const QString& name : model->branchNames()) {
            combo->addItem(name);
            combo->setItemData(combo->count() - 1, name, Qt::ToolTipRole);
        }
        // findText() gives -1 when the address names no branch in the list, and the box then opens
        // with nothing chosen.
        combo->setCurrentIndex(
            combo->findText(index.data(Qt::DisplayRole).toString(),
                            Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The delegate's event filter handles Enter, Escape and the loss of focus. The cast is
        // needed because this method is const and the filter object must not be.
        combo->installEventFilter(const_cast<cAlgDelegate*>(this));
        return combo;
    }
    QWidget* editor = QItemDelegate::createEditor(parent, option, index);
    if (kind == BRANCH) {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setFrame(true);
    }
    return editor;
}

void cAlgDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    auto* algModel = qobject_cast<cAlgModel*>(model);
    if (!editor || !index.isValid() || !algModel)
        return;
    QStandardItem* item = dynamic_cast<cAlgItem*>(algModel->itemFromIndex(index));
    if (!item)
        return;
    // One undoable step, however many roles it writes.
    const QString stepName = item->type() == ADDRESS  ? tr("выбор адреса")
                             : item->type() == BRANCH ? tr("переименование ветви")
                                                      : tr("изменение элемента");
    // The step lives to the end of the method, so the writes below fall inside it whichever way
    // the method is left.
    cAlgModel::Step step(algModel, stepName);
    switch (item->type()) {
    case ADDRESS:
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString name = combo->currentText();
            item->setData(name, Qt::DisplayRole);
            item->setData(name, Qt::ToolTipRole);
            setTargetValid(item, true);
        }
        break;
    case BRANCH:
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString name = line->text().trimmed();
            // An unchanged name has to leave here, before the duplicate check could meet the
            // branch's own name. As the input is trimmed first, spaces typed around the old name
            // count as no change.
            if (name == item->text())
                return;
            // Addresses find their branch by name, so two branches may never share one, and an
            // empty name could not be chosen as an address.
            QString refusal;
            if (name.isEmpty())
                refusal = tr("Имя ветви не может быть пустым: оставлено \"%1\".").arg(item->text());
            else if (algModel->branchNames().contains(name, Qt::CaseSensitive))
                refusal = tr("Ветвь \"%1\" уже есть: имена ветвей не повторяются.").arg(name);
            if (!refusal.isEmpty()) {
                emit const_cast<cAlgDelegate*>(this)->editRefused(refusal);
                // The item keeps its old name. The tip belongs to the editor's parent, as the
                // editor itself goes away when editing ends.
                QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), refusal, editor->parentWidget());
                return;
            }
            item->setData(name, Qt::DisplayRole);
            item->setData(name, Qt::ToolTipRole);
        }
        break;
    default:
        QItemDelegate::setModelData(editor, model, index);
        break;
    }
}

void cAlgDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!editor || !index.isValid())
        return;
    const QRect r = option.rect;
    // The strip left free for the point, at the top of an address and at the bottom of a branch.
    // With a smaller side of 40 and a ratio of 0.25 it is 40 * 0.25 / 0.75 = 13.3, cut to 13.
    const int e = insetA(qMin(m_elemWidth, m_elemHeight), true);
    switch (kindOf(index)) {
    case ADDRESS:
        editor->setGeometry(QRect(QPoint(r.left(), r.top() + e), r.bottomRight()));
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->view()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
            // A name shortened in the list can still be read in full from the tooltip
            // createEditor() gave its entry.
            combo->view()->setTextElideMode(Qt::ElideRight);
        }
        break;
    case BRANCH:
        editor->setGeometry(QRect(r.topLeft(), QPoint(r.right(), r.bottom() - e)));
        break;
    default:
        QItemDelegate::updateEditorGeometry(editor, option, index);
        break;
    }
}

} // namespace vpl
