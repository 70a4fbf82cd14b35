// The view's paint index finds by place what a paint or a hit test may meet: whatever was added,
// moved and removed, a search finds exactly the things whose bounds meet the rectangle, once each.
#include "vpl_view/viewPaintIndex.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace vpl;

namespace {

QVector<int> meeting(const QVector<QRect>& bounds, const QRect& rect)
{
    QVector<int> found;
    for (int i = 0; i < bounds.size(); ++i)
        if (bounds.at(i).intersects(rect))
            found << i;
    return found;
}

} // namespace

class tst_ViewPaintIndex : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatMeetsTheRectangle_data();
    void findsWhatMeetsTheRectangle();
    void thingBackInABandItLeftIsFoundOnce();
};

void tst_ViewPaintIndex::findsWhatMeetsTheRectangle_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("height"); // of the things, from bands apart to many bands tall
    QTest::addColumn<int>("moves");
    QTest::newRow("small things, few moves") << 1u << 40 << 200;
    QTest::newRow("small things, moves enough to list the bands anew") << 2u << 40 << 20000;
    QTest::newRow("tall things") << 3u << 2000 << 5000;
}

// Things moved as a column pass moves them (most by a little downwards, some far) and removed
// now and then; after every few steps, searches over places all over the area are compared
// with what a walk over all things finds.
void tst_ViewPaintIndex::findsWhatMeetsTheRectangle()
{
    QFETCH(quint32, seed);
    QFETCH(int, height);
    QFETCH(int, moves);
    QRandomGenerator random(seed);
    ViewPaintIndex index;
    QVector<QRect> bounds;
    const auto someRect = [&] {
        return QRect(int(random.bounded(3000)), int(random.bounded(40000)) - 100,
                     1 + int(random.bounded(200)), 1 + int(random.bounded(height)));
    };
    for (int i = 0; i < 600; ++i) {
        bounds << someRect();
        QCOMPARE(index.add(ViewPaintIndex::Lines, bounds.last()), i);
    }
    for (int step = 0; step < moves; ++step) {
        const int number = int(random.bounded(bounds.size()));
        const int pick = int(random.bounded(100));
        if (pick < 2) {
            index.remove(ViewPaintIndex::Lines, number);
            bounds[number] = QRect();
        } else if (!bounds.at(number).isEmpty()) {
            bounds[number] = pick < 90 ? bounds.at(number).translated(0, int(random.bounded(300)))
                                       : someRect();
            index.move(ViewPaintIndex::Lines, number, bounds.at(number));
        }
        if (step % qMax(1, moves / 40) != 0)
            continue;
        for (int probe = 0; probe < 20; ++probe) {
            const QRect rect(int(random.bounded(3000)), int(random.bounded(41000)) - 500,
                             1 + int(random.bounded(1300)), 1 + int(random.bounded(900)));
            QCOMPARE(index.find(ViewPaintIndex::Lines, rect), meeting(bounds, rect));
        }
        QVERIFY(index.find(ViewPaintIndex::Elements, QRect(0, 0, 3000, 40000)).isEmpty());
    }
}

void tst_ViewPaintIndex::thingBackInABandItLeftIsFoundOnce()
{
    ViewPaintIndex index;
    const QRect home(10, 10, 20, 20);
    index.add(ViewPaintIndex::Elements, QRect(0, 0, 5, 5));
    QCOMPARE(index.add(ViewPaintIndex::Elements, home), 1);
    index.move(ViewPaintIndex::Elements, 1, home.translated(0, 5000));
    QCOMPARE(index.find(ViewPaintIndex::Elements, QRect(0, 0, 100, 100)), QVector<int>{0});
    index.move(ViewPaintIndex::Elements, 1, home);
    QCOMPARE(index.find(ViewPaintIndex::Elements, QRect(0, 0, 100, 100)), (QVector<int>{0, 1}));
    QCOMPARE(index.find(ViewPaintIndex::Elements, QRect(0, 4000, 100, 2000)), QVector<int>());
    index.remove(ViewPaintIndex::Elements, 1);
    QCOMPARE(index.find(ViewPaintIndex::Elements, QRect(0, 0, 100, 100)), QVector<int>{0});
}

QTEST_GUILESS_MAIN(tst_ViewPaintIndex)
#include "tst_view_paintindex.moc"
