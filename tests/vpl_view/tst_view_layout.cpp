// Layout, painting and scrolling of the diagram view, on fixed and on randomly edited diagrams.
#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "support/diagramRandomEditor.h"
#include "support/diagramNotation.h"

#include <QScrollBar>
#include <QtTest>

using namespace vpl;
using diagram::allItems;

namespace {

// One diagram with the view that shows it, made anew by every test, so no state passes between
// them. Members are destroyed in reverse order, so the view goes before the delegate and the model
// it was given. Most tests fill the model first and call bind() afterwards, which leaves the view
// to lay out a finished diagram; the tests about edits bind first and change the model under the
// live view.
struct Shown
{
    cAlgModel model;
    cAlgDelegate delegate;
    cAlgView view;

    explicit Shown(int mode = 1)
        : model(cAlgModel::Mode(mode))
    {
        view.resize(900, 700);
    }
    void bind()
    {
        view.setAlgModel(&model);
        view.setAlgDelegate(&delegate);
    }
};

// The pixel of the element right next to where a line attaches.
QPoint pixelAt(const cAlgView& view, const QModelIndex& index, ConnSide side)
{
    // Top and left points already lie on the element, while bottom and right points lie just past
    // it. An element at y 20 that is 23 high covers rows 20 to 42, so a bottom point at 43 has to
    // move up to 42 before a hit test can find the element.
    const QPoint p = view.connectionPoint(index, side);
    switch (side) {
    case ConnSide::Bottom:
        return p - QPoint(0, 1);
    case ConnSide::Right:
        return p - QPoint(1, 0);
    default:
        return p;
    }
}

// Bottoms of the elements that end each branch (inside grounded forks too).
void branchEnds(const cAlgView& view, QStandardItem* item, QList<int>& bottoms)
{
    for (int c = 0; c < item->columnCount(); ++c) {
        // An empty column has no last child and adds nothing to the list.
        cAlgItem* last = lastChildItem(item, c);
        if (!last)
            continue;
        // A grounded fork at the end of a column does not end the branch itself; the ends lie in
        // its columns, so each of them is searched in turn.
        if (last->type() == FORK && isGrounded(last))
            branchEnds(view, last, bottoms);
        else if (last->type() == ADDRESS || last->type() == EXIT)
            bottoms << view.elementPos(last).y() + view.elementSize(last).height();
        // Of a branch only column 0 counts, whereas a grounded fork reached by the recursion has
        // all its columns searched.
        if (item->type() == BRANCH)
            break;
    }
}

// Collects every broken layout rule as text instead of stopping at the first, so that a failing
// random diagram shows its whole pattern. An empty list means that the counts match, no elements
// overlap, lines meet their elements, and all branches are equally high and end at the same level.
QStringList layoutFaults(cAlgView& view, cAlgModel& model)
{
    QStringList faults;
    const QList<QStandardItem*> items = allItems(model);
    if (view.elementCount() != items.size())
        faults << QStringLiteral("%1 elements rendered for %2 items").arg(view.elementCount()).arg(items.size());

    for (int i = 0; i < items.size(); ++i) {
        const QRect a = view.visualRect(items.at(i)->index());
        // Starting at i + 1 compares each pair once: 10 items make 45 comparisons. Rectangles that
        // merely touch do not intersect, so one covering rows 20 to 42 may be followed directly by
        // one starting at 43.
        for (int j = i + 1; j < items.size(); ++j) {
            if (a.intersects(view.visualRect(items.at(j)->index())))
                faults << QStringLiteral("kinds %1 and %2 overlap at %3,%4")
                              .arg(items.at(i)->type()).arg(items.at(j)->type())
                              .arg(a.x()).arg(a.y());
        }
    }

    for (QStandardItem* item : items) {
        const auto* from = dynamic_cast<cAlgItem*>(item);
        // Items that are not a cAlgItem have no connection points; the null test in the loop
        // condition skips them.
        for (int p = 0; from && p < from->connPointCount(); ++p) {
            const ConnPoint point = from->connPoint(p);
            // Each link maps the target item to the side on which the line arrives there, so the
            // key gives the element and the value gives the side.
            for (auto link = point.links.cbegin(); link != point.links.cend(); ++link) {
                const QModelIndex target = link.key()->index();
                // An item that belongs to no model has an invalid index and therefore no place in
                // the view to check.
                if (!target.isValid())
                    continue;
                // Both ends are checked through indexAt, so a line also fails when its end is
                // covered by a different element, not only when it ends in empty space.
                if (view.indexAt(pixelAt(view, item->index(), point.side)) != item->index())
                    faults << QStringLiteral("line leaves kind %1 off its side %2").arg(item->type()).arg(int(point.side));
                if (view.indexAt(pixelAt(view, target, link.value())) != target)
                    faults << QStringLiteral("line misses side %1 of kind %2")
                                  .arg(int(link.value())).arg(target.data(ElementKindRole).toInt());
                // Within one column a line runs straight down the common centre line.
                const QModelIndex source = item->index();
                // Only a link from bottom to top between items with the same parent and column
                // must be straight. Lines into other columns or levels may bend and are not
                // compared.
                if (point.side == ConnSide::Bottom && link.value() == ConnSide::Top
                    && target.parent() == source.parent() && target.column() == source.column()
                    && view.connectionPoint(source, ConnSide::Bottom).x() != view.connectionPoint(target, ConnSide::Top).x())
                    faults << QStringLiteral("bent line below kind %1").arg(item->type());
            }
        }
    }

    const QList<cAlgItem*> branches = model.itemsOfKind(BRANCH);
    QList<int> bottoms;
    for (cAlgItem* branch : branches) {
        // first() is read only inside the loop, so a diagram without branches never asks an empty
        // list for its first entry. Comparing with the first branch is enough, as equality with it
        // makes all of them equal.
        if (view.branchHeight(branch) != view.branchHeight(branches.first()))
            faults << QStringLiteral("branch %1 is %2 high, the first %3").arg(branch->text())
                          .arg(view.branchHeight(branch)).arg(view.branchHeight(branches.first()));
        // The ends of all branches go into one list, so the check below compares them across
        // branches as well as between the columns of one grounded fork.
        branchEnds(view, branch, bottoms);
    }
    for (int bottom : bottoms) {
        if (bottom != bottoms.first())
            faults << QStringLiteral("a branch ends at %1, another at %2").arg(bottom).arg(bottoms.first());
    }
    return faults;
}

} // namespace

