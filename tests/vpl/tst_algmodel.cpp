/*
 * Runs edits of cAlgModel on diagrams written as short texts and checks what comes out. Usually
 * start() builds the diagram, find() picks an element by kind and number, one or more edits
 * follow, and diagram::shape() turns the model back into text for comparison, with
 * diagram::faults() and the model's signals as further checks. Tables hold the single edits, the
 * refused ones and the edit sequences. The later tests cover signal order, naming, surviving
 * indexes, repairs after inserts in random diagrams and the record of touched subtrees.
 */
#include "vpl/algTree.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/diagramInvariants.h"
#include "support/diagramRandomEditor.h"
#include "support/diagramNotation.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vpl;

namespace {

// Records the elements announced by created().
struct CreatedSpy
{
    // The connection captures this and has no context object, so it lasts as long as the model.
    // The spy must therefore stay where it was built and be alive whenever the model emits
    // created().
    explicit CreatedSpy(cAlgModel& model)
    {
        QObject::connect(&model, &cAlgModel::created, [this](const cAlgItem* item) { items << item; });
    }
    int count() const { return items.size(); }
    QList<const cAlgItem*> items;
};

// Maps the words of the diagram texts to element kinds. The tables use them in targets such as
// "conn:0" and in the column for the element made.
const QHash<QString, int> kinds{{"entry", ENTRY}, {"exit", EXIT}, {"branch", BRANCH}, {"address", ADDRESS},
                                {"gap", GAP}, {"conn", CONNECTOR}, {"action", ACTION}, {"fork", FORK},
                                {"join", JOIN}, {"loop", LOOP}, {"loopend", LOOP_END}, {"switch", SWITCH},
                                {"case", CASE}, {"insert", INSERTION}};

// "kind:n" names the n-th element of the kind in depth-first order; "" names nothing.
QStandardItem* find(const cAlgModel& model, const QString& target)
{
    // Counting starts at 0, so "gap:2" is the third gap. An empty target splits into one part and
    // gives nullptr, which the "null item" row relies on, and a number past the last element gives
    // nullptr too.
    const QStringList parts = target.split(':');
    if (parts.size() != 2)
        return nullptr;
    const auto items = model.itemsOfKind(kinds.value(parts.at(0)));
    const int n = parts.at(1).toInt();
    return n < items.size() ? items.at(n) : nullptr;
}

// In the diagram texts, parentheses hold children, a comma goes one row down, a bar starts the
// next column and quotes hold an element's text. An exclamation mark means a grounded fork, and a
// star marks the gap that stretches.
const QString newAlgorithm = QStringLiteral("new");
// The first branch goes on to the second, which exits: a fresh diagram runs to its end.
const QString twoBranches = QStringLiteral(
    "entry\"Вход\"(branch\"Ветвь 1\"(gap*,address\"Ветвь 2\")|conn|branch\"Ветвь 2\"(gap*,exit\"Выход\"))");

void start(cAlgModel& model, const QString& diagram)
{
    // On a failed build QVERIFY2 records the failure and returns from this helper alone, so the
    // calling test goes on to its next line.
    if (diagram == newAlgorithm)
        model.makeNewAlgorithm();
    else
        QVERIFY2(diagram::build(model, diagram), qPrintable(diagram));
}

// Where an item stands: its row and column in each ancestor, from the top.
QString pathOf(const QModelIndex& index)
{
    QStringList cells;
    // Walks from the item up to the top and puts each step in front. In a fresh diagram the exit
    // is "0.0/0.2/1.0": the entry, then the branch in column 2, then row 1 of that branch. An
    // invalid index gives an empty path.
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        cells.prepend(QStringLiteral("%1.%2").arg(i.row()).arg(i.column()));
    return cells.join(QLatin1Char('/'));
}

// Every link and every address of the diagram, with targets by place: what a repair leaves.
QStringList linksAndAddresses(const cAlgModel& model)
{
    QStringList lines;
    for (QStandardItem* item : diagram::allItems(model)) {
        // An item of another class gives null here, and the loop condition then skips it.
        const auto* element = dynamic_cast<const cAlgItem*>(item);
        for (int i = 0; element && i < element->connPointCount(); ++i) {
            const ConnPoint point = element->connPoint(i);
            // Targets are written by their place, not by their pointer, so lists taken before and
            // after a repair can be compared as text.
            for (auto link = point.links.cbegin(); link != point.links.cend(); ++link)
                lines << QStringLiteral("%1 #%2 -> %3 side %4").arg(pathOf(item->index())).arg(i)
                             .arg(pathOf(link.key()->index())).arg(int(link.value()));
        }
    }
    const auto addresses = model.addresses();
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it)
        lines << QStringLiteral("address %1 -> %2").arg(pathOf(it.key())).arg(pathOf(it.value()));
    // The flag is listed apart from the address map, so an address is covered here even when the
    // map has no target for it.
    for (const cAlgItem* address : model.itemsOfKind(ADDRESS))
        lines << QStringLiteral("valid %1 %2").arg(pathOf(address->index()))
                     .arg(address->data(TargetValidRole).toBool());
    // Links and addresses are kept by pointer or index, whose order says nothing about the
    // diagram. Sorting makes two lists equal whenever their contents are.
    lines.sort();
    return lines;
}

} // namespace

