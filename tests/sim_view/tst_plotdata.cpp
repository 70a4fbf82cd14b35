// Which lines the plotter takes as numbers, and how their points are kept.
#include "sim_view/cPlotData.h"

#include <QtTest>

using Values = QVector<QPair<QString, double>>;

class tst_PlotData : public QObject
{
    Q_OBJECT

private slots:
    // Bare numbers are named by their place among the bare ones, so in "7\tx:1;8" the 8 is "2":
    // the named x does not move the count. One part that is no number drops the whole line, as
    // "level 0" gives nothing although its 0 would parse.
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Values>("values");
        QTest::newRow("bare numbers") << "1 2.5 -3" << Values{{"1", 1}, {"2", 2.5}, {"3", -3}};
        QTest::newRow("names") << "t:21.5,h:40" << Values{{"t", 21.5}, {"h", 40}};
        QTest::newRow("mixed, tabs and semicolons") << "7\tx:1;8" << Values{{"1", 7}, {"x", 1}, {"2", 8}};
        QTest::newRow("text") << "level 0" << Values{};
        QTest::newRow("a name without a value") << "t:" << Values{};
        QTest::newRow("a value without a name") << ":5" << Values{};
        QTest::newRow("empty") << "   " << Values{};
        QTest::newRow("carriage return") << "4 5\r" << Values{{"1", 4}, {"2", 5}};
    }

    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(Values, values);
        QCOMPARE(cPlotData::parseLine(line), values);
    }

    // Lines split over chunks are taken whole; each series stays bounded and keeps its latest.
    void pointsAreKept()
    {
        cPlotData data;
        // Without its line end "11" is only held back. The next chunk's "0" completes it to 110,
        // and the point takes that chunk's time, 1.0 and not 0.5.
        data.addText("11", 0.5);
        QVERIFY(data.isEmpty());
        data.addText("0\nhello\n", 1.0);
        QCOMPARE(data.series().size(), 1);
        QCOMPARE(data.series().first().points, (QVector<QPointF>{{1.0, 110}}));
        // These lines are bare numbers too, so they go on in the series that 110 began, to three
        // times its bound.
        for (int i = 0; i < 3 * cPlotData::maxPoints; ++i)
            data.addText(QByteArray::number(i) + '\n', i);
        const QVector<QPointF>& points = data.series().first().points;
        QVERIFY(points.size() <= cPlotData::maxPoints);
        QCOMPARE(points.last(), QPointF(3 * cPlotData::maxPoints - 1, 3 * cPlotData::maxPoints - 1));
        data.clear();
        QVERIFY(data.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_PlotData)
#include "tst_plotdata.moc"
