/*
 * Shares one rendered picture among the elements that look the same, keyed by that look. A pass
 * asks find() first and insert() on a miss; take() copies the picture into an element and counts
 * it as a user, and release() counts it off. Unused pictures are only listed until dropUnused()
 * erases them.
 */
#include "viewPictureCache.h"

namespace vpl {

bool ElementLook::operator==(const ElementLook& other) const
{
    return kind == other.kind && size == other.size && state == other.state
           && targetValid == other.targetValid && category == other.category
           && decoration == other.decoration && text == other.text;
}

// Reads the same fields as operator==; a field hashed but not compared would let equal looks miss
// each other.
uint qHash(const ElementLook& look, uint seed)
{
    uint h = ::qHash(look.text, seed);
    h = h * 31 + uint(look.kind);
    h = h * 31 + uint(look.size.width());
    h = h * 31 + uint(look.size.height());
    h = h * 31 + uint(look.state);
    h = h * 31 + uint(look.targetValid) + uint(look.category) * 2;
    return h ^ ::qHash(look.decoration, seed);
}

void ViewPictureCache::clear()
{
    // Picture pointers held by elements die here, so none may reach take() or release()
    // afterwards.
    m_pictures.clear();
    m_held = 0;
    m_unused.clear();
}

ElementImage* ViewPictureCache::find(const ElementLook& look, quint32 pass)
{
    const auto kept = m_pictures.find(look);
    if (kept == m_pictures.end())
        return nullptr;
    kept->pass = pass;
    return &kept.value();
}

ElementImage* ViewPictureCache::insert(const ElementImage& picture)
{
    // An equal look already present is overwritten, its user count included, hence the find()
    // beforehand.
    return &m_pictures.insert(picture.look, picture).value();
}

void ViewPictureCache::take(ElementImage& element, ElementImage* picture)
{
    // An element that kept its look already shares the picture; copying a pixmap would visit its
    // image and paint engine.
    if (picture && element.picture == picture)
        return;
    release(element);
    static const ElementImage none;
    const ElementImage& shown = picture ? *picture : none;
    element.shape = shown.shape;
    element.bounds = shown.bounds;
    element.image = shown.image;
    element.offset = shown.offset;
    element.live = shown.live;
    element.drawnWidth = shown.drawnWidth;
    element.look = shown.look;
    element.picture = picture;
    if (picture)
        ++picture->users;
}

void ViewPictureCache::release(ElementImage& element)
{
    ElementImage* picture = element.picture;
    element.picture = nullptr;
    if (!picture || --picture->users > 0 || picture->listedUnused)
        return;
    picture->listedUnused = true;
    m_unused.append(picture->look);
}

void ViewPictureCache::dropUnused(quint32 pass)
{
    int kept = 0;
    for (const ElementLook& look : qAsConst(m_unused)) {
        const auto it = m_pictures.find(look);
        if (it == m_pictures.end())
            continue;
        // A picture found in pass 7 and then released survives dropUnused(7), but goes in
        // dropUnused(8) unless found or taken again.
        if (it->users == 0 && it->pass != pass) {
            if (!it->image.isNull())
                --m_held;
            m_pictures.erase(it);
        } else if (it->users == 0) {
            m_unused[kept++] = look;
        } else {
            // In use again: without clearing the flag, a later release() would not list it.
            it->listedUnused = false;
        }
    }
    m_unused.resize(kept);
}

bool ViewPictureCache::evict(quint32 paint)
{
    if (m_held <= imageBudget)
        return false;
    // Once over budget, all images not shown in this paint go, not just the excess; entries and
    // user counts stay.
    for (ElementImage& picture : m_pictures) {
        if (!picture.image.isNull() && picture.shownInPaint != paint) {
            picture.image = QPixmap();
            --m_held;
        }
    }
    return true;
}

} // namespace vpl
