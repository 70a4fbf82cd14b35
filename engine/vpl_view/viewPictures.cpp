#include "viewPictures.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace vpl {

namespace {

qint64 decorationKey(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QPixmap:
        return value.value<QPixmap>().cacheKey();
    case QMetaType::QBitmap:
        return value.value<QBitmap>().cacheKey();
    case QMetaType::QIcon:
        return value.value<QIcon>().cacheKey();
    case QMetaType::QImage:
        return value.value<QImage>().cacheKey();
    default:
        return 0; // the delegate shows no other type
    }
}

bool sameSettings(const DelegateSettings& a, const DelegateSettings& b)
{
    return a.elemWidth == b.elemWidth && a.elemHeight == b.elemHeight && a.padX == b.padX
           && a.padY == b.padY && a.hLineWidth == b.hLineWidth && a.hLineHeight == b.hLineHeight
           && a.vLineWidth == b.vLineWidth && a.vLineHeight == b.vLineHeight
           && a.fitToContent == b.fitToContent && a.preferText == b.preferText
           && a.ratioA == b.ratioA && a.ratioB == b.ratioB;
}

} // namespace

bool ViewPictures::current(const cAlgDelegate* delegate, const cAlgModel* model,
                           const QStyleOptionViewItem& options) const
{
    const Basis& b = m_basis;
    const DelegateSettings settings = delegate ? delegate->settings() : DelegateSettings();
    const int mode = model ? int(model->mode()) : 0;
    return b.delegate == delegate && b.model == model && b.mode == mode
           && sameSettings(b.settings, settings) && b.palette == options.palette
           && b.font == options.font;
}

bool ViewPictures::renew(const cAlgDelegate* delegate, const cAlgModel* model,
                         const QStyleOptionViewItem& options, ViewGeometry::Entries& entries)
{
    if (current(delegate, model, options))
        return false;
    Basis& b = m_basis;
    const DelegateSettings settings = delegate ? delegate->settings() : DelegateSettings();
    const int mode = model ? int(model->mode()) : 0;
    m_cache.clear();
    for (auto& kept : entries) {
        kept.second.picture = nullptr; // the entries keep their copies until rendered anew
    }
    b.delegate = delegate;
    b.model = model;
    b.mode = mode;
    b.settings = settings;
    b.palette = options.palette;
    b.font = options.font;
    return true;
}

namespace {

ElementLook lookOf(const QStyleOptionViewItem& option, const QModelIndex& index, const QSize& size)
{
    ElementLook look;
    look.kind = index.data(ElementKindRole).toInt();
    look.size = size;
    look.state = int(option.state);
    look.targetValid = index.data(TargetValidRole).toBool();
    if (look.kind == BRANCH)
        look.category = index.data(CategoryRole).toInt();
    look.decoration = decorationKey(index.data(Qt::DecorationRole));
    look.text = index.data(Qt::DisplayRole).toString();
    return look;
}

} // namespace

// A picture stays in place until it is dropped, and pictures elements show are never dropped.
ElementImage* ViewPictures::picture(const cAlgDelegate& delegate, QStyleOptionViewItem option,
                                    const QModelIndex& index, const ElementImage* shown,
                                    quint32 pass)
{
    const bool stretched = option.rect.height() > 0; // only a filler is rendered with a height
    const QSize size = delegate.sizeHint(option, index);
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    option.rect = QRect(QPoint(0, 0), size);
    const ElementLook look = lookOf(option, index, size);
    // The usual case in a pass: the element looks as it did.
    if (shown && shown->picture && shown->look == look)
        return shown->picture;

    if (ElementImage* kept = m_cache.find(look, pass))
        return kept;

    ElementImage element;
    element.look = look;
    element.pass = pass;
    // A gap is a thin bar down the middle of its column's width, and a stretched one as tall as
    // the column's spare height: its picture holds only the columns the bar (with its frame) can
    // touch. Cut sideways only, so the vertical gradient's pixels stay exactly as drawn in full.
    QRect drawn(QPoint(0, 0), size);
    if (look.kind == GAP) {
        const QRectF bar = delegate.outline(GAP, drawn).boundingRect();
        const int left = qMax(0, int(std::floor(bar.left())) - 1);
        const int right = qMin(size.width() - 1, int(std::ceil(bar.right())) + 1);
        if (left <= right)
            drawn = QRect(left, 0, right - left + 1, size.height());
    }
    element.offset = drawn.topLeft();
    element.drawnWidth = drawn.width();
    if (look.kind == GAP && stretched) {
        // A stretched gap keeps no picture: it is drawn where it is exposed (see paintLive). Its
        // shape is its rectangle, the clip the delegate leaves for a plain kind.
        element.live = true;
        element.shape = QRegion(option.rect);
        element.bounds = option.rect;
        return m_cache.insert(element);
    }
    draw(element, delegate, option, index);
    return m_cache.insert(element);
}

// Draws the picture's image as its look and offset say; the option's rectangle is the element's.
void ViewPictures::draw(ElementImage& picture, const cAlgDelegate& delegate,
                        const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QSize size = picture.look.size;
    const QRect drawn(picture.offset, QSize(picture.drawnWidth, size.height()));
    picture.image = QPixmap(drawn.size());
    picture.image.fill(Qt::transparent);
    QPainter painter(&picture.image);
    painter.translate(-drawn.topLeft());
    delegate.paint(&painter, option, index);
    picture.shape = painter.clipRegion(); // in the element's coordinates, as it was set
    picture.bounds = picture.shape.boundingRect();
    painter.end(); // a pixmap copied while painted on is copied deeply
    picture.shownInPaint = m_paintNumber;
    m_cache.imageDrawn();
}

// Pictures of elements long out of sight are let go (see evict) and drawn again when shown.
const QPixmap& ViewPictures::imageForPaint(ElementImage& e, const QStandardItem* item,
                                           const cAlgDelegate* delegate,
                                           const QStyleOptionViewItem& options)
{
    ElementImage* picture = e.picture;
    if (!picture)
        return e.image;
    picture->shownInPaint = m_paintNumber;
    if (!e.image.isNull() || !delegate)
        return e.image;
    const QModelIndex index = item->index();
    if (picture->image.isNull() && index.isValid()) {
        QStyleOptionViewItem option = options;
        option.state = QStyle::State(picture->look.state);
        option.rect = QRect(QPoint(0, 0), picture->look.size);
        const QRegion shape = picture->shape;
        draw(*picture, *delegate, option, index);
        picture->shape = shape; // the same drawing leaves the same clip; the entries share this one
    }
    e.image = picture->image;
    return e.image;
}

// When more pictures hold images than a few screens show, the images of those this paint did not
// show go.
void ViewPictures::evict(ViewGeometry::Entries& entries)
{
    if (!m_cache.evict(m_paintNumber))
        return;
    for (auto& element : entries) {
        ElementImage& e = element.second;
        if (e.picture && e.picture->image.isNull())
            e.image = QPixmap();
    }
}

} // namespace vpl