// Qt Test runs each private slot as a test of its own and calls a slot ending in _data first to
// get the rows for the test of the same name.
class tst_ViewLayout : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void newAlgorithmLayout();
    void metricGuards();
    void itemWithEmptyColumns();
    void shorterBranchGrowsItsFiller();
    void groundedForkTakesTheRest();
    void randomDiagrams_data();
    void randomDiagrams();
    void scrollingMovesEveryElement();
    void scrollToVisibleElementKeepsBars();
    void returnLineRunsAlongTheMargin();
    void resetDuringRenderingIsIgnored();
    void oneEditIsLaidOutOnce();
    void editRendersOnlyWhatItReaches_data();
    void editRendersOnlyWhatItReaches();
    void describeGeometry();
};

void tst_ViewLayout::emptyModel()
{
    Shown shown;
    shown.bind();
    QCOMPARE(shown.view.elementCount(), 0);
    // With no elements only the margins remain, the same 120 and 60 that newAlgorithmLayout adds
    // to the size of a filled diagram.
    QCOMPARE(shown.view.contentSize(), QSize(120, 60));
    cAlgView unbound;
    // Without a model even the margins are gone, and a hit test must give an invalid index.
    QCOMPARE(unbound.contentSize(), QSize(0, 0));
    QCOMPARE(unbound.indexAt(QPoint(10, 10)), QModelIndex());
}

