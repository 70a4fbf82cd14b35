// The diagram view keeps element pictures from one layout pass to the next: whatever changed in
// between, a view that lived through the edits must show exactly what a fresh view shows.
#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "support/diagramRandomEditor.h"
#include "support/diagramNotation.h"

#include <QPainter>
#include <QScrollBar>
#include <QtTest>

using namespace vpl;
using diagram::allItems;

namespace {

enum Change { TextOfSameSize, LongerText, Selected, Deselected, Current, InvalidAddress, Removed,
              Castled, Grounded, TakenAndPutBack, OtherModelAndBack, BiggerFont, LongerLoopText, RandomEdits };

cAlgItem* lowestGap(QStandardItem* item, int column = 0)
{
    for (int r = item->rowCount() - 1; r >= 0; --r) {
        auto* child = dynamic_cast<cAlgItem*>(item->child(r, column));
        if (child && child->type() == GAP)
            return child;
    }
    return nullptr;
}

// A new algorithm whose first branch holds that many actions, each with a text of its own.
void growFirstBranch(cAlgModel& model, int actions)
{
    model.newAlgorithm(2);
    cAlgItem* branch = model.itemsOfKind(BRANCH).at(0);
    for (int i = 0; i < actions; ++i)
        model.insertAction(lowestGap(branch))->setText(QStringLiteral("x%1 = %1").arg(i));
}

// A fresh view of the live view's model at its size and zoom.
// A view of the model at a size, without scroll bars (they come and go with the content, so
// views compared show the same area without them).
void showWithoutBars(cAlgView& view, const QSize& size, cAlgModel& model, cAlgDelegate& delegate,
                     qreal zoom = 1.0)
{
    view.resize(size);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlgModel(&model);
    view.setAlgDelegate(&delegate);
    view.setZoom(zoom);
}

void showLikeLive(cAlgView& fresh, cAlgView& live, cAlgModel& model, cAlgDelegate& delegate)
{
    fresh.setHorizontalScrollBarPolicy(live.horizontalScrollBarPolicy());
    fresh.setVerticalScrollBarPolicy(live.verticalScrollBarPolicy());
    fresh.resize(live.size());
    // A widget never shown gets its viewport's size only when first drawn: before that the
    // scroll ranges would be those of another size.
    fresh.grab();
    fresh.setAlgModel(&model);
    fresh.setAlgDelegate(&delegate);
    fresh.setZoom(live.zoom());
}

// Differences between the live view and the fresh one scrolled to the same place, with the same
// current element and selection: pixels of the viewport and every element's rectangle.
QStringList differencesFrom(cAlgView& live, cAlgView& fresh, cAlgModel& model)
{
    // Both laid out, so the scroll ranges are set.
    live.visualRect(model.index(0, 0));
    fresh.visualRect(model.index(0, 0));
    fresh.horizontalScrollBar()->setValue(live.horizontalScrollBar()->value());
    fresh.verticalScrollBar()->setValue(live.verticalScrollBar()->value());
    fresh.selectionModel()->select(live.selectionModel()->selection(), QItemSelectionModel::Select);
    fresh.selectionModel()->setCurrentIndex(live.currentIndex(), QItemSelectionModel::NoUpdate);

    QStringList faults;
    for (QStandardItem* item : allItems(model)) {
        const QRect shown = live.visualRect(item->index());
        const QRect expected = fresh.visualRect(item->index());
        if (shown != expected || shown.isNull())
            faults << QStringLiteral("kind %1 at %2,%3 %4x%5, fresh at %6,%7 %8x%9").arg(item->type())
                          .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                          .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height());
    }
    const QImage a = live.viewport()->grab().toImage();
    const QImage b = fresh.viewport()->grab().toImage();
    if (a != b)
        faults << QStringLiteral("the pictures differ");
    return faults;
}

QStringList differencesFromFresh(cAlgView& live, cAlgModel& model, cAlgDelegate& delegate)
{
    cAlgView fresh;
    showLikeLive(fresh, live, model, delegate);
    return differencesFrom(live, fresh, model);
}

} // namespace