// Each test builds its own models, so tests and table rows can run alone and in any order. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
class tst_algmodel : public QObject
{
    Q_OBJECT
private slots:
    void newDiagram();
    void newDiagramOtherCounts();
    void operations_data();
    void operations();
    void refusedOperations_data();
    void refusedOperations();
    void groundedForkEdits_data();
    void groundedForkEdits();
    void canGround_data();
    void canGround();
    void castleTwice();
    void clearingVariablePanel();
    void removeSubtreeAnnounces();
    void names();
    void untouchedIndexesSurvive();
    void insertRepairsAsTheWholeDiagram();
    void touchedSubtrees_data();
    void touchedSubtrees();
};

void tst_algmodel::newDiagram()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    CreatedSpy created(model);
    QSignalSpy reset(&model, &cAlgModel::softReset);
    model.makeNewAlgorithm();
    QCOMPARE(diagram::shape(model, true), twoBranches);
    // One announcement covers the whole new diagram: created() names the entry, not the branches,
    // gaps and ends made with it.
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.items.at(0), model.item(0, 0));
    // The number of resets is left open; what counts is that listeners hear of the change at least
    // once.
    QVERIFY(reset.count() >= 1);
    const auto branches = model.itemsOfKind(BRANCH);
    QCOMPARE(branches.size(), 2);
    for (const cAlgItem* branch : branches) {
        QCOMPARE(branch->data(GroundedRole), QVariant(true));
        QCOMPARE(branch->toolTip(), branch->text());
    }
    QCOMPARE(model.item(0, 0)->toolTip(), QStringLiteral("Вход"));
    const cAlgItem* address = model.itemsOfKind(ADDRESS).value(0);
    // addresses() maps the index of an address to the index of the branch it leads to, here from
    // the first branch to the second, matching the text "Ветвь 2".
    QCOMPARE(model.addresses().value(QPersistentModelIndex(address->index())),
             QPersistentModelIndex(branches.at(1)->index()));
    QCOMPARE(address->data(TargetValidRole), QVariant(true));
    QVERIFY(diagram::faults(model).isEmpty());
}

void tst_algmodel::newDiagramOtherCounts()
{
    cAlgModel panel(cAlgModel::Mode::Variables);
    // In this mode the count does not decide the result: 6 still gives a single group. Its address
    // names the group itself, as there is no next branch to go to.
    panel.newAlgorithm(6);
    QCOMPARE(diagram::shape(panel, true),
             QStringLiteral("entry\"Переменные\"(branch\"Локальные\"(gap*,address\"Локальные\"))"));
    // Category 4 is the one that categoryLabel() shows as "Локальные", so the text and the stored
    // category agree.
    QCOMPARE(panel.itemsOfKind(BRANCH).value(0)->data(CategoryRole), QVariant(4));
    QVERIFY(!panel.itemsOfKind(ADDRESS).value(0)->isEditable());

    cAlgModel algorithm(cAlgModel::Mode::Algorithm);
    // With no branches the entry stands alone. The next call on the same model replaces the
    // diagram instead of adding to it: 3 branches with 2 connectors between them, of which the
    // last ends in the exit and the others in addresses.
    algorithm.newAlgorithm(0);
    QCOMPARE(diagram::shape(algorithm), QStringLiteral("entry"));
    algorithm.newAlgorithm(3);
    QCOMPARE(diagram::shape(algorithm),
             QStringLiteral("entry(branch(gap*,address)|conn|branch(gap*,address)|conn|branch(gap*,exit))"));
}

