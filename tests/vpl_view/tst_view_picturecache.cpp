// The view's picture table: elements that look alike share one picture, a picture no element
// shows goes at the end of a pass that did not use it, and images out of sight go once many are
// held while the looks and shapes stay.
#include "vpl_view/viewPictureCache.h"

#include <QtTest>

using namespace vpl;

namespace {

ElementImage pictureOf(const QString& text, bool withImage)
{
    ElementImage picture;
    picture.look.kind = 1008;
    picture.look.size = QSize(40, 20);
    picture.look.text = text;
    picture.shape = QRegion(0, 0, 40, 20);
    picture.bounds = picture.shape.boundingRect();
    if (withImage) {
        picture.image = QPixmap(40, 20);
        picture.image.fill(Qt::red);
    }
    return picture;
}

} // namespace

class tst_ViewPictureCache : public QObject
{
    Q_OBJECT

private slots:
    void sharedPictureStaysWhileShown();
    void imagesOutOfSightGoBeyondTheBudget();
};

void tst_ViewPictureCache::sharedPictureStaysWhileShown()
{
    ViewPictureCache cache;
    ElementImage* picture = cache.insert(pictureOf(QStringLiteral("a = 1"), false));
    ElementImage first;
    ElementImage second;
    cache.take(first, picture);
    cache.take(second, cache.find(pictureOf(QStringLiteral("a = 1"), false).look, 2));
    QCOMPARE(second.picture, picture);
    QCOMPARE(picture->users, 2);
    QCOMPARE(second.bounds, QRect(0, 0, 40, 20));
    QVERIFY(!cache.find(pictureOf(QStringLiteral("a = 2"), false).look, 2));

    // One element shows another picture, then the other none: only then may it go, and not in
    // the pass that used it.
    ElementImage* other = cache.insert(pictureOf(QStringLiteral("a = 2"), false));
    cache.take(first, other);
    cache.dropUnused(3);
    QCOMPARE(cache.count(), 2);
    cache.release(second);
    QVERIFY(second.picture == nullptr);
    cache.dropUnused(2);
    QCOMPARE(cache.count(), 2);
    cache.dropUnused(3);
    QCOMPARE(cache.count(), 1);
    QCOMPARE(cache.find(other->look, 3), other);
    // Shown again before the pass ended: it stays.
    cache.release(first);
    cache.take(first, other);
    cache.dropUnused(9);
    QCOMPARE(cache.count(), 1);
}

void tst_ViewPictureCache::imagesOutOfSightGoBeyondTheBudget()
{
    ViewPictureCache cache;
    const int budget = 1024;
    QVector<ElementImage*> held;
    for (int i = 0; i <= budget; ++i) {
        ElementImage picture = pictureOf(QString::number(i), true);
        picture.shownInPaint = i % 2 == 0 ? 7 : 6; // the even ones shown in the last paint
        cache.imageDrawn();
        held << cache.insert(picture);
        if (i == budget - 1)
            QVERIFY(!cache.evict(7)); // within the budget nothing goes
    }
    QVERIFY(cache.evict(7));
    QCOMPARE(cache.heldImages(), budget / 2 + 1);
    for (int i = 0; i <= budget; ++i) {
        QCOMPARE(held.at(i)->image.isNull(), i % 2 != 0);
        QCOMPARE(held.at(i)->bounds, QRect(0, 0, 40, 20)); // the shape stays for the layout
    }
    QCOMPARE(cache.count(), budget + 1);
}

QTEST_MAIN(tst_ViewPictureCache)
#include "tst_view_picturecache.moc"