class tst_ViewPictures : public QObject
{
    Q_OBJECT

private slots:
    void keptPicturesMatchAFreshView_data();
    void keptPicturesMatchAFreshView();
    void editLaidOutAfterEveryStepMatchesAFreshView_data();
    void editLaidOutAfterEveryStepMatchesAFreshView();
    void editedViewMatchesAFreshOneAllOver_data();
    void editedViewMatchesAFreshOneAllOver();
    void branchesFollowTheTallestAsInAFreshView_data();
    void branchesFollowTheTallestAsInAFreshView();
    void picturesNobodyShowsGo();
    void tallStretchedGapIsDrawnEverywhere();
    void imagesOutOfSightGoAndComeBack();
    void currentFarAwayPaintsAsFresh();
    void lookChangedWhileAPassIsDue_data();
    void lookChangedWhileAPassIsDue();
};

void tst_ViewPictures::keptPicturesMatchAFreshView_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<qreal>("zoom");
    const QVector<std::pair<const char*, Change>> changes{
        {"text of the same size", TextOfSameSize},
        {"longer text", LongerText},
        {"selected", Selected},
        {"deselected", Deselected},
        {"made current", Current},
        {"address names no branch", InvalidAddress},
        {"element removed", Removed},
        {"fork castled", Castled},
        {"fork grounded", Grounded},
        // The view's entries of items that outlive them must not be found again.
        {"element taken out and put back", TakenAndPutBack},
        {"another model shown, then this one", OtherModelAndBack},
        {"bigger font", BiggerFont},
        {"longer loop text (its end follows)", LongerLoopText},
        {"random edits", RandomEdits}};
    for (qreal zoom : {1.0, 2.0, 0.5}) {
        for (const auto& [name, change] : changes)
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2 %").arg(name).arg(zoom * 100)))
                << int(change) << zoom;
    }
}