void tst_algmodel::operations_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("diagram");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("made");     // kind of the element returned and announced by created, or ""
    QTest::addColumn<QString>("expected"); // texts shown for branches and addresses when they matter

    // The tail shared by most rows: the connector, the last branch and the parenthesis that closes
    // the entry. Rows using it must leave the entry open and end their own part with a bar.
    const QString b2 = "conn|branch(gap*,exit))";
    // One gap turns into gap, action, gap*. Elements in a column always have gaps between them,
    // and the stretch ends up in the lowest gap.
    QTest::newRow("action below the stretching gap") << 1 << newAlgorithm << "insertAction" << "gap:0" << "action"
        << "entry(branch(gap,action,gap*,address)|" + b2;
    // Here the chosen gap does not stretch, so the new gap below the action is plain too, and the
    // gap* further down keeps the stretch.
    QTest::newRow("action below a plain gap") << 1 << "entry(branch(gap,action,gap*,address)|" + b2 << "insertAction"
        << "gap:0" << "action" << "entry(branch(gap,action,gap,action,gap*,address)|" + b2;
    QTest::newRow("insertion") << 1 << newAlgorithm << "addInsertion" << "gap:0" << "insert"
        << "entry(branch(gap,insert,gap*,address)|" + b2;
    // A fork arrives complete, with two columns that each hold a stretching gap and a join. The
    // loop below brings its own end, and the switch two cases with a connector between them.
    QTest::newRow("fork") << 1 << newAlgorithm << "insertFork" << "gap:0" << "fork"
        << "entry(branch(gap,fork(gap*,join|gap*,join),gap*,address)|" + b2;
    QTest::newRow("loop") << 1 << newAlgorithm << "insertLoop" << "gap:0" << "loop"
        << "entry(branch(gap,loop(gap,loopend),gap*,address)|" + b2;
    QTest::newRow("switch") << 1 << newAlgorithm << "insertSwitch" << "gap:0" << "switch"
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap*,join)),gap*,address)|" + b2;
    // Depth-first order counts the branch's gap as 0, the one in the fork's first column as 1 and
    // the one in its second column as 2, so the action must land in the second column.
    QTest::newRow("action inside a fork column") << 1
        << "entry(branch(gap,fork(gap*,join|gap*,join),gap*,address)|" + b2 << "insertAction" << "gap:2" << "action"
        << "entry(branch(gap,fork(gap*,join|gap,action,gap*,join),gap*,address)|" + b2;
    // The switch's connector comes before the one between the branches in depth-first order, so
    // conn:0 is the one inside the switch.
    QTest::newRow("case after a switch connector") << 1
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap*,join)),gap*,address)|" + b2 << "insertCase"
        << "conn:0" << "case"
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap*,join)|conn|case(gap*,join)),gap*,address)|" + b2;
    // The new branch takes the free name "Ветвь 3" and addresses the branch after it. The address
    // of the first branch keeps its target "Ветвь 2", although that is no longer its neighbour.
    QTest::newRow("branch after the connector") << 1 << newAlgorithm << "addBranch" << "conn:0" << "branch"
        << "entry\"Вход\"(branch\"Ветвь 1\"(gap*,address\"Ветвь 2\")|conn|branch\"Ветвь 3\"(gap*,address\"Ветвь 2\")"
           "|conn|branch\"Ветвь 2\"(gap*,exit\"Выход\"))";
    QTest::newRow("branch after a branch") << 1 << newAlgorithm << "addBranch" << "branch:0" << "branch"
        << "entry\"Вход\"(branch\"Ветвь 1\"(gap*,address\"Ветвь 2\")|conn|branch\"Ветвь 3\"(gap*,address\"Ветвь 2\")"
           "|conn|branch\"Ветвь 2\"(gap*,exit\"Выход\"))";
    // The exit belongs to the last branch, so it moves to the new one, and the former last branch
    // gets an address to the new branch in its place.
    QTest::newRow("branch after the last branch takes the exit") << 1 << newAlgorithm << "addBranch" << "branch:1"
        << "branch"
        << "entry\"Вход\"(branch\"Ветвь 1\"(gap*,address\"Ветвь 2\")|conn|branch\"Ветвь 2\"(gap*,address\"Ветвь 3\")"
           "|conn|branch\"Ветвь 3\"(gap*,exit\"Выход\"))";
    // Groups of a panel have no exit and no order of execution: the new group addresses itself,
    // and the older one is left as it was.
    QTest::newRow("group after the last group") << 2 << newAlgorithm << "addBranch" << "branch:0" << "branch"
        << "entry\"Переменные\"(branch\"Локальные\"(gap*,address\"Локальные\")|conn"
           "|branch\"Переменные 1\"(gap*,address\"Переменные 1\"))";
    QTest::newRow("castling") << 1 << "entry(branch(gap,fork(gap*,join|gap,action,gap*,join),gap*,address)|" + b2
        << "castle" << "fork:0" << ""
        << "entry(branch(gap,fork(gap,action,gap*,join|gap*,join),gap*,address)|" + b2;

    // Grounding moves the rest of the branch into the first column. The fork's gap* and join give
    // way to gap, action, gap*, address "A" from below the fork, and the join of the second column
    // becomes an address to "B".
    const QString middle = "entry(branch\"A\"(gap,action,gap,fork(gap*,join|gap*,join),gap,action,gap*,address\"A\")"
                           "|conn|branch\"B\"(gap*,exit\"Выход\"))";
    const QString grounded = "entry(branch\"A\"(gap,action,gap,fork!(gap,action,gap*,address\"A\"|gap*,address\"B\"))"
                             "|conn|branch\"B\"(gap*,exit\"Выход\"))";
    QTest::newRow("grounding in the middle of a branch") << 1 << middle << "ground" << "fork:0" << "" << grounded;
    // Not a mirror of grounding: only the branch's end comes back out. The action that grounding
    // moved in stays in the first column, so the result differs from the diagram in "middle".
    QTest::newRow("ungrounding it again") << 1 << grounded << "unground" << "fork:0" << ""
        << "entry(branch\"A\"(gap,action,gap,fork(gap,action,gap*,join|gap*,join),gap*,address\"A\")"
           "|conn|branch\"B\"(gap*,exit\"Выход\"))";

    // An element leaves together with one of the two gaps around it. Of gap, action, gap* the
    // lower one stays, so the column keeps its stretching gap.
    QTest::newRow("remove action keeps the gap below") << 1 << "entry(branch(gap,action,gap*,address)|" + b2
        << "remove" << "action:0" << "" << "entry(branch(gap*,address)|" + b2;
    // The loop's end stands for the loop: removing it takes the loop and the action inside it.
    QTest::newRow("remove a loop through its end") << 1
        << "entry(branch(gap,action,gap,loop(gap,action,gap,loopend),gap*,address)|" + b2 << "remove" << "loopend:0"
        << "" << "entry(branch(gap,action,gap*,address)|" + b2;
    // The end of branch "A" lies inside the fork, so it has to be saved before the fork goes. The
    // action in the same column is removed with the fork.
    QTest::newRow("remove a grounded fork") << 1 << grounded << "remove" << "fork:0" << ""
        << "entry(branch\"A\"(gap,action,gap*,address\"A\")|conn|branch\"B\"(gap*,exit\"Выход\"))";
    QTest::newRow("remove a case of three") << 1
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap,action,gap*,join)|conn|case(gap*,join)),gap*,address)|"
           + b2 << "remove" << "case:2" << ""
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap,action,gap*,join)),gap*,address)|" + b2;
    // A case goes with one connector, so that none is left at the edge: the last case takes the
    // one before it, the first case the one after it.
    QTest::newRow("remove the first case of three") << 1
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap,action,gap*,join)|conn|case(gap*,join)),gap*,address)|"
           + b2 << "remove" << "case:0" << ""
        << "entry(branch(gap,switch(case(gap,action,gap*,join)|conn|case(gap*,join)),gap*,address)|" + b2;
    // Removing "C" makes "B" the last branch, and a fork in the last branch cannot stay grounded.
    // It is ungrounded, its addresses turn into joins, and the branch gets the exit.
    const QString three = "entry(branch\"A\"(gap*,address\"A\")|conn|branch\"B\"(gap,fork!(gap*,address\"B\"|gap*,"
                          "address\"C\"))|conn|branch\"C\"(gap*,exit\"Выход\"))";
    QTest::newRow("remove the last branch of three") << 1 << three << "remove" << "branch:2" << ""
        << "entry(branch\"A\"(gap*,address\"A\")|conn|branch\"B\"(gap,fork(gap*,join|gap*,join),gap*,exit\"Выход\"))";
    QTest::newRow("remove a middle branch of three") << 1 << three << "remove" << "branch:1" << ""
        << "entry(branch\"A\"(gap*,address\"A\")|conn|branch\"C\"(gap*,exit\"Выход\"))";
    // A panel may shrink to one group, whereas removing one of two branches of an algorithm is
    // refused.
    QTest::newRow("remove a group") << 2
        << "entry(branch\"X\"(gap*,address\"X\")|conn|branch\"Y\"(gap*,address\"Y\"))" << "remove" << "branch:0" << ""
        << "entry(branch\"Y\"(gap*,address\"Y\"))";
}

