/*
 * Builds diagrams from text notation or with makeNewAlgorithm, asks the model for the actions on
 * one item, and compares their texts, or the diagram after a trigger, with literal strings. nth
 * picks the item and describe flattens the action list, so one string covers order, separators and
 * tips together. The two data-driven tests check what is offered and what triggering does. The
 * others cover icons, deletion limits, actions that outlive their item or model, and who owns the
 * actions. Each test function builds its own models, so no state passes from one to another.
 */
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl/cAddAction.h"
#include "vpl/cDeleteAction.h"
#include "vpl/cGroundAction.h"
#include "vpl/cRotateAction.h"
#include "support/diagramNotation.h"

#include <QAction>
#include <QtTest>

using namespace vpl;

namespace {

// Tests address items here by kind and position, so inserting or moving an element shifts the n
// values in offered_data. For example, FORK 0 is the one written fork!, FORK 1 the fork nested in
// it, and FORK 2 the one in the last branch.
const QString diagramText = QStringLiteral(
    "entry(branch(gap,action,gap,insert,gap,loop(gap,loopend),gap,switch(case(gap*,join)|conn|case(gap*,join)),"
    "gap,fork!(gap,fork(gap*,join|gap*,join),gap*,address|gap*,address))"
    "|conn|branch(gap,fork(gap*,join|gap*,join),gap*,exit))");

// Gives nullptr when the diagram has n or fewer items of that kind; n must not be negative. Many
// callers dereference the result at once, so their diagram has to contain the item.
QStandardItem* nth(const cAlgModel& model, int kind, int n)
{
    const auto items = model.itemsOfKind(kind);
    return n < items.size() ? items.at(n) : nullptr;
}

// An empty list yields an empty string, which is how a row says that nothing is offered. A fork's
// actions come out like "Рокировка, |, Удалить", the bar being the separator.
QString describe(const QList<QAction*>& actions)
{
    QStringList parts;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            parts << "|";
            continue;
        }
        // A mismatch is put into the text itself, so every comparison made through describe also
        // checks the tips. QAction derives a missing tool tip from the text but leaves a missing
        // status tip empty, so an action with no status tip shows up here as "(tips differ)".
        const bool sameTips = action->text() == action->toolTip() && action->text() == action->statusTip();
        parts << (sameTips ? action->text() : action->text() + " (tips differ)");
    }
    return parts.join(", ");
}

} // namespace

class tst_algactions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by the _data suffix, and runs the slot once for each
    // row. Renaming one of the two means renaming the other.
    void offered_data();
    void offered();
    void icons();
    void undeletableBranch();
    void onlyBranchIsNotOfferedForDeletion();
    void triggering_data();
    void triggering();
    void danglingActions();
    void ownership();
};

void tst_algactions::offered_data()
{
    // Column types must match exactly what the rows stream in and what QFETCH names, hence the int
    // casts around the item kinds.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    const QString add = "Добавить действие, Добавить вставку, Добавить развилку, Добавить цикл, Добавить переключатель";
    QTest::newRow("gap") << 1 << int(GAP) << 0 << add;
    QTest::newRow("gap of a panel") << 2 << int(GAP) << 0 << "Добавить переменную";
    // Deletion is expected here because diagramText has two branches;
    // onlyBranchIsNotOfferedForDeletion covers the case of one.
    QTest::newRow("branch") << 1 << int(BRANCH) << 0 << "Добавить ветвь алгоритма, Удалить";
    QTest::newRow("group") << 2 << int(BRANCH) << 0 << "Добавить ветвь алгоритма, Удалить";
    // Position 1, because the switch lies inside the first branch and its connector is listed
    // before the one between the branches.
    QTest::newRow("connector of the entry") << 1 << int(CONNECTOR) << 1 << "Добавить ветвь алгоритма";
    QTest::newRow("connector of a switch") << 1 << int(CONNECTOR) << 0 << "Добавить ветвь переключателя";
    QTest::newRow("action") << 1 << int(ACTION) << 0 << "Удалить";
    QTest::newRow("insertion") << 1 << int(INSERTION) << 0 << "Удалить";
    QTest::newRow("loop") << 1 << int(LOOP) << 0 << "Удалить";
    QTest::newRow("loop end") << 1 << int(LOOP_END) << 0 << "Удалить";
    QTest::newRow("switch") << 1 << int(SWITCH) << 0 << "Удалить";
    QTest::newRow("case") << 1 << int(CASE) << 0 << "Удалить";
    // The grounded state decides the first text: this fork gets the action that lifts the ground,
    // while the plain fork inside it, in the next row, gets the one that sets it.
    QTest::newRow("grounded fork holding a plain fork") << 1 << int(FORK) << 0
        << "Снять заземление, Рокировка, |, Удалить";
    QTest::newRow("fork in a grounded fork") << 1 << int(FORK) << 1 << "Заземлить, Рокировка, |, Удалить";
    QTest::newRow("fork in the last branch") << 1 << int(FORK) << 2 << "Рокировка, |, Удалить";
    QTest::newRow("entry") << 1 << int(ENTRY) << 0 << "Добавить ветвь алгоритма";
    QTest::newRow("exit") << 1 << int(EXIT) << 0 << "Добавить ветвь алгоритма";
    QTest::newRow("address in a grounded fork") << 1 << int(ADDRESS) << 0 << "Добавить ветвь алгоритма";
    QTest::newRow("join") << 1 << int(JOIN) << 0 << "";
}