void tst_ViewPictures::keptPicturesMatchAFreshView()
{
    QFETCH(int, change);
    QFETCH(qreal, zoom);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    cAlgView view;
    view.resize(1200, 900);
    // Scroll bars come and go with the content; both views show the same area without them.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model.newAlgorithm(2);
    cAlgItem* branch = model.itemsOfKind(BRANCH).at(0);
    cAlgItem* action = model.insertAction(lowestGap(branch));
    action->setText(QStringLiteral("a = 1"));
    cAlgItem* fork = model.insertFork(lowestGap(branch));
    fork->setText(QStringLiteral("a > 0"));
    model.insertAction(lowestGap(fork, 1))->setText(QStringLiteral("b = a"));
    model.insertAction(lowestGap(model.itemsOfKind(BRANCH).at(1)))->setText(QStringLiteral("b = 1"));
    view.setAlgModel(&model);
    view.setAlgDelegate(&delegate);
    view.selectionModel()->select(fork->index(), QItemSelectionModel::Select);
    view.setZoom(zoom);
    QCOMPARE(view.zoom(), zoom);
    QVERIFY(!view.viewport()->grab().isNull()); // every picture drawn once

    QItemSelectionModel* selection = view.selectionModel();
    QFont originalFont;
    switch (change) {
    case TextOfSameSize:
        QCOMPARE(view.elementSize(action), view.elementSize(model.itemsOfKind(ACTION).at(2)));
        action->setText(QStringLiteral("a = 2"));
        break;
    case LongerText:
        action->setText(QStringLiteral("a = some_longer_function(1, 2, 3)"));
        break;
    case Selected:
        selection->select(action->index(), QItemSelectionModel::Select);
        break;
    case Deselected:
        selection->select(fork->index(), QItemSelectionModel::Deselect);
        break;
    case Current:
        selection->setCurrentIndex(action->index(), QItemSelectionModel::NoUpdate);
        selection->setCurrentIndex(fork->index(), QItemSelectionModel::NoUpdate);
        break;
    case InvalidAddress:
        model.itemsOfKind(ADDRESS).at(0)->setText(QStringLiteral("Нет такой"));
        QVERIFY(!model.itemsOfKind(ADDRESS).at(0)->data(TargetValidRole).toBool());
        break;
    case Removed:
        model.removeElement(action);
        break;
    case Castled:
        model.castle(fork);
        break;
    case Grounded:
        model.setGrounded(fork, true);
        break;
    case TakenAndPutBack: {
        QStandardItem* parent = action->parent();
        const int row = action->row();
        QStandardItem* taken = parent->takeChild(row, 0);
        parent->setChild(row, 0, new cAlgItem(ACTION));
        view.visualRect(model.index(0, 0)); // a pass without the taken item
        delete parent->takeChild(row, 0);
        parent->setChild(row, 0, taken);
        break;
    }
    case OtherModelAndBack: {
        cAlgModel other(cAlgModel::Mode::Algorithm);
        other.newAlgorithm(3);
        view.setAlgModel(&other);
        QVERIFY(!view.visualRect(other.index(0, 0)).isNull());
        view.setAlgModel(&model);
        break;
    }
    case BiggerFont: {
        // Elements are drawn in the application's font; measurements of the old one must go.
        const QSize before = view.elementSize(action);
        originalFont = QApplication::font();
        QFont font = originalFont;
        font.setPointSizeF(font.pointSizeF() * 2);
        QApplication::setFont(font);
        view.reset();
        QVERIFY(view.elementSize(action).width() > before.width());
        break;
    }
    case LongerLoopText: {
        cAlgItem* loop = model.insertLoop(lowestGap(model.itemsOfKind(BRANCH).at(1)));
        loop->setText(QStringLiteral("i < 3"));
        QVERIFY(!view.visualRect(loop->index()).isNull());
        loop->setText(QStringLiteral("i < some_much_longer_limit(1, 2, 3)"));
        break;
    }
    case RandomEdits: {
        diagram::RandomEditor editor(model, 11);
        for (int step = 0; step < 60; ++step) {
            const QString done = editor.step();
            if (step % 4 == 0) {
                const QStringList faults = differencesFromFresh(view, model, delegate);
                QVERIFY2(faults.isEmpty(), qPrintable(done + ": " + faults.join("; ")));
            }
        }
        break;
    }
    }
    const QStringList faults = differencesFromFresh(view, model, delegate);
    if (change == BiggerFont)
        QApplication::setFont(originalFont);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

// A view laid out after every edit lays out only the column an edit stays in (all branches when
// the tallest one changes); places, pictures, lines and hits must still be those of a view that
// lays out the whole diagram once.
void tst_ViewPictures::editLaidOutAfterEveryStepMatchesAFreshView_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<int>("gapBias");
    QTest::newRow("growing, 100 %") << 3u << 1.0 << 80;
    QTest::newRow("growing, 200 %") << 5u << 2.0 << 80;
    QTest::newRow("growing and shrinking, 100 %") << 7u << 1.0 << 50;
    QTest::newRow("growing and shrinking, 50 %") << 13u << 0.5 << 50;
}

void tst_ViewPictures::editLaidOutAfterEveryStepMatchesAFreshView()
{
    QFETCH(quint32, seed);
    QFETCH(qreal, zoom);
    QFETCH(int, gapBias);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    model.newAlgorithm(4);
    cAlgView view;
    showWithoutBars(view, QSize(1200, 900), model, delegate, zoom);
    diagram::RandomEditor editor(model, seed);
    editor.setGapBias(gapBias);
    for (int step = 0; step < 80; ++step) {
        const QString done = editor.step();
        view.visualRect(model.index(0, 0)); // the pass of this edit alone
        view.viewport()->grab();             // and a paint of it
        if (step % 5 != 4)
            continue;
        QStringList faults = differencesFromFresh(view, model, delegate);
        // Hit tests read the same index the paint does.
        for (const QStandardItem* item : allItems(model)) {
            const QRect shown = view.visualRect(item->index());
            if (shown.width() < 3 || shown.height() < 3 || !QRect(QPoint(0, 0), view.viewport()->size()).contains(shown.center()))
                continue;
            const QModelIndex hit = view.indexAt(shown.center());
            if (hit.isValid() && hit != item->index() && !shown.contains(view.visualRect(hit).center()))
                faults << QStringLiteral("kind %1 not hit at its centre").arg(item->type());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("after %1 (step %2): %3")
                                                  .arg(done).arg(step).arg(faults.join("; "))));
    }
}