void tst_algmodel::operations()
{
    QFETCH(int, mode);
    QFETCH(QString, diagram);
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(QString, made);
    QFETCH(QString, expected);
    // The braces matter: with parentheses this line would declare a function named model.
    cAlgModel model{cAlgModel::Mode(mode)};
    start(model, diagram);
    QStandardItem* item = find(model, target);
    QVERIFY2(item, qPrintable(target));
    // Both spies are attached after start(), so the signals of building the diagram are not
    // counted.
    CreatedSpy created(model);
    QSignalSpy reset(&model, &cAlgModel::softReset);

    cAlgItem* result = nullptr;
    if (operation == "insertAction") result = model.insertAction(item);
    else if (operation == "addInsertion") result = model.addInsertion(item);
    else if (operation == "insertFork") result = model.insertFork(item);
    else if (operation == "insertLoop") result = model.insertLoop(item);
    else if (operation == "insertSwitch") result = model.insertSwitch(item);
    else if (operation == "insertCase") result = model.insertCase(item);
    else if (operation == "addBranch") result = model.addBranch(item);
    else if (operation == "castle") model.castle(item);
    else if (operation == "ground") model.setGrounded(item, true);
    else if (operation == "unground") model.setGrounded(item, false);
    else if (operation == "remove") model.removeElement(item);
    else QFAIL("unknown operation");

    // Texts are compared only if the expected diagram contains a quote. Rows without quotes check
    // structure alone and need not spell out names.
    QCOMPARE(diagram::shape(model, expected.contains('"')), expected);
    QVERIFY(reset.count() >= 1);
    if (made.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(created.count(), 0);
    } else {
        QVERIFY(result);
        QCOMPARE(result->type(), kinds.value(made));
        QVERIFY(created.count() >= 1);
        // Of the elements announced, the last must be the one returned.
        QCOMPARE(created.items.last(), result);
    }
    const QStringList faults = diagram::faults(model);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // An address is valid exactly when its text is the name of an existing branch, so an edit that
    // adds or removes branches has to refresh the flags.
    for (const cAlgItem* address : model.itemsOfKind(ADDRESS))
        QCOMPARE(address->data(TargetValidRole), QVariant(model.branchNames().contains(address->text())));
}

// The targets count through the one diagram built in refusedOperations(): fork:0 is the plain
// fork, fork:1 the grounded one, and conn:0 the connector inside the switch.
void tst_algmodel::refusedOperations_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::newRow("remove one of two branches") << 1 << "remove" << "branch:1";
    QTest::newRow("remove a case of two") << 1 << "remove" << "case:0";
    QTest::newRow("remove the entry") << 1 << "remove" << "entry:0";
    QTest::newRow("remove a gap") << 1 << "remove" << "gap:0";
    QTest::newRow("remove the exit") << 1 << "remove" << "exit:0";
    QTest::newRow("action at an action") << 1 << "insertAction" << "action:0";
    QTest::newRow("fork at a connector") << 1 << "insertFork" << "conn:0";
    QTest::newRow("case at a gap") << 1 << "insertCase" << "gap:0";
    QTest::newRow("branch at a gap") << 1 << "addBranch" << "gap:0";
    // A connector between cases has the same kind as one between branches, so addBranch() has to
    // look at where it stands and not just at its kind.
    QTest::newRow("branch at a switch connector") << 1 << "addBranch" << "conn:0";
    QTest::newRow("castle an action") << 1 << "castle" << "action:0";
    QTest::newRow("ground a grounded fork") << 1 << "ground" << "fork:1";
    QTest::newRow("unground an ungrounded fork") << 1 << "unground" << "fork:0";
    QTest::newRow("ground an action") << 1 << "ground" << "action:0";
    QTest::newRow("null item") << 1 << "remove" << "";
}

