// Presses, double presses, keys and the hover tool bar of the diagram view.
#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "vpl_view/cAlgViewOverview.h"
#include "support/diagramNotation.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolBar>
#include <QElapsedTimer>
#include <QtTest>

using namespace vpl;

namespace {

// The fixture holds a model, its delegate and a shown view. Members are destroyed in reverse
// order, so the view goes before the delegate and the model it was given; keep it declared after
// them.
struct Shown
{
    // The view is given the addresses of this model and the delegate below, so neither may be
    // replaced while the view is in use.
    cAlgModel model;
    cAlgDelegate delegate;
    cAlgView view;
    QStringList signalsSeen;
    bool exposed = false;

    // Mode 1 is the algorithm mode in the table of doublePressOnBranch; the number is cast
    // unchecked, so a caller has to pass one that cAlgModel::Mode knows. The model is filled
    // before the view gets it, and the signals are connected last, after the settling click, so
    // signalsSeen starts empty.
    explicit Shown(int mode = 1)
        : model(cAlgModel::Mode(mode))
    {
        model.newAlgorithm(2);
        view.setAlgModel(&model);
        view.setAlgDelegate(&delegate);
        view.resize(700, 600);
        view.show();
        // Kept in a member rather than verified here: a failing QVERIFY only returns from the
        // function it stands in, so the test body would run on. Tests that depend on hovering
        // check it as their first step.
        exposed = QTest::qWaitForWindowExposed(&view);
        // A fresh press ends whatever pointer state an earlier double press left behind.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, emptySpot());
        // Each lambda appends its signal's name as it arrives, so the list keeps the order of
        // emission as well as the count. Tests clear it just before the step they examine, since
        // their own preparation may emit too.
        QObject::connect(&view, &cAlgView::doubleClickedItem, [this] { signalsSeen << "doubleClickedItem"; });
        QObject::connect(&view, &QAbstractItemView::clicked, [this] { signalsSeen << "clicked"; });
        QObject::connect(&view, &QAbstractItemView::doubleClicked, [this] { signalsSeen << "doubleClicked"; });
    }
    // In viewport coordinates, as QTest's mouse functions expect when given the viewport. It has
    // to be asked again after an edit, a scroll or a zoom, since the rectangle moves with them.
    QPoint centreOf(const QStandardItem* item) const { return view.visualRect(item->index()).center(); }
    // The gap at row 0, column 0 of the first branch. child() returns a plain QStandardItem, hence
    // the cast, which gives null if something else stands there.
    cAlgItem* firstGap() { return dynamic_cast<cAlgItem*>(model.itemsOfKind(BRANCH).at(0)->child(0, 0)); }
    // Inserts at the branch's first gap, so of several elements inserted this way the latest
    // stands highest.
    cAlgItem* addAction() { return model.insertAction(firstGap()); }
    // Qt drops a move to where the pointer already is, so come from elsewhere.
    void hover(const QPoint& point)
    {
        // One pixel off is usually still inside the same element, so the pair of moves counts as
        // one entry into it.
        QTest::mouseMove(view.viewport(), point + QPoint(1, 1));
        QTest::mouseMove(view.viewport(), point);
    }
    // Five pixels in from the bottom right corner. Nothing guarantees that this is empty: a test
    // that enlarges the diagram or shrinks the view has to make sure no element reaches the corner
    // before relying on it.
    QPoint emptySpot() const { return QPoint(view.viewport()->width() - 5, view.viewport()->height() - 5); }
};

} // namespace

// Every test builds its own Shown, so none depends on the diagram, pointer or clipboard steps of
// another. A slot ending in _data fills the table for the slot of the same name, which Qt Test
// then runs once per row.
class tst_ViewInteraction : public QObject
{
    Q_OBJECT

private slots:
    void pressOnGapLeavesNoCurrent();
    void pressOnEmptySpace();
    void pressOnActionMakesItCurrent();
    void doublePressOnBranch_data();
    void doublePressOnBranch();
    void doublePressOnCommandAsksForThePanel();
    void insertionDoublePressVersusCreation();
    void deleteKey_data();
    void deleteKey();
    void keyboardMoves_data();
    void keyboardMoves();
    void keyboardOpensAndAnnounces();
    void insertKeyOffersTheGapsActions_data();
    void insertKeyOffersTheGapsActions();
    void insertOnATitleAddsABranch_data();
    void insertOnATitleAddsABranch();
    void insertOnALoopEndAddsAfterTheLoop();
    void contextMenuOffersTheToolBarsActions();
    void pressedGapTakesInsertAndPaste();
    void zoomScalesWhatIsShownAndHit_data();
    void zoomScalesWhatIsShownAndHit();
    void zoomControls();
    void overviewShowsAndScrolls();
    void overviewShowsEveryElementFarOut();
    void closeEverythingLeavesItems();
    void toolBarOffersTheElementsActions();
    void toolBarStaysWhilePointedAt();
    void toolBarGoesWhenThePointerLeaves();
    void toolBarStaysInsideTheView();
    void toolBarActionEditsAndHides();
    void toolBarForRemovedElementStaysHidden();
    void removedElementIsForgotten_data();
    void removedElementIsForgotten();
    void dropsAreRefused();
};

void tst_ViewInteraction::pressOnGapLeavesNoCurrent()
{
    Shown shown;
    cAlgItem* action = shown.addAction();
    // Something must be current beforehand; otherwise the invalid index checked below would not
    // show that the press cleared it.
    shown.view.setCurrentIndex(action->index());
    shown.signalsSeen.clear();
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.centreOf(shown.firstGap()));
    QVERIFY(!shown.view.currentIndex().isValid());
    // The gap is still a valid index and so is reported as clicked, although it does not become
    // current.
    QCOMPARE(shown.signalsSeen, QStringList({"clicked"}));
    QVERIFY(shown.view.selectionModel()->selectedIndexes().isEmpty());
}

void tst_ViewInteraction::pressOnEmptySpace()
{
    Shown shown;
    // As with the gap, a valid current index is set first so that its loss can be seen.
    shown.view.setCurrentIndex(shown.model.itemsOfKind(BRANCH).at(0)->index());
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.emptySpot());
    QVERIFY(!shown.view.currentIndex().isValid());
    // QAbstractItemView emits clicked only for a valid index, so a press beside the elements is
    // silent. This is what tells it apart from a press on a gap.
    QCOMPARE(shown.signalsSeen, QStringList({}));
}