void tst_ViewLayout::newAlgorithmLayout()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    shown.bind();
    cAlgView& view = shown.view;
    const QStandardItem* entry = shown.model.item(0, 0);
    const QList<cAlgItem*> branches = shown.model.itemsOfKind(BRANCH);
    // The title stands 10 pixels above the origin (70, 30), centred over the first branch.
    QCOMPARE(view.elementPos(entry).y(), 20);
    // The branch row starts one vertical gap of 10 below the title's height, counted from the
    // origin at 30: a title 40 high would put it at 80.
    QCOMPARE(view.elementPos(branches.at(0)).y(), 30 + view.elementSize(entry).height() + 10);
    QCOMPARE(view.connectionPoint(entry->index(), ConnSide::Bottom).x(),
             view.connectionPoint(branches.at(0)->index(), ConnSide::Top).x());
    // A connector sits vGap / 2 + its height / 2 above the branch row it was placed in.
    const cAlgItem* connector = shown.model.itemsOfKind(CONNECTOR).at(0);
    // The division is in whole numbers, so 17 / 2 is 8 and the connector stands 5 + 8 = 13 pixels
    // above the top of the branch.
    QCOMPARE(view.elementPos(connector).y(), view.elementPos(branches.at(0)).y() - 5 - 17 / 2);
    QCOMPARE(view.contentSize(),
             QSize(int(view.branchWidth(entry) + 120), view.branchHeight(entry) + 60));
    QVERIFY(layoutFaults(view, shown.model).isEmpty());
}

void tst_ViewLayout::metricGuards()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    shown.bind();
    const QStandardItem* entry = shown.model.item(0, 0);
    // Columns run from 0 to columnCount() - 1, so this asks for the first one past the end.
    QCOMPARE(shown.view.colWidth(entry, entry->columnCount()), 0);
    QCOMPARE(shown.view.colWidth(entry, -1), 0);
    QCOMPARE(shown.view.zeroColWidth(entry, -1), 0);
    QCOMPARE(shown.view.colWidth(nullptr, 0), 0);
    QCOMPARE(shown.view.branchHeight(nullptr), 0);
    // A real column must have a width; otherwise the zeros above could come from a view that had
    // measured nothing.
    QVERIFY(shown.view.colWidth(entry, 0) > 0);
    QCOMPARE(shown.view.elementSize(QModelIndex()), QSize(0, 0));
    QCOMPARE(shown.view.connectionPoint(QModelIndex(), ConnSide::Top), QPoint(0, 0));
    QCOMPARE(shown.view.connectionPoint(entry->index(), ConnSide(7)), QPoint(0, 0));
}

void tst_ViewLayout::itemWithEmptyColumns()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    cAlgItem* action = shown.model.insertAction(shown.model.itemsOfKind(GAP).at(0));
    shown.bind();
    // This gives the action a grid of one row and two columns in which no cell holds an item.
    action->setRowCount(1);
    action->setColumnCount(2);
    shown.view.reset();
    // Each empty column counts -vGap, so only the gap below the action remains.
    QCOMPARE(shown.view.branchHeight(action), 43 + 10);
}

void tst_ViewLayout::shorterBranchGrowsItsFiller()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    cAlgItem* first = shown.model.itemsOfKind(BRANCH).at(0);
    // Each action goes into the topmost gap and brings another gap with it. The column grows from
    // two rows, a gap and the end element, to eight: gaps in rows 0, 2, 4 and 6, actions between
    // them and the end element in row 7.
    for (int i = 0; i < 3; ++i)
        shown.model.insertAction(dynamic_cast<cAlgItem*>(first->child(0, 0)));
    shown.bind();
    cAlgView& view = shown.view;
    const QList<cAlgItem*> branches = shown.model.itemsOfKind(BRANCH);
    QCOMPARE(view.branchHeight(branches.at(0)), view.branchHeight(branches.at(1)));
    // The second branch is [gap*, exit]: its only gap took the whole difference.
    QStandardItem* filler = ViewLayout::resizableChild(branches.at(1), 0);
    QVERIFY(filler);
    // The filler is what remains of the common height after the title, a gap of 10 below it,
    // another 10 above the end element, and the end element itself. With a height of 300 and a
    // title and end element of 40 each, it would be 200.
    QCOMPARE(view.elementSize(filler).height(),
             view.branchHeight(branches.at(0)) - view.elementSize(branches.at(1)).height() - 10
                 - 10 - view.elementSize(lastChildItem(branches.at(1), 0)).height());
    // The first branch is the tallest: all its gaps keep their normal height.
    for (int r = 0; r < branches.at(0)->rowCount(); r += 2)
        QCOMPARE(view.elementSize(branches.at(0)->child(r, 0)).height(), 23);
    QVERIFY(layoutFaults(view, shown.model).isEmpty());
}

