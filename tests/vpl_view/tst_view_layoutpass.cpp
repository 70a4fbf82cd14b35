// The layout pass apart from any view: elements of fixed sizes by kind, the model's changes told
// to the layout as a view tells them, and a column pass held against a whole one.
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/elementSizes.h"
#include "vpl_view/viewLayout.h"
#include "support/diagramNotation.h"
#include "support/diagramRandomEditor.h"

#include <QtTest>

using namespace vpl;
using diagram::allItems;

namespace {

// Every element is a rectangle of a size fixed by its kind (an action also grows with its text,
// so that columns differ in width); a stretched filler takes the size it is given.
class FixedSizes : public ElementSizes
{
public:
    // The answer canRender() gives. A test turns it off to run a pass in which no element can be
    // drawn.
    bool drawable = true;
    // Filled by render() alone. A filler drawn by renderStretched() is not entered here, so a test
    // can tell an element rendered at its own size from one merely stretched.
    QSet<const QStandardItem*> rendered; // at their own size, since last cleared
    int stretched = 0;
    int released = 0;

    bool canRender() const override { return drawable; }
    // The state is 0 for every item, so two layouts of one model cannot differ by it. An item
    // outside a model answers false.
    bool stateOf(QStandardItem* item, int& state) const override
    {
        state = 0;
        return item->model() != nullptr;
    }
    void render(QStandardItem* item, ElementImage& e, int state) override
    {
        rendered.insert(item);
        shape(e, sizeOf(item), state);
    }
    // Only the size changes: the state already in the image is put back, since no state is handed
    // in here.
    bool renderStretched(QStandardItem*, ElementImage& e, const QSize& size) override
    {
        ++stretched;
        shape(e, size, e.look.state);
        return true;
    }
    void announce(QStandardItem*) override {}
    void release(const QStandardItem*, ElementImage&) override { ++released; }

    // Static, so that a test can work out an expected place without a layout. An action holding "x
    // = 1" has five characters and is 40 + 6 * 5 = 70 wide and 22 high.
    static QSize sizeOf(const QStandardItem* item)
    {
        switch (item->type()) {
        case ENTRY: return QSize(90, 24);
        case BRANCH: return QSize(70, 20);
        case ADDRESS: return QSize(70, 20);
        case EXIT: return QSize(50, 18);
        case GAP: return QSize(20, 10);
        case CONNECTOR: return QSize(14, 14);
        case ACTION: return QSize(40 + 6 * item->text().size(), 22);
        default: return QSize(60, 26);
        }
    }

private:
    // The bounds start at 0,0 and hold the size alone. The place in the diagram is kept apart in
    // the element's pos, and Laid::rect() joins the two.
    static void shape(ElementImage& e, const QSize& size, int state)
    {
        e.bounds = QRect(QPoint(0, 0), size);
        e.shape = QRegion(e.bounds);
        e.look.size = size;
        e.look.state = state;
    }
};

// QStandardItemModel keeps the parent item in an index's internal pointer, the invisible root for
// a top-level index. Asking that parent for the child leaves an empty cell empty and gives null,
// where itemFromIndex() would create an item in it. An invalid index gives null too.
QStandardItem* itemOf(const QModelIndex& index)
{
    const auto* parent = static_cast<const QStandardItem*>(index.internalPointer());
    return index.isValid() && parent ? parent->child(index.row(), index.column()) : nullptr;
}

// A layout kept up to date with a model the way a view keeps its own: every change told, and
// the due pass (a column alone when it can be) run after each edit.
struct Laid
{
    cAlgModel& model;
    FixedSizes sizes;
    // Works through `sizes`, which must therefore be declared before it: members are made in order
    // and destroyed in reverse.
    ViewLayout layout{sizes};
    int columnPasses = 0;
    // The context object of every connection below, whose lambdas hold the address of this Laid.
    // Declared after the layout, it is destroyed first, so no signal reaches a layout that is
    // gone. This matters because differences() makes a short-lived second Laid on the same model.
    // A QObject cannot be copied, so neither can Laid, and the held address stays right.
    QObject listening; // the connections to the model end with the layout
    static constexpr QPoint origin{70, 30};

