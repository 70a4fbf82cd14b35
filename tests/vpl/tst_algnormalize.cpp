/*
 * Checks what normalize() and normalizeAll() make of a diagram tree: which cells they remove,
 * merge or add, and which lines they leave between items. Trees are written as short text, put
 * into the model by place(), repaired, and read back as text through diagram::shape or as link
 * names through linkList(). linksFollowEdits() starts from a built diagram instead, runs one of
 * the model's editing calls and requires that shape and links fit the new tree. The last two tests
 * watch item data: names shared by branches and addresses, and the signal sent when a role
 * changes.
 */
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/diagramInvariants.h"
#include "support/diagramNotation.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vpl;

namespace {

// Puts a tree into the model as it is, without any repair.
QStandardItem* place(cAlgModel& model, const QString& text)
{
    // Clearing first keeps an earlier tree from standing beside the new one. If make() gives null,
    // nothing is appended and the caller gets the null, which it must check.
    model.clear();
    QStandardItem* top = diagram::make(text);
    if (top)
        model.appendRow(top);
    return top;
}

// Every link of the model as "source.point>target.side", items named kind#n in depth-first order.
QStringList linkList(const cAlgModel& model)
{
    // The table decides which kinds are walked as link sources and also supplies the names. A kind
    // missing here would be skipped as a source and appear with an empty name as a target, because
    // QHash::value() returns a default string for an unknown key.
    static const QHash<int, QString> names{{ENTRY, "entry"}, {EXIT, "exit"}, {BRANCH, "branch"}, {ADDRESS, "address"},
                                           {GAP, "gap"}, {CONNECTOR, "conn"}, {ACTION, "action"}, {FORK, "fork"},
                                           {JOIN, "join"}, {LOOP, "loop"}, {LOOP_END, "loopend"}, {SWITCH, "switch"},
                                           {CASE, "case"}, {INSERTION, "insert"}};
    QHash<const QStandardItem*, QString> nameOf;
    QList<const cAlgItem*> all;
    // QHash gives its keys in no fixed order, but the names do not depend on it, since the number
    // after # counts within one kind.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const auto items = model.itemsOfKind(it.key());
        for (int i = 0; i < items.size(); ++i) {
            nameOf.insert(items.at(i), it.value() + '#' + QString::number(i));
            all << items.at(i);
        }
    }
    QStringList links;
    // A second pass is needed because a link may lead to an item of a kind that the first pass had
    // not yet reached and named.
    for (const cAlgItem* item : all) {
        for (int p = 0; p < item->connPointCount(); ++p) {
            const auto map = item->connPoint(p).links;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                if (it.key()->model() != &model)
                    continue; // a target out of the diagram; the view skips it
                const QStandardItem* target = it.key();
                links << QStringLiteral("%1.%2>%3.%4").arg(nameOf.value(item)).arg(p).arg(nameOf.value(target)).arg(int(it.value()));
            }
        }
    }
    // Sorting takes out the hash order, so the result can be compared with a handwritten list once
    // that is sorted too.
    links.sort();
    return links;
}

} // namespace

class tst_algnormalize : public QObject
{
    Q_OBJECT
private slots:
    void repairs_data();
    void repairs();
    void childlessItem();
    void links_data();
    void links();
    void linksFollowEdits_data();
    void linksFollowEdits();
    void renaming();
    void anyRoleChangeResets();
};

