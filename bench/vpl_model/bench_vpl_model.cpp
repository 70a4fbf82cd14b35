// Prints how long the diagram model takes for one edit, one repair of the whole tree, a save and
// a load, on generated diagrams of about 100, 1,000 and 5,000 elements.
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>

using namespace vpl;

namespace {

// Random diagrams are built from a seed and a set of model operations is then timed on them.
// diagram() lays out branches and fills them through element(), which calls column() for its
// nested parts, which calls element() again one level deeper. The elements counter and the random
// state are shared by that recursion, so the order of calls decides the shape of the diagram. In
// main, the size also serves as the seed, so a given size yields the same call sequence in each
// run.
class Generator
{
public:
    explicit Generator(quint32 seed) : random(seed) {}

    // Counts nested elements too, but not gaps, connectors, cases or column ends. diagram() does
    // not reset it, so each diagram needs a fresh Generator.
    int elements = 0;

    // gap, element, gap, ..., stretching gap, end
    QList<QStandardItem*> column(int count, int depth, QStandardItem* end, bool stretch = true)
    {
        // A column has 2 * count + 2 cells: count 2 gives gap, element, gap, element, gap, end,
        // and count 0 still gives a gap and the end.
        QList<QStandardItem*> cells{new cAlgItem(GAP)};
        for (int i = 0; i < count; ++i) {
            cells << element(depth) << new cAlgItem(GAP);
        }
        if (stretch)
            cells.last()->setData(true, ResizableRole);
        cells << end;
        return cells;
    }

    // Returns an item without a parent; the caller has to put it into a column, which then owns
    // it.
    QStandardItem* element(int depth)
    {
        ++elements;
        // Picks 0 to 5 fall to the default, so about six in ten elements are plain actions. Below
        // depth 5 the pick is fixed at 0, which ends the recursion.
        const int pick = depth > 5 ? 0 : int(random.bounded(10));
        // The upper bound is exclusive, so 1 to 4. It is drawn even when the pick does not use it.
        const int inner = int(random.bounded(1, 5));
        switch (pick) {
        case 6: {
            auto* fork = new cAlgItem(FORK);
            fork->appendColumn(column(inner, depth + 1, new cAlgItem(JOIN)));
            // The second column may hold 0 to 2 elements, so a fork can have an empty side.
            fork->appendColumn(column(int(random.bounded(0, 3)), depth + 1, new cAlgItem(JOIN)));
            return fork;
        }
        case 7: {
            auto* loop = new cAlgItem(LOOP);
            loop->appendColumn(column(inner, depth + 1, new cAlgItem(LOOP_END), false));
            return loop;
        }
        case 8: {
            auto* sw = new cAlgItem(SWITCH);
            QList<QStandardItem*> row;
            const int cases = int(random.bounded(2, 4));
            // Cases and connectors alternate in a single row: 3 cases make 5 cells, with no
            // connector at either edge.
            for (int c = 0; c < cases; ++c) {
                if (c > 0)
                    row << new cAlgItem(CONNECTOR);
                auto* cs = new cAlgItem(CASE);
                cs->appendColumn(column(int(random.bounded(0, 3)), depth + 1, new cAlgItem(JOIN)));
                row << cs;
            }
            sw->appendRow(row);
            return sw;
        }
        case 9:
            return new cAlgItem(INSERTION);
        default:
            return new cAlgItem(ACTION);
        }
    }