void tst_ViewInteraction::pressOnActionMakesItCurrent()
{
    Shown shown;
    cAlgItem* action = shown.addAction();
    shown.signalsSeen.clear();
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.centreOf(action));
    QCOMPARE(shown.signalsSeen, QStringList({"clicked"}));
    QCOMPARE(shown.view.currentIndex(), action->index());
    // The view works with the current index alone: a press moves it and leaves the selection
    // empty.
    QVERIFY(shown.view.selectionModel()->selectedIndexes().isEmpty());
}

void tst_ViewInteraction::doublePressOnBranch_data()
{
    // The mode is the number passed to the Shown constructor. With inPlace a line edit opens
    // inside the view; without it the view emits doubleClickedItem and leaves the opening to
    // whoever listens.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("algorithm") << 1 << true;
    QTest::newRow("variable panel") << 2 << false;
    QTest::newRow("class variables") << 3 << false;
    QTest::newRow("program parameters") << 4 << true;
}

void tst_ViewInteraction::doublePressOnBranch()
{
    QFETCH(int, mode);
    QFETCH(bool, inPlace);
    Shown shown(mode);
    const cAlgItem* branch = shown.model.itemsOfKind(BRANCH).at(0);
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, shown.centreOf(branch));
    QCOMPARE(shown.view.currentIndex(), branch->index());
    // The two outcomes exclude each other: for mode 2 the signal is expected and no editor, for
    // mode 4 an editor and no signal.
    QCOMPARE(shown.signalsSeen.contains("doubleClickedItem"), !inPlace);
    QCOMPARE(shown.view.findChild<QLineEdit*>() != nullptr, inPlace);
    // Qt's own doubleClicked comes last, so where doubleClickedItem is emitted it has already been
    // handled by then.
    QVERIFY(shown.signalsSeen.endsWith("doubleClicked"));
    QVERIFY(shown.view.selectionModel()->selectedIndexes().isEmpty());
}

void tst_ViewInteraction::doublePressOnCommandAsksForThePanel()
{
    Shown shown;
    cAlgItem* fork = shown.model.insertFork(shown.firstGap());
    shown.signalsSeen.clear();
    // Keeps the pointer the signal carried, so the test proves which item was announced and not
    // merely that one was.
    const QStandardItem* reported = nullptr;
    QObject::connect(&shown.view, &cAlgView::doubleClickedItem,
                     [&](const QStandardItem* item) { reported = item; });
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, shown.centreOf(fork));
    QCOMPARE(reported, fork);
    QCOMPARE(shown.view.currentIndex(), fork->index());
    QVERIFY(!shown.view.findChild<QLineEdit*>());
}

void tst_ViewInteraction::insertionDoublePressVersusCreation()
{
    Shown shown;
    shown.signalsSeen.clear();
    cAlgItem* insertion = shown.model.insertInsertion(shown.firstGap());
    // Creating an insertion makes it current but announces nothing; only then is the list cleared
    // for the double press, so the two steps are judged separately.
    QCOMPARE(shown.signalsSeen, QStringList({}));
    QCOMPARE(shown.view.currentIndex(), insertion->index());
    shown.signalsSeen.clear();
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, shown.centreOf(insertion));
    QVERIFY(!shown.signalsSeen.contains("doubleClickedItem"));
}

void tst_ViewInteraction::deleteKey_data()
{
    // The kinds that hold the diagram together stay when Delete is pressed on them; an action and
    // a fork go. The enumerators are cast because the column is declared as int.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("entry") << int(ENTRY) << false;
    QTest::newRow("exit") << int(EXIT) << false;
    QTest::newRow("gap") << int(GAP) << false;
    QTest::newRow("connector") << int(CONNECTOR) << false;
    QTest::newRow("join") << int(JOIN) << false;
    QTest::newRow("action") << int(ACTION) << true;
    QTest::newRow("fork") << int(FORK) << true;
}

void tst_ViewInteraction::deleteKey()
{
    QFETCH(int, kind);
    QFETCH(bool, removed);
    Shown shown;
    // The fork goes in first and the action second, both at the first gap, so the branch has the
    // action above the fork. This gives the diagram a join, and one element of both removable
    // kinds.
    shown.model.insertFork(shown.firstGap());
    shown.addAction();
    const QString before = diagram::shape(shown.model);
    const int count = shown.model.itemsOfKind(kind).size();
    // value() rather than at(): if the diagram has no element of the kind, the result is null and
    // the next line fails the row instead of the program.
    cAlgItem* target = shown.model.itemsOfKind(kind).value(0);
    QVERIFY(target);
    // NoUpdate moves the current index without selecting anything, so the key has only the current
    // element to act on.
    shown.view.selectionModel()->setCurrentIndex(target->index(), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&shown.view, Qt::Key_Delete);
    // The shape reveals any change at all, the count below whether an element of this very kind
    // went. For a protected kind both must stay as they were.
    QCOMPARE(diagram::shape(shown.model) != before, removed);
    QCOMPARE(shown.model.itemsOfKind(kind).size() < count, removed);
}

namespace {

// The actions are numbered depth first: action:0 at the top of the first branch, action:1 in the
// fork's first column, action:2 in the loop, action:3 in the second case and action:4 in the
// second branch. The tables below use these numbers, so adding an element here can shift the names
// they expect.
const QString everyKind = QStringLiteral(
    "entry\"Вход\"(branch!\"Ветвь 1\"(gap,action,gap,fork(gap,action,gap*,join|gap*,join),gap,"
    "loop(gap,action,gap*,loopend),gap,switch(case(gap*,join)|conn|case(gap,action,gap*,join)),"
    "gap,insert,gap*,address\"Ветвь 2\")|conn|branch!\"Ветвь 2\"(gap,action,gap*,exit\"Выход\"))");

// Joins and connectors have no name here, so a test that lands on one gets "none" from nameOf and
// fails visibly.
const QHash<QString, int> kindNames{{"entry", ENTRY}, {"exit", EXIT}, {"branch", BRANCH},
                                    {"address", ADDRESS}, {"action", ACTION}, {"fork", FORK},
                                    {"loop", LOOP}, {"loopend", LOOP_END}, {"switch", SWITCH},
                                    {"case", CASE}, {"insert", INSERTION}, {"gap", GAP}};

// "kind:n" is the n-th element of the kind in depth-first order.
QStandardItem* named(const cAlgModel& model, const QString& name)
{
    // A number past the last element gives null, which callers check. A missing number reads as 0,
    // so "fork" means the same as "fork:0". A kind absent from the table is looked up as 0, so
    // spelling matters.
    const QStringList parts = name.split(':');
    return model.itemsOfKind(kindNames.value(parts.value(0))).value(parts.value(1).toInt());
}

QString nameOf(const cAlgModel& model, const QModelIndex& index)
{
    // The reverse of named: it searches kind by kind until an item's index matches. An invalid
    // index matches no item of the model and comes out as "none".
    for (auto it = kindNames.cbegin(); it != kindNames.cend(); ++it) {
        const QList<cAlgItem*> items = model.itemsOfKind(it.value());
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i)->index() == index)
                return QStringLiteral("%1:%2").arg(it.key()).arg(i);
    }
    return QStringLiteral("none");
}

} // namespace

