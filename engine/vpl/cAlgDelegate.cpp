/*
 * Measures diagram elements and supplies the shapes and pictures for painting them. sizeHint()
 * finds the element behind an index, measures its text or picture through contentSize() and adds
 * room for the slanted or pointed edges of its kind. outline() gives the matching contour, which
 * paint() fills and clips to. Every size derives from the settings, while measured texts are kept
 * in a cache shared by layout and painting.
 */
#include "cAlgDelegate.h"

#include "cAlgItem.h"
#include "cAlgModel.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>

#include <cmath>

namespace vpl {

namespace {

// Word wrap must be on when measuring, or a long text would count as one line.
const int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

bool isVariablePanel(const cAlgModel* model)
{
    return model->mode() == cAlgModel::VariablesMode || model->mode() == cAlgModel::ClassVariablesMode;
}

} // namespace

// An index of any other model, such as a proxy, gives null; elementOf() passes the null on, and
// sizeHint() then answers with an invalid size.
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
    // The starting values come from DelegateSettings alone, so defaults are changed there.
    setSettings(DelegateSettings());
    setClipping(true);
}

DelegateSettings cAlgDelegate::settings() const
{
    DelegateSettings s;
    s.elemWidth = elemWidth;
    s.elemHeight = elemHeight;
    s.padX = padX;
    s.padY = padY;
    s.hLineWidth = hLineWidth;
    s.hLineHeight = hLineHeight;
    s.vLineWidth = vLineWidth;
    s.vLineHeight = vLineHeight;
    s.fitToContent = fitToContent;
    s.preferText = preferText;
    s.ratioA = ratioA;
    s.ratioB = ratioB;
    return s;
}

// Has to mirror settings(): a field missing from either one is lost when settings are read,
// changed and set again. The text cache may stay, since no setting enters a measured extent.
void cAlgDelegate::setSettings(const DelegateSettings& s)
{
    elemWidth = s.elemWidth;
    elemHeight = s.elemHeight;
    padX = s.padX;
    padY = s.padY;
    hLineWidth = s.hLineWidth;
    hLineHeight = s.hLineHeight;
    vLineWidth = s.vLineWidth;
    vLineHeight = s.vLineHeight;
    fitToContent = s.fitToContent;
    preferText = s.preferText;
    ratioA = s.ratioA;
    ratioB = s.ratioB;
}

// The inset for a length, cut to whole pixels. The inverse form starts from the inner length and
// finds the inset of the outer one: with a ratio of 0.2, a length of 50 gives 10 directly, but 12
// inversely (50 * 0.2 / 0.8 = 12.5). The ratio must stay below 1 for this.
int cAlgDelegate::insetA(int length, bool inverse) const
{
    return int(std::trunc(inverse ? length * ratioA / (1.0 - ratioA) : length * ratioA));
}

int cAlgDelegate::insetB(int length, bool inverse) const
{
    return int(std::trunc(inverse ? length * ratioB / (1.0 - ratioB) : length * ratioB));
}

QSize cAlgDelegate::baseSize(int kind) const
{
    // Both insets come from the shorter side of the configured element. For 100 by 50 and a ratioA
    // of 0.2, a is 10, so a branch is 100 by 60 and a fork 120 by 50.
    const int a = insetA(qMin(elemWidth, elemHeight));
    const int b = insetB(qMin(elemWidth, elemHeight));
    switch (kind) {
    case ENTRY:
    case EXIT:
    case ACTION:
        return QSize(elemWidth, elemHeight);
    case BRANCH:
    case ADDRESS:
    case CASE:
        return QSize(elemWidth, elemHeight + a);
    case GAP:
        return QSize(vLineWidth, vLineHeight);
    case CONNECTOR:
        return QSize(hLineWidth, hLineHeight);
    case FORK:
    case SWITCH:
    case INSERTION:
        return QSize(elemWidth + 2 * a, elemHeight);
    case JOIN:
        return QSize(1, 1);
    case LOOP:
    case LOOP_END:
        return QSize(elemWidth + 2 * b, elemHeight);
    default:
        return QSize(-1, -1);
    }
}

// Apart from the rounded box, the shapes ignore the position of rect and start at 0, 0. Pass a
// rect at the origin and translate the path afterwards, as paint() does.
QPainterPath cAlgDelegate::outline(int kind, const QRect& rect) const
{
    // Taken from the configured size rather than from rect, so corners and points keep their depth
    // when an element grows with its text.
    const int m = qMin(elemWidth, elemHeight);
    const qreal k = (kind == ENTRY || kind == EXIT || kind == LOOP || kind == LOOP_END)
                        ? insetA(m) : insetB(m);
    const qreal w = rect.width();
    const qreal h = rect.height();
    // Integer division on purpose of the pixel grid: an odd width of 101 gives 50, the middle one
    // of the pixels 0 to 100.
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
        // Whole pixels for an odd width: 11 gives a left edge at 4, and a one-pixel pen then
        // covers columns 4 to 6, centred on column 5.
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
        // One pixel short on both sides, so that the pen's right and bottom lines stay inside the
        // rect.
        polygon({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}});
        // Two points make a polygon without area, which shows as a single inner line.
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
        // An icon may return less than the requested size but not more, so the huge request asks
        // for the largest picture it has.
        return value.value<QIcon>().pixmap(QSize(100000, 100000), QIcon::Normal, QIcon::On);
    case QMetaType::QImage:
        return QPixmap::fromImage(value.value<QImage>());
    default:
        return QPixmap();
    }
}