// In the rows a star marks a stretching gap, an exclamation mark a grounded fork, a bar the border
// between two columns and an underscore an empty cell. A row with equal texts on both sides shows
// that a sound diagram is left alone.
void tst_algnormalize::repairs_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("expected");
    // This row and the next differ in which gap stretches but end alike: the stretch has to
    // outlive the merge, whichever of the two gaps is taken out.
    QTest::newRow("stretching gap over a gap") << "branch(gap*,gap,action)" << "branch(gap*,action)";
    QTest::newRow("gap over a stretching gap") << "branch(gap,gap*,action)" << "branch(gap*,action)";
    QTest::newRow("everything below an address goes")
        << "branch(gap,action,gap,address,action,gap)" << "branch(gap,action,gap,address)";
    QTest::newRow("connector between branches") << "entry(branch|branch)" << "entry(branch|conn|branch)";
    QTest::newRow("connectors kept") << "entry(branch|conn|branch)" << "entry(branch|conn|branch)";
    QTest::newRow("connector between cases") << "switch(case(gap*,join)|case(gap*,join))"
                                              << "switch(case(gap*,join)|conn|case(gap*,join))";
    QTest::newRow("grounded fork loses its junction") << "fork!(gap*,join|gap*,address)" << "fork!(gap*|gap*,address)";
    // A fork column has to begin with a gap, so one goes above the action. In the next row the
    // entry column begins with a branch and gets none.
    QTest::newRow("gap put on top of a fork column") << "fork(action,gap*,join|gap*,join)"
                                                     << "fork(gap,action,gap*,join|gap*,join)";
    QTest::newRow("no gap on top of an entry column") << "entry(branch(gap*,exit))" << "entry(branch(gap*,exit))";
    QTest::newRow("empty cells close") << "fork(_,gap*,_,join|gap*,_,_,join)" << "fork(gap*,join|gap*,join)";
    // The call is made on the branch, yet the loop inside is repaired too: a gap goes on top of
    // its action and the two gaps below merge.
    QTest::newRow("nested columns repaired") << "branch(gap,loop(action,gap,gap,loopend),gap*,exit)"
                                             << "branch(gap,loop(gap,action,gap,loopend),gap*,exit)";
    QTest::newRow("long run of gaps") << "branch(gap,gap,gap,gap*,gap,gap,gap,gap,gap,gap,gap,gap,action,gap,gap,exit)"
                                      << "branch(gap*,action,gap,exit)";
    // Of each run of gaps the lowest stays; it stretches only when a gap of its own run did.
    QTest::newRow("stretch stays in its run") << "branch(gap*,gap,action,gap,gap,exit)" << "branch(gap*,action,gap,exit)";
    QTest::newRow("stretch from the middle of a run") << "branch(gap,gap*,gap,action,gap)" << "branch(gap*,action,gap)";
    QTest::newRow("stretch stays in its run, many merges")
        << "branch(gap,gap,gap,gap,gap*,gap,action,gap,gap,gap,gap,gap,exit)" << "branch(gap*,action,gap,exit)";
    // The columns share the rows of one table, but the first shrinks from five cells to four while
    // the second keeps its six. Taking out a whole row would also cost the neighbour a cell.
    QTest::newRow("gaps merge beside a longer column")
        << "fork(gap,gap,action,gap*,join|gap*,action,gap,action,gap,join)"
        << "fork(gap,action,gap*,join|gap*,action,gap,action,gap,join)";
    QTest::newRow("many merges beside a longer column")
        << "fork(gap,gap,gap,gap,gap,gap,gap,gap,gap,gap,action,gap*,join|gap*,action,gap,action,gap,join)"
        << "fork(gap,action,gap*,join|gap*,action,gap,action,gap,join)";
    QTest::newRow("many connectors") << "entry(branch|branch|branch|branch|branch|branch|branch|branch|branch|branch|branch)"
        << "entry(branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch"
           "|conn|branch|conn|branch)";
    // Twelve branches need eleven connectors; two are there already, at the first and the last
    // border, so nine are added between them.
    QTest::newRow("connectors only where missing, many")
        << "entry(branch|conn|branch|branch|branch|branch|branch|branch|branch|branch|branch|branch|conn|branch)"
        << "entry(branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch|conn|branch"
           "|conn|branch|conn|branch|conn|branch)";
}

void tst_algnormalize::repairs()
{
    QFETCH(QString, tree);
    QFETCH(QString, expected);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QStandardItem* top = place(model, tree);
    QVERIFY(top);
    model.normalize(top);
    QCOMPARE(diagram::shape(top), expected);
}

