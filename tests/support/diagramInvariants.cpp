/*
 * Checks a diagram in two independent ways and reports what it finds as lines of text. faults
 * walks the tree with a Checker, testing the cell layout and the links down each column.
 * linkFaults copies the tree into a new model, connects it there, and compares the links of both
 * models as strings. Both read the given model and leave it as it is, and an empty result means
 * that nothing differed from the rules.
 */
#include "diagramInvariants.h"
#include "diagramNotation.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QDataStream>
#include <QSet>

namespace diagram {

namespace {

using namespace vpl;

// Collects the faults of one model. It keeps a reference, so the model must outlive it, and run
// adds to the list without clearing it, so each object is meant for a single run.
class Checker
{
public:
    explicit Checker(const cAlgModel& model) : model(model) {}

    // Checks from the outside in: the top level first, then the row of branches, then each branch
    // column, and finally the whole tree through checkAll. It stops early when there is no single
    // ENTRY at (0,0), because the later steps need one to start from.
    QStringList run()
    {
        const QStandardItem* root = model.invisibleRootItem();
        int tops = 0;
        for (int r = 0; r < root->rowCount(); ++r)
            for (int c = 0; c < root->columnCount(); ++c)
                tops += root->child(r, c) ? 1 : 0;
        const bool variables = model.mode() == cAlgModel::Mode::Variables || model.mode() == cAlgModel::Mode::ClassVariables;
        // An empty model is valid in the two variables modes, and a fault in the other modes.
        if (tops == 0) {
            if (!variables)
                fault("model", "no ENTRY");
            return list;
        }
        const QStandardItem* entry = model.item(0, 0);
        if (tops != 1 || !entry || entry->type() != ENTRY) {
            fault("model", "one ENTRY at (0,0) expected, " + QString::number(tops) + " top-level items");
            return list;
        }
        // Algorithm mode needs at least two branches, which with the connector between them makes
        // three columns. The other modes need one.
        checkRow(entry, BRANCH, variables ? 1 : (model.mode() == cAlgModel::Mode::Algorithm ? 2 : 1));
        // Branches sit in the even columns and connectors in the odd ones, hence the step of two.
        // With five columns the loop visits 0, 2 and 4, and only column 4 counts as last.
        for (int c = 0; c < entry->columnCount(); c += 2) {
            const QStandardItem* branch = entry->child(0, c);
            if (branch && branch->type() == BRANCH) {
                const bool last = c == entry->columnCount() - 1;
                // The last branch ends in EXIT and the earlier ones in ADDRESS. In the variables
                // modes the last branch ends in ADDRESS too.
                const int end = (!variables && last) ? EXIT : ADDRESS;
                checkElementColumn(branch, 0, end, true);
                if (branch->columnCount() != 1)
                    fault(branch, "branch with " + QString::number(branch->columnCount()) + " columns");
            }
        }
        // Counted over the whole model, because an EXIT may lie deep inside grounded forks and not
        // directly in the last branch.
        const int exits = model.itemsOfKind(EXIT).size();
        if (exits != (variables ? 0 : 1))
            fault("model", QString::number(exits) + " exits");
        checkAll(entry);
        return list;
    }

private:
    // Gives the cells from the top level down, then the shape of the item's subtree. An action in
    // row 1 of the second branch reads as "(0,0)(0,2)(1,0) action".
    QString path(const QStandardItem* item) const
    {
        QStringList cells;
        for (const QStandardItem* it = item; it; it = it->parent())
            cells.prepend(QStringLiteral("(%1,%2)").arg(it->row()).arg(it->column()));
        return cells.join(QString()) + ' ' + shape(item);
    }

    void fault(const QStandardItem* item, const QString& what) { list.append(path(item) + ": " + what); }
    void fault(const QString& where, const QString& what) { list.append(where + ": " + what); }

