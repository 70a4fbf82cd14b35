// Zoom apart from any view: shown rectangles cover what they scale, the layout's part of a shown
// rectangle holds it whole, and the steps stay within the bounds.
#include "vpl_view/viewZoom.h"

#include <QtTest>

#include <cmath>

using namespace vpl;

class tst_ViewZoom : public QObject
{
    Q_OBJECT

private slots:
    void rectanglesCoverWhatTheyScale_data();
    void rectanglesCoverWhatTheyScale();
    void stepsAndBounds();
};

void tst_ViewZoom::rectanglesCoverWhatTheyScale_data()
{
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<QRect>("logical");
    QTest::newRow("100 %") << 1.0 << QRect(3, 4, 17, 9);
    QTest::newRow("a third") << 0.33 << QRect(7, 11, 13, 5);
    QTest::newRow("a tenth, thin") << 0.1 << QRect(-35, 2, 1, 3);
    QTest::newRow("two and a half") << 2.5 << QRect(1, -9, 41, 2);
    QTest::newRow("four times") << 4.0 << QRect(100, 200, 1, 1);
}

void tst_ViewZoom::rectanglesCoverWhatTheyScale()
{
    QFETCH(qreal, factor);
    QFETCH(QRect, logical);
    ViewZoom zoom;
    zoom.set(factor);
    const QRect device = zoom.toDevice(logical);
    const QRectF exact(QPointF(logical.topLeft()) * factor, QSizeF(logical.size()) * factor);
    // Every pixel the scaled rectangle touches is in the shown one, and hardly more.
    QVERIFY(QRectF(device).contains(exact));
    QVERIFY(device.width() <= exact.width() + 2 && device.height() <= exact.height() + 2);
    // What a shown rectangle may show holds the layout's rectangle it came from.
    QVERIFY(zoom.toLogical(device).contains(logical));
    // A shown point of it lands on it, give or take what one shown pixel covers.
    const int spare = int(std::ceil(1 / factor));
    QVERIFY(logical.adjusted(-spare, -spare, spare, spare).contains(zoom.toLogical(device.center())));
}

void tst_ViewZoom::stepsAndBounds()
{
    ViewZoom zoom;
    QList<qreal> in;
    for (qreal step = zoom.stepIn(); step > 0; step = zoom.stepIn()) {
        QVERIFY(step > zoom.factor());
        zoom.set(step);
        in << step;
    }
    QCOMPARE(zoom.factor(), ViewZoom::maxZoom);
    QVERIFY(in.size() > 3);
    QList<qreal> out;
    for (qreal step = zoom.stepOut(); step > 0; step = zoom.stepOut()) {
        QVERIFY(step < zoom.factor());
        zoom.set(step);
        out.prepend(step);
    }
    QCOMPARE(zoom.factor(), ViewZoom::minZoom);
    // Out goes back through the steps in came by, down to the lowest.
    QCOMPARE(out.mid(out.indexOf(1.0) + 1), in.mid(0, in.size() - 1));
    zoom.set(100);
    QCOMPARE(zoom.factor(), ViewZoom::maxZoom);
    zoom.set(0.01);
    QCOMPARE(zoom.factor(), ViewZoom::minZoom);
    // A view that only shows may go lower.
    zoom.setLowest(0.02);
    zoom.set(0.01);
    QCOMPARE(zoom.factor(), 0.02);
    QVERIFY(zoom.stepIn() > 0.02);
}

QTEST_MAIN(tst_ViewZoom)
#include "tst_view_zoom.moc"