void tst_ViewInteraction::keyboardMoves_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    // The modifiers column is an int, and a Qt enumerator streamed in as it is would have another
    // type than the column.
    const int none = Qt::NoModifier;
    QTest::newRow("down the branch") << "branch:0" << int(Qt::Key_Down) << none << "action:0";
    QTest::newRow("down onto a fork") << "action:0" << int(Qt::Key_Down) << none << "fork:0";
    // Down goes into an element that holds others, taking its first column: from the fork to
    // action:1. Gaps, joins and connectors are passed over.
    QTest::newRow("down into the yes side") << "fork:0" << int(Qt::Key_Down) << none << "action:1";
    QTest::newRow("down out of the fork") << "action:1" << int(Qt::Key_Down) << none << "loop:0";
    QTest::newRow("down into the loop") << "loop:0" << int(Qt::Key_Down) << none << "action:2";
    QTest::newRow("down to the loop end") << "action:2" << int(Qt::Key_Down) << none << "loopend:0";
    QTest::newRow("down to the switch") << "loopend:0" << int(Qt::Key_Down) << none << "switch:0";
    QTest::newRow("down to the first case") << "switch:0" << int(Qt::Key_Down) << none << "case:0";
    // The first case holds only a gap and a join, so there is nothing to stop at inside it, and
    // Down leaves the switch for the insertion below.
    QTest::newRow("down past the cases") << "case:0" << int(Qt::Key_Down) << none << "insert:0";
    QTest::newRow("down to the address") << "insert:0" << int(Qt::Key_Down) << none << "address:0";
    // With nowhere to go the current element stays, rather than being lost or wrapping round to
    // the top.
    QTest::newRow("nothing below the end") << "address:0" << int(Qt::Key_Down) << none << "address:0";
    QTest::newRow("up the branch") << "fork:0" << int(Qt::Key_Up) << none << "action:0";
    QTest::newRow("up to the title") << "branch:0" << int(Qt::Key_Up) << none << "entry:0";
    QTest::newRow("right to the other case") << "case:0" << int(Qt::Key_Right) << none << "case:1";
    // Left from inside the second case goes to the case beside it, not to the switch that holds
    // both.
    QTest::newRow("left out of a case") << "action:3" << int(Qt::Key_Left) << none << "case:0";
    QTest::newRow("left back to the first case") << "case:1" << int(Qt::Key_Left) << none << "case:0";
    QTest::newRow("right to the next branch") << "branch:0" << int(Qt::Key_Right) << none << "branch:1";
    // Both actions stand at row 1 of their branches, directly below the first gap.
    QTest::newRow("left to the previous branch") << "action:4" << int(Qt::Key_Left) << none << "action:0";
    QTest::newRow("home: the branch head") << "insert:0" << int(Qt::Key_Home) << none << "branch:0";
    QTest::newRow("end: the branch end") << "action:0" << int(Qt::Key_End) << none << "address:0";
    QTest::newRow("end of the last branch") << "action:4" << int(Qt::Key_End) << none << "exit:0";
    QTest::newRow("ctrl+home: the title") << "action:4" << int(Qt::Key_Home) << int(Qt::ControlModifier) << "entry:0";
    QTest::newRow("ctrl+end: the exit") << "action:0" << int(Qt::Key_End) << int(Qt::ControlModifier) << "exit:0";
    // An empty name stands for no current element. Any start has to come from somewhere, and here
    // Down brings the diagram's title.
    QTest::newRow("nothing current: the title") << "" << int(Qt::Key_Down) << none << "entry:0";
}

// Arrows, Home and End move the current element; nothing in the diagram changes.
void tst_ViewInteraction::keyboardMoves()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    Shown shown;
    shown.view.resize(900, 1400);
    QVERIFY(diagram::build(shown.model, everyKind));
    const QString before = diagram::shape(shown.model, true);
    QStandardItem* start = from.isEmpty() ? nullptr : named(shown.model, from);
    // Keeps a misspelt name from quietly turning into the case where nothing is current.
    QVERIFY(from.isEmpty() || start);
    shown.view.selectionModel()->setCurrentIndex(start ? start->index() : QModelIndex(),
                                                 QItemSelectionModel::NoUpdate);
    QTest::keyClick(&shown.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(nameOf(shown.model, shown.view.currentIndex()), to);
    // Navigation must be read-only, so the diagram is compared as well as the place reached.
    QCOMPARE(diagram::shape(shown.model, true), before);
}

// Enter opens what a double press opens; a command is announced as a press announces it.
void tst_ViewInteraction::keyboardOpensAndAnnounces()
{
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    const QStandardItem* reported = nullptr;
    QObject::connect(&shown.view, &cAlgView::doubleClickedItem,
                     [&](const QStandardItem* item) { reported = item; });
    shown.view.selectionModel()->setCurrentIndex(named(shown.model, "action:0")->index(),
                                                 QItemSelectionModel::NoUpdate);
    // Setting the current index by hand is preparation; from here on the list shows only what the
    // keys cause.
    shown.signalsSeen.clear();
    // Moves from action:0 to fork:0. Arriving at a command announces nothing; it takes Return to
    // report it.
    QTest::keyClick(&shown.view, Qt::Key_Down);
    QCOMPARE(shown.signalsSeen, QStringList({}));
    QTest::keyClick(&shown.view, Qt::Key_Return);
    QCOMPARE(reported, named(shown.model, "fork:0"));

    shown.view.selectionModel()->setCurrentIndex(named(shown.model, "branch:1")->index(),
                                                 QItemSelectionModel::NoUpdate);
    // Enter on the keypad is a key of its own in Qt, apart from Return above, so both are
    // exercised. A branch in this mode opens its line edit in place.
    QTest::keyClick(&shown.view, Qt::Key_Enter);
    QVERIFY(shown.view.findChild<QLineEdit*>());
}

