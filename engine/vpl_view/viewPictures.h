#pragma once

#include "cAlgDelegate.h"
#include "viewGeometry.h"
#include "viewPictureCache.h"

#include <QFont>
#include <QPalette>
#include <QStyleOptionViewItem>

class QModelIndex;
class QStandardItem;

namespace vpl {

class cAlgModel;

// The pictures of a view's elements: drawn through the delegate once per look and kept while an
// element's look stays the same, so that a layout pass redraws only what an edit changed; images
// out of sight go once many are held, and are drawn again when shown.
class ViewPictures
{
public:
    // Pictures by look (pos unused): those elements show, and those the last pass used.
    ViewPictureCache& cache() { return m_cache; }
    const ViewPictureCache& cache() const { return m_cache; }

    // Whether the pictures drawn so far fit what is drawn from now on.
    bool current(const cAlgDelegate* delegate, const cAlgModel* model,
                 const QStyleOptionViewItem& options) const;
    // Pictures drawn with another delegate, settings, palette or font are not reused: true when
    // they were all let go (the entries keep their copies until rendered anew).
    bool renew(const cAlgDelegate* delegate, const cAlgModel* model,
               const QStyleOptionViewItem& options, ViewGeometry::Entries& entries);
    // The picture for the element as the option and the index say, drawn when no element shows
    // it yet; null for an element without size.
    ElementImage* picture(const cAlgDelegate& delegate, QStyleOptionViewItem option,
                          const QModelIndex& index, const ElementImage* shown, quint32 pass);

    void beginPaint() { ++m_paintNumber; }
    // An element's image for the paint, drawn again with the paint's options if it was let go.
    const QPixmap& imageForPaint(ElementImage& e, const QStandardItem* item,
                                 const cAlgDelegate* delegate, const QStyleOptionViewItem& options);
    // After a paint: the images of pictures long out of sight go; the entries' copies with them.
    void evict(ViewGeometry::Entries& entries);

private:
    void draw(ElementImage& picture, const cAlgDelegate& delegate,
              const QStyleOptionViewItem& option, const QModelIndex& index);

    ViewPictureCache m_cache;
    quint32 m_paintNumber = 1; // of the last or running paint
    // What every picture depends on besides its look.
    struct Basis
    {
        const cAlgDelegate* delegate = nullptr;
        const cAlgModel* model = nullptr;
        int mode = 0;
        DelegateSettings settings;
        QPalette palette;
        QFont font;
    } m_basis;
};

} // namespace vpl
