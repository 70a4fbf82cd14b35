// The layout's geometry apart from any view: entries found and forgotten, positions following
// the scrolling, and the branch and column metrics with what a pass remembers of them.
#include "vpl_view/viewGeometry.h"

#include <QStandardItem>
#include <QtTest>

#include <memory>

using namespace vpl;

namespace {

// A branch with two columns; its second row's first element holds two columns of its own:
//   top 50x20 | a 30x10, b 60x15 (d 20x5 | e 70x5) | c 40x25
struct Fixture
{
    std::unique_ptr<QStandardItem> top{new QStandardItem};
    QStandardItem* a = new QStandardItem;
    QStandardItem* b = new QStandardItem;
    QStandardItem* c = new QStandardItem;
    QStandardItem* d = new QStandardItem;
    QStandardItem* e = new QStandardItem;
    ViewGeometry geometry;

    Fixture()
    {
        top->setChild(0, 0, a);
        top->setChild(1, 0, b);
        top->setChild(0, 1, c);
        b->setChild(0, 0, d);
        b->setChild(0, 1, e);
        place(top.get(), QSize(50, 20));
        place(a, QSize(30, 10));
        place(b, QSize(60, 15));
        place(c, QSize(40, 25));
        place(d, QSize(20, 5));
        place(e, QSize(70, 5));
    }
    void place(const QStandardItem* item, const QSize& size)
    {
        geometry.make(item)->bounds = QRect(QPoint(0, 0), size);
    }
};

} // namespace

class tst_ViewGeometry : public QObject
{
    Q_OBJECT

private slots:
    void entriesFoundAndForgotten();
    void positionsFollowTheScrolling();
    void metricsOfBranchesAndColumns();
    void passRemembersMetricsUntilForgotten();
    void fullPassSeesOnlyWhatItRendered();
    void describesAnItem();
};

void tst_ViewGeometry::entriesFoundAndForgotten()
{
    Fixture f;
    const ViewGeometry& shown = f.geometry;
    QCOMPARE(f.geometry.count(), 6);
    QVERIFY(f.geometry.contains(f.b));
    QCOMPARE(f.geometry.find(f.b), shown.find(f.b));
    QCOMPARE(shown.size(f.b), QSize(60, 15));
    // Making an entry again keeps the one there.
    ElementImage* before = f.geometry.find(f.c);
    QCOMPARE(f.geometry.make(f.c), before);
    QCOMPARE(f.geometry.count(), 6);

    f.geometry.entries().erase(f.b);
    QVERIFY(!f.geometry.contains(f.b));
    QVERIFY(!f.geometry.find(f.b));
    QVERIFY(!shown.find(f.b));
    QVERIFY(!shown.current(f.b));
    QCOMPARE(shown.size(f.b), QSize(0, 0));
    QCOMPARE(shown.pos(f.b), QPoint(0, 0));
    QCOMPARE(f.geometry.count(), 5);
    QVERIFY(!shown.find(nullptr));
    QCOMPARE(shown.size(nullptr), QSize(0, 0));
}

void tst_ViewGeometry::positionsFollowTheScrolling()
{
    Fixture f;
    f.geometry.find(f.a)->pos = QPoint(10, 20);
    f.geometry.scroll(QPoint(3, -4));
    const ViewGeometry& shown = f.geometry;
    QCOMPARE(shown.pos(f.a), QPoint(13, 16));
    // Brought up to date when looked up, and not moved twice.
    QCOMPARE(shown.find(f.a)->pos, QPoint(13, 16));
    QCOMPARE(shown.find(f.a)->scrolledBy, QPoint(3, -4));
    f.geometry.scroll(QPoint(-1, 2));
    QCOMPARE(f.geometry.find(f.a)->pos, QPoint(12, 18));
    QCOMPARE(shown.pos(f.a), QPoint(12, 18));
    // An entry made after scrolling stands where it was placed.
    QStandardItem later;
    f.geometry.make(&later)->pos = QPoint(5, 5);
    QCOMPARE(shown.pos(&later), QPoint(5, 5));
    f.geometry.scroll(QPoint(1, 1));
    QCOMPARE(shown.pos(&later), QPoint(6, 6));
    QCOMPARE(shown.pos(f.a), QPoint(13, 19));
}