// Insert and the Menu key offer the insert actions of the gap below the current element; the
// one chosen goes there.
void tst_ViewInteraction::insertKeyOffersTheGapsActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("element");
    // 1 is the row after the element, -1 the row before it, and 0 stands for the first child of
    // the element itself, as a branch's gaps lie inside it.
    QTest::addColumn<int>("gapRow"); // relative to the element
    QTest::newRow("insert") << int(Qt::Key_Insert) << "action:0" << 1;
    QTest::newRow("menu") << int(Qt::Key_Menu) << "action:0" << 1;
    QTest::newRow("branch: its first gap") << int(Qt::Key_Insert) << "branch:1" << 0;
    // Nothing follows what ends a branch: the gap before it.
    QTest::newRow("address") << int(Qt::Key_Insert) << "address:0" << -1;
    // The exit is at row 3 of the second branch, after gap, action and gap, so the gap meant is at
    // row 2 and a fork added there takes row 3.
    QTest::newRow("exit") << int(Qt::Key_Menu) << "exit:0" << -1;
}

void tst_ViewInteraction::insertKeyOffersTheGapsActions()
{
    QFETCH(int, key);
    QFETCH(QString, element);
    QFETCH(int, gapRow);
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    QStandardItem* item = named(shown.model, element);
    QVERIFY(item);
    QStandardItem* gap = gapRow == 0 ? item->child(0, 0)
                                     : item->parent()->child(item->row() + gapRow, item->column());
    // Guards the table: if everyKind changes so that no gap lies at that row, the row fails here
    // and not with a puzzling result later.
    QVERIFY(gap && gap->type() == GAP);
    shown.view.selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&shown.view, Qt::Key(key));
    // The key press returns with the menu still open, so the test can look for it among the view's
    // direct children. Menus deeper inside the view are left out.
    QMenu* menu = shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(menu);
    QStringList texts;
    QAction* addFork = nullptr;
    for (QAction* offered : menu->actions()) {
        texts << offered->text();
        if (offered->text() == QStringLiteral("Добавить развилку"))
            addFork = offered;
    }
    QVERIFY2(addFork, qPrintable(texts.join(", ")));
    // Noted before the action runs, because the edit may move or replace the gap. For the address
    // at row 11 the gap is at row 10 and the new fork is expected at row 11, in front of the
    // address.
    QStandardItem* parent = gap->parent();
    const int row = gap->row();
    const int column = gap->column();
    addFork->trigger();
    QCOMPARE(parent->child(row + 1, column)->type(), int(FORK));
    menu->close();
}

// The loop's end has nothing below it in its column: Insert offers the gap after the loop.
void tst_ViewInteraction::insertOnALoopEndAddsAfterTheLoop()
{
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    QStandardItem* end = named(shown.model, QStringLiteral("loopend:0"));
    QVERIFY(end);
    QStandardItem* loop = end->parent();
    shown.view.selectionModel()->setCurrentIndex(end->index(), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&shown.view, Qt::Key_Insert);
    QMenu* menu = shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(menu);
    QAction* addAction = nullptr;
    for (QAction* offered : menu->actions())
        if (offered->text() == QStringLiteral("Добавить действие"))
            addAction = offered;
    QVERIFY(addAction);
    // The loop's place is noted before the edit as well. It stands at row 5 of the first branch,
    // the gap after it at row 6, and the new action must come at row 7, where the switch stood
    // before.
    QStandardItem* holder = loop->parent();
    const int row = loop->row();
    const int column = loop->column();
    addAction->trigger();
    QCOMPARE(holder->child(row + 2, column)->type(), int(ACTION));
    menu->close();
}

void tst_ViewInteraction::insertOnATitleAddsABranch_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("diagram title") << "entry:0";
    QTest::newRow("branch title") << "branch:0";
}

// Insert on a title offers a new branch, which is what a title can take.
void tst_ViewInteraction::insertOnATitleAddsABranch()
{
    QFETCH(QString, element);
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    QStandardItem* item = named(shown.model, element);
    QVERIFY(item);
    // Counted beforehand, so the test does not depend on how many branches everyKind has; at
    // present the count goes from two to three.
    const int branches = shown.model.itemsOfKind(BRANCH).size();
    shown.view.selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&shown.view, Qt::Key_Insert);
    QMenu* menu = shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(menu);
    QAction* addBranch = nullptr;
    QStringList texts;
    for (QAction* offered : menu->actions()) {
        texts << offered->text();
        if (offered->text() == QStringLiteral("Добавить ветвь алгоритма"))
            addBranch = offered;
    }
    QVERIFY2(addBranch, qPrintable(texts.join(", ")));
    // A title must not offer its own removal. The comparison is by the exact text shown, so a
    // changed wording would let this line pass without testing anything.
    QVERIFY(!texts.contains(QStringLiteral("Удалить")));
    addBranch->trigger();
    QCOMPARE(shown.model.itemsOfKind(BRANCH).size(), branches + 1);
    menu->close();
}

// A right press on an element offers the actions its hover tool bar offers, then the clipboard's,
// and makes it current.
void tst_ViewInteraction::contextMenuOffersTheToolBarsActions()
{
    Shown shown;
    cAlgItem* action = shown.addAction();
    QStringList expected;
    // The expected texts come from the model itself, so a new action for this kind of element
    // needs no change here. Order counts too, as the lists are compared whole.
    for (QAction* offered : shown.model.createActions(action->index(), &shown.model))
        expected << offered->text();
    QVERIFY(!expected.isEmpty());
    // A separator is an action with an empty text, which accounts for the blank entry between the
    // element's actions and copy, cut and paste.
    expected << QString() << QStringLiteral("Копировать") << QStringLiteral("Вырезать") << QStringLiteral("Вставить");
    // The event is built by hand with the same point in both viewport and screen coordinates.
    // sendEvent delivers it before returning, so the menu can be looked up at once.
    QContextMenuEvent event(QContextMenuEvent::Mouse, shown.centreOf(action),
                            shown.view.viewport()->mapToGlobal(shown.centreOf(action)));
    QApplication::sendEvent(shown.view.viewport(), &event);
    QMenu* menu = shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(menu);
    QStringList texts;
    for (QAction* offered : menu->actions())
        texts << offered->text();
    QCOMPARE(texts, expected);
    QCOMPARE(shown.view.currentIndex(), action->index());
    menu->close();
}

