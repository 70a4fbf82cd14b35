// The logic analyzer's time axis: zoom keeps the time under the pointer, a live view follows the
// end until scrolled back, the cursor reads every signal, and a dense store still paints.
#include "sim/cSignalStore.h"
#include "sim_view/cSignalView.h"

#include <QScrollBar>
#include <QtTest>

class tst_SignalView : public QObject
{
    Q_OBJECT

private slots:
    void zoomKeepsThePointersTime_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("in") << 0.5;
        QTest::newRow("out") << 2.0;
    }

    void zoomKeepsThePointersTime()
    {
        QFETCH(double, factor);
        cSignalStore store;
        const int s = store.addSignal(QStringLiteral("PB0"));
        for (int i = 0; i < 2000; ++i)
            store.append(s, qint64(i) * 5000000, quint32(i & 1));
        cSignalView view;
        view.resize(800, 200);
        view.setStore(&store, QStringLiteral("ATmega328P"));
        view.showAll();
        view.zoom(0.1, 400);
        const qint64 start = view.startNs();
        const double before = view.nsPerPixel();
        const qint64 under = start + qint64((400 - 64) * before);
        view.zoom(factor, 400);
        QCOMPARE(view.nsPerPixel(), before * factor);
        QVERIFY(qAbs(view.startNs() + qint64((400 - 64) * view.nsPerPixel()) - under) <= qint64(view.nsPerPixel()));
    }

    void liveFollowsTheEnd()
    {
        cSignalStore store;
        const int s = store.addSignal(QStringLiteral("PB5"));
        cSignalView view;
        view.resize(800, 200);
        view.setStore(&store, QStringLiteral("x"));
        view.setLive(true);
        store.append(s, 0, 1);
        store.markTime(10000000000LL);
        QTRY_VERIFY(view.startNs() > 9000000000LL);
        // Scrolled back: stays where the user put it.
        QScrollBar* bar = view.findChild<QScrollBar*>();
        bar->setValue(0);
        store.markTime(20000000000LL);
        QTest::qWait(100);
        QCOMPARE(view.startNs(), 0);
    }

    void cursorReadsEverySignal()
    {
        cSignalStore store;
        const int a = store.addSignal(QStringLiteral("PB0"));
        const int b = store.addSignal(QStringLiteral("PD2"));
        store.append(a, 100, 1);
        store.append(b, 2000000000LL, 1);
        cSignalView view;
        view.setStore(&store, QStringLiteral("x"));
        view.resize(800, 200);
        view.showAll();
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
        QCOMPARE(view.cursorNs(), view.startNs() + qint64((400 - 64) * view.nsPerPixel()));
        view.setCursorNs(1500000000LL);
        QCOMPARE(view.cursorText(), QStringLiteral("Курсор: 1.500000 с · PB0=1 PD2=?"));
        view.setCursorNs(2500000000LL);
        QCOMPARE(view.cursorText(), QStringLiteral("Курсор: 2.500000 с · PB0=1 PD2=1"));
    }

    // An hour at 1 kHz, zoomed out whole: painted from a few changes a pixel, not millions.
    void denseStorePaints()
    {
        cSignalStore store;
        const int s = store.addSignal(QStringLiteral("PB5"));
        for (qint64 i = 0; i < 3600LL * 2000; ++i)
            store.append(s, i * 500000, quint32(i & 1));
        cSignalView view;
        view.resize(1000, 200);
        view.setStore(&store, QStringLiteral("x"));
        view.showAll();
        QImage image(view.size(), QImage::Format_RGB32);
        view.render(&image);
        // The row is one busy band: lit pixels along its height at the left, middle and right.
        int lit = 0;
        for (int x : {80, 500, 950})
            for (int y = 40; y < 64; ++y)
                lit += qGreen(image.pixel(x, y)) > 0xc0;
        QVERIFY2(lit >= 3 * 10, qPrintable(QString::number(lit)));
    }
};

QTEST_MAIN(tst_SignalView)
#include "tst_signalview.moc"