    explicit Laid(cAlgModel& m)
        : model(m)
    {
        layout.setModel(&model);
        // For calls that need the item whose children changed: at the top level, where the parent
        // index is invalid, that is the invisible root.
        const auto parentOf = [this](const QModelIndex& parent) -> QStandardItem* {
            return parent.isValid() ? itemOf(parent) : model.invisibleRootItem();
        };
        // For noting where an edit took place: unlike parentOf, it gives null at the top level.
        const auto edited = [](const QModelIndex& parent) {
            return parent.isValid() ? itemOf(parent) : nullptr;
        };
        // The signal comes after the insertion, so the new rows can already be reached through
        // their parent. It names no columns, and the range 0, -1 stands in for them; the column
        // signals pass the same for the rows.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &listening,
                         [=](const QModelIndex& parent, int first, int last) {
                             layout.noteInsertedInto(edited(parent));
                             layout.noteEdit(edited(parent));
                             layout.markChanged(parentOf(parent), first, last, 0, -1);
                         });
        QObject::connect(&model, &QAbstractItemModel::columnsInserted, &listening,
                         [=](const QModelIndex& parent, int first, int last) {
                             layout.noteInsertedInto(edited(parent));
                             layout.noteEdit(edited(parent));
                             layout.markChanged(parentOf(parent), 0, -1, first, last);
                         });
        // Removal is told before it happens, while the items still exist and their rows still have
        // the old numbers. Afterwards the layout could no longer find the entries to release
        // through the parent.
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &listening,
                         [=](const QModelIndex& parent, int first, int last) {
                             layout.noteEdit(edited(parent));
                             layout.forgetItems(parentOf(parent), first, last, 0, -1);
                         });
        QObject::connect(&model, &QAbstractItemModel::columnsAboutToBeRemoved, &listening,
                         [=](const QModelIndex& parent, int first, int last) {
                             layout.noteEdit(edited(parent));
                             layout.forgetItems(parentOf(parent), 0, -1, first, last);
                         });
        // Three cases: a single item, such as an action given a new text, is noted itself; a range
        // under one parent is noted by that parent; a range across parents is noted as null and
        // has everything rendered anew, as no one parent with rows and columns describes it.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &listening,
                         [=](const QModelIndex& from, const QModelIndex& to) {
                             const bool oneParent = from.parent() == to.parent();
                             layout.noteEdit(from == to ? itemOf(from)
                                                        : oneParent ? edited(from.parent()) : nullptr);
                             if (oneParent)
                                 layout.markChanged(parentOf(from.parent()), from.row(), to.row(),
                                                    from.column(), to.column());
                             else
                                 layout.renderAllAnew();
                         });
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &listening,
                         [=] { layout.clear(); });
    }
    void pass()
    {
        // A negative column means that no single column will do. The column pass may also be
        // refused beforehand or give up by returning false, and each of these ends in a whole
        // pass. Only a column pass that succeeded is counted, and finishPass() closes either kind.
        const int column = layout.takeDueColumn();
        QVector<QStandardItem*> moved;
        bool linesMoved = false;
        if (column >= 0 && layout.canLayOutColumn(column)
            && layout.layOutColumn(column, origin, moved, linesMoved)) {
            ++columnPasses;
        } else {
            layout.layOut(origin);
        }
        layout.finishPass();
    }
    // An item without an entry gives a null rectangle, which intersects nothing. Overlap checks
    // therefore pass over a missing element, and the count of entries has to be compared as well.
    QRect rect(const QStandardItem* item) const
    {
        const ElementImage* e = layout.geometry().current(item);
        return e ? e->bounds.translated(e->pos) : QRect();
    }
};

// What a whole pass of a fresh layout gives differs from what `laid` shows: a line per element.
QStringList differences(Laid& laid)
{
    // Has its own sizes and geometry and calls layOut() directly, so nothing kept by `laid` can
    // leak into the result, and what `laid.sizes` has recorded stays as it was.
    Laid fresh(laid.model);
    fresh.layout.layOut(Laid::origin);
    fresh.layout.finishPass();
    QStringList found;
    // Finds entries kept for items that have left the model, which the loop below cannot meet
    // because it walks only the items still there.
    if (laid.layout.geometry().count() != fresh.layout.geometry().count())
        found << QStringLiteral("%1 entries, a whole pass has %2")
                     .arg(laid.layout.geometry().count()).arg(fresh.layout.geometry().count());
    for (const QStandardItem* item : allItems(laid.model)) {
        const QRect kept = laid.rect(item);
        const QRect whole = fresh.rect(item);
        if (kept != whole)
            found << QStringLiteral("kind %1 at %2,%3 %4x%5, a whole pass puts it at %6,%7 %8x%9")
                         .arg(item->type()).arg(kept.x()).arg(kept.y()).arg(kept.width())
                         .arg(kept.height()).arg(whole.x()).arg(whole.y()).arg(whole.width())
                         .arg(whole.height());
    }
    if (laid.layout.contentSize() != fresh.layout.contentSize())
        found << QStringLiteral("content size differs");
    return found;
}