void tst_ViewGeometry::metricsOfBranchesAndColumns()
{
    Fixture f;
    const ViewGeometry& g = f.geometry;
    struct Case
    {
        const char* name;
        int got;
        int expected;
    };
    const Case cases[] = {
        {"height of a leaf", g.branchHeight(f.a), 10},
        {"height over two columns", g.branchHeight(f.b), 15 + 10 + 5},
        // column 0: a 10, b 30 with a gap between; column 1: c 25
        {"height of the top", g.branchHeight(f.top.get()), 20 + 10 + (10 + 10 + 30)},
        // b spreads over its own two columns: its own width or d's, then e's and a gap
        {"column width spread by a child", g.colWidth(f.top.get(), 0), 60 + 70 + 10},
        {"column width", g.colWidth(f.top.get(), 1), 40},
        {"zero column width ignores the spread", g.zeroColWidth(f.top.get(), 0), 60},
        {"zero column width", g.zeroColWidth(f.top.get(), 1), 40},
        {"branch width", g.branchWidth(f.top.get()), 140 + 40 + 10},
        {"branch width of a leaf", g.branchWidth(f.c), 40},
        {"width of a leaf column", g.colWidth(f.a, 0), 0},
        {"a column past the last", g.colWidth(f.top.get(), 3), 0},
        {"a negative column", g.zeroColWidth(f.top.get(), -1), 0},
        {"null item", g.branchHeight(nullptr) + g.branchWidth(nullptr), 0},
    };
    for (const Case& c : cases) {
        if (c.got != c.expected)
            QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                                 .arg(QLatin1String(c.name)).arg(c.got).arg(c.expected)));
    }
}

void tst_ViewGeometry::passRemembersMetricsUntilForgotten()
{
    for (const bool remember : {false, true}) {
        Fixture f;
        f.geometry.setPass(0, remember);
        const ViewGeometry& g = f.geometry;
        QCOMPARE(g.branchHeight(f.top.get()), 80);
        QCOMPARE(g.colWidth(f.top.get(), 1), 40);
        QCOMPARE(g.zeroColWidth(f.top.get(), 0), 60);
        f.geometry.find(f.a)->bounds.setHeight(30);
        f.geometry.find(f.c)->bounds.setWidth(45);
        f.geometry.find(f.b)->bounds.setWidth(65);
        // Remembered: the old figures until their epoch changes; else the new ones at once.
        QCOMPARE(g.branchHeight(f.top.get()), remember ? 80 : 100);
        QCOMPARE(g.colWidth(f.top.get(), 1), remember ? 40 : 45);
        QCOMPARE(g.zeroColWidth(f.top.get(), 0), remember ? 60 : 65);
        f.geometry.forgetHeights();
        QCOMPARE(g.branchHeight(f.top.get()), 100);
        QCOMPARE(g.colWidth(f.top.get(), 1), remember ? 40 : 45);
        f.geometry.forgetWidths();
        QCOMPARE(g.colWidth(f.top.get(), 1), 45);
        QCOMPARE(g.zeroColWidth(f.top.get(), 0), 65);
    }
}

void tst_ViewGeometry::fullPassSeesOnlyWhatItRendered()
{
    Fixture f;
    for (QStandardItem* item : {f.top.get(), f.a, f.b, f.c, f.d, f.e})
        f.geometry.find(item)->pass = 7;
    f.geometry.find(f.a)->pass = 6; // not met yet by pass 7
    f.geometry.setPass(7, true);
    const ViewGeometry& g = f.geometry;
    QVERIFY(!g.find(f.a));
    QVERIFY(g.current(f.a));
    QVERIFY(g.find(f.b));
    QCOMPARE(g.size(f.a), QSize(0, 0));
    QCOMPARE(g.branchHeight(f.top.get()), 20 + 10 + (0 + 10 + 30));
    f.geometry.setPass(0, false);
    QCOMPARE(g.size(f.a), QSize(30, 10));
    QCOMPARE(g.branchHeight(f.top.get()), 80);
}

void tst_ViewGeometry::describesAnItem()
{
    Fixture f;
    const QStringList lines = f.geometry.describe(f.top.get()).split(QLatin1Char('\n'));
    for (const char* expected :
         {"Rows = 2, Columns = 2", "Width = 50, Height = 20", "branchWidth = 190",
          "branchHeight = 80", "colWidth[0] = 140", "colWidth[1] = 40", "zeroColWidth[0] = 60",
          "zeroColWidth[1] = 40"}) {
        QVERIFY2(lines.contains(QLatin1String(expected)), expected);
    }
    QCOMPARE(f.geometry.describe(nullptr), QStringLiteral("---\nNull item\n---"));
}

QTEST_MAIN(tst_ViewGeometry)
#include "tst_view_geometry.moc"