// An item without children gives normalize() nothing to put in order: the gap gets no link and no
// softReset goes out. Null has to be accepted as well. The call on the entry then works down to
// the branch, where the gap is linked to the exit.
void tst_algnormalize::childlessItem()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QStandardItem* top = place(model, "entry(branch(gap*,exit))");
    auto* gap = static_cast<cAlgItem*>(model.itemsOfKind(GAP).first());
    QSignalSpy reset(&model, &cAlgModel::softReset);
    model.normalize(gap);
    QVERIFY(gap->connPoint(1).links.isEmpty());
    QCOMPARE(reset.count(), 0);
    model.normalize(nullptr);
    model.normalize(top);
    QCOMPARE(gap->connPoint(1).links.size(), 1); // from its parent's run
}

// links() casts the mode to cAlgModel::Mode. The order of the links within a row does not matter,
// because both lists are sorted before they are compared.
void tst_algnormalize::links_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("new algorithm") << 1 << "entry(branch(gap*,address)|conn|branch(gap*,exit))"
        << QStringList{"entry#0.0>branch#0.0", "branch#0.0>conn#0.2", "conn#0.1>branch#1.0", "branch#0.1>gap#0.0",
                       "gap#0.1>address#0.0", "branch#1.1>gap#1.0", "gap#1.1>exit#0.0", "address#0.1>branch#0.0"};
    // Both branches end in an address here, yet in this mode no link starts from an address.
    QTest::newRow("variable panel: no return line") << 2 << "entry(branch(gap*,address)|conn|branch(gap*,address))"
        << QStringList{"entry#0.0>branch#0.0", "branch#0.0>conn#0.2", "conn#0.1>branch#1.0", "branch#0.1>gap#0.0",
                       "gap#0.1>address#0.0", "branch#1.1>gap#1.0", "gap#1.1>address#1.0"};
    // With two addresses the return line is a chain: the right address leads to the left one
    // (address#1.1>address#0.1), and that one leads to the first branch.
    QTest::newRow("return line over three branches") << 1
        << "entry(branch(gap*,address)|conn|branch(gap*,address)|conn|branch(gap*,exit))"
        << QStringList{"entry#0.0>branch#0.0", "branch#0.0>conn#0.2", "conn#0.1>branch#1.0", "branch#1.0>conn#1.2",
                       "conn#1.1>branch#2.0", "branch#0.1>gap#0.0", "gap#0.1>address#0.0", "branch#1.1>gap#1.0",
                       "gap#1.1>address#1.0", "branch#2.1>gap#2.0", "gap#2.1>exit#0.0", "address#1.1>address#0.1",
                       "address#0.1>branch#0.0"};
    // Numbers follow the depth-first walk, so the switch inside the first branch owns conn#0 and
    // the connector between the branches is conn#1. What follows a loop hangs on its loopend
    // (loopend#0.1>gap#2.0), not on the loop. Where columns meet again, the right join leads to
    // the left one, which leads on: join#1.2>join#0.3, then join#0.1>gap#5.0.
    QTest::newRow("loop, fork and switch") << 1
        << "entry(branch(gap,loop(gap,loopend),gap,fork(gap*,join|gap*,join),gap,switch(case(gap*,join)|conn|"
           "case(gap*,join)),gap*,address)|conn|branch(gap*,exit))"
        << QStringList{"entry#0.0>branch#0.0", "branch#0.0>conn#1.2", "conn#1.1>branch#1.0", "address#0.1>branch#0.0",
                       "branch#0.1>gap#0.0", "gap#0.1>loop#0.0", "loopend#0.1>gap#2.0", "loop#0.1>gap#1.0",
                       "gap#1.1>loopend#0.0", "gap#2.1>fork#0.0", "fork#0.1>gap#3.0", "fork#0.2>gap#4.0",
                       "join#1.2>join#0.3", "join#0.1>gap#5.0", "gap#3.1>join#0.0", "gap#4.1>join#1.0",
                       "gap#5.1>switch#0.0", "switch#0.1>case#0.0", "join#2.1>gap#8.0", "case#0.0>conn#0.2",
                       "conn#0.1>case#1.0", "join#3.2>join#2.3", "case#0.1>gap#6.0", "gap#6.1>join#2.0",
                       "case#1.1>gap#7.0", "gap#7.1>join#3.0", "gap#8.1>address#0.0", "branch#1.1>gap#9.0",
                       "gap#9.1>exit#0.0"};
    QTest::newRow("grounded fork") << 1
        << "entry(branch(gap,fork!(gap*,address|gap*,address))|conn|branch(gap*,exit))"
        << QStringList{"entry#0.0>branch#0.0", "branch#0.0>conn#0.2", "conn#0.1>branch#1.0", "branch#0.1>gap#0.0",
                       "gap#0.1>fork#0.0", "fork#0.1>gap#1.0", "fork#0.2>gap#2.0", "gap#1.1>address#0.0",
                       "gap#2.1>address#1.0", "branch#1.1>gap#3.0", "gap#3.1>exit#0.0", "address#1.1>address#0.1",
                       "address#0.1>branch#0.0"};
}