void tst_ViewLayout::groundedForkTakesTheRest()
{
    Shown shown;
    shown.model.newAlgorithm(3);
    cAlgItem* first = shown.model.itemsOfKind(BRANCH).at(0);
    cAlgItem* fork = shown.model.insertFork(dynamic_cast<cAlgItem*>(first->child(0, 0)));
    // Grounding makes the fork the end of its branch, so branchEnds looks for the branch ends
    // inside it.
    shown.model.setGrounded(fork, true);
    QVERIFY(isGrounded(fork));
    cAlgItem* second = shown.model.itemsOfKind(BRANCH).at(1);
    // Six actions make the second branch the taller one, which leaves the first with height to
    // make up.
    for (int i = 0; i < 6; ++i)
        shown.model.insertAction(dynamic_cast<cAlgItem*>(second->child(0, 0)));
    shown.bind();
    // The gap above the grounded fork is its column's filler and keeps its size.
    QCOMPARE(shown.view.elementSize(first->child(0, 0)).height(), 23);
    const QStringList faults = layoutFaults(shown.view, shown.model);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void tst_ViewLayout::randomDiagrams_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("edits");
    // Higher seeds also edit longer, from 28 edits for seed 1 to 97 for seed 24.
    for (int seed = 1; seed <= 24; ++seed)
        QTest::addRow("algorithm, seed %d", seed) << 1 << seed << 25 + seed * 3;
    for (int seed = 1; seed <= 4; ++seed)
        QTest::addRow("variables, seed %d", seed) << 2 << seed << 30;
}

void tst_ViewLayout::randomDiagrams()
{
    QFETCH(int, mode);
    QFETCH(int, seed);
    QFETCH(int, edits);
    Shown shown(mode);
    shown.model.newAlgorithm(2);
    // The seed is part of the row, so a failing row can be run again with the same seed and number
    // of edits.
    diagram::RandomEditor editor(shown.model, quint32(seed));
    QStringList done;
    for (int i = 0; i < edits; ++i)
        done << editor.step();
    // Binding comes after the edits, so this checks one layout of the final diagram; relaying out
    // a live view is left to the edit tests further down.
    shown.bind();
    const QStringList faults = layoutFaults(shown.view, shown.model);
    // Only the first eight faults are printed, because one misplaced element can cause many; the
    // list of edits shows how the diagram came about.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join('\n') + "\nafter:\n" + done.join('\n')));
}

void tst_ViewLayout::scrollingMovesEveryElement()
{
    Shown shown;
    shown.model.newAlgorithm(4);
    diagram::RandomEditor editor(shown.model, 7);
    for (int i = 0; i < 40; ++i)
        editor.step();
    shown.bind();
    // The small window gives both scroll bars a range. It is set before the positions are
    // recorded, so that scrolling is the only thing that changes them.
    shown.view.resize(200, 150);
    shown.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    QScrollBar* h = shown.view.horizontalScrollBar();
    QScrollBar* v = shown.view.verticalScrollBar();
    // Both ranges must exceed 26, or the bars would stop short and the expected shift would be
    // wrong.
    QVERIFY(h->maximum() > 26 && v->maximum() > 26);
    QCOMPARE(h->singleStep(), 13);
    const QList<QStandardItem*> items = allItems(shown.model);
    QList<QPoint> before;
    for (QStandardItem* item : items)
        before << shown.view.elementPos(item);
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    v->setValue(26);
    // Positions are relative to the viewport: one step of 13 to the right and 26 down move every
    // element by -13 and -26.
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(shown.view.elementPos(items.at(i)), before.at(i) - QPoint(13, 26));
    // A hit follows the element.
    const QModelIndex entry = shown.model.index(0, 0);
    QCOMPARE(shown.view.indexAt(shown.view.visualRect(entry).center()), entry);
}