// Faults a user would see: an element missing or covering another, branches of unequal
// height, or branches that do not all end on one line.
QStringList shapeFaults(Laid& laid)
{
    QStringList faults;
    const QList<QStandardItem*> items = allItems(laid.model);
    if (laid.layout.geometry().count() != items.size())
        faults << QStringLiteral("%1 entries for %2 items").arg(laid.layout.geometry().count())
                      .arg(items.size());
    // Each pair is compared once. Elements may touch but not share a pixel: one at top 20 and 24
    // high ends at 43, so the next may start at 44.
    for (int i = 0; i < items.size(); ++i)
        for (int j = i + 1; j < items.size(); ++j)
            if (laid.rect(items.at(i)).intersects(laid.rect(items.at(j))))
                faults << QStringLiteral("kinds %1 and %2 overlap").arg(items.at(i)->type())
                              .arg(items.at(j)->type());
    const ViewGeometry& geometry = laid.layout.geometry();
    const QList<cAlgItem*> branches = laid.model.itemsOfKind(BRANCH);
    for (const cAlgItem* branch : branches) {
        if (geometry.branchHeight(branch) != geometry.branchHeight(branches.first()))
            faults << QStringLiteral("branch %1 is %2 high, the first %3").arg(branch->column())
                          .arg(geometry.branchHeight(branch))
                          .arg(geometry.branchHeight(branches.first()));
        // The last element of a branch (an address or the exit) ends where the others' do.
        const QStandardItem* last = branch->child(branch->rowCount() - 1, 0);
        // In an empty branch the row is -1 and child() gives null, which skips the comparison. It
        // is also skipped when either last element has children, since its own rectangle does not
        // show where those end. Bottoms are compared, not tops, because an address is 20 high and
        // an exit 18.
        const QStandardItem* firstLast = branches.first()->child(branches.first()->rowCount() - 1, 0);
        if (last && firstLast && !(last->hasChildren() || firstLast->hasChildren())
            && laid.rect(last).bottom() != laid.rect(firstLast).bottom())
            faults << QStringLiteral("branch %1 ends at %2, the first at %3").arg(branch->column())
                          .arg(laid.rect(last).bottom()).arg(laid.rect(firstLast).bottom());
    }
    return faults;
}

} // namespace

class tst_ViewLayoutPass : public QObject
{
    Q_OBJECT

private slots:
    void wholePassShapesTheDiagram_data();
    void wholePassShapesTheDiagram();
    void columnPassMatchesWholePass_data();
    void columnPassMatchesWholePass();
    void columnPassRendersOnlyTheEditedColumn();
    void nothingDrawableNothingLaidOut();
};

void tst_ViewLayoutPass::wholePassShapesTheDiagram_data()
{
    QTest::addColumn<int>("branches");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("edits");
    QTest::newRow("new, one branch") << 1 << 0 << 0;
    QTest::newRow("new, three branches") << 3 << 0 << 0;
    QTest::newRow("edited a little") << 2 << 3 << 15;
    QTest::newRow("edited much") << 3 << 11 << 80;
}

void tst_ViewLayoutPass::wholePassShapesTheDiagram()
{
    QFETCH(int, branches);
    QFETCH(int, seed);
    QFETCH(int, edits);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(branches);
    diagram::RandomEditor editor(model, quint32(seed));
    for (int i = 0; i < edits; ++i)
        editor.step();
    // Made only after the edits, so the layout meets the finished diagram at once and has been
    // told of no change.
    Laid laid(model);
    laid.pass();
    const QStringList faults = shapeFaults(laid);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join('\n')));
    // The first branch stands below the title, the title above the origin.
    const QStandardItem* entry = model.item(0, 0);
    // With the origin at 30 the title starts at 20 and, being 24 high, fills the lines up to 43.
    // The branch is expected at 30 + 24 + vGap, which leaves 10 + vGap free between them.
    QCOMPARE(laid.rect(entry).top(), Laid::origin.y() - 10);
    QCOMPARE(laid.rect(model.itemsOfKind(BRANCH).first()).top(),
             Laid::origin.y() + FixedSizes::sizeOf(entry).height() + ViewLayout::vGap);
}