void tst_algnormalize::links()
{
    QFETCH(int, mode);
    QFETCH(QString, tree);
    QFETCH(QStringList, expected);
    cAlgModel model{cAlgModel::Mode(mode)};
    QVERIFY(place(model, tree));
    model.normalizeAll();
    expected.sort();
    QCOMPARE(linkList(model), expected);
    // A second run adds nothing.
    model.normalizeAll();
    QCOMPARE(linkList(model), expected);
}

// After an edit the links are those of the new tree only: a link to an item that is no longer next
// to its source would be drawn as a stray line.
void tst_algnormalize::linksFollowEdits_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("edit");
    const QString fork = "entry(branch\"Ветвь 1\"(gap,action,gap,fork(gap*,join|gap,action,gap*,join),gap,action,gap*,address"
                         "\"Ветвь 2\")|conn|branch\"Ветвь 2\"(gap*,exit))";
    const QString grounded = "entry(branch\"Ветвь 1\"(gap,fork!(gap,action,gap*,address\"Ветвь 2\"|gap*,address\"Ветвь 2\"))"
                             "|conn|branch\"Ветвь 2\"(gap*,exit))";
    const QString cases = "entry(branch\"Ветвь 1\"(gap,switch(case(gap*,join)|conn|case(gap,action,gap*,join)),gap*,address"
                          "\"Ветвь 2\")|conn|branch\"Ветвь 2\"(gap*,exit))";
    // Removing branch 2 takes away the target of the address in branch 1. Removing branch 3 takes
    // away the target of both addresses in branch 2 and the one exit of the diagram.
    const QString three = "entry(branch\"Ветвь 1\"(gap,action,gap*,address\"Ветвь 2\")|conn|branch\"Ветвь 2\"(gap,fork!(gap*,"
                          "address\"Ветвь 3\"|gap*,address\"Ветвь 3\"))|conn|branch\"Ветвь 3\"(gap,action,gap*,exit))";
    QTest::newRow("castle a fork") << fork << "castle";
    QTest::newRow("castle a fork twice") << fork << "castle twice";
    QTest::newRow("insert a case") << cases << "insert case";
    QTest::newRow("ground a fork") << fork << "ground";
    QTest::newRow("unground a fork") << grounded << "unground";
    QTest::newRow("ground and unground") << fork << "ground, unground";
    QTest::newRow("remove the middle branch") << three << "remove branch 2";
    QTest::newRow("remove the last branch") << three << "remove branch 3";
    QTest::newRow("add a branch at the end") << three << "add branch";
    QTest::newRow("remove an action after a fork") << fork << "remove last action";
}