void tst_ViewLayout::scrollToVisibleElementKeepsBars()
{
    Shown shown;
    shown.model.newAlgorithm(5);
    shown.bind();
    shown.view.resize(300, 200);
    QScrollBar* h = shown.view.horizontalScrollBar();
    const QModelIndex entry = shown.model.index(0, 0);
    shown.view.scrollTo(entry);
    QCOMPARE(h->value(), 0);
    QCOMPARE(shown.view.verticalScrollBar()->value(), 0);
    // The last branch lies beyond the right edge of the 300 pixel wide view, so reaching it must
    // move the horizontal bar.
    const QModelIndex far = shown.model.itemsOfKind(BRANCH).last()->index();
    shown.view.scrollTo(far);
    QVERIFY(h->value() > 0);
    const QRect r = shown.view.visualRect(far);
    QVERIFY(r.left() >= 0 && r.right() < shown.view.viewport()->width());
    // Not flush with the edge: the focus frame and the run's arrow around it stay in view.
    QVERIFY2(shown.view.viewport()->width() - 1 - r.right() >= 12, qPrintable(QString::number(r.right())));
}

void tst_ViewLayout::returnLineRunsAlongTheMargin()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    shown.bind();
    // The view is made larger than the content so that the whole margin is in the picture and
    // nothing is scrolled away.
    shown.view.resize(shown.view.contentSize() + QSize(40, 40));
    const QImage image = shown.view.viewport()->grab().toImage();
    const QStandardItem* address = shown.model.itemsOfKind(ADDRESS).at(0);
    const QStandardItem* branch = shown.model.itemsOfKind(BRANCH).at(0);
    const int top = shown.view.elementPos(branch).y();
    const int bottom = shown.view.elementPos(address).y();
    // Column 40 is sampled every 7 pixels from the top of the branch to the top of the address
    // element; a break between two samples would go unnoticed.
    for (int y = top; y < bottom; y += 7)
        QCOMPARE(image.pixelColor(40, y), QColor(Qt::black));
    // The neighbouring column must not be black, which tells a line from a filled area.
    QVERIFY(image.pixelColor(41, (top + bottom) / 2) != QColor(Qt::black));
}

void tst_ViewLayout::resetDuringRenderingIsIgnored()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    // A new diagram alone has no element that announces its rendering, so without this action the
    // handler would never run.
    shown.model.insertAction(shown.model.itemsOfKind(GAP).at(0));
    int updates = 0;
    // Connected before bind(), so that the very first rendering already triggers a change to the
    // model. If the view answered that reset by rendering again, each pass would start the next
    // one.
    QObject::connect(&shown.view, &cAlgView::updateImage, &shown.view, [&](QStandardItem* item) {
        ++updates;
        item->setData(QStringLiteral("refreshed"), Qt::ToolTipRole); // makes the model reset
    });
    shown.bind();
    QCOMPARE(shown.view.elementCount(), allItems(shown.model).size());
    // Shows that the handler really ran; without it the test could pass without any reset taking
    // place.
    QVERIFY(updates > 0);
}

// The model resets the view several times within one edit; the diagram is laid out once, and
// completely, before the new element is made current.
void tst_ViewLayout::oneEditIsLaidOutOnce()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    shown.bind();
    // Asking for the count also completes the first layout, so that nothing left over from bind()
    // is counted below.
    QCOMPARE(shown.view.elementCount(), allItems(shown.model).size());
    int rendered = 0;
    QObject::connect(&shown.view, &cAlgView::updateImage, [&] { ++rendered; });
    cAlgItem* fork = shown.model.insertFork(shown.model.itemsOfKind(GAP).at(0));
    // The fork is the only element that announces its rendering: once in the pass, once more
    // when it is made current.
    QCOMPARE(rendered, 2);
    QCOMPARE(shown.view.currentIndex(), fork->index());
    QCOMPARE(shown.view.elementCount(), allItems(shown.model).size());
    QVERIFY(layoutFaults(shown.view, shown.model).isEmpty());
}

// Elements an edit does not reach keep their pictures: in a column of many actions and forks,
// only the new element (once in the pass, once made current) and the elements holding it (at
// most twice each) announce their rendering, wherever it goes, and the layout stays as a fresh
// view has it.
void tst_ViewLayout::editRendersOnlyWhatItReaches_data()
{
    QTest::addColumn<int>("where");
    QTest::newRow("below the branch title") << 0;
    QTest::newRow("in the middle of the column") << 1;
    QTest::newRow("at the end of the column") << 2;
    QTest::newRow("in a fork's column") << 3;
    QTest::newRow("in a switch case") << 4;
}