// A gap never becomes current, yet the gap a user pressed is where Insert and paste go, until an
// element is chosen or the press lands elsewhere.
void tst_ViewInteraction::pressedGapTakesInsertAndPaste()
{
    Shown shown;
    cAlgItem* action = shown.addAction();
    // The code text marks this action, so a pasted copy can later be told from a newly made one.
    action->setData(QStringLiteral("x = 1;"), CodeRole);
    shown.view.setCurrentIndex(action->index());
    QVERIFY(shown.view.copyCurrent());
    // The gap lies in the other branch from the copied action, so an insertion beside the element
    // that was last current would not pass for one at the gap.
    QStandardItem* branch = shown.model.itemsOfKind(BRANCH).at(1);
    QStandardItem* gap = branch->child(0, 0);
    QVERIFY(gap && gap->type() == GAP);
    // Null both when no menu is open and when it has no such entry, so callers verify the result
    // before using it.
    const auto menuEntry = [&shown](const QString& text) -> QAction* {
        QMenu* menu = shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        for (QAction* offered : menu ? menu->actions() : QList<QAction*>())
            if (offered->text() == text)
                return offered;
        return nullptr;
    };
    // Deletes the menu rather than closing it, so that the next search cannot find the old one.
    // Pointers to its entries must not be used afterwards.
    const auto closeMenu = [&shown] { delete shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly); };

    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.centreOf(gap));
    QVERIFY(!shown.view.currentIndex().isValid());
    QTest::keyClick(&shown.view, Qt::Key_Insert);
    QAction* addAction = menuEntry(QStringLiteral("Добавить действие"));
    QVERIFY(addAction);
    addAction->trigger();
    QCOMPARE(branch->child(1, 0)->type(), int(ACTION));
    // Insert makes an empty action even though the clipboard holds one with code.
    QVERIFY(branch->child(1, 0)->data(CodeRole).toString().isEmpty());
    closeMenu();

    // The right press offers the clipboard's paste there, with nothing current to copy.
    QContextMenuEvent event(QContextMenuEvent::Mouse, shown.centreOf(gap),
                            shown.view.viewport()->mapToGlobal(shown.centreOf(gap)));
    QApplication::sendEvent(shown.view.viewport(), &event);
    QVERIFY(!shown.view.currentIndex().isValid());
    QAction* copy = menuEntry(QStringLiteral("Копировать"));
    QAction* paste = menuEntry(QStringLiteral("Вставить"));
    QVERIFY(copy && paste);
    // Copy needs a current element and a gap does not count as one; paste needs only a target, and
    // the pressed gap serves.
    QVERIFY(!copy->isEnabled() && paste->isEnabled());
    paste->trigger();
    // The pasted action takes row 1, directly below the gap, where the empty one was checked
    // before.
    QCOMPARE(branch->child(1, 0)->data(CodeRole).toString(), QStringLiteral("x = 1;"));
    closeMenu();

    // A press on empty space ends it.
    const int rows = branch->rowCount();
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.emptySpot());
    QTest::keyClick(&shown.view, Qt::Key_Insert);
    QVERIFY(!shown.view.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    // Without a pressed gap or a current element paste reports failure, and the row count below
    // confirms that nothing was added.
    QVERIFY(!shown.view.paste());
    QCOMPARE(branch->rowCount(), rows);
}

void tst_ViewInteraction::zoomScalesWhatIsShownAndHit_data()
{
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("200 %") << 2.0;
    QTest::newRow("50 %") << 0.5;
    QTest::newRow("125 %") << 1.25;
}

// The layout stays at 100 %; rectangles, hits and the hover tool bar follow the zoom.
void tst_ViewInteraction::zoomScalesWhatIsShownAndHit()
{
    QFETCH(qreal, zoom);
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    // Taken at 100 % before the zoom changes. Only the sizes are compared later, because the
    // positions may shift with the scrolling.
    QHash<const QStandardItem*, QRect> atFull;
    for (QStandardItem* item : diagram::allItems(shown.model))
        atFull.insert(item, QRect(shown.view.elementPos(item), shown.view.elementSize(item)));
    shown.view.setZoom(zoom);
    for (QStandardItem* item : diagram::allItems(shown.model)) {
        const QRect logical = QRect(shown.view.elementPos(item), shown.view.elementSize(item));
        QCOMPARE(logical.size(), atFull.value(item).size());
        // At 200 % an element at 10,20 of size 50x20 has to show at 20,40 with size 100x40.
        const QRectF scaled(QPointF(logical.topLeft()) * zoom, QSizeF(logical.size()) * zoom);
        const QRect shownRect = shown.view.visualRect(item->index());
        // At 125 % the products are often fractions, and the view answers in whole pixels. A
        // corner may be off by less than one pixel, a width or height by less than two, since both
        // of its edges are rounded.
        QVERIFY2(qAbs(shownRect.left() - scaled.left()) < 1 && qAbs(shownRect.top() - scaled.top()) < 1
                     && qAbs(shownRect.width() - scaled.width()) < 2
                     && qAbs(shownRect.height() - scaled.height()) < 2,
                 qPrintable(nameOf(shown.model, item->index())));
        const int kind = item->type();
        // The hit is tried at the centre of the scaled rectangle for these five kinds; the others
        // are checked by rectangle alone.
        if (kind == ACTION || kind == FORK || kind == BRANCH || kind == LOOP || kind == SWITCH)
            QCOMPARE(shown.view.indexAt(shownRect.center()), item->index());
    }
    QStandardItem* action = named(shown.model, "action:0");
    shown.hover(shown.centreOf(action));
    // The slot is also called directly, so the bar is asked for whether or not the simulated moves
    // raised the signal.
    shown.view.enteredSlot(action->index());
    QTRY_VERIFY(shown.view.toolBar()->isVisible());
    // QRect's right() is left plus width minus one: an element from 10 with width 50 ends at 59,
    // and the bar starts at 60, touching without overlap.
    QCOMPARE(shown.view.toolBar()->x(), shown.view.visualRect(action->index()).right() + 1);
}