void tst_ViewPictures::editedViewMatchesAFreshOneAllOver_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<int>("gapBias");
    QTest::newRow("growing, 100 %") << 11u << 1.0 << 85;
    QTest::newRow("growing and shrinking, 100 %") << 17u << 1.0 << 50;
    QTest::newRow("growing and shrinking, 200 %") << 19u << 2.0 << 50;
}

// Edits laid out while the view shows one place keep up what paint and hit tests find
// everywhere else: every page of a diagram far larger than the viewport shows what a fresh
// view shows there, after each round of edits.
void tst_ViewPictures::editedViewMatchesAFreshOneAllOver()
{
    QFETCH(quint32, seed);
    QFETCH(qreal, zoom);
    QFETCH(int, gapBias);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    model.newAlgorithm(3);
    diagram::RandomEditor editor(model, seed);
    editor.setGapBias(90);
    for (int step = 0; step < 120; ++step)
        editor.step();
    editor.setGapBias(gapBias);
    cAlgView view;
    showWithoutBars(view, QSize(420, 320), model, delegate, zoom);
    view.viewport()->grab();
    QScrollBar* h = view.horizontalScrollBar();
    QScrollBar* v = view.verticalScrollBar();
    for (int round = 0; round < 4; ++round) {
        QString done;
        for (int step = 0; step < 6; ++step) {
            done = editor.step();
            view.visualRect(model.index(0, 0)); // the pass of this edit alone
            view.viewport()->grab();             // and a paint where the view stands
        }
        QVERIFY2(v->maximum() > 3 * v->pageStep(), qPrintable(QString::number(v->maximum())));
        cAlgView fresh; // laid out once for the round, scrolled along with the live view
        showLikeLive(fresh, view, model, delegate);
        for (int x = 0; x <= h->maximum(); x += qMax(1, h->pageStep())) {
            for (int y = 0; y <= v->maximum(); y += qMax(1, v->pageStep())) {
                h->setValue(x);
                v->setValue(y);
                const QStringList faults = differencesFrom(view, fresh, model);
                QVERIFY2(faults.isEmpty(),
                         qPrintable(QStringLiteral("round %1 after %2, at %3,%4: %5")
                                        .arg(round).arg(done).arg(x).arg(y).arg(faults.join("; "))));
            }
        }
        h->setValue(h->maximum() / 3);
        v->setValue(v->maximum() / 2);
    }
}

void tst_ViewPictures::branchesFollowTheTallestAsInAFreshView_data()
{
    QTest::addColumn<int>("groundedForks"); // nested in the other branch, each in the one before
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("its filler grows, 100 %") << 0 << 1.0;
    QTest::newRow("a grounded fork grows, 100 %") << 1 << 1.0;
    QTest::newRow("grounded forks in grounded forks grow, 100 %") << 2 << 1.0;
    QTest::newRow("grounded forks in grounded forks grow, 50 %") << 2 << 0.5;
}

// When the tallest branch grows or shrinks, every other branch follows it without being laid
// out anew: what takes up its spare height (its filler, or its grounded fork's columns) grows
// and what stands below moves. After each edit the view must be the one a fresh view shows.
void tst_ViewPictures::branchesFollowTheTallestAsInAFreshView()
{
    QFETCH(int, groundedForks);
    QFETCH(qreal, zoom);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    model.newAlgorithm(3);
    cAlgItem* edited = model.itemsOfKind(BRANCH).at(0);
    QStandardItem* holder = model.itemsOfKind(BRANCH).at(1);
    for (int depth = 0; depth < groundedForks; ++depth) {
        model.insertAction(lowestGap(holder))->setText(QStringLiteral("before%1 = 1").arg(depth));
        cAlgItem* fork = model.insertFork(lowestGap(holder));
        fork->setText(QStringLiteral("k > %1").arg(depth));
        model.insertAction(lowestGap(fork, 1))->setText(QStringLiteral("no%1 = 2").arg(depth));
        model.setGrounded(fork, true);
        QVERIFY(fork->data(GroundedRole).toBool());
        model.insertAction(lowestGap(fork, 0))->setText(QStringLiteral("yes%1 = 3").arg(depth));
        holder = fork;
    }
    model.insertAction(lowestGap(holder))->setText(QStringLiteral("last = 4"));
    model.insertAction(lowestGap(model.itemsOfKind(BRANCH).at(2)))->setText(QStringLiteral("c = 5"));

    cAlgView view;
    showWithoutBars(view, QSize(900, 700), model, delegate, zoom);
    view.viewport()->grab();
    const auto otherHeight = [&] { return view.branchHeight(model.itemsOfKind(BRANCH).at(1)); };
    const int before = otherHeight();
    QList<cAlgItem*> added;
    // Past the others' height and on, then back to where it began.
    for (int step = 0; step < 20; ++step) {
        if (step < 10) {
            added << model.insertAction(lowestGap(edited));
            added.last()->setText(QStringLiteral("a%1 = %1").arg(step));
        } else {
            model.removeElement(added.takeLast());
        }
        view.visualRect(model.index(0, 0)); // the pass of this edit alone
        view.viewport()->grab();
        const QStringList faults = differencesFromFresh(view, model, delegate);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step)
                                                  .arg(faults.join("; "))));
        if (step == 9)
            QVERIFY(otherHeight() > before); // the other branch followed the edited one
    }
    QCOMPARE(otherHeight(), before);
}

