#include "cAlgModel.h"
#include "algTree.h"

#include <QHash>
#include <QSet>
#include <QSignalBlocker>

namespace vpl {

using namespace tree;

cAlgModel::cAlgModel(int mode, QObject* parent)
    : QStandardItemModel(parent)
    , m_mode(mode)
{
    connect(this, &QStandardItemModel::itemChanged, this, &cAlgModel::itemChanged);
}

cAlgModel::~cAlgModel()
{
    // Addresses and links hold persistent indexes; drop them before the items go.
    clearTree();
}

void cAlgModel::clearTree()
{
    addressMap.clear();
    releaseLinks(invisibleRootItem());
    clear();
}

void cAlgModel::makeNewAlgorithm()
{
    clearTree();
    newAlgorithm(2);
}

void cAlgModel::callReset()
{
    emit softReset();
}

void cAlgModel::beginStep(const QString& name)
{
    if (stepDepth++ > 0)
        return;
    stepName = name;
    emit stepStarted();
}

void cAlgModel::endStep()
{
    if (stepDepth == 0 || --stepDepth > 0)
        return;
    emit stepFinished(stepName);
}

void cAlgModel::finish(cAlgItem* element)
{
    if (!isVariables()) {
        // Numbers are no edit of their own; the reset below tells the views once.
        const QSignalBlocker numbering(this);
        settleBranchNumbers(item(0, 0));
    }
    normalizeAll();
    callReset();
    if (element)
        emit created(element);
}

cAlgItem* cAlgModel::newAlgorithm(int branchCount)
{
    clearTree();
    auto* entry = make(ENTRY, isVariables() ? tr("Переменные") : tr("Вход"));
    appendRow(entry);
    const int n = isVariables() ? 1 : branchCount;
    for (int i = 1; i <= n; ++i) {
        cAlgItem* branch;
        if (isVariables()) {
            branch = make(BRANCH, categoryLabel(4));
            branch->setData(4, CategoryRole);
        } else {
            branch = make(BRANCH, tr("Ветвь %1").arg(i));
        }
        branch->setData(true, GroundedRole);
        cAlgItem* gap = makeGap(true);
        cAlgItem* end;
        if (i < n || isVariables()) {
            end = make(ADDRESS, branch->text());
            if (isVariables())
                end->setEditable(false);
        } else {
            end = make(EXIT, tr("Выход"));
        }
        branch->appendColumn({gap, end});
        entry->appendColumn({branch});
        if (i < n)
            entry->appendColumn({new cAlgItem(CONNECTOR)});
    }
    rebuildAddressMap();
    buildConnections(entry);
    callReset();
    emit created(entry);
    return entry;
}

cAlgItem* cAlgModel::insertBelowGap(QStandardItem* gap, int kind)
{
    if (!isKind(gap, GAP) || !alg(gap) || gap->model() != this)
        return nullptr;
    if (!gap->parent())
        return nullptr;
    auto* element = new cAlgItem(kind);
    switch (kind) {
    case FORK:
        element->appendColumn({makeGap(true), new cAlgItem(JOIN)});
        element->appendColumn({makeGap(true), new cAlgItem(JOIN)});
        break;
    case LOOP:
        element->appendColumn({makeGap(false), new cAlgItem(LOOP_END)});
        break;
    case SWITCH: {
        auto* first = new cAlgItem(CASE);
        auto* second = new cAlgItem(CASE);
        first->appendColumn({makeGap(true), new cAlgItem(JOIN)});
        second->appendColumn({makeGap(true), new cAlgItem(JOIN)});
        element->appendRow({first, new cAlgItem(CONNECTOR), second});
        break;
    }
    default:
        break;
    }
    return placeBelowGap(gap, element);
}

cAlgItem* cAlgModel::insertElement(QStandardItem* gap, cAlgItem* element)
{
    if (!element)
        return nullptr;
    if (!isKind(gap, GAP) || !alg(gap) || gap->model() != this || !gap->parent()) {
        delete element;
        return nullptr;
    }
    return placeBelowGap(gap, element);
}

cAlgItem* cAlgModel::placeBelowGap(QStandardItem* gap, cAlgItem* element)
{
    QStandardItem* parent = gap->parent();
    cAlgItem* gap2 = makeGap(false);
    if (gap->data(ResizableRole).toBool()) {
        gap2->setData(true, ResizableRole);
        gap->setData(false, ResizableRole);
    }
    const int row = gap->row();
    const int column = gap->column();
    parent->insertRows(row + 1, 2);
    parent->setChild(row + 1, column, element);
    parent->setChild(row + 2, column, gap2);
    if (parent->columnCount() == 1) {
        // In a single column the new rows leave no hole and move no item out of its index, the
        // column stays normal (the new element parts the gaps) and no branch or address comes or
        // goes: only the links of the gap above, the element's own and the new gap's change.
        buildConnections(gap);
        buildConnections(element);
        buildConnections(gap2);
        callReset();
        emit created(element);
        return element;
    }
    if (isKind(parent, FORK) && !parent->data(GroundedRole).toBool()
        && itemsOfKind(ADDRESS, parent).isEmpty()) {
        // The new rows leave holes only in the fork's other column, so only the fork's own table
        // needs repair, and no branch, address or branch number comes or goes; the fork holds no
        // address, so it can own the links of its subtree.
        normalizeTree(parent);
        relinkSubtree(parent);
        callReset();
        emit created(element);
        return element;
    }
    finish(element);
    return element;
}

cAlgItem* cAlgModel::insertAction(QStandardItem* gap) { return insertBelowGap(gap, ACTION); }
cAlgItem* cAlgModel::insertInsertion(QStandardItem* gap) { return insertBelowGap(gap, INSERTION); }
cAlgItem* cAlgModel::insertFork(QStandardItem* gap) { return insertBelowGap(gap, FORK); }
cAlgItem* cAlgModel::insertLoop(QStandardItem* gap) { return insertBelowGap(gap, LOOP); }
cAlgItem* cAlgModel::insertSwitch(QStandardItem* gap) { return insertBelowGap(gap, SWITCH); }

cAlgItem* cAlgModel::addAction(QStandardItem* item)
{
    return isKind(item, GAP) ? insertAction(item) : nullptr;
}

cAlgItem* cAlgModel::addInsertion(QStandardItem* item)
{
    return isKind(item, GAP) ? insertInsertion(item) : nullptr;
}

cAlgItem* cAlgModel::insertBranchAfter(QStandardItem* connector)
{
    if (!isKind(connector, CONNECTOR) || !alg(connector) || connector->model() != this)
        return nullptr;
    QStandardItem* parent = connector->parent();
    if (!parent)
        return nullptr;
    const int column = connector->column();
    auto* branch = make(BRANCH, newBranchName());
    branch->setData(true, GroundedRole);
    parent->insertColumn(column + 1, {branch});
    if (!isVariables())
        parent->insertColumn(column + 2, {new cAlgItem(CONNECTOR)});
    const QString target = isVariables() ? branch->text() : lastBranchName();
    branch->appendColumn({makeGap(true), make(ADDRESS, target)});
    finish(branch);
    return branch;
}

cAlgItem* cAlgModel::addBranch(QStandardItem* item)
{
    if (!alg(item) || item->model() != this)
        return nullptr;
    QStandardItem* entry = item->parent();
    if (!isKind(entry, ENTRY))
        return nullptr;
    if (item->type() == CONNECTOR)
        return insertBranchAfter(item);
    if (item->type() != BRANCH)
        return nullptr;
    const int column = item->column();
    if (column < entry->columnCount() - 1) {
        cAlgItem* next = firstChildItem(entry, column + 1);
        return isKind(next, CONNECTOR) ? insertBranchAfter(next) : nullptr;
    }
    auto* connector = new cAlgItem(CONNECTOR);
    entry->appendColumn({connector});
    if (isVariables())
        return insertBranchAfter(connector);

    cAlgItem* added = insertBranchAfter(connector);
    if (!added)
        return nullptr;
    // The new branch takes over the end of the algorithm.
    QStandardItem* tail = at(entry, 0, entry->columnCount() - 1);
    if (isKind(tail, CONNECTOR) && tail != connector)
        removeSubtree(tail);
    const int exitRow = lastChildItem(item, 0) ? lastChildItem(item, 0)->row() : -1;
    const int addressRow = lastChildItem(added, 0) ? lastChildItem(added, 0)->row() : -1;
    if (exitRow >= 0 && addressRow >= 0) {
        cAlgItem* exit = takeLastChildItem(item, 0);
        cAlgItem* address = takeLastChildItem(added, 0);
        item->setChild(exitRow, 0, address);
        added->setChild(addressRow, 0, exit);
    }
    finish(added);
    return added;
}

cAlgItem* cAlgModel::insertCase(QStandardItem* connector)
{
    if (!isKind(connector, CONNECTOR) || !alg(connector) || connector->model() != this)
        return nullptr;
    QStandardItem* parent = connector->parent();
    if (!parent)
        return nullptr;
    const int column = connector->column();
    auto* newCase = new cAlgItem(CASE);
    newCase->appendColumn({makeGap(true), new cAlgItem(JOIN)});
    parent->insertColumn(column + 1, {newCase});
    parent->insertColumn(column + 2, {new cAlgItem(CONNECTOR)});
    finish(newCase);
    return newCase;
}

void cAlgModel::castle(QStandardItem* item)
{
    if (!isKind(item, FORK) || !alg(item) || item->model() != this || item->columnCount() < 2)
        return;
    // The rest of a grounded fork's branch moves with its column.
    const bool grounded = item->data(GroundedRole).toBool();
    const int restBefore = grounded ? restColumn(item) : 0;
    const QList<QStandardItem*> second = takeColumnCells(item, 1);
    const QList<QStandardItem*> first = takeColumnCells(item, 0);
    putColumn(item, 0, second);
    putColumn(item, 1, first);
    const int yes = item->data(YesColumnRole).toInt();
    if (yes == 0 || yes == 1)
        item->setData(1 - yes, YesColumnRole);
    if (grounded) {
        if (restBefore == 0)
            item->setData(1, GroundColumnRole);
        else
            clearRole(item, GroundColumnRole);
    }
    finish(nullptr);
}

int cAlgModel::yesColumn(const QStandardItem* item) const
{
    if (!isKind(item, FORK))
        return -1;
    return item->data(YesColumnRole).toInt();
}

bool cAlgModel::canGround(const QStandardItem* item) const
{
    if (!isKind(item, FORK) || !item->parent())
        return false;
    const QStandardItem* parent = item->parent();
    switch (parent->type()) {
    case FORK:
        return parent->data(GroundedRole).toBool();
    case LOOP:
    case CASE:
        return false;
    case BRANCH: {
        const QStandardItem* entry = parent->parent();
        return !(entry && entry->type() == ENTRY && parent->column() == entry->columnCount() - 1);
    }
    default:
        return true;
    }
}

bool cAlgModel::canUnground(const QStandardItem* item) const
{
    if (!isKind(item, FORK) || !item->data(GroundedRole).toBool())
        return false;
    const auto forks = itemsOfKind(FORK, const_cast<QStandardItem*>(item));
    for (const cAlgItem* fork : forks)
        if (fork->data(GroundedRole).toBool())
            return false;
    return true;
}

QList<cAlgItem*> cAlgModel::itemsOfKind(int kind, QStandardItem* start) const
{
    QList<cAlgItem*> result;
    QList<cAlgItem*> none;
    collect(start, kind, result, -1, none);
    return result;
}

// One walk for up to two kinds: pre-order, columns left to right, each column top to bottom.
void cAlgModel::collect(QStandardItem* start, int kind, QList<cAlgItem*>& items, int otherKind,
                        QList<cAlgItem*>& others) const
{
    QStandardItem* root = start ? start : invisibleRootItem();
    QVector<QStandardItem*> stack;
    auto pushChildren = [&stack](QStandardItem* item) {
        const int rows = item->rowCount();
        for (int c = item->columnCount() - 1; c >= 0; --c)
            for (int r = rows - 1; r >= 0; --r)
                if (QStandardItem* child = item->child(r, c))
                    stack.append(child);
    };
    pushChildren(root);
    while (!stack.isEmpty()) {
        QStandardItem* item = stack.takeLast();
        cAlgItem* algItem = alg(item);
        if (!algItem)
            continue;
        const int type = algItem->type();
        if (type == kind)
            items.append(algItem);
        else if (type == otherKind)
            others.append(algItem);
        if (item->hasChildren())
            pushChildren(item);
    }
}

QStringList cAlgModel::branchNames() const
{
    QStringList names;
    const auto branches = itemsOfKind(BRANCH, nullptr);
    for (const cAlgItem* branch : branches)
        names.append(branch->text());
    return names;
}

QString cAlgModel::newBranchName() const
{
    const QString pattern = isVariables() ? tr("Переменные %1") : tr("Ветвь %1");
    const QStringList names = branchNames();
    const QSet<QString> taken(names.cbegin(), names.cend());
    for (int i = 1;; ++i) {
        const QString name = pattern.arg(i);
        if (!taken.contains(name))
            return name;
    }
}

QString cAlgModel::lastBranchName() const
{
    const auto branches = itemsOfKind(BRANCH, nullptr);
    return branches.isEmpty() ? QString() : branches.last()->text();
}

bool cAlgModel::link(const QPersistentModelIndex& from, int point, const QPersistentModelIndex& to, int side)
{
    if (!from.isValid() || !to.isValid() || point < 0 || side < 0 || from.model() != this || to.model() != this)
        return false;
    cAlgItem* source = alg(itemFromIndex(from));
    if (!source || !alg(itemFromIndex(to)))
        return false;
    return source->addLink(point, to, side);
}

} // namespace vpl