QSize cAlgDelegate::textExtent(const QStyleOptionViewItem& option, const QString& text) const
{
    // The cache holds extents for one font only. A new font empties it, and so does passing 4096
    // texts, which bounds its memory while texts are being edited.
    if (!(option.font == extentFont) || extents.size() > 4096) {
        extents.clear();
        extentFont = option.font;
    }
    auto it = extents.constFind(text);
    if (it == extents.constEnd()) {
        // Long texts wrap at about forty characters rather than make boxes as wide as the text.
        const int readable = option.fontMetrics.averageCharWidth() * 40;
        // The height of 10 does not limit the result: the box grows downwards with the wrapped
        // lines, and sideways for a word too long to break.
        const QRect box = option.fontMetrics.boundingRect(QRect(0, 0, readable, 10), textFlags, text, 2);
        it = extents.insert(text, box.size());
    }
    return it.value();
}

cAlgDelegate::TextBox cAlgDelegate::measureText(const QStyleOptionViewItem& option,
                                                const QModelIndex& index,
                                                const cAlgModel* model, int kind) const
{
    TextBox box;
    box.text = index.data(Qt::DisplayRole).toString();
    box.textSize = textExtent(option, box.text);
    // The model must not be null here; callers make sure by stopping when elementOf() finds
    // nothing. In other cases the category stays empty, which is how the callers know there is no
    // second line.
    if (kind == BRANCH && isVariablePanel(model)) {
        box.category = categoryLabel(index.data(CategoryRole).toInt());
        box.categorySize = textExtent(option, box.category);
    }
    return box;
}

// Text comes first where the kind or the preference asks for it, then the picture, then the base
// size. Text and picture never shrink an element below the configured size.
QSize cAlgDelegate::contentSize(const QStyleOptionViewItem& option, const QModelIndex& index,
                                const cAlgModel* model, int kind) const
{
    const TextBox box = measureText(option, index, model, kind);
    int tw = box.textSize.width() + 2 * padX;
    int th = box.textSize.height() + 2 * padY;
    if (!box.category.isEmpty()) {
        tw = qMax(tw, box.categorySize.width() + 2 * padX);
        // A text 16 high with a padY of 3 needs 22; a category 16 high adds 19, which makes 41.
        th += box.categorySize.height() + padY;
    }
    const bool textSized = kind == ENTRY || kind == BRANCH || kind == ADDRESS
                           || (preferText && !box.text.isEmpty());
    if (textSized)
        return QSize(qMax(tw, elemWidth), qMax(th, elemHeight));
    const QPixmap image = decorationImage(index);
    if (!image.isNull())
        return QSize(qMax(image.width() + 2 * padX, elemWidth),
                     qMax(image.height() + 2 * padY, elemHeight));
    return baseSize(kind);
}

// Returns the size without asking the neighbours, except that gaps and connectors stretch to
// option.rect and a loop's end takes its width from its parent.
QSize cAlgDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const cAlgModel* model = diagramOf(index);
    const cAlgItem* item = elementOf(model, index);
    if (!item)
        return QSize(-1, -1);
    const int kind = item->type();
    const QSize base = baseSize(kind);
    const int a = insetA(qMin(elemWidth, elemHeight));
    const int b = insetB(qMin(elemWidth, elemHeight));

    int width = base.width();
    int height = base.height();
    // Gaps and connectors are left out because they must stretch to fill their cell even when the
    // other elements have a fixed size.
    if (!fitToContent && kind != GAP && kind != CONNECTOR) {
        // every element at its base size
    } else if (kind == GAP) {
        height = qMax(option.rect.height(), vLineHeight);
    } else if (kind == CONNECTOR) {
        width = qMax(option.rect.width(), hLineWidth);
        height = hLineHeight;
    } else if (kind == JOIN) {
        width = height = 1;
    } else if (kind == LOOP_END) {
        // The parent is measured with the same option, so both ends of a loop come out equally
        // wide. Without a parent the base width stays.
        if (index.parent().isValid())
            width = sizeHint(option, index.parent()).width();
        height = elemHeight;
    } else {
        const QSize content = contentSize(option, index, model, kind);
        switch (kind) {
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
    // For example, 120 becomes 121, whose centre is pixel 60 with 60 pixels on each side.
    if (width % 2 == 0)
        ++width; // an odd width puts the centre line on a pixel column
    return QSize(width, height);
}

} // namespace vpl