// Ctrl+wheel zooms around the pointer; the actions step through the zoom levels within
// 10 %..400 % and fit the diagram into the window.
void tst_ViewInteraction::zoomControls()
{
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    QStandardItem* fork = named(shown.model, "fork:0");
    const QPoint pointer = shown.centreOf(fork);
    // 120 is one notch of an ordinary wheel, turned away from the user, which zooms in while Ctrl
    // is held.
    QWheelEvent wheel(QPointF(pointer), QPointF(shown.view.viewport()->mapToGlobal(pointer)),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.view.viewport(), &wheel);
    QVERIFY(shown.view.zoom() > 1.0);
    // The fork was under the pointer before the zoom and must still be, which holds only if the
    // scrolling is adjusted together with the scale.
    QCOMPARE(shown.view.indexAt(pointer), fork->index());

    // The order is part of what is tested: zoom in, zoom out, back to 100 %, fit to the window.
    const QList<QAction*> actions = shown.view.viewActions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    QCOMPARE(actions.at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QCOMPARE(actions.at(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    QCOMPARE(actions.at(3)->text(), QStringLiteral("По размеру окна"));
    // More steps than there are zoom levels, so the last presses meet the limit. The zoom must
    // rest exactly on it and not go past.
    for (int i = 0; i < 30; ++i)
        actions.at(0)->trigger();
    QCOMPARE(shown.view.zoom(), cAlgView::maxZoom);
    for (int i = 0; i < 30; ++i)
        actions.at(1)->trigger();
    QCOMPARE(shown.view.zoom(), cAlgView::minZoom);
    actions.at(2)->trigger();
    QCOMPARE(shown.view.zoom(), 1.0);
    actions.at(3)->trigger();
    // The content size is that of the layout at 100 %, so it has to be multiplied by the zoom
    // before it is compared with the viewport.
    const QSize content = shown.view.contentSize();
    const QSize port = shown.view.viewport()->size();
    QVERIFY(shown.view.zoom() < 1.0);
    QVERIFY(content.width() * shown.view.zoom() <= port.width() + 1);
    QVERIFY(content.height() * shown.view.zoom() <= port.height() + 1);
    // Fitting also means filling: content of 600x1400 in a viewport of 400x700 needs a zoom of
    // 0.5, which gives 300x700 and uses up the height. Without this check any tiny zoom would
    // pass.
    QVERIFY(qAbs(content.height() * shown.view.zoom() - port.height()) <= 1
            || qAbs(content.width() * shown.view.zoom() - port.width()) <= 1);
}

// The overview fits the whole diagram, frames what the view shows and scrolls it on a press.
void tst_ViewInteraction::overviewShowsAndScrolls()
{
    Shown shown;
    QVERIFY(diagram::build(shown.model, everyKind));
    // Thirty more actions make the diagram much taller than the view, so there is something to
    // scroll to.
    for (int i = 0; i < 30; ++i)
        shown.model.insertAction(shown.model.itemsOfKind(GAP).first());
    cAlgViewOverview overview;
    overview.resize(200, 300);
    overview.setWatchedView(&shown.view);
    overview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    const QSize content = overview.contentSize();
    QVERIFY(overview.zoom() < 1.0);
    QVERIFY(content.width() * overview.zoom() <= overview.viewport()->width() + 1);
    QVERIFY(content.height() * overview.zoom() <= overview.viewport()->height() + 1);
    const QRect atTop = overview.visibleFrame();
    QCOMPARE(atTop.topLeft(), QPoint(0, 0));
    // Cleared so that the check after the press shows whether the overview made anything current.
    shown.view.selectionModel()->clearCurrentIndex();

    // Ten pixels above the overview's lower edge, far from the frame, so the view has to scroll to
    // bring that place in.
    QTest::mouseClick(overview.viewport(), Qt::LeftButton, {},
                      QPoint(atTop.center().x(), overview.viewport()->height() - 10));
    QScrollBar* bar = shown.view.verticalScrollBar();
    QVERIFY(bar->value() > 0);
    const QRect moved = overview.visibleFrame();
    QVERIFY(moved.top() > atTop.top());
    // The view is still at 100 %, so its scroll value is in layout pixels; at an overview zoom of
    // 0.2 a value of 500 puts the frame's top at 100.
    QVERIFY(qAbs(moved.top() - bar->value() * overview.zoom()) <= 1);

    // Pressing in the overview makes nothing current and opens nothing.
    QCOMPARE(shown.view.currentIndex(), QModelIndex());
    QVERIFY(!overview.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly));

    // A frame of a pixel or two against a tall diagram is still drawn large enough to find.
    overview.resize(60, 90);
    // At 400 % a view of 200x150 shows at most 50x37 pixels of the layout, which shrinks to a few
    // pixels in so small an overview.
    shown.view.resize(200, 150);
    shown.view.setZoom(4.0);
    // Waits, since the overview may take up the view's new size and zoom only once events are
    // handled.
    QTRY_VERIFY2(overview.visibleFrame().width() < 5 && overview.visibleFrame().height() < 5,
                 qPrintable(QStringLiteral("%1 x %2").arg(overview.visibleFrame().width()).arg(overview.visibleFrame().height())));
    const QImage seen = overview.viewport()->grab().toImage();
    const QRgb highlight = overview.palette().color(QPalette::Highlight).rgb();
    int marked = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            marked += seen.pixel(x, y) == highlight;
    // A frame of at most 4x4 covers 16 pixels even when filled, so 24 can be reached only if the
    // mark is drawn larger than the frame itself.
    QVERIFY2(marked >= 24, qPrintable(QString::number(marked)));
}

// Far out, elements are smaller than a pixel; each still marks the pixel it falls on, so a long
// branch shows as one unbroken column of elements rather than scattered dots.
void tst_ViewInteraction::overviewShowsEveryElementFarOut()
{
    Shown shown;
    for (int i = 0; i < 80; ++i)
        shown.model.insertAction(shown.firstGap());
    cAlgViewOverview overview;
    overview.resize(60, 70);
    overview.setWatchedView(&shown.view);
    overview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    // All the actions are in the first branch, so the first and the last in depth-first order are
    // also its topmost and lowest.
    const cAlgItem* first = shown.model.itemsOfKind(ACTION).first();
    const cAlgItem* last = shown.model.itemsOfKind(ACTION).last();
    // The premise of the test: if elements grew to a pixel or more at this zoom, an unbroken
    // column would prove nothing.
    QVERIFY(shown.view.elementSize(first).height() * overview.zoom() < 1);
    const int top = int(overview.visualRect(first->index()).top());
    const int bottom = int(overview.visualRect(last->index()).bottom());
    QVERIFY(bottom - top > 20);
    const QImage seen = overview.viewport()->grab().toImage();
    // Elements are drawn in the green of their fill; lines are black, the frame is the highlight
    // (rows it crosses are left out).
    const auto green = [](QRgb c) { return qGreen(c) > qRed(c) + 10 && qGreen(c) > qBlue(c) + 10; };
    // One pixel is added on each side so that the frame's outline, too, falls within the rows left
    // out.
    const QRect frame = overview.visibleFrame().adjusted(-1, -1, 1, 1);
    int rows = 0;
    int marked = 0;
    for (int y = top; y <= bottom; ++y) {
        if (y >= frame.top() && y <= frame.bottom())
            continue;
        bool any = false;
        // Stops at the first green pixel: a row needs one to count as marked, wherever the element
        // stands across the width.
        for (int x = 0; x < seen.width() && !any; ++x)
            any = green(seen.pixel(x, y));
        ++rows;
        marked += any;
    }
    // Makes sure the frame did not hide nearly everything, for with no rows left the comparison
    // below would hold trivially.
    QVERIFY(rows > 20);
    QCOMPARE(marked, rows);
}

void tst_ViewInteraction::closeEverythingLeavesItems()
{
    Shown shown;
    // The model's signal is raised by hand. The view has to take it without reporting any item as
    // double pressed.
    emit shown.model.closeEverything();
    QCOMPARE(shown.signalsSeen, QStringList({}));
}

void tst_ViewInteraction::toolBarOffersTheElementsActions()
{
    Shown shown;
    QVERIFY(shown.exposed);
    QToolBar* bar = shown.view.toolBar();
    QVERIFY(bar && !bar->isVisible());
    cAlgItem* gap = shown.firstGap();
    int entered = 0;
    // Both moves of hover fall on the gap, so it is entered once. The count is checked again when
    // the bar is up, to show that its appearance does not enter the element anew.
    QObject::connect(&shown.view, &QAbstractItemView::entered, [&] { ++entered; });
    // Timed from before the hover, so a slow machine can only make the bar look later.
    QElapsedTimer sinceHover;
    sinceHover.start();
    shown.hover(shown.centreOf(gap));
    QTRY_COMPARE(entered, 1);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
    QCOMPARE(entered, 1);
    // Not before the show delay of 200 ms, less the 5 % a coarse timer may fire early.
    QVERIFY2(sinceHover.elapsed() >= 190, qPrintable(QString::number(sinceHover.elapsed())));
    QStringList offered;
    // Made without an owner, so the test deletes them itself once their texts are copied. The bar
    // has a set of its own, and only the texts can be compared.
    const QList<QAction*> expected = shown.model.createActions(gap->index());
    for (QAction* action : expected)
        offered << action->text();
    qDeleteAll(expected);
    QStringList shownTexts;
    for (QAction* action : bar->actions())
        shownTexts << action->text();
    QCOMPARE(shownTexts, offered);
    QCOMPARE(shownTexts.size(), 5);
    QCOMPARE(bar->pos().x(), shown.view.visualRect(gap->index()).right() + 1);

    // Taken off the bar, its actions are deleted.
    QPointer<QAction> first = bar->actions().first();
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.emptySpot());
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->actions().isEmpty());
    // deleteLater takes effect only when its posted event is handled, and nothing here returns to
    // the event loop, so the event is delivered explicitly. The QPointer turns null when its
    // action is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

// At the view's right edge the bar moves to the element's left: all five actions reachable, inside
// the view, off the element it serves.
void tst_ViewInteraction::toolBarStaysInsideTheView()
{
    Shown shown;
    QVERIFY(shown.exposed);
    QToolBar* bar = shown.view.toolBar();
    // The first gap of the second branch, which lies further right than the first branch and so
    // leaves elements on both sides of the question.
    cAlgItem* gap = dynamic_cast<cAlgItem*>(shown.model.itemsOfKind(BRANCH).at(1)->child(0, 0));
    QVERIFY(gap);
    const QRect element = shown.view.visualRect(gap->index());
    // The viewport ends a little right of the element.
    shown.view.resize(shown.view.width() - shown.view.viewport()->width() + element.right() + 20, shown.view.height());
    // The view's width less its viewport's is what borders and scroll bar take. If that is 4 and
    // the element ends at 300, the view becomes 324 wide and the viewport 320.
    QTRY_COMPARE(shown.view.viewport()->width(), element.right() + 20);
    // The rectangle taken before the resize is used for all later checks, so the gap must not have
    // moved.
    QCOMPARE(shown.view.visualRect(gap->index()), element);
    shown.hover(element.center());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
    QCOMPARE(bar->actions().size(), 5);
    QVERIFY2(shown.view.viewport()->rect().contains(bar->geometry()), "bar inside the view");
    QVERIFY(!bar->geometry().intersects(element));
    // A tool bar too narrow for its actions hides some of their buttons behind an extension, so a
    // bar inside the view is not enough: every button must be visible within it.
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()), qPrintable(action->text()));
    }
}