void tst_algmodel::refusedOperations()
{
    QFETCH(int, mode);
    QFETCH(QString, operation);
    QFETCH(QString, target);
    cAlgModel model{cAlgModel::Mode(mode)};
    // One diagram holds a target for each refusal. The grounded fork comes last in its branch
    // because the branch ends inside it, in the addresses.
    start(model, "entry(branch(gap,action,gap,fork(gap*,join|gap*,join),gap,switch(case(gap*,join)|conn|case(gap*,join)),"
                 "gap,fork!(gap*,address|gap*,address))|conn|branch(gap*,exit))");
    const QString before = diagram::shape(model);
    QStandardItem* item = find(model, target);
    QSignalSpy reset(&model, &cAlgModel::softReset);
    CreatedSpy created(model);
    cAlgItem* result = nullptr;
    if (operation == "remove") model.removeElement(item);
    else if (operation == "insertAction") result = model.insertAction(item);
    else if (operation == "insertFork") result = model.insertFork(item);
    else if (operation == "insertCase") result = model.insertCase(item);
    else if (operation == "addBranch") result = model.addBranch(item);
    else if (operation == "castle") model.castle(item);
    else if (operation == "ground") model.setGrounded(item, true);
    else if (operation == "unground") model.setGrounded(item, false);
    // A refusal leaves no trace: no element, no change and neither signal, so listeners do not
    // redraw or select anything for it.
    QVERIFY(!result);
    QCOMPARE(diagram::shape(model), before);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(created.count(), 0);
}

// Sequences of edits on grounded forks: what grounding moved in is followed through castling,
// and removing a fork takes everything it holds except the end of its branch.
void tst_algmodel::groundedForkEdits_data()
{
    QTest::addColumn<QString>("diagram");
    QTest::addColumn<QStringList>("steps"); // "operation target", applied in turn
    QTest::addColumn<QString>("expected");

    const QString b = "|conn|branch\"B\"(gap*,exit\"Выход\"))";
    const QString grounded = "entry(branch\"A\"(gap,action,gap,fork!(gap,action,gap*,address\"A\"|gap*,address\"B\"))" + b;
    const QString ungrounded = "entry(branch\"A\"(gap,action,gap,fork(gap,action,gap*,join|gap*,join),gap*,address\"A\")" + b;
    // After castling, address "A" lies in the second column. Ungrounding must take the branch's
    // end from there; taking the first column's end would leave the branch with address "B".
    QTest::newRow("castle, unground: the branch keeps its own end") << grounded
        << QStringList{"castle fork:0", "unground fork:0"}
        << "entry(branch\"A\"(gap,action,gap,fork(gap*,join|gap,action,gap*,join),gap*,address\"A\")" + b;
    QTest::newRow("castle twice, unground") << grounded
        << QStringList{"castle fork:0", "castle fork:0", "unground fork:0"} << ungrounded;
    QTest::newRow("castle, remove") << grounded << QStringList{"castle fork:0", "remove fork:0"}
        << "entry(branch\"A\"(gap,action,gap*,address\"A\")" + b;
    // The final castling puts the action back into the first column, and the end "A" must be found
    // again after two groundings, so the diagram returns to the ungrounded form.
    QTest::newRow("castle, unground, ground, castle, unground") << grounded
        << QStringList{"castle fork:0", "unground fork:0", "ground fork:0", "castle fork:0", "unground fork:0"}
        << ungrounded;
    QTest::newRow("castled before grounding, then ungrounded") << ungrounded
        << QStringList{"castle fork:0", "ground fork:0", "unground fork:0"}
        << "entry(branch\"A\"(gap,action,gap,fork(gap*,join|gap,action,gap*,join),gap*,address\"A\")" + b;

    // The end of "A" sits two levels down, in the first column of the inner fork. Removing the
    // outer fork must reach it there, and removing the inner one must leave it as the end of the
    // outer fork's first column.
    const QString nested = "entry(branch\"A\"(gap,action,gap,fork!(gap,fork!(gap,action,gap*,address\"A\"|gap*,"
                           "address\"B\")|gap*,address\"B\"))" + b;
    QTest::newRow("remove a grounded fork holding a grounded fork") << nested << QStringList{"remove fork:0"}
        << "entry(branch\"A\"(gap,action,gap*,address\"A\")" + b;
    QTest::newRow("remove the inner grounded fork") << nested << QStringList{"remove fork:1"}
        << "entry(branch\"A\"(gap,action,gap,fork!(gap*,address\"A\"|gap*,address\"B\"))" + b;
    QTest::newRow("castle the outer fork, remove it") << nested << QStringList{"castle fork:0", "remove fork:0"}
        << "entry(branch\"A\"(gap,action,gap*,address\"A\")" + b;

    // The column that receives the rest does not depend on length. The first one takes gap,
    // action, gap*, address "A" although the second is longer, and the second keeps its two
    // actions.
    QTest::newRow("ground a fork whose second column is longer")
        << "entry(branch\"A\"(gap,fork(gap*,join|gap,action,gap,action,gap*,join),gap,action,gap*,address\"A\")" + b
        << QStringList{"ground fork:0"}
        << "entry(branch\"A\"(gap,fork!(gap,action,gap*,address\"A\"|gap,action,gap,action,gap*,address\"B\"))" + b;
    // The first column already holds two actions and receives a third from below the fork. The gap
    // before its join and the gap after the fork become one.
    QTest::newRow("ground a fork whose first column is longer")
        << "entry(branch\"A\"(gap,fork(gap,action,gap,action,gap*,join|gap*,join),gap,action,gap*,address\"A\")" + b
        << QStringList{"ground fork:0"}
        << "entry(branch\"A\"(gap,fork!(gap,action,gap,action,gap,action,gap*,address\"A\"|gap*,address\"B\"))" + b;
}