void tst_algactions::offered()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(QString, expected);
    cAlgModel model{cAlgModel::Mode(mode)};
    // Only mode 1 uses diagramText; rows with mode 2 count their positions in whatever
    // makeNewAlgorithm creates.
    if (mode == 1)
        QVERIFY(diagram::build(model, diagramText));
    else
        model.makeNewAlgorithm();
    QStandardItem* item = nth(model, kind, n);
    QVERIFY(item);
    const QList<QAction*> actions = model.createActions(item->index());
    QCOMPARE(describe(actions), expected);
    // These actions were made without an owner, so the test has to delete them itself.
    qDeleteAll(actions);
}

void tst_algactions::icons()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, diagramText));
    // A grounded fork in a grounded fork offers no ground action at all.
    model.setGrounded(nth(model, FORK, 1), true);
    // In offered, the same outer fork has "Снять заземление" while its inner fork is plain.
    // Grounding the inner one takes that entry away from the outer one.
    QList<QAction*> actions = model.createActions(nth(model, FORK, 0)->index());
    QCOMPARE(describe(actions), QStringLiteral("Рокировка, |, Удалить"));
    qDeleteAll(actions);
    QVERIFY(model.createActions(QModelIndex()).isEmpty());

    // Every icon the actions name exists among the resources.
    QStringList missing;
    // Missing files are collected first so that the skip message names all of them. QSKIP leaves
    // the function, so the check for null icons below runs only when every file exists.
    for (const char* name : {"branch", "delete", "action", "insertion", "fork", "loop", "case", "unground", "ground",
                             "rotate"}) {
        const QString path = QStringLiteral(":/vpl/16x16_%1.png").arg(QLatin1String(name));
        if (!QFile::exists(path))
            missing << path;
    }
    if (!missing.isEmpty())
        QSKIP(qPrintable("icons not among the resources yet: " + missing.join(' ')));
    actions = model.createActions(nth(model, GAP, 0)->index());
    for (const QAction* action : actions)
        QVERIFY(!action->icon().isNull());
    qDeleteAll(actions);
}

void tst_algactions::undeletableBranch()
{
    cAlgModel model(cAlgModel::Mode::Variables);
    model.makeNewAlgorithm();
    QStandardItem* group = nth(model, BRANCH, 0);
    // The role is switched off and on again on the same item, with new actions requested each
    // time, which shows that the role alone adds or removes the delete entry.
    group->setData(false, BranchDeletableRole);
    QList<QAction*> actions = model.createActions(group->index());
    QCOMPARE(describe(actions), QStringLiteral("Добавить ветвь алгоритма"));
    qDeleteAll(actions);
    group->setData(true, BranchDeletableRole);
    actions = model.createActions(group->index());
    QCOMPARE(describe(actions), QStringLiteral("Добавить ветвь алгоритма, Удалить"));
    qDeleteAll(actions);
}

// An algorithm keeps one branch at least: its deletion, which would do nothing, is not offered.
void tst_algactions::onlyBranchIsNotOfferedForDeletion()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, QStringLiteral("entry(branch(gap,action,gap*,exit))")));
    QList<QAction*> actions = model.createActions(nth(model, BRANCH, 0)->index());
    QCOMPARE(describe(actions), QStringLiteral("Добавить ветвь алгоритма"));
    qDeleteAll(actions);
}