void tst_ViewInteraction::toolBarStaysWhilePointedAt()
{
    Shown shown;
    QVERIFY(shown.exposed);
    QToolBar* bar = shown.view.toolBar();
    shown.hover(shown.centreOf(shown.firstGap()));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
    // Leaving the elements starts the hide delay; reaching the bar stops it.
    shown.hover(shown.emptySpot());
    QTest::mouseMove(bar, QPoint(5, 5));
    // Longer than the hide delay of 1200 ms, so a timer that was not stopped would have hidden the
    // bar by now.
    QTest::qWait(1500);
    QVERIFY(bar->isVisible());
    QElapsedTimer sinceLeaving;
    // Started before the move, so a slow machine can only lengthen the measured time and not make
    // the hiding look early.
    sinceLeaving.start();
    shown.hover(shown.emptySpot());
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 2500);
    // Not before the hide delay of 1200 ms, less the 5 % a coarse timer may fire early.
    QVERIFY2(sinceLeaving.elapsed() >= 1140, qPrintable(QString::number(sinceLeaving.elapsed())));
}

// Leaving the window sends no move: the leave itself takes the bar away, and a bar that was
// about to appear does not.
void tst_ViewInteraction::toolBarGoesWhenThePointerLeaves()
{
    Shown shown;
    QVERIFY(shown.exposed);
    QToolBar* bar = shown.view.toolBar();
    shown.hover(shown.centreOf(shown.firstGap()));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
    // Lives on the stack and is sent again below; sendEvent does not take ownership.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(shown.view.viewport(), &leave);
    // A paint of the bar that comes after the pointer went (a loaded machine's late one) does not
    // keep it.
    bar->repaint();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 10000); // the hide delay, however late a loaded machine runs it

    // Left before the show delay ran out: the bar is not shown at all. A stalled machine may let
    // the delay pass before the leave is sent; that try proves nothing and is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QElapsedTimer sent;
        sent.start();
        shown.hover(shown.centreOf(shown.firstGap()));
        QApplication::sendEvent(shown.view.viewport(), &leave);
        // Less than 150 ms since before the hover means the leave came well within the show delay
        // of 200 ms. Only then does the wait of 500 ms prove that the bar was called off.
        if (sent.elapsed() < 150) {
            QTest::qWait(500);
            QVERIFY(!bar->isVisible());
            return;
        }
        // In a stalled try the bar may have come up after all; it must be gone before the next one
        // starts, or that try would find it visible.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 2500);
    }
    // Reported as skipped, since no try met the condition and a pass would claim something that
    // was not shown.
    QSKIP("the machine never sent the leave within the show delay");
}