    void diagram(cAlgModel& model, int target)
    {
        model.clear();
        auto* entry = new cAlgItem(ENTRY);
        entry->setText(QStringLiteral("Вход"));
        model.appendRow(entry);
        const int branches = target < 500 ? 3 : 8;
        for (int b = 1; b <= branches; ++b) {
            auto* branch = new cAlgItem(BRANCH);
            branch->setText(QStringLiteral("Ветвь %1").arg(b));
            branch->setData(true, GroundedRole);
            // Each branch but the last ends in an address bearing the title of the next branch;
            // the last ends in the exit.
            auto* end = new cAlgItem(b < branches ? ADDRESS : EXIT);
            end->setText(b < branches ? QStringLiteral("Ветвь %1").arg(b + 1) : QStringLiteral("Выход"));
            int count = 0;
            QList<QStandardItem*> cells{new cAlgItem(GAP)};
            // The limit is cumulative and in whole numbers: target 100 with 3 branches stops at
            // 33, 66 and 100. One top-level element may bring many nested ones, so a branch can
            // overshoot its limit and leave less for the next.
            while (elements < target * b / branches) {
                cells << element(0) << new cAlgItem(GAP);
                ++count;
            }
            cells.last()->setData(true, ResizableRole);
            cells << end;
            branch->appendColumn(cells);
            if (b > 1)
                entry->appendColumn({new cAlgItem(CONNECTOR)});
            entry->appendColumn({branch});
        }
        // The tree was assembled with plain row and column calls, so the model's own pass runs
        // once, after all branches are in place.
        model.normalizeAll();
    }

private:
    QRandomGenerator random;
};

// The median of the runs: the machine is shared, and the median is what a user mostly sees.
double millis(const std::function<void()>& work, int repeats)
{
    std::vector<double> runs;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Takes a copy, so sorting leaves the caller's order alone; no runs give 0.
double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "bench_vpl_model repeat N [SIZE]": only N insert-and-remove pairs, for a profiler.
    if (app.arguments().value(1) == QLatin1String("repeat")) {
        const int passes = app.arguments().value(2).toInt();
        const int target = app.arguments().value(3, QStringLiteral("5000")).toInt();
        cAlgModel model(cAlgModel::Mode::Algorithm);
        Generator generator(target);
        generator.diagram(model, target);
        QRandomGenerator pick(7);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < passes; ++i) {
            // Fetched again on each pass because the previous pair changed the set of gaps. This
            // lookup falls inside the measured time.
            const auto gaps = model.itemsOfKind(GAP);
            model.removeElement(model.insertAction(gaps.at(int(pick.bounded(gaps.size())))));
        }
        std::printf("%d pairs on %d elements: %.3f ms each\n", passes, generator.elements,
                    double(timer.nsecsElapsed()) / 1e6 / qMax(1, passes));
        return 0;
    }
    std::printf("%8s %8s %8s %10s %10s %14s %10s %10s %8s\n", "target", "elements", "items", "insert ms", "remove ms", "normalizeAll ms",
                "save ms", "load ms", "bytes");
    // One size per process gives figures without the heap left behind by the other sizes.
    QList<int> targets{100, 1000, 5000};
    if (argc > 1)
        targets = {QByteArray(argv[1]).toInt()};
    for (int target : qAsConst(targets)) {
        cAlgModel model(cAlgModel::Mode::Algorithm);
        Generator generator(target);
        generator.diagram(model, target);
        // Relies on the kinds being consecutive values from ENTRY to INSERTION; taken before the
        // edits below.
        int items = 0;
        for (int kind = ENTRY; kind <= INSERTION; ++kind)
            items += model.itemsOfKind(kind).size();

        // One insert with its finish, then the removal that undoes it, so the diagram stays the same size.
        const auto gaps = model.itemsOfKind(GAP);
        QRandomGenerator pick(7);
        // Both counts are odd, so the middle run is a true median.
        const int repeats = target >= 5000 ? 31 : 61;
        const double walkBefore = millis([&] { model.itemsOfKind(ADDRESS); }, repeats);
        std::vector<double> inserts, removals;
        for (int i = 0; i < repeats; ++i) {
            const auto current = model.itemsOfKind(GAP);
            QStandardItem* gap = current.at(int(pick.bounded(current.size())));
            cAlgItem* made = nullptr;
            // Timed singly, so that looking up and choosing the gap stays outside the figure and
            // the new item can be handed to the removal.
            inserts.push_back(millis([&] { made = model.insertAction(gap); }, 1));
            removals.push_back(millis([&] { model.removeElement(made); }, 1));
        }
        const double insert = median(inserts);
        const double removal = median(removals);
        // The tree has been normalised already, so this is the cost of a pass over a diagram in
        // order, not of a first repair.
        const double normalize = millis([&] { model.normalizeAll(); }, repeats);
        const double links = millis([&] { model.buildConnections(model.item(0, 0)); }, repeats);
        const double addresses = millis([&] { model.rebuildAddressMap(); }, repeats);
        const double walk = millis([&] { model.itemsOfKind(ADDRESS); }, repeats);
        // Qt's own bookkeeping of persistent indexes for one insertion and one removal of rows, which
        // every structural edit pays once whatever the model does.
        QStandardItem* someGap = model.itemsOfKind(GAP).at(model.itemsOfKind(GAP).size() / 3);
        // Works on the parent item directly, past the model's insertAction and removeElement. The
        // two empty rows go in below the gap and come out at the same place, so the gap keeps its
        // row.
        const double qtRows = millis([&] {
            someGap->parent()->insertRows(someGap->row() + 1, 2);
            someGap->parent()->removeRows(someGap->row() + 1, 2);
        }, repeats);
        std::printf("         (buildConnections %.3f ms, rebuildAddressMap %.3f ms, itemsOfKind %.3f ms, "
                    "Qt insertRows+removeRows %.3f ms; itemsOfKind before the edits %.3f ms)\n", links, addresses, walk,
                    qtRows, walkBefore);
        QByteArray bytes;
        // Cleared in each run, so bytes ends up holding a single save, which the load reads and
        // whose size is printed.
        const double save = millis([&] {
            bytes.clear();
            QDataStream out(&bytes, QIODevice::WriteOnly);
            model.save(out);
        }, repeats);
        cAlgModel copy(cAlgModel::Mode::Algorithm);
        // All runs load into the same copy, so from the second run on the model is already filled
        // and the median covers replacing its contents.
        const double load = millis([&] {
            QDataStream in(bytes);
            copy.load(in);
        }, repeats);
        // elements can exceed target, and items is larger still, since it includes gaps and column
        // ends.
        std::printf("%8d %8d %8d %10.3f %10.3f %14.3f %10.3f %10.3f %8d\n", target, generator.elements, items, insert,
                    removal, normalize, save, load, int(bytes.size()));
        Q_UNUSED(gaps);
    }
    return 0;
}
