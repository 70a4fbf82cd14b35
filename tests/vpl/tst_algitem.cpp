/*
 * Checks single diagram items and the helper functions around them: what a new item of a given
 * kind holds, how links are added, replaced and dropped, and how children are looked up by column.
 * Links refer to other items by pointer, so the tests place items in a QStandardItemModel, which
 * owns and deletes them, and take them out in different orders. The two table-driven tests read
 * their rows from the _data slot of the same name, which Qt Test runs first.
 */
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace vpl;

class tst_algitem : public QObject
{
    Q_OBJECT
private slots:
    void freshItem_data();
    void freshItem();
    void links();
    void linksGoWithTheirItems();
    void childScans();
    void categoryLabels_data();
    void categoryLabels();
};

void tst_algitem::freshItem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("points"); // "direction/side" per point
    QTest::newRow("entry") << int(ENTRY) << "1/1";
    QTest::newRow("exit") << int(EXIT) << "0/0";
    QTest::newRow("branch") << int(BRANCH) << "0/0 1/1";
    QTest::newRow("address") << int(ADDRESS) << "0/0 1/1";
    QTest::newRow("gap") << int(GAP) << "0/0 1/1";
    QTest::newRow("connector") << int(CONNECTOR) << "0/2 1/3";
    QTest::newRow("action") << int(ACTION) << "0/0 1/1";
    QTest::newRow("fork") << int(FORK) << "0/0 1/1 1/3";
    QTest::newRow("join") << int(JOIN) << "0/0 1/1 1/2 1/3";
    QTest::newRow("loop") << int(LOOP) << "0/0 1/1";
    QTest::newRow("loop end") << int(LOOP_END) << "0/0 1/1";
    QTest::newRow("switch") << int(SWITCH) << "0/0 1/1";
    QTest::newRow("case") << int(CASE) << "0/0 1/1";
    QTest::newRow("insertion") << int(INSERTION) << "0/0 1/1";
    // A kind with no known layout still gives a usable item. It has no points, so the loop in
    // freshItem() collects nothing.
    QTest::newRow("unknown kind") << 1500 << "";
}

void tst_algitem::freshItem()
{
    QFETCH(int, kind);
    QFETCH(QString, points);
    const cAlgItem item(kind);
    QCOMPARE(item.type(), kind);
    QCOMPARE(item.data(ElementKindRole).toInt(), kind);
    QCOMPARE(item.text(), QString());
    QCOMPARE(item.data(ResizableRole), QVariant(false));
    QCOMPARE(item.data(YesColumnRole), QVariant(0));
    QCOMPARE(item.data(TargetValidRole), QVariant(true));
    QVERIFY(!item.data(GroundedRole).isValid());
    // As Qt::ItemFlags, 39 is 1 + 2 + 4 + 32: selectable, editable, drag enabled and enabled. Drop
    // (8) and user-checkable (16) stay off.
    QCOMPARE(int(item.flags()), 39);
    QStringList got;
    for (int i = 0; i < item.connPointCount(); ++i)
        got << QStringLiteral("%1/%2").arg(item.connPoint(i).direction).arg(int(item.connPoint(i).side));
    QCOMPARE(got.join(' '), points);
    // The unknown kind has no point 0, so for that row this also checks that reading past the end
    // yields a point without links.
    QVERIFY(item.connPoint(0).links.isEmpty());
}

void tst_algitem::links()
{
    QStandardItemModel model;
    auto* gap = new cAlgItem(GAP);
    auto* target = new cAlgItem(ACTION);
    // The list overload makes one row: gap in column 0, target in column 1. The model owns both
    // from here on.
    model.appendRow({gap, target});
    // Lives on the stack, so it must never be put into the model, which would delete it.
    cAlgItem loose(ACTION);

    // A gap has points 0 and 1 only. Asking for point 5 gives a default point instead of failing.
    const ConnPoint outside = gap->connPoint(5);
    QCOMPARE(outside.direction, 0);
    QCOMPARE(outside.side, ConnSide::Top);
    QVERIFY(outside.links.isEmpty());
    QVERIFY(!gap->addLink(5, target, ConnSide::Top));
    QVERIFY(!gap->addLink(-1, target, ConnSide::Top));
    QVERIFY(!gap->addLink(0, nullptr, ConnSide::Top));
    QVERIFY(!gap->addLink(0, &loose, ConnSide::Top)); // outside any model
    QVERIFY(!gap->addLink(0, target, ConnSide(-1)));
    // A refused link must leave nothing behind on either point.
    QVERIFY(gap->connPoint(0).links.isEmpty() && gap->connPoint(1).links.isEmpty());

    QVERIFY(gap->addLink(0, target, ConnSide::Left));
    // Links of a point are keyed by target, so a second link to the same target replaces the side:
    // one link remains, now Right.
    QVERIFY(gap->addLink(0, target, ConnSide::Right));
    QCOMPARE(gap->connPoint(0).links.size(), 1);
    QCOMPARE(gap->connPoint(0).links.value(target), ConnSide::Right);
    QVERIFY(gap->hasLink(0, target, ConnSide::Right) && !gap->hasLink(0, target, ConnSide::Left) && !gap->hasLink(1, target, ConnSide::Right));
    // An index out of range clears nothing, so the link on point 0 survives.
    gap->clearLinks(7);
    QCOMPARE(gap->connPoint(0).links.size(), 1);
    gap->clearLinks(0);
    QVERIFY(gap->connPoint(0).links.isEmpty());
}