void tst_ViewInteraction::toolBarActionEditsAndHides()
{
    Shown shown;
    QVERIFY(shown.exposed);
    QToolBar* bar = shown.view.toolBar();
    shown.hover(shown.centreOf(shown.firstGap()));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
    QAction* add = bar->actions().first();
    QCOMPARE(add->text(), QStringLiteral("Добавить действие"));
    shown.signalsSeen.clear();
    // Presses the real button, so the whole path from the bar through the action to the model is
    // covered. The action may be deleted as the bar empties, so its pointer is not used again.
    QTest::mouseClick(bar->widgetForAction(add), Qt::LeftButton);
    QCOMPARE(shown.model.itemsOfKind(ACTION).size(), 1);
    QVERIFY(!bar->isVisible());
    QCOMPARE(shown.view.currentIndex(), shown.model.itemsOfKind(ACTION).at(0)->index());
    QCOMPARE(shown.signalsSeen, QStringList({}));
    // The view must have laid out the new element already, not merely have it as its current
    // index.
    QVERIFY(shown.view.hasElement(shown.model.itemsOfKind(ACTION).at(0)->index()));
}

void tst_ViewInteraction::toolBarForRemovedElementStaysHidden()
{
    Shown shown;
    QVERIFY(shown.exposed);
    cAlgItem* action = shown.addAction();
    shown.hover(shown.centreOf(action));
    shown.model.removeElement(action); // before the show delay ends
    // Twice the show delay, so a bar still waiting for the removed element would have appeared.
    QTest::qWait(400);
    QVERIFY(!shown.view.toolBar()->isVisible());
}

// The view finds its elements by item: none of its answers may reach a removed one.
void tst_ViewInteraction::removedElementIsForgotten_data()
{
    // The state says how the view came to hold on to the element, the removal by which way it
    // goes: the model's own edit, a bare row removal on the item, or clearing the whole model.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("removal");
    QTest::newRow("hovered, edit") << "hovered" << "edit";
    QTest::newRow("current, edit") << "current" << "edit";
    QTest::newRow("selected, edit") << "selected" << "edit";
    QTest::newRow("current, row removed without reset") << "current" << "row";
    QTest::newRow("current, model cleared") << "current" << "clear";
}

void tst_ViewInteraction::removedElementIsForgotten()
{
    QFETCH(QString, state);
    QFETCH(QString, removal);
    Shown shown;
    QVERIFY(shown.exposed);
    cAlgItem* action = shown.addAction();
    // Taken while the item exists. After the removal its pointer is dangling, and the checks work
    // with this point and the model only.
    const QPoint at = shown.centreOf(action);
    QCOMPARE(shown.view.indexAt(at), action->index());
    if (state == "hovered")
        shown.hover(at);
    else if (state == "current")
        shown.view.setCurrentIndex(action->index());
    else
        shown.view.selectionModel()->select(action->index(), QItemSelectionModel::Select);
    const int before = shown.view.elementCount();

    QStandardItem* parent = action->parent();
    if (removal == "edit") {
        shown.model.removeElement(action);
    } else if (removal == "row") {
        parent->removeRow(action->row());
        // The removal bypasses the model's edit, so the view has to drop the entry on the row
        // signal alone: one element fewer, and the others kept.
        QCOMPARE(shown.view.elementCount(), before - 1);
    } else {
        shown.model.clear();
    }
    // Repaints at once rather than when events are handled, so painting has to cope with the state
    // the removal left.
    shown.view.viewport()->repaint();
    QTest::qWait(300); // the tool bar's show delay
    QVERIFY(shown.model.itemsOfKind(ACTION).isEmpty());
    // Another element may have moved up to this point, so a hit is allowed as long as it is not an
    // action.
    const QModelIndex hit = shown.view.indexAt(at);
    QVERIFY(!hit.isValid() || hit.data(ElementKindRole).toInt() != ACTION);
    QVERIFY(!shown.view.hasElement(shown.view.currentIndex())
            || shown.view.currentIndex().data(ElementKindRole).toInt() != ACTION);
    // For the bare row removal the bar's visibility is left open; in the other rows it must be
    // hidden.
    QVERIFY(!shown.view.toolBar()->isVisible() || removal == "row");
}

void tst_ViewInteraction::dropsAreRefused()
{
    Shown shown;
    QMimeData data;
    data.setText(QStringLiteral("x"));
    // Offers both copying and moving of plain text, so the refusal does not come from a lack of a
    // usable action.
    QDragEnterEvent enter(shown.centreOf(shown.firstGap()), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown.view.viewport(), &enter);
    // Qt sends a drop only to a widget that accepted the drag, so refusing the enter event is
    // enough to keep text out of the diagram.
    QVERIFY(!enter.isAccepted());
}

// Supplies main with the application object the widgets need. The class with Q_OBJECT is defined
// in this source, so its generated moc code is included after it.
QTEST_MAIN(tst_ViewInteraction)
#include "tst_view_interaction.moc"