void tst_algactions::triggering_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Shared ending of the expected shapes: an element added at GAP 0 changes only the first
    // branch, and the branch with the exit stays last.
    const QString tail = "|conn|branch(gap*,exit))";
    QTest::newRow("add action") << int(GAP) << 0 << "Добавить действие" << "entry(branch(gap,action,gap*,address)" + tail;
    QTest::newRow("add insertion") << int(GAP) << 0 << "Добавить вставку" << "entry(branch(gap,insert,gap*,address)" + tail;
    QTest::newRow("add fork") << int(GAP) << 0 << "Добавить развилку"
        << "entry(branch(gap,fork(gap*,join|gap*,join),gap*,address)" + tail;
    QTest::newRow("add loop") << int(GAP) << 0 << "Добавить цикл" << "entry(branch(gap,loop(gap,loopend),gap*,address)" + tail;
    QTest::newRow("add switch") << int(GAP) << 0 << "Добавить переключатель"
        << "entry(branch(gap,switch(case(gap*,join)|conn|case(gap*,join)),gap*,address)" + tail;
    // The new diagram has two branches, so its only connector is number 0, and adding one gives
    // three: two ending in an address, then the one ending in the exit.
    QTest::newRow("add branch") << int(CONNECTOR) << 0 << "Добавить ветвь алгоритма"
        << "entry(branch(gap*,address)|conn|branch(gap*,address)" + tail;
    // A branch is offered where a user looks for it, not only on the connector.
    QTest::newRow("add branch from the title") << int(ENTRY) << 0 << "Добавить ветвь алгоритма"
        << "entry(branch(gap*,address)|conn|branch(gap*,address)" + tail;
    QTest::newRow("add branch from a branch") << int(BRANCH) << 0 << "Добавить ветвь алгоритма"
        << "entry(branch(gap*,address)|conn|branch(gap*,address)" + tail;
    QTest::newRow("add branch from an address") << int(ADDRESS) << 0 << "Добавить ветвь алгоритма"
        << "entry(branch(gap*,address)|conn|branch(gap*,address)" + tail;
    QTest::newRow("add branch from the exit") << int(EXIT) << 0 << "Добавить ветвь алгоритма"
        << "entry(branch(gap*,address)|conn|branch(gap*,address)" + tail;
    QTest::newRow("delete a branch of two") << int(BRANCH) << 0 << "Удалить" << "entry(branch(gap*,address)" + tail;
}

void tst_algactions::triggering()
{
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    const QList<QAction*> actions = model.createActions(nth(model, kind, n)->index());
    QAction* chosen = nullptr;
    for (QAction* action : actions)
        if (action->text() == text)
            chosen = action;
    // Stops a row whose text is not offered before the null pointer would be used.
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(diagram::shape(model), expected);
    qDeleteAll(actions);
}

void tst_algactions::danglingActions()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, diagramText));
    // All actions are created while their items still exist; the removals that follow are what
    // leave them dangling.
    QList<QAction*> actions;
    actions += model.createActions(nth(model, ACTION, 0)->index());
    actions += model.createActions(nth(model, FORK, 1)->index());
    actions += model.createActions(nth(model, GAP, 0)->index()); // the gap above the action
    model.removeElement(nth(model, FORK, 0)); // takes the inner fork along
    model.removeElement(nth(model, ACTION, 0));
    // Taken after the removals, so that only a change caused by the stale actions can make the
    // comparison fail.
    const QString before = diagram::shape(model);
    for (QAction* action : actions)
        action->trigger();
    QCOMPARE(diagram::shape(model), before);

    // A model that is gone leaves its actions harmless too.
    auto* other = new cAlgModel(cAlgModel::Mode::Algorithm);
    other->makeNewAlgorithm();
    QList<QAction*> orphans = other->createActions(nth(*other, GAP, 0)->index());
    // The actions have no parent, so they survive the model and still have to be deleted below.
    delete other;
    for (QAction* action : orphans)
        action->trigger();
    qDeleteAll(orphans);
    qDeleteAll(actions);

    // Direct construction on an index of another model does nothing either.
    cAlgModel first(cAlgModel::Mode::Algorithm), second(cAlgModel::Mode::Algorithm);
    first.makeNewAlgorithm();
    second.makeNewAlgorithm();
    cDeleteAction foreign(&second, nth(first, BRANCH, 0)->index());
    first.addBranch(nth(first, CONNECTOR, 0));
    // Taken after addBranch, so the added branch does not count as a difference; what is tested is
    // that the foreign action leaves the first model alone.
    const QString firstBefore = diagram::shape(first);
    foreign.trigger();
    QCOMPARE(diagram::shape(first), firstBefore);
}

void tst_algactions::ownership()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    QObject owner;
    // The five are the add actions listed for a gap in offered_data. Their parent deletes them
    // when it goes out of scope, so they must not be passed to qDeleteAll as the unowned ones are.
    const QList<QAction*> owned = model.createActions(nth(model, GAP, 0)->index(), &owner);
    QCOMPARE(owned.size(), 5);
    for (QAction* action : owned)
        QCOMPARE(action->parent(), &owner);
    const QList<QAction*> free = model.createActions(nth(model, GAP, 0)->index());
    for (QAction* action : free)
        QCOMPARE(action->parent(), nullptr);
    qDeleteAll(free);
    // Constructing the action on an invalid index must work and leave its text empty.
    QCOMPARE(cAddAction(&model, QModelIndex(), 1003).text(), QString());
}

// The class is declared in a source file, so its generated moc code has to be included here, after
// the declaration.
QTEST_MAIN(tst_algactions)
#include "tst_algactions.moc"