// Every new text is a new picture; the old ones must not pile up while the user types.
void tst_ViewPictures::picturesNobodyShowsGo()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    cAlgView view;
    view.resize(800, 600);
    model.newAlgorithm(2);
    cAlgItem* action = model.insertAction(lowestGap(model.itemsOfKind(BRANCH).at(0)));
    view.setAlgModel(&model);
    view.setAlgDelegate(&delegate);
    const int before = view.pictureCount();
    QVERIFY(before > 0);
    for (int i = 0; i < 40; ++i) {
        action->setText(QStringLiteral("x = %1").arg(i));
        QVERIFY(!view.visualRect(action->index()).isNull());
    }
    QVERIFY2(view.pictureCount() <= before + 1, qPrintable(QString::number(view.pictureCount())));
    model.removeElement(action);
    QVERIFY(!view.visualRect(model.index(0, 0)).isNull());
    QVERIFY(view.pictureCount() < before);
}

// A gap stretched along a branch taller than the raster engine's 32,767 rows: where a picture of
// it could be drawn, the view shows exactly that picture's pixels; below, its bar is still drawn.
void tst_ViewPictures::tallStretchedGapIsDrawnEverywhere()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    growFirstBranch(model, 900);
    cAlgView view;
    view.resize(800, 600);
    view.setAlgModel(&model);
    view.setAlgDelegate(&delegate);
    cAlgItem* gap = lowestGap(model.itemsOfKind(BRANCH).at(1));
    const QSize size = view.elementSize(gap);
    QVERIFY2(size.height() > 40000, qPrintable(QString::number(size.height())));

    // The picture the view kept before: the delegate's drawing at the gap's full size.
    const int pictureRows = 32767;
    QImage picture(size.width(), pictureRows, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        option.palette = view.itemViewOptions(nullptr).palette;
        delegate.paint(&painter, option, gap->index());
    }
    const auto barAt = [&](int top) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value()
                                           + view.visualRect(gap->index()).top() + top);
        const QRect shown = view.visualRect(gap->index());
        return std::make_pair(shown.topLeft(), view.viewport()->grab().toImage()
                                                   .convertToFormat(QImage::Format_RGB32));
    };

    for (int top : {0, 20000, pictureRows - 300}) {
        const auto [origin, frame] = barAt(top);
        QImage expected(frame.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter(&expected).drawImage(origin, picture);
        int compared = 0;
        for (int y = qMax(0, origin.y()); y < frame.height() && y - origin.y() < pictureRows; ++y)
            for (int x = origin.x(); x < origin.x() + size.width(); ++x, ++compared)
                QVERIFY2(frame.pixel(x, y) == expected.pixel(x, y),
                         qPrintable(QStringLiteral("row %1 of the gap").arg(y - origin.y())));
        QVERIFY(compared > 0);
    }
    const auto [origin, frame] = barAt(pictureRows + 1000);
    for (int y = qMax(0, origin.y()); y < frame.height(); ++y) {
        int black = 0;
        for (int x = origin.x(); x < origin.x() + size.width(); ++x)
            black += frame.pixel(x, y) == qRgb(0, 0, 0);
        QVERIFY2(black == 2, qPrintable(QStringLiteral("row %1 of the gap").arg(y - origin.y())));
    }
}

