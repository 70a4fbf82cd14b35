// Signals kept as changes: what goes in comes out at the right times, across the checkpoints,
// small for an hour of toggling, and written as a VCD file a viewer reads.
#include "sim/cSignalStore.h"
#include "sim/vcdFile.h"

#include <QBuffer>
#include <QtTest>

class tst_SignalStore : public QObject
{
    Q_OBJECT

private slots:
    // Changes read back in order; repeats dropped; a time that goes back taken as the last one.
    void changesReadBack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("step");
        QTest::newRow("one bit, within a checkpoint") << 1 << 10 << qint64(500000);
        QTest::newRow("one bit, many checkpoints") << 1 << 5000 << qint64(7);
        QTest::newRow("one bit, steps past 32 bits") << 1 << 3000 << (qint64(1) << 40);
        QTest::newRow("a byte") << 8 << 4000 << qint64(62500);
        QTest::newRow("32 bits") << 32 << 2100 << qint64(1);
    }

    void changesReadBack()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(qint64, step);
        cSignalStore store;
        const int other = store.addSignal(QStringLiteral("other"));
        const int s = store.addSignal(QStringLiteral("s"), width);
        QCOMPARE(store.addSignal(QStringLiteral("s"), width), s);
        const auto valueOf = [width](int i) {
            return width == 1 ? quint32(i & 1) : width == 8 ? quint32(i % 255) : quint32(i * 2654435761u) | 1u;
        };
        for (int i = 0; i < count; ++i) {
            store.append(s, i * step, valueOf(i));
            store.append(s, i * step, valueOf(i)); // no change
            store.append(other, i * step, 1);
        }
        QCOMPARE(store.changeCount(s), count);
        QCOMPARE(store.changeCount(other), 1);
        const QVector<cSignalStore::Change> all = store.changes(s, 0, count * step);
        QCOMPARE(all.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(all.at(i).ns, i * step);
            QCOMPARE(all.at(i).value, valueOf(i));
        }
        // From the middle: the change before the window first, then those inside it.
        const int from = count / 2;
        const QVector<cSignalStore::Change> window = store.changes(s, from * step + step / 2, (from + 3) * step);
        QCOMPARE(window.size(), 4);
        QCOMPARE(window.first().ns, from * step);
        quint32 value = 0;
        QVERIFY(store.valueAt(s, (count - 1) * step + step / 2, &value));
        QCOMPARE(value, valueOf(count - 1));
        QVERIFY(store.valueAt(s, from * step + step / 2, &value));
        QCOMPARE(value, valueOf(from));
        store.append(s, step, valueOf(count)); // back in time: taken as the last time
        QCOMPARE(store.changes(s, 0, count * step).last().ns, (count - 1) * step);
        QCOMPARE(store.endTime(), (count - 1) * step);
    }

    // A cursor started in the middle, and one skipping ahead, land on changes that are there,
    // with their values, never past the time asked.
    void cursorStartsAndSkips()
    {
        cSignalStore store;
        const int s = store.addSignal(QStringLiteral("s"));
        for (int i = 0; i < 10000; ++i)
            store.append(s, qint64(i) * 10, quint32(i & 1));
        cSignalStore::Cursor middle(store, s, 55555);
        QVERIFY(!middle.atEnd());
        QVERIFY(middle.change().ns <= 55555 && middle.change().ns > 55555 - 10 * 1024 - 10);
        QCOMPARE(middle.change().value, quint32((middle.change().ns / 10) & 1));
        cSignalStore::Cursor cursor(store, s, 0);
        cursor.skipTo(77777);
        QVERIFY(cursor.change().ns <= 77777 && cursor.change().ns > 77777 - 10 * 1024 - 10);
        QCOMPARE(cursor.change().value, quint32((cursor.change().ns / 10) & 1));
        const qint64 at = cursor.change().ns;
        cursor.skipTo(10); // never back
        QCOMPARE(cursor.change().ns, at);
        cursor.advance();
        QCOMPARE(cursor.change().ns, at + 10);
        int left = 0;
        for (; !cursor.atEnd(); cursor.advance())
            ++left;
        QCOMPARE(left, 10000 - int(at / 10) - 1);
        QVERIFY(cSignalStore::Cursor(store, store.addSignal(QStringLiteral("empty")), 5).atEnd());
    }

    void nothingBeforeTheFirstChange()
    {
        cSignalStore store;
        const int s = store.addSignal(QStringLiteral("s"));
        quint32 value = 7;
        QVERIFY(!store.valueAt(s, 100, &value));
        store.append(s, 50, 1);
        QVERIFY(!store.valueAt(s, 49, &value));
        QVERIFY(store.valueAt(s, 50, &value));
        QCOMPARE(value, 1u);
        QVERIFY(store.changes(store.addSignal(QStringLiteral("t")), 0, 100).isEmpty());
    }

    // An hour of a 1 kHz square wave (7.2 million changes) stays well under 64 MB.
    void anHourOfTogglingIsSmall()
    {
        cSignalStore store;
        const int s = store.addSignal(QStringLiteral("PB5"));
        const qint64 halfPeriod = 500000;
        const qint64 changes = 3600LL * 2000;
        for (qint64 i = 0; i < changes; ++i)
            store.append(s, i * halfPeriod, quint32(i & 1));
        QVERIFY2(store.bytesUsed() < 64LL * 1024 * 1024, qPrintable(QString::number(store.bytesUsed())));
        quint32 value = 0;
        QVERIFY(store.valueAt(s, 3599LL * 1000000000 + 250000, &value));
        QCOMPARE(value, 0u);
        QVERIFY(store.valueAt(s, 3599LL * 1000000000 + 750000, &value));
        QCOMPARE(value, 1u);
    }

    // The whole file for a small store: declarations, unknowns until a first change, changes in
    // time order across signals, one stamp per time, the end stamped.
    void vcdText()
    {
        cSignalStore store;
        const int red = store.addSignal(QStringLiteral("PB0"));
        const int count = store.addSignal(QStringLiteral("счёт"), 4);
        const int late = store.addSignal(QStringLiteral("late one"));
        store.append(red, 0, 1);
        store.append(count, 1500, 5);
        store.append(red, 1500, 0);
        store.append(late, 3000000000LL, 1);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY(writeVcd(store, QStringLiteral("Светофор"), 4000000000LL, &out, &error));
        const QByteArray expected = "$version Tarvik $end\n$timescale 1ns $end\n$scope module Светофор $end\n"
                                    "$var wire 1 ! PB0 $end\n$var wire 4 \" счёт $end\n$var wire 1 # late_one $end\n"
                                    "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n1!\nbx \"\nx#\n$end\n"
                                    "#1500\n0!\nb101 \"\n#3000000000\n1#\n#4000000000\n";
        QCOMPARE(out.data().split('\n'), expected.split('\n'));
    }

    void identifiersAreUnique()
    {
        QSet<QByteArray> seen;
        for (int i = 0; i < 94 * 95 + 10; ++i) {
            const QByteArray id = vcdIdentifier(i);
            for (char c : id)
                QVERIFY(c >= '!' && c <= '~');
            QVERIFY(!seen.contains(id));
            seen.insert(id);
        }
    }

    void unwritableFileIsSaid()
    {
        cSignalStore store;
        QString error;
        QVERIFY(!writeVcdFile(store, QStringLiteral("x"), 0, QStringLiteral("/nonexistent/folder/run.vcd"), &error));
        QVERIFY2(error.contains(QStringLiteral("Не удалось записать")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_SignalStore)
#include "tst_signalstore.moc"