void tst_ViewLayoutPass::columnPassMatchesWholePass_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("gapBias");
    QTest::newRow("growing") << 5 << 80;
    QTest::newRow("growing and shrinking") << 9 << 45;
    QTest::newRow("another diagram") << 21 << 60;
}

void tst_ViewLayoutPass::columnPassMatchesWholePass()
{
    QFETCH(int, seed);
    QFETCH(int, gapBias);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(3);
    // Made and passed before the first edit, so that its connections hear every step and each
    // later pass builds on what the earlier ones left.
    Laid laid(model);
    laid.pass();
    diagram::RandomEditor editor(model, quint32(seed));
    editor.setGapBias(gapBias);
    QStringList done;
    // Comparing after every single step shows a difference at the edit that caused it, before
    // later passes can hide it. The steps so far are kept for the message.
    for (int i = 0; i < 60; ++i) {
        done << editor.step();
        laid.pass();
        const QStringList found = differences(laid);
        QVERIFY2(found.isEmpty(),
                 qPrintable(found.mid(0, 6).join('\n') + "\nafter:\n" + done.join('\n')));
    }
    // Most edits stay within one column: the passes compared were mostly column passes.
    QVERIFY2(laid.columnPasses > 20, qPrintable(QString::number(laid.columnPasses)));
}

void tst_ViewLayoutPass::columnPassRendersOnlyTheEditedColumn()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(3);
    // The gaps are asked for again at each turn, because an insertion changes them. All this comes
    // before Laid is made, so none of it counts as an edit to the layout.
    for (cAlgItem* branch : model.itemsOfKind(BRANCH))
        for (int i = 0; i < 4; ++i)
            model.insertAction(model.itemsOfKind(GAP, branch).at(0))->setText(QStringLiteral("x = 1"));
    Laid laid(model);
    laid.pass();
    // The first pass rendered the whole diagram; what is recorded from here on belongs to the edit
    // alone.
    laid.sizes.rendered.clear();
    laid.sizes.stretched = 0;
    const QList<cAlgItem*> branches = model.itemsOfKind(BRANCH);
    // Taken from the middle branch, so that there is a column on either side to be left alone.
    cAlgItem* action = model.itemsOfKind(ACTION, branches.at(1)).at(2);
    action->setText(QStringLiteral("y = 2")); // as wide as before: the other columns stay
    laid.pass();
    // Exactly one: the first pass was a whole one and is not counted, and the edit must not have
    // fallen back to another.
    QCOMPARE(laid.columnPasses, 1);
    QVERIFY(laid.sizes.rendered.contains(action));
    for (int c : {0, 2})
        for (const cAlgItem* other : model.itemsOfKind(ACTION, branches.at(c)))
            QVERIFY2(!laid.sizes.rendered.contains(other), qPrintable(other->text()));
    QVERIFY(differences(laid).isEmpty());

    // A whole pass with nothing edited renders at their own size only the fillers it stretched.
    laid.sizes.rendered.clear();
    // Nothing has changed in the model, so the whole pass has to be asked for. The count of column
    // passes staying at 1 shows that it was one.
    laid.layout.setWholePassDue(true);
    laid.pass();
    QCOMPARE(laid.columnPasses, 1);
    for (const QStandardItem* item : qAsConst(laid.sizes.rendered))
        QVERIFY2(ViewLayout::resizableChild(item->parent(), item->column()) == item,
                 qPrintable(QString::number(item->type())));
}

void tst_ViewLayoutPass::nothingDrawableNothingLaidOut()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.newAlgorithm(2);
    Laid laid(model);
    laid.sizes.drawable = false;
    laid.pass();
    QCOMPARE(laid.layout.geometry().count(), 0);
    // Drawable again: a whole pass lays out everything, and removing a branch releases its
    // entries.
    laid.sizes.drawable = true;
    // Turning `drawable` on sends no signal from the model, so the layout has to be told that its
    // last result no longer holds.
    laid.layout.invalidate();
    laid.pass();
    QCOMPARE(laid.layout.geometry().count(), allItems(model).size());
    // Counted beforehand, as removeColumn() deletes the branch with all its children. The releases
    // are checked before the next pass, since they must happen during the removal signal itself,
    // one for each item that goes.
    const int before = allItems(model).size();
    model.invisibleRootItem()->child(0, 0)->removeColumn(1);
    QCOMPARE(laid.sizes.released, before - allItems(model).size());
    laid.pass();
    QVERIFY(differences(laid).isEmpty());
}

QTEST_MAIN(tst_ViewLayoutPass)
#include "tst_view_layoutpass.moc"