// A large diagram keeps images only for what was shown lately; scrolled back, the elements look
// as they did, and edits and hit tests meanwhile still know every element's shape.
void tst_ViewPictures::imagesOutOfSightGoAndComeBack()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    growFirstBranch(model, 1500);
    cAlgView view;
    showWithoutBars(view, QSize(800, 600), model, delegate);
    QVERIFY(view.pictureCount() > 1500);
    const QImage top = view.viewport()->grab().toImage();
    QVERIFY2(view.imageCount() < 100, qPrintable(QString::number(view.imageCount())));

    const QList<cAlgItem*> actions = model.itemsOfKind(ACTION);
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(!view.viewport()->grab().isNull());
    bar->setValue(0);
    QCOMPARE(view.viewport()->grab().toImage(), top);
    cAlgItem* far = actions.at(700);
    const QRect before = view.visualRect(far->index());
    QCOMPARE(view.indexAt(before.center()), far->index());
    far->setText(QStringLiteral("a much longer text than before = 1"));
    QVERIFY(view.visualRect(far->index()).width() > before.width());
    bar->setValue(view.visualRect(far->index()).top() - 100);
    const QStringList faults = differencesFromFresh(view, model, delegate);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

// A run steps the current element over a large diagram whose images out of sight went: each
// element it comes to is drawn in its new state where it stands, as a fresh view draws it.
void tst_ViewPictures::currentFarAwayPaintsAsFresh()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    growFirstBranch(model, 1500);
    cAlgView view;
    showWithoutBars(view, QSize(800, 600), model, delegate);
    const QList<cAlgItem*> actions = model.itemsOfKind(ACTION);
    for (int i : {1400, 20, 900, 901, 3}) {
        view.setCurrentIndex(actions.at(i)->index());
        view.scrollTo(actions.at(i)->index());
        view.viewport()->repaint();
        const QStringList faults = differencesFromFresh(view, model, delegate);
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(i) + ": " + faults.join("; ")));
    }
    QVERIFY2(view.imageCount() < 200, qPrintable(QString::number(view.imageCount())));
}

void tst_ViewPictures::lookChangedWhileAPassIsDue_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("select");
    QTest::newRow("current into the edited column") << 0 << 2 << false;
    QTest::newRow("current out of the edited column") << 2 << 0 << false;
    QTest::newRow("selected in another column") << 2 << 0 << true;
}

// An edit in one column, then (its pass still due, as after an undo) the current element or the
// selection moves into or out of another: the column pass alone runs, and every element is
// drawn as a fresh view draws it.
void tst_ViewPictures::lookChangedWhileAPassIsDue()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, select);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    cAlgDelegate delegate;
    model.newAlgorithm(4);
    const QList<cAlgItem*> branches = model.itemsOfKind(BRANCH);
    for (cAlgItem* branch : branches)
        model.insertAction(model.itemsOfKind(GAP, branch).first())->setText(QStringLiteral("a = 1"));
    cAlgView view;
    showWithoutBars(view, QSize(1200, 900), model, delegate);
    const auto actionOf = [&](int column) { return model.itemsOfKind(ACTION, branches.at(column)).first()->index(); };
    view.selectionModel()->setCurrentIndex(actionOf(from), QItemSelectionModel::NoUpdate);
    view.visualRect(model.index(0, 0));
    view.viewport()->grab();

    model.insertAction(model.itemsOfKind(GAP, branches.at(2)).last())->setText(QStringLiteral("b = 2"));
    if (select)
        view.selectionModel()->select(actionOf(to), QItemSelectionModel::Select);
    else
        view.selectionModel()->setCurrentIndex(actionOf(to), QItemSelectionModel::NoUpdate);
    const QStringList faults = differencesFromFresh(view, model, delegate);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

QTEST_MAIN(tst_ViewPictures)
#include "tst_view_pictures.moc"