void tst_ViewLayout::editRendersOnlyWhatItReaches()
{
    QFETCH(int, where);
    Shown shown;
    shown.model.newAlgorithm(3);
    cAlgItem* branch = shown.model.itemsOfKind(BRANCH).at(0);
    // Each action goes into the first gap, so the last one inserted stands on top. arg() replaces
    // both markers, giving texts such as "a3 = 3".
    for (int i = 0; i < 12; ++i)
        shown.model.insertAction(shown.model.itemsOfKind(GAP, branch).at(0))
            ->setText(QStringLiteral("a%1 = %1").arg(i));
    // Twelve actions leave 13 gaps in the column, and index 6 is the middle one.
    cAlgItem* fork = shown.model.insertFork(shown.model.itemsOfKind(GAP, branch).at(6));
    shown.model.insertAction(shown.model.itemsOfKind(GAP, fork).at(0));
    cAlgItem* choice = shown.model.insertSwitch(shown.model.itemsOfKind(GAP, branch).last());
    shown.model.insertLoop(shown.model.itemsOfKind(GAP, branch).at(3));
    shown.bind();
    QVERIFY(layoutFaults(shown.view, shown.model).isEmpty());
    // The gaps are listed only now, after the last preparing insertion, so that the chosen one
    // belongs to the finished column.
    const QList<cAlgItem*> gaps = shown.model.itemsOfKind(GAP, branch);
    QStandardItem* gap = where == 0   ? gaps.first()
                         : where == 1 ? gaps.at(gaps.size() / 2)
                         : where == 2 ? gaps.last()
                         : where == 3 ? shown.model.itemsOfKind(GAP, fork).last()
                                      : shown.model.itemsOfKind(GAP, choice).first();
    // Counts the elements around the gap that must be drawn again because their content grows; the
    // branch and the title are not among them. With no holder, exactly 2 renderings are allowed;
    // inside a case of a switch there are two holders, and the range is 2 to 6.
    int holders = 0;
    for (const QStandardItem* up = gap->parent(); up; up = up->parent())
        holders += up->type() == FORK || up->type() == SWITCH || up->type() == CASE
                   || up->type() == LOOP;
    int rendered = 0;
    QObject::connect(&shown.view, &cAlgView::updateImage, [&] { ++rendered; });
    shown.model.insertAction(gap);
    shown.view.elementCount(); // the pass
    QVERIFY2(rendered >= 2 && rendered <= 2 + 2 * holders, qPrintable(QString::number(rendered)));
    QCOMPARE(shown.view.elementCount(), allItems(shown.model).size());
    QVERIFY(layoutFaults(shown.view, shown.model).isEmpty());
    // A second view on the same model starts without any kept pictures and lays out everything
    // from nothing. It gets the same size and the same delegate, so a difference can only come
    // from what the first view kept across the edit.
    cAlgView fresh;
    fresh.resize(shown.view.size());
    fresh.setAlgModel(&shown.model);
    fresh.setAlgDelegate(&shown.delegate);
    for (const QStandardItem* item : allItems(shown.model)) {
        QCOMPARE(shown.view.elementPos(item), fresh.elementPos(item));
        QCOMPARE(shown.view.elementSize(item), fresh.elementSize(item));
    }
}

void tst_ViewLayout::describeGeometry()
{
    Shown shown;
    shown.model.newAlgorithm(2);
    shown.bind();
    QCOMPARE(shown.view.describeGeometry(nullptr), QStringLiteral("---\nNull item\n---"));
    const cAlgItem* branch = shown.model.itemsOfKind(BRANCH).at(0);
    const QStringList lines = shown.view.describeGeometry(branch).split('\n');
    const QSize size = shown.view.elementSize(branch);
    QCOMPARE(lines.value(1), QStringLiteral("Type = 1004"));
    // A new branch holds a gap and its end element in a single column.
    QCOMPARE(lines.value(2), QStringLiteral("Rows = 2, Columns = 1"));
    QCOMPARE(lines.value(3), QStringLiteral("Width = %1, Height = %2").arg(size.width()).arg(size.height()));
    QVERIFY(lines.contains(QStringLiteral("Grounded = true")));
    QVERIFY(lines.contains(QStringLiteral("connPoints = 2")));
    QCOMPARE(lines.last(), QStringLiteral("---"));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ViewLayout)
#include "tst_view_layout.moc"
