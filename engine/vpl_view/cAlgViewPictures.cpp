// Element pictures: drawn through the delegate once per look and kept while an element's look
// stays the same, so a layout pass redraws only the elements an edit changed.
#include "cAlgView.h"

#include "cAlgDelegate.h"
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

QStandardItem* cAlgView::itemOf(const QModelIndex& index) const
{
    // QStandardItemModel::itemFromIndex would put a new item into an empty cell. Its indexes
    // carry their parent item.
    if (!m_model || !index.isValid() || index.model() != m_model)
        return nullptr;
    const auto* parent = static_cast<const QStandardItem*>(index.internalPointer());
    return parent ? parent->child(index.row(), index.column()) : nullptr;
}

bool cAlgView::picturesCurrent(const QStyleOptionViewItem& options) const
{
    const PictureBasis& b = m_pictureBasis;
    const DelegateSettings settings = m_delegate ? m_delegate->settings() : DelegateSettings();
    const int mode = m_model ? m_model->mode() : 0;
    return b.delegate == m_delegate && b.model == m_model && b.mode == mode
           && sameSettings(b.settings, settings) && b.palette == options.palette
           && b.font == options.font;
}

// Pictures drawn with another delegate, settings, palette or font are not reused.
void cAlgView::checkPictures(const QStyleOptionViewItem& options)
{
    if (picturesCurrent(options))
        return;
    PictureBasis& b = m_pictureBasis;
    const DelegateSettings settings = m_delegate ? m_delegate->settings() : DelegateSettings();
    const int mode = m_model ? m_model->mode() : 0;
    m_pictures.clear();
    m_layout.renderAllAnew();
    for (auto& kept : elements()) {
        kept.second.picture = nullptr; // the entries keep their copies until rendered anew
    }
    b.delegate = m_delegate;
    b.model = m_model;
    b.mode = mode;
    b.settings = settings;
    b.palette = options.palette;
    b.font = options.font;
}

ElementLook cAlgView::lookOf(const QStyleOptionViewItem& option, const QModelIndex& index,
                             const QSize& size) const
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

// The picture for the element as the option and the index say, drawn when no element shows
// it yet; null for an element without size. A picture stays in place until it is dropped, and
// pictures elements show are never dropped.
ElementImage* cAlgView::renderImage(QStyleOptionViewItem option, const QModelIndex& index,
                                    const ElementImage* shown)
{
    const bool stretched = option.rect.height() > 0; // only a filler is rendered with a height
    const QSize size = m_delegate->sizeHint(option, index);
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    option.rect = QRect(QPoint(0, 0), size);
    const ElementLook look = lookOf(option, index, size);
    // The usual case in a pass: the element looks as it did.
    if (shown && shown->picture && shown->look == look)
        return shown->picture;

    if (ElementImage* kept = m_pictures.find(look, m_layout.passNumber()))
        return kept;

    ElementImage element;
    element.look = look;
    element.pass = m_layout.passNumber();
    // A gap is a thin bar down the middle of its column's width, and a stretched one as tall as
    // the column's spare height: its picture holds only the columns the bar (with its frame) can
    // touch. Cut sideways only, so the vertical gradient's pixels stay exactly as drawn in full.
    QRect drawn(QPoint(0, 0), size);
    if (look.kind == GAP) {
        const QRectF bar = m_delegate->outline(GAP, drawn).boundingRect();
        const int left = qMax(0, int(std::floor(bar.left())) - 1);
        const int right = qMin(size.width() - 1, int(std::ceil(bar.right())) + 1);
        if (left <= right)
            drawn = QRect(left, 0, right - left + 1, size.height());
    }
    element.offset = drawn.topLeft();
    element.drawnWidth = drawn.width();
    if (look.kind == GAP && stretched) {
        // A stretched gap keeps no picture: it is drawn where it is m_exposed (see paintLive). Its
        // shape is its rectangle, the clip the delegate leaves for a plain kind.
        element.live = true;
        element.shape = QRegion(option.rect);
        element.bounds = option.rect;
        return m_pictures.insert(element);
    }
    drawPicture(element, option, index);
    return m_pictures.insert(element);
}

// Draws the picture's image as its look and offset say; the option's rectangle is the element's.
void cAlgView::drawPicture(ElementImage& picture, const QStyleOptionViewItem& option,
                           const QModelIndex& index)
{
    const QSize size = picture.look.size;
    const QRect drawn(picture.offset, QSize(picture.drawnWidth, size.height()));
    picture.image = QPixmap(drawn.size());
    picture.image.fill(Qt::transparent);
    QPainter painter(&picture.image);
    painter.translate(-drawn.topLeft());
    m_delegate->paint(&painter, option, index);
    picture.shape = painter.clipRegion(); // in the element's coordinates, as it was set
    picture.bounds = picture.shape.boundingRect();
    painter.end(); // a pixmap copied while painted on is copied deeply
    picture.shownInPaint = m_paintNumber;
    m_pictures.imageDrawn();
}

// An element's image for a paint: pictures of elements long out of sight are let go (see
// evictImages) and drawn again when shown.
const QPixmap& cAlgView::imageForPaint(ElementImage& e, const QStandardItem* item)
{
    ElementImage* picture = e.picture;
    if (!picture)
        return e.image;
    picture->shownInPaint = m_paintNumber;
    if (!e.image.isNull() || !m_delegate)
        return e.image;
    const QModelIndex index = item->index();
    if (picture->image.isNull() && index.isValid()) {
        QStyleOptionViewItem option = viewOptions();
        option.state = QStyle::State(picture->look.state);
        option.rect = QRect(QPoint(0, 0), picture->look.size);
        const QRegion shape = picture->shape;
        drawPicture(*picture, option, index);
        picture->shape = shape; // the same drawing leaves the same clip; the entries share this one
    }
    e.image = picture->image;
    return e.image;
}

// After a paint: when more pictures hold images than a few screens show, the images of those
// this paint did not show go; the entries let their copies go with them.
void cAlgView::evictImages()
{
    if (!m_pictures.evict(m_paintNumber))
        return;
    for (auto& element : elements()) {
        ElementImage& e = element.second;
        if (e.picture && e.picture->image.isNull())
            e.image = QPixmap();
    }
}

} // namespace vpl