void tst_algnormalize::linksFollowEdits()
{
    QFETCH(QString, tree);
    QFETCH(QString, edit);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, tree));
    QCOMPARE(diagram::linkFaults(model), QStringList());
    // Both lists are taken before the edit. The double castle and the ground pair use the same
    // fork pointer twice, so they rely on the first call keeping that item alive.
    const auto forks = model.itemsOfKind(FORK);
    const auto branches = model.itemsOfKind(BRANCH);
    if (edit == "castle") {
        model.castle(forks.first());
    } else if (edit == "castle twice") {
        model.castle(forks.first());
        model.castle(forks.first());
    } else if (edit == "insert case") {
        QVERIFY(model.insertCase(model.itemsOfKind(CONNECTOR).first())); // the switch's connector comes first
    } else if (edit == "ground") {
        model.setGrounded(forks.first(), true);
        QVERIFY(isGrounded(forks.first()));
    } else if (edit == "unground") {
        model.setGrounded(forks.first(), false);
        QVERIFY(!isGrounded(forks.first()));
    } else if (edit == "ground, unground") {
        model.setGrounded(forks.first(), true);
        QCOMPARE(diagram::linkFaults(model), QStringList());
        model.setGrounded(forks.first(), false);
        QVERIFY(!isGrounded(forks.first()));
    } else if (edit == "remove branch 2") {
        model.removeElement(branches.at(1));
        QCOMPARE(model.itemsOfKind(BRANCH).size(), 2);
    } else if (edit == "remove branch 3") {
        model.removeElement(branches.at(2));
        QCOMPARE(model.itemsOfKind(BRANCH).size(), 2);
    } else if (edit == "add branch") {
        QVERIFY(model.addBranch(branches.last()));
    } else if (edit == "remove last action") {
        // In depth-first order the last action is the one under the fork, since the second branch
        // has none.
        model.removeElement(model.itemsOfKind(ACTION).last());
    } else {
        // Without this a misspelt edit name in a row would pass with no edit made at all.
        QFAIL("unknown edit");
    }
    QCOMPARE(diagram::faults(model), QStringList());
    QCOMPARE(diagram::linkFaults(model), QStringList());
}

// Follows the tie between an address and the branch it names from both ends: a renamed branch
// carries its addresses along, and an address given another text is tied to the branch of that
// name, or to none.
void tst_algnormalize::renaming()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, "entry(branch\"Ветвь 1\"(gap,fork!(gap*,address\"Ветвь 2\"|gap*,address\"Ветвь 2\"))"
                                  "|conn|branch\"Ветвь 2\"(gap,action,gap*,exit))"));
    const auto addresses = model.itemsOfKind(ADDRESS);
    QCOMPARE(addresses.size(), 2);
    QStandardItem* second = model.itemsOfKind(BRANCH).at(1);
    second->setText(QStringLiteral("Выборка"));
    for (const cAlgItem* address : addresses) {
        QCOMPARE(address->text(), QStringLiteral("Выборка"));
        QCOMPARE(address->toolTip(), QStringLiteral("Выборка"));
        QCOMPARE(address->data(TargetValidRole), QVariant(true));
    }
    // No branch has this text, so the address turns invalid and also leaves the map that
    // addresses() returns.
    addresses.at(0)->setText(QStringLiteral("Нет такой"));
    QCOMPARE(addresses.at(0)->data(TargetValidRole), QVariant(false));
    QVERIFY(!model.addresses().contains(QPersistentModelIndex(addresses.at(0)->index())));
    addresses.at(0)->setText(QStringLiteral("Ветвь 1"));
    QCOMPARE(addresses.at(0)->data(TargetValidRole), QVariant(true));
    QCOMPARE(model.addresses().value(QPersistentModelIndex(addresses.at(0)->index())),
             QPersistentModelIndex(model.itemsOfKind(BRANCH).at(0)->index()));
    // Renaming the other branch now leaves that address alone.
    second->setText(QStringLiteral("Ветвь 9"));
    QCOMPARE(addresses.at(0)->text(), QStringLiteral("Ветвь 1"));
    QCOMPARE(addresses.at(1)->text(), QStringLiteral("Ветвь 9"));
}

void tst_algnormalize::anyRoleChangeResets()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    // The spy is made after makeNewAlgorithm(), so signals from building are not counted. Its
    // count adds up over the test, 1 and then 2. QStandardItem announces nothing when the new
    // value equals the stored one, so both values must be new to their item.
    QSignalSpy reset(&model, &cAlgModel::softReset);
    model.itemsOfKind(GAP).first()->setData(false, ResizableRole);
    QCOMPARE(reset.count(), 1);
    model.itemsOfKind(EXIT).first()->setData(QStringLiteral("x"), CodeRole);
    QCOMPARE(reset.count(), 2);
}

QTEST_MAIN(tst_algnormalize)
#include "tst_algnormalize.moc"