void tst_algmodel::groundedForkEdits()
{
    QFETCH(QString, diagram);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    start(model, diagram);
    for (const QString& step : steps) {
        const QStringList parts = step.split(' ');
        // Looked up anew for each step, because the steps before may have moved or removed
        // elements.
        QStandardItem* item = find(model, parts.at(1));
        QVERIFY2(item, qPrintable(step));
        if (parts.at(0) == "castle") model.castle(item);
        else if (parts.at(0) == "ground") model.setGrounded(item, true);
        else if (parts.at(0) == "unground") model.setGrounded(item, false);
        else if (parts.at(0) == "remove") model.removeElement(item);
        else QFAIL("unknown operation");
        // Checked after each step, so a failure names the step that broke the diagram and not just
        // the end result.
        const QStringList faults = diagram::faults(model);
        QVERIFY2(faults.isEmpty(), qPrintable(step + ": " + faults.join('\n')));
    }
    QCOMPARE(diagram::shape(model, true), expected);
    // Saved and read again, the diagram still knows where its branch's rest lies.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        model.save(out);
    }
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    QDataStream in(bytes);
    copy.load(in);
    // The text of a diagram does not tell which column holds the branch's end. Ungrounding depends
    // on it, so doing that to both models shows whether the loaded one kept it.
    for (cAlgModel* m : {&model, &copy}) {
        const auto forks = m->itemsOfKind(FORK);
        // Depth-first order lists an outer fork before the forks inside it, so going backwards
        // handles inner ones first.
        for (int i = forks.size() - 1; i >= 0; --i)
            if (isGrounded(forks.at(i)))
                m->setGrounded(forks.at(i), false);
    }
    QCOMPARE(diagram::shape(copy, true), diagram::shape(model, true));
}

void tst_algmodel::canGround_data()
{
    QTest::addColumn<QString>("diagram");
    QTest::addColumn<bool>("can");
    // A fork can be grounded only directly in a branch that is not the last. Each row puts this
    // fork in another place, and the last row nests it in a second fork.
    const QString fork = "fork(gap*,join|gap*,join)";
    const QString tail = "|conn|branch(gap*,exit))";
    QTest::newRow("directly in a branch") << "entry(branch(gap," + fork + ",gap*,address)" + tail << true;
    QTest::newRow("directly in the last branch") << "entry(branch(gap*,address)|conn|branch(gap," + fork + ",gap*,exit))"
                                                 << false;
    QTest::newRow("in a loop") << "entry(branch(gap,loop(gap," + fork + ",gap,loopend),gap*,address)" + tail << false;
    QTest::newRow("in a case") << "entry(branch(gap,switch(case(gap," + fork + ",gap*,join)|conn|case(gap*,join)),gap*,"
                                  "address)" + tail << false;
    QTest::newRow("in an ungrounded fork") << "entry(branch(gap,fork(gap," + fork + ",gap*,join|gap*,join),gap*,address)"
                                              + tail << false;
}

void tst_algmodel::canGround()
{
    QFETCH(QString, diagram);
    QFETCH(bool, can);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    start(model, diagram);
    const auto forks = model.itemsOfKind(FORK);
    // In the nested case the inner fork is the one in question, and depth-first order puts it
    // last.
    QCOMPARE(model.canGround(forks.last()), can);
    QVERIFY(!model.canGround(model.itemsOfKind(GAP).first()));
    QVERIFY(!model.canGround(nullptr));
}

void tst_algmodel::castleTwice()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    // The two columns differ on purpose: with equal ones, a castling would not show in the shape.
    start(model, "entry(branch(gap,fork(gap*,join|gap,action,gap*,join),gap*,address)|conn|branch(gap*,exit))");
    const QString before = diagram::shape(model);
    QStandardItem* fork = find(model, "fork:0");
    // yesColumn() follows the swap, from 0 to 1 and back, and gives -1 for anything that is not a
    // fork, null included.
    QCOMPARE(model.yesColumn(fork), 0);
    model.castle(fork);
    QCOMPARE(model.yesColumn(fork), 1);
    QVERIFY(diagram::shape(model) != before);
    model.castle(fork);
    QCOMPARE(model.yesColumn(fork), 0);
    QCOMPARE(diagram::shape(model), before);
    QCOMPARE(model.yesColumn(nullptr), -1);
    QCOMPARE(model.yesColumn(find(model, "gap:0")), -1);
}