    // Row 0 only: kind, CONNECTOR, kind, ..., kind.
    void checkRow(const QStandardItem* item, int kind, int minimum)
    {
        const int columns = item->columnCount();
        // Rows below 0 may exist as long as their cells are empty; only an item found there is a
        // fault.
        for (int r = 1; r < item->rowCount(); ++r)
            for (int c = 0; c < columns; ++c)
                if (item->child(r, c))
                    fault(item, QStringLiteral("child below row 0 at (%1,%2)").arg(r).arg(c));
        if (columns % 2 == 0)
            fault(item, "even column count " + QString::number(columns));
        for (int c = 0; c < columns; ++c) {
            const QStandardItem* child = item->child(0, c);
            const int expected = c % 2 == 0 ? kind : CONNECTOR;
            if (!child || child->type() != expected)
                fault(item, QStringLiteral("column %1 holds %2").arg(c).arg(shape(child)));
        }
        // With separators in between, n columns hold (n + 1) / 2 items of the kind: 3 columns give
        // 2, and 5 give 3.
        if ((columns + 1) / 2 < minimum)
            fault(item, QStringLiteral("fewer than %1 of kind %2").arg(minimum).arg(kind));
    }

    static bool isKind(const QStandardItem* item, int kind) { return item && item->type() == kind; }

    // Tells whether an item may close a column that should finish in the given end kind. A null
    // item may not.
    bool isEnd(const QStandardItem* item, int end) const
    {
        if (!item)
            return false;
        if (item->type() == end)
            return true;
        // A grounded fork carries the rest of its column, end included, in its first column.
        return item->type() == FORK && item->data(GroundedRole).toBool();
    }

    // Checks one column, which must alternate GAP and element from row 0 and close with the end
    // kind. So gaps stand in even rows and the end in an odd one, as in gap, action, gap, join in
    // rows 0 to 3. The resizable argument is the value expected of the lowest gap.
    void checkElementColumn(const QStandardItem* item, int column, int end, bool resizable)
    {
        const int rows = item->rowCount();
        int last = rows - 1;
        // The columns of an item share one row count, so a shorter column has empty cells at its
        // foot. These are skipped, and the last filled row counts as the end.
        while (last >= 0 && !item->child(last, column))
            --last;
        // The shortest valid column is a gap and an end, rows 0 and 1, so the last row must be at
        // least 1.
        if (last < 1) {
            fault(item, QStringLiteral("column %1 too short").arg(column));
            return;
        }
        for (int r = 0; r <= last; ++r) {
            const QStandardItem* child = item->child(r, column);
            if (!child) {
                fault(item, QStringLiteral("hole at (%1,%2)").arg(r).arg(column));
                return;
            }
            const bool gapRow = r % 2 == 0;
            if (r == last) {
                // An even last row is a fault even when the kind is right, since it means that the
                // gap before the end is absent or that there is one element too many.
                if (!isEnd(child, end) || gapRow)
                    fault(item, QStringLiteral("column %1 ends with %2").arg(column).arg(shape(child)));
            } else if (gapRow != (child->type() == GAP)) {
                // This catches both mistakes: an element in a gap row and a gap in an element row.
                fault(item, QStringLiteral("column %1 row %2 holds %3").arg(column).arg(r).arg(shape(child)));
            } else if (!gapRow && (child->type() == EXIT || child->type() == ADDRESS || child->type() == JOIN
                                   || child->type() == LOOP_END || child->type() == BRANCH || child->type() == CASE
                                   || child->type() == CONNECTOR || child->type() == ENTRY)) {
                // These kinds are ends, parts of a row or the top of the tree, so they may not
                // stand in the middle of a column.
                fault(item, QStringLiteral("column %1 row %2 holds %3").arg(column).arg(r).arg(shape(child)));
            }
        }
        // Under a grounded fork the stretching gap of the column is the one inside the fork.
        const QStandardItem* lowestGap = isKind(item->child(last, column), FORK) ? nullptr : item->child(last - 1, column);
        // The message prints the negated expectation, which is the value actually found.
        if (lowestGap && lowestGap->type() == GAP && lowestGap->data(ResizableRole).toBool() != resizable)
            fault(item, QStringLiteral("lowest gap of column %1 resizable = %2").arg(column).arg(!resizable));
        checkColumnLinks(item, column, last);
    }

