#pragma once

#include "viewElementImage.h"

#include <QHash>
#include <QVector>

namespace vpl {

// The pictures of a view's elements by look: elements that look alike share one, a picture
// stays while an element shows it or the running layout pass used it, and images out of sight
// go once many are held (the looks and shapes stay). Drawing them is the view's.
class ViewPictureCache
{
public:
    int count() const { return m_pictures.size(); }
    // Pictures that hold an image.
    int heldImages() const { return m_held; }
    void clear();
    // The picture of the look, noted as used by the pass; null when there is none.
    ElementImage* find(const ElementLook& look, quint32 pass);
    // Kept in place until dropped.
    ElementImage* insert(const ElementImage& picture);
    // A picture was given an image.
    void imageDrawn() { ++m_held; }
    // From now on the element shows the picture (null: none), and copies what it draws from it.
    void take(ElementImage& element, ElementImage* picture);
    void release(ElementImage& element);
    // The end of a pass: pictures no element shows go, unless the pass used them (a stretched
    // gap is drawn at its own size first, and will be again).
    void dropUnused(quint32 pass);
    // After a paint: when more pictures hold images than a few screens show, the images of
    // those the paint did not show go. True when any went.
    bool evict(quint32 paint);

private:
    QHash<ElementLook, ElementImage> m_pictures;
    // Pictures no element shows any more; the end of a pass drops those it did not use.
    QVector<ElementLook> m_unused;
    int m_held = 0;
    static constexpr int imageBudget = 1024;
};

} // namespace vpl