void tst_algmodel::clearingVariablePanel()
{
    cAlgModel model(cAlgModel::Mode::Variables);
    model.makeNewAlgorithm();
    QStringList order;
    connect(&model, &cAlgModel::closeEverything, [&] { order << "close"; });
    connect(&model, &cAlgModel::modelCleared, [&] { order << "cleared"; });
    // The panel's only group can be removed, and then the whole model is emptied, entry included.
    // Listeners are told to close first and hear of the clearing afterwards.
    model.removeElement(find(model, "branch:0"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(order, (QStringList{"close", "cleared"}));
}

void tst_algmodel::removeSubtreeAnnounces()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    start(model, "entry(branch(gap,fork(gap*,join|gap,action,gap*,join),gap*,address)|conn|branch(gap*,exit))");
    QStandardItem* fork = find(model, "fork:0");
    QStringList announced;
    connect(&model, &cAlgModel::itemAboutToBeRemoved, [&](const QStandardItem* item) {
        announced << diagram::shape(item);
    });
    model.removeSubtree(fork);
    // Children are announced before their parent, column by column, and nothing has been taken out
    // yet when the fork's turn comes: its shape still shows both columns whole.
    QCOMPARE(announced, (QStringList{"gap*", "join", "gap", "action", "gap*", "join",
                                     "fork(gap*,join|gap,action,gap*,join)"}));
    // removeSubtree() takes out the element and repairs nothing, so the gaps above and below now
    // touch. removeElement() is the call that also tidies up.
    QCOMPARE(diagram::shape(model), QStringLiteral("entry(branch(gap,gap*,address)|conn|branch(gap*,exit))"));
}

void tst_algmodel::names()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    start(model, "entry(branch\"Ветвь 1\"(gap*,address\"Ветвь 1\")|conn|branch\"Ветвь 3\"(gap*,exit))");
    // The lowest free number wins: with 1 and 3 in use the new name gets 2. lastBranchName() goes
    // by position instead and returns the name of the last branch.
    QCOMPARE(model.newBranchName(), QStringLiteral("Ветвь 2"));
    QCOMPARE(model.lastBranchName(), QStringLiteral("Ветвь 3"));
    QCOMPARE(model.branchNames(), (QStringList{"Ветвь 1", "Ветвь 3"}));
    cAlgModel panel(cAlgModel::Mode::ClassVariables);
    panel.makeNewAlgorithm();
    QCOMPARE(panel.newBranchName(), QStringLiteral("Переменные 1"));
    cAlgModel empty(cAlgModel::Mode::Algorithm);
    QCOMPARE(empty.lastBranchName(), QString());
}

// Edits elsewhere leave the indexes of elements that did not move (the view's current element,
// an open popup's element, link targets) valid and pointing at the same items.
void tst_algmodel::untouchedIndexesSurvive()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    start(model, "entry(branch(gap,action,gap,fork(gap*,join|gap,action,gap*,join),gap*,address)"
                 "|conn|branch(gap,action,gap,loop(gap,action,gap,loopend),gap*,exit))");
    // Holds seven items: four actions, the fork, the loop and the second branch. Their pointers
    // are compared with what the persistent indexes give after the edits.
    QList<QStandardItem*> kept;
    for (const cAlgItem* item : model.itemsOfKind(ACTION))
        kept << const_cast<cAlgItem*>(item);
    kept << find(model, "fork:0") << find(model, "loop:0") << find(model, "branch:1");
    QList<QPersistentModelIndex> indexes;
    for (QStandardItem* item : kept)
        indexes << QPersistentModelIndex(item->index());

    // A repair that takes cells out and puts them back would end with the same shape but lose the
    // indexes. Counting the removal signals exposes that.
    QSignalSpy removedRows(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removedColumns(&model, &QAbstractItemModel::columnsAboutToBeRemoved);
    model.normalizeAll(); // nothing to repair
    QCOMPARE(removedRows.count() + removedColumns.count(), 0);

    QStandardItem* lastGap = model.itemsOfKind(GAP).last();
    model.insertAction(lastGap);                               // end of branch 2
    // Items further down branch 1 shift by the rows inserted above them; their persistent indexes
    // have to move along and not become invalid.
    model.insertFork(model.itemsOfKind(GAP).first());          // top of branch 1
    // The action made two lines above sits lowest in the last branch, so it comes last in
    // depth-first order and none of the kept actions is removed.
    model.removeElement(model.itemsOfKind(ACTION).last());     // the one just made
    for (int i = 0; i < kept.size(); ++i) {
        QVERIFY2(indexes.at(i).isValid(), qPrintable(QString::number(i)));
        QCOMPARE(model.itemFromIndex(indexes.at(i)), kept.at(i));
    }
}