    // Tests that point 1 of each gap, action and insertion has exactly one link, and that it goes
    // to the cell right below. Other kinds are passed over here. The size is compared first, so
    // firstKey is not called on an empty map.
    void checkColumnLinks(const QStandardItem* item, int column, int last)
    {
        for (int r = 0; r < last; ++r) {
            const auto* upper = dynamic_cast<const cAlgItem*>(item->child(r, column));
            const QStandardItem* lower = item->child(r + 1, column);
            if (!upper || !lower || (upper->type() != GAP && upper->type() != ACTION && upper->type() != INSERTION))
                continue;
            const auto links = upper->connPoint(1).links;
            if (links.size() != 1 || links.firstKey() != lower)
                fault(upper, "not linked to the element below");
        }
    }

    // Visits the subtree depth first. A filled cell below an empty one is a fault in any column,
    // including those of kinds for which checkKind does no column check.
    void checkAll(const QStandardItem* item)
    {
        for (int c = 0; c < item->columnCount(); ++c) {
            bool hole = false;
            for (int r = 0; r < item->rowCount(); ++r) {
                const QStandardItem* child = item->child(r, c);
                if (!child) {
                    hole = true;
                    continue;
                }
                if (hole)
                    fault(item, QStringLiteral("hole above (%1,%2)").arg(r).arg(c));
                // The kind is kept twice, as the item's type and as data under ElementKindRole,
                // and the two must agree.
                if (child->data(ElementKindRole).toInt() != child->type())
                    fault(child, "ElementKindRole differs from the kind");
                checkKind(child);
                checkAll(child);
            }
        }
    }

    void checkKind(const QStandardItem* item)
    {
        switch (item->type()) {
        case FORK: {
            const bool grounded = item->data(GroundedRole).toBool();
            if (item->columnCount() != 2) {
                fault(item, "fork without two columns");
                return;
            }
            if (grounded) {
                // The first column runs on to the end of the branch, the second leaves through an address.
                const QStandardItem* branch = item;
                // The end expected in the first column depends on the branch around the fork,
                // which may be several levels up when forks are nested. In the last branch of an
                // algorithm, branch(gap,fork!(gap*,exit|gap*,address)) fits: the fork closes the
                // branch column, and its own first column holds the exit.
                while (branch && branch->type() != BRANCH)
                    branch = branch->parent();
                const QStandardItem* entry = branch ? branch->parent() : nullptr;
                const bool lastBranch = entry && branch->column() == entry->columnCount() - 1;
                const bool variables = model.mode() == cAlgModel::Mode::Variables || model.mode() == cAlgModel::Mode::ClassVariables;
                checkElementColumn(item, 0, (!variables && lastBranch) ? EXIT : ADDRESS, true);
                checkElementColumn(item, 1, ADDRESS, true);
            } else {
                checkElementColumn(item, 0, JOIN, true);
                checkElementColumn(item, 1, JOIN, true);
            }
            break;
        }
        case LOOP:
            if (item->columnCount() != 1)
                fault(item, "loop without one column");
            else
                checkElementColumn(item, 0, LOOP_END, false);
            // The lowest gap in a loop body must not be resizable, unlike that of branches, forks
            // and cases.
            break;
        case SWITCH:
            checkRow(item, CASE, 2);
            break;
        case CASE:
            if (item->columnCount() != 1)
                fault(item, "case without one column");
            else
                checkElementColumn(item, 0, JOIN, true);
            break;
        case BRANCH:
        // Both were checked in run, where a branch's position in the row is known.
        case ENTRY:
            break;
        default:
            if (item->hasChildren())
                fault(item, "leaf with children");
            break;
        }
    }

