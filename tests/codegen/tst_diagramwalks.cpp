// The walks the generator and the checks share: a diagram's branches, a panel's variables with
// their categories, and the visit of every element that may stop early.
#include "support/generatorFixture.h"

#include "codegen/diagramWalks.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QStandardItemModel>
#include <QtTest>

using Category = vpl::cAlgItem::Category;

class tst_DiagramWalks : public QObject
{
    Q_OBJECT

private slots:
    void categoryOfAGroup_data();
    void categoryOfAGroup();
    void branchesLeftToRight();
    void panelVariablesInOrder();
    void visitStopsEarly();
};

void tst_DiagramWalks::categoryOfAGroup_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("input") << QVariant(1) << int(Category::Input);
    QTest::newRow("global") << QVariant(7) << int(Category::Global);
    QTest::newRow("past the last") << QVariant(8) << int(Category::None);
    QTest::newRow("zero") << QVariant(0) << int(Category::None);
    QTest::newRow("absent") << QVariant() << int(Category::None);
}

void tst_DiagramWalks::categoryOfAGroup()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    vpl::cAlgItem group(vpl::BRANCH);
    group.setData(stored, vpl::CategoryRole);
    QCOMPARE(int(vpl::cAlgItem::categoryOf(&group)), expected);
    QCOMPARE(vpl::categoryLabel(vpl::cAlgItem::categoryOf(&group)), vpl::categoryLabel(stored.toInt()));
    QCOMPARE(vpl::cAlgItem::categoryOf(nullptr), Category::None);
}

// Connectors between the branches are no branches.
void tst_DiagramWalks::branchesLeftToRight()
{
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(3);
    const QStandardItem* entry = diagramEntry(&diagram);
    QVERIFY(entry);
    QStringList names;
    for (const QStandardItem* branch : entryBranches(entry))
        names << branch->text();
    QCOMPARE(names, diagram.branchNames());
    QCOMPARE(names.size(), 3);
    QVERIFY(entryBranches(nullptr).isEmpty());
    QVERIFY(!diagramEntry(nullptr));
    vpl::cAlgModel empty(vpl::cAlgModel::Mode::Algorithm);
    QVERIFY(!diagramEntry(&empty));
}

// Group by group left to right, each top to bottom; a group's category goes with each of its
// variables, and a group of no known category still lists its variables.
void tst_DiagramWalks::panelVariablesInOrder()
{
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    QStandardItem* locals = branchAt(panel, 0);
    QStandardItem* inputs = appendGroup(panel, 1);
    QStandardItem* odd = appendGroup(panel, 9);
    QVERIFY(locals && inputs && odd);
    appendVariable(panel, inputs, "a", "НАТ(8)");
    appendVariable(panel, locals, "l", "ЛОГ(2)");
    appendVariable(panel, inputs, "b", "НАТ(16)");
    appendVariable(panel, odd, "o", "ВР");

    QStringList seen;
    for (const PanelVariable& variable : panelVariables(diagramEntry(&panel)))
        seen << variable.item->data(vpl::NameRole).toString() + QLatin1Char(':') + QString::number(int(variable.category));
    QCOMPARE(seen, (QStringList{"l:4", "a:1", "b:1", "o:0"}));
    QVERIFY(panelVariables(nullptr).isEmpty());
}

void tst_DiagramWalks::visitStopsEarly()
{
    // a holds a1 | a2 in one row and a3 below; b beside a.
    QStandardItemModel model;
    auto* top = new QStandardItem("top");
    model.appendRow(top);
    auto* a = new QStandardItem("a");
    auto* b = new QStandardItem("b");
    top->appendRow({a, b});
    a->appendRow({new QStandardItem("a1"), new QStandardItem("a2")});
    a->appendRow(new QStandardItem("a3"));
    b->appendRow(new QStandardItem("b1"));

    QStringList order;
    QVERIFY(visitElements(top, [&](const QStandardItem* item) {
        order << item->text();
        return true;
    }));
    QCOMPARE(order, (QStringList{"a", "a1", "a2", "a3", "b", "b1"}));

    order.clear();
    QVERIFY(!visitElements(top, [&](const QStandardItem* item) {
        order << item->text();
        return item->text() != QLatin1String("a2");
    }));
    QCOMPARE(order, (QStringList{"a", "a1", "a2"}));
}

QTEST_MAIN(tst_DiagramWalks)
#include "tst_diagramwalks.moc"