// An insert repairs only what it touches; whatever the place and kind, a repair of the whole
// diagram afterwards must find nothing to change.
void tst_algmodel::insertRepairsAsTheWholeDiagram()
{
    // Hides the name table of the same name. With 40 inserts and 5 kinds, each kind is inserted 8
    // times per seed.
    const QVector<int> kinds{ACTION, FORK, LOOP, SWITCH, INSERTION};
    // Fixed seeds make a failure repeatable, and the message built below names the seed, the
    // insert, the kind and the place.
    for (quint32 seed : {3u, 11u, 29u}) {
        cAlgModel model(cAlgModel::Mode::Algorithm);
        model.makeNewAlgorithm();
        diagram::RandomEditor editor(model, seed);
        editor.setGapBias(80);
        for (int i = 0; i < 60; ++i)
            editor.step();
        QRandomGenerator random(seed);
        for (int i = 0; i < 40; ++i) {
            // Read again in each round, since every insert changes the set of gaps. At least one
            // gap must exist for the random choice to work.
            const QList<cAlgItem*> gaps = model.itemsOfKind(GAP);
            cAlgItem* gap = gaps.at(int(random.bounded(gaps.size())));
            const int kind = kinds.at(i % kinds.size());
            // Built before the insert, so the path tells where the gap stood when it was chosen.
            const QString where = QStringLiteral("seed %1, insert %2 of kind %3 at %4")
                                      .arg(seed).arg(i).arg(kind).arg(pathOf(gap->index()));
            QSignalSpy resets(&model, &cAlgModel::softReset);
            QObject scope; // the connection goes with each insert
            QList<const cAlgItem*> created;
            connect(&model, &cAlgModel::created, &scope,
                    [&created](const cAlgItem* item) { created << item; });
            cAlgItem* made = kind == ACTION ? model.insertAction(gap)
                             : kind == FORK ? model.insertFork(gap)
                             : kind == LOOP ? model.insertLoop(gap)
                             : kind == SWITCH ? model.insertSwitch(gap)
                                              : model.insertInsertion(gap);
            QVERIFY2(made, qPrintable(where));
            // Exactly one announcement per insert, even for a fork, loop or switch, which bring
            // further elements along.
            QVERIFY2(resets.count() >= 1 && created == QList<const cAlgItem*>{made},
                     qPrintable(where));
            // Both records are taken before the full repair. If the insert left something undone,
            // normalizeAll() changes it and one of the comparisons fails.
            const QByteArray bytes = model.snapshot();
            const QStringList links = linksAndAddresses(model);
            model.normalizeAll();
            QVERIFY2(model.snapshot() == bytes, qPrintable(where));
            QCOMPARE(linksAndAddresses(model), links);
        }
    }
}


void tst_algmodel::touchedSubtrees_data()
{
    QTest::addColumn<QString>("edit");
    // "branch" and "action": the subtree expected; "whole": anywhere; "": nothing.
    QTest::addColumn<QString>("touched");
    QTest::newRow("text") << "text" << "action";
    QTest::newRow("text, signals blocked") << "blocked text" << "action";
    QTest::newRow("same text again") << "same text" << "";
    QTest::newRow("insert below a gap") << "insert" << "branch";
    QTest::newRow("cell taken without a signal") << "take" << "branch";
    QTest::newRow("new algorithm") << "new" << "whole";
}

// What an edit touched is known from the edit: the smallest subtree that holds it, also where Qt
// or the model itself says nothing to anyone.
void tst_algmodel::touchedSubtrees()
{
    QFETCH(QString, edit);
    QFETCH(QString, touched);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    QStandardItem* branch = model.itemsOfKind(BRANCH).first();
    // Passing the branch limits the search to its subtree, so the gap found surely lies in the
    // first branch.
    cAlgItem* action = model.insertAction(model.itemsOfKind(GAP, branch).first());
    action->setText(QStringLiteral("a = 1"));
    // Drops the trace left by the setup, so that what is read later comes from the edit under test
    // alone.
    bool whole = true;
    model.takeTouched(&whole);

    if (edit == QLatin1String("text")) {
        action->setText(QStringLiteral("a = 2"));
    } else if (edit == QLatin1String("blocked text")) {
        // With the model's signals blocked no itemChanged() goes out, so the trace must be kept
        // without relying on it.
        const QSignalBlocker blocker(&model);
        action->setText(QStringLiteral("a = 2"));
    } else if (edit == QLatin1String("same text")) {
        action->setText(QStringLiteral("a = 1"));
    } else if (edit == QLatin1String("insert")) {
        model.insertAction(model.itemsOfKind(GAP, branch).last());
    } else if (edit == QLatin1String("take")) {
        // The cell's item passes to the caller, who deletes it. action is dangling from here on,
        // which is fine as this row expects the branch.
        delete tree::takeCell(branch, action->row(), action->column());
    } else {
        model.makeNewAlgorithm();
    }
    // When the whole diagram was touched the list stays empty and the flag alone says so, so both
    // have to be read together.
    const QList<QStandardItem*> found = model.takeTouched(&whole);
    QCOMPARE(whole, touched == QLatin1String("whole"));
    const QList<QStandardItem*> expected = touched == QLatin1String("branch") ? QList<QStandardItem*>{branch}
                                           : touched == QLatin1String("action") ? QList<QStandardItem*>{action}
                                                                                : QList<QStandardItem*>();
    QCOMPARE(found, expected);
    // Taken: the trace starts afresh.
    QVERIFY(model.takeTouched(&whole).isEmpty() && !whole);
}

QTEST_MAIN(tst_algmodel)
#include "tst_algmodel.moc"