    const cAlgModel& model;
    QStringList list;
};

QString cellPath(const QStandardItem* item)
{
    QString text;
    for (const QStandardItem* it = item; it; it = it->parent())
        text.prepend(QStringLiteral("(%1,%2)").arg(it->row()).arg(it->column()));
    return text;
}

// A copy of the item's subtree, cell for cell (empty cells included), with its roles and flags.
QStandardItem* copyTree(const QStandardItem* item)
{
    // Passing the item through write and read copies its own data but not its children, so the
    // children are copied by the recursion below. The caller owns the result until it is placed in
    // a parent or model.
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        item->write(out);
    }
    QStandardItem* copy = dynamic_cast<const cAlgItem*>(item) ? new cAlgItem(item->type()) : new QStandardItem;
    QDataStream in(data);
    copy->read(in);
    if (item->hasChildren()) {
        // The size is set before the children are placed, so trailing empty cells survive in the
        // copy as well.
        copy->setRowCount(item->rowCount());
        copy->setColumnCount(item->columnCount());
        for (int c = 0; c < item->columnCount(); ++c)
            for (int r = 0; r < item->rowCount(); ++r)
                if (const QStandardItem* child = item->child(r, c))
                    copy->setChild(r, c, copyTree(child));
    }
    return copy;
}

// Every link of the model as "source path.point>target path.side"; a target that is gone reads "gone".
QStringList linkSet(const QStandardItemModel& model)
{
    QStringList links;
    QVector<const QStandardItem*> stack{model.invisibleRootItem()};
    while (!stack.isEmpty()) {
        const QStandardItem* item = stack.takeLast();
        if (const auto* algItem = dynamic_cast<const cAlgItem*>(item)) {
            for (int p = 0; p < algItem->connPointCount(); ++p) {
                const auto map = algItem->connPoint(p).links;
                for (auto it = map.cbegin(); it != map.cend(); ++it) {
                    // A target that does not belong to this model has no path here and is written
                    // as "gone".
                    const QStandardItem* target = it.key()->model() == &model ? it.key() : nullptr;
                    links << QStringLiteral("%1.%2>%3.%4")
                                 .arg(cellPath(item))
                                 .arg(p)
                                 .arg(target ? cellPath(target) : QStringLiteral("gone"))
                                 .arg(int(it.value()));
                }
            }
        }
        for (int c = 0; c < item->columnCount(); ++c)
            for (int r = 0; r < item->rowCount(); ++r)
                if (const QStandardItem* child = item->child(r, c))
                    stack.append(child);
    }
    // Links are named by cell paths and not by pointers, so the lists of two separate models can
    // be compared. Sorting makes the order independent of the walk.
    links.sort();
    return links;
}

} // namespace

QStringList faults(const vpl::cAlgModel& model)
{
    return Checker(model).run();
}

QStringList linkFaults(const vpl::cAlgModel& model)
{
    cAlgModel fresh(model.mode());
    const QStandardItem* root = model.invisibleRootItem();
    // All top-level items are copied in first and connected in a second pass, so linking starts
    // with the complete tree in place.
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (const QStandardItem* top = root->child(r, c))
                fresh.setItem(r, c, copyTree(top));
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (QStandardItem* top = fresh.item(r, c))
                fresh.buildConnections(top);
    const QStringList have = linkSet(model);
    const QStringList want = linkSet(fresh);
    // The sets serve for lookup, while the sorted lists give the report a stable order, with stale
    // links before missing ones.
    const QSet<QString> haveSet(have.cbegin(), have.cend());
    const QSet<QString> wantSet(want.cbegin(), want.cend());
    QStringList list;
    for (const QString& link : have)
        if (!wantSet.contains(link))
            list << "stale link " + link;
    for (const QString& link : want)
        if (!haveSet.contains(link))
            list << "missing link " + link;
    return list;
}

} // namespace diagram