// An item that goes takes every link to it and from it along, whichever of the two goes first and
// however deep it sits (a parent goes before its children do); the sanitized build sees any
// pointer left behind.
void tst_algitem::linksGoWithTheirItems()
{
    QStandardItemModel model;
    auto* fork = new cAlgItem(FORK);
    auto* above = new cAlgItem(GAP);
    model.appendRow({above, fork});
    auto* inner = new cAlgItem(ACTION);
    auto* below = new cAlgItem(GAP);
    fork->setChild(0, 0, inner);
    fork->setChild(1, 0, below);
    // The links run down, up and across levels, and the last one runs from the fork to itself, so
    // the deletions below meet an item as source, as target and as both.
    QVERIFY(above->addLink(1, fork, ConnSide::Top));
    QVERIFY(above->addLink(0, inner, ConnSide::Top));
    QVERIFY(fork->addLink(1, inner, ConnSide::Top));
    QVERIFY(inner->addLink(1, below, ConnSide::Top));
    QVERIFY(below->addLink(1, fork, ConnSide::Bottom));
    QVERIFY(below->addLink(0, above, ConnSide::Bottom));
    QVERIFY(fork->addLink(2, fork, ConnSide::Right));

    // takeChild() hands ownership to the caller, hence the delete. The link from inner must
    // vanish, while the one from above to the fork is untouched.
    delete fork->takeChild(1, 0); // a source and a target at once
    QCOMPARE(inner->linkCount(1), 0);
    QCOMPARE(above->linkCount(1), 1);

    model.removeRow(0); // the fork with what it holds, and the gap that links into it
    QCOMPARE(model.rowCount(), 0);

    auto* source = new cAlgItem(GAP);
    auto* kept = new cAlgItem(ACTION);
    model.appendRow({source, kept});
    QVERIFY(source->addLink(1, kept, ConnSide::Top));
    // Deletes kept, which sits in column 1, while source lives on and must lose its link.
    model.removeColumn(1);
    QVERIFY(source->connPoint(1).links.isEmpty());
    QVERIFY(source->addLink(1, source, ConnSide::Top));
    model.clear();
}

void tst_algitem::childScans()
{
    QStandardItemModel model;
    auto* fork = new cAlgItem(FORK);
    model.appendRow(fork);
    // The grid is 3 rows by 2 columns, with only cells (1, 0) and (2, 0) filled, so both empty
    // cells and an empty column are met.
    fork->setColumnCount(2);
    fork->setRowCount(3);
    auto* lower = new cAlgItem(ACTION);
    auto* upper = new cAlgItem(GAP);
    fork->setChild(1, 0, upper);
    fork->setChild(2, 0, lower);

    QCOMPARE(firstChildItem(fork, 0), upper);   // empty cell at row 0 skipped
    QCOMPARE(lastChildItem(fork, 0), lower);
    QCOMPARE(firstChildItem(fork, 1), nullptr); // column without children
    QCOMPARE(firstChildItem(fork, 2), nullptr); // column count itself: no such column
    QCOMPARE(firstChildItem(fork, 3), nullptr);
    QCOMPARE(firstChildItem(nullptr, 0), nullptr);
    QCOMPARE(firstChildItem(upper, 0), nullptr);

    // The item comes back without a parent and belongs to the caller, who has to delete it.
    cAlgItem* taken = takeLastChildItem(fork, 0);
    QCOMPARE(taken, lower);
    QCOMPARE(fork->child(2, 0), nullptr);
    QCOMPARE(taken->parent(), nullptr);
    delete taken;

    QVERIFY(!isGrounded(QModelIndex()));
    // The cast picks the item overload, since a bare nullptr does not name a type. An item whose
    // GroundedRole was never set counts as not grounded.
    QVERIFY(!isGrounded(static_cast<QStandardItem*>(nullptr)));
    QVERIFY(!isGrounded(fork));
    fork->setData(true, GroundedRole);
    QVERIFY(isGrounded(fork));
    QVERIFY(isGrounded(fork->index()));
    QCOMPARE(persistentIndexOf(upper), QPersistentModelIndex(upper->index()));
    setTargetValid(upper, false);
    QCOMPARE(upper->data(TargetValidRole), QVariant(false));
}

void tst_algitem::categoryLabels_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("label");
    // Categories 1 to 7 have labels, and the numbers just outside that range, 0 and 8, fall back
    // to "?".
    QTest::newRow("0") << 0 << "?";
    QTest::newRow("1") << 1 << "Вход";
    QTest::newRow("2") << 2 << "Выход";
    QTest::newRow("3") << 3 << "Вход-Выход";
    QTest::newRow("4") << 4 << "Локальные";
    QTest::newRow("5") << 5 << "Временные";
    QTest::newRow("6") << 6 << "Класс";
    QTest::newRow("7") << 7 << "Глобальные";
    QTest::newRow("8") << 8 << "?";
}

void tst_algitem::categoryLabels()
{
    QFETCH(int, category);
    QFETCH(QString, label);
    QCOMPARE(categoryLabel(category), label);
}

QTEST_GUILESS_MAIN(tst_algitem)
#include "tst_algitem.moc"
