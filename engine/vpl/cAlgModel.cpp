#include "cAlgModel.h"
#include "actionFactory.h"
#include "algTree.h"
#include "diagramNormalizer.h"
#include "diagramReader.h"
#include "diagramRestorer.h"
#include "diagramWriter.h"
#include "elementRemover.h"
#include "forkEdits.h"

#include <QDataStream>
#include <QSet>
#include <QSignalBlocker>

#include <utility>

namespace vpl {

using namespace tree;

cAlgModel::cAlgModel(Mode mode, QObject* parent)
    : QStandardItemModel(parent)
    , m_trace(this)
    , m_mode(mode)
{
    connect(this, &QStandardItemModel::itemChanged, this, &cAlgModel::itemChanged);
    traceChanges();
}

void cAlgModel::traceChanges()
{
    const auto table = [this](const QModelIndex& parent) {
        // Nothing else comes between Qt's layout change and data change when it places a cell.
        if (m_cellPlaced)
            m_trace.touchAll();
        m_trace.touch(parent.isValid() ? itemFromIndex(parent) : nullptr);
    };
    connect(this, &QAbstractItemModel::rowsInserted, this, table);
    connect(this, &QAbstractItemModel::rowsRemoved, this, table);
    connect(this, &QAbstractItemModel::columnsInserted, this, table);
    connect(this, &QAbstractItemModel::columnsRemoved, this, table);
    connect(this, &QAbstractItemModel::rowsMoved, this, [this] { m_trace.touchAll(); });
    connect(this, &QAbstractItemModel::columnsMoved, this, [this] { m_trace.touchAll(); });
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_trace.touchAll(); });
    connect(this, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_cellPlaced)
            m_trace.touchAll();
        m_cellPlaced = true;
    });
    connect(this, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& cell) {
        const bool placed = std::exchange(m_cellPlaced, false);
        QStandardItem* item = itemFromIndex(cell);
        m_trace.touch(placed || !item ? itemFromIndex(cell.parent()) : item);
    });
}

QList<QStandardItem*> cAlgModel::takeTouched(bool* whole)
{
    *whole = m_trace.all() || m_cellPlaced;
    m_cellPlaced = false;
    const QList<QStandardItem*> touched = m_trace.take();
    m_trace.clear();
    return *whole ? QList<QStandardItem*>() : touched;
}

cAlgModel::~cAlgModel()
{
    // Addresses hold persistent indexes; drop them before the items go.
    clearTree();
}

void cAlgModel::clearTree()
{
    m_addresses.clear();
    // Links are plain item pointers between cells, so they are let go while both ends still exist;
    // clear() then deletes the items.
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
    // Only the outermost step counts and gives its name. With step A around step B the depth goes
    // 1, 2, 1, 0: stepStarted is sent at the first 1, and stepFinished carries A at 0.
    if (m_stepDepth++ > 0)
        return;
    m_stepName = name;
    emit stepStarted();
}

void cAlgModel::endStep()
{
    // The test for zero comes first, so an endStep() without a beginStep() is ignored and the
    // depth cannot fall below zero.
    if (m_stepDepth == 0 || --m_stepDepth > 0)
        return;
    emit stepFinished(m_stepName);
}

void cAlgModel::finish(cAlgItem* element)
{
    // The blocker must end with this block: if it lasted longer, softReset and created would be
    // swallowed too. While it lives, writing a number does not reach itemChanged(), which would
    // otherwise send a softReset for each one.
    if (!isVariables()) {
        // Numbers are no edit of their own; the reset below tells the views once.
        const QSignalBlocker numbering(this);
        settleBranchNumbers(item(0, 0));
    }
    // This remakes links and the address map as well, so views that react to softReset or created
    // read a tree that is already repaired.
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
            branch = make(BRANCH, categoryLabel(cAlgItem::Category::Local));
            branch->setData(int(cAlgItem::Category::Local), CategoryRole);
        } else {
            branch = make(BRANCH, tr("Ветвь %1").arg(i));
        }
        branch->setData(true, GroundedRole);
        cAlgItem* gap = makeGap(true);
        cAlgItem* end;
        if (i < n || isVariables()) {
            // On to the next branch: a fresh algorithm runs to its exit and checks clean.
            end = make(ADDRESS, isVariables() ? branch->text() : tr("Ветвь %1").arg(i + 1));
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
    // The gap is checked before anything is created, so a refusal has nothing to delete. A
    // top-level item has no parent() and is refused as well, because the new rows go into the
    // parent's table.
    if (!isKind(gap, GAP) || !alg(gap) || gap->model() != this)
        return nullptr;
    if (!gap->parent())
        return nullptr;
    auto* element = new cAlgItem(kind);
    switch (kind) {
    case FORK:
        // Both sides start as a gap over a join, two rows each, so the fork's table begins without
        // holes.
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
        // The cases share one row with a connector between them, and each case holds its own
        // column. insertCase() later uses such a connector as the place for another case.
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
    // Here the element exists before the gap is checked, so a refusal has to delete it, or it
    // would leak.
    if (!isKind(gap, GAP) || !alg(gap) || gap->model() != this || !gap->parent()) {
        delete element;
        return nullptr;
    }
    return placeBelowGap(gap, element);
}

// Both callers have already checked that the gap is a GAP of this model with a parent; nothing is
// checked again here. The tree owns the element from setChild() on.
cAlgItem* cAlgModel::placeBelowGap(QStandardItem* gap, cAlgItem* element)
{
    QStandardItem* parent = gap->parent();
    cAlgItem* gap2 = makeGap(false);
    // The resizable mark moves to the lower gap, so splitting a gap does not raise the number of
    // marked gaps in the column. The upper gap is already in the model, so changing it sends a
    // softReset before the new rows exist.
    if (gap->data(ResizableRole).toBool()) {
        gap2->setData(true, ResizableRole);
        gap->setData(false, ResizableRole);
    }
    const int row = gap->row();
    const int column = gap->column();
    // With the gap in row 2, the element goes to row 3 and the new gap to row 4, and what stood in
    // row 3 moves to row 5. The rows run through the whole table, so any other column gets two
    // empty cells there.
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
        DiagramNormalizer::normalize(parent);
        // Every link a source in a subtree holds is made while visiting that source, its parent
        // or its grandparent within the subtree, apart from the return line of the addresses: a
        // subtree without addresses can own its links as a whole diagram does.
        connectSubtree(alg(parent), true);
        callReset();
        emit created(element);
        return element;
    }
    // What is left is a table of several columns whose repair or links may reach past the parent,
    // for example a grounded fork or one with addresses inside, so the whole diagram is redone.
    finish(element);
    return element;
}

cAlgItem* cAlgModel::insertBranchCopy(QStandardItem* after, cAlgItem* branch)
{
    if (!branch)
        return nullptr;
    const QStringList names = branchNames();
    cAlgItem* added = isKind(after, BRANCH) && after->model() == this ? addBranch(after) : nullptr;
    if (!added || added->columnCount() < 1 || branch->columnCount() < 1) {
        delete branch;
        return nullptr;
    }
    const QString oldName = branch->text();
    const QString name = oldName.isEmpty() || names.contains(oldName) ? added->text() : oldName;

    // The exit stays unique and the last branch keeps it: the copy's end gives way to the end the
    // new branch got here, unless both are addresses (then the copy's own target is kept).
    cAlgItem* ownEnd = lastChildItem(added, 0);
    cAlgItem* copiedEnd = lastChildItem(branch, 0);
    if (isKind(copiedEnd, FORK) && copiedEnd->data(GroundedRole).toBool())
        copiedEnd = groundedBranchEnd(copiedEnd);
    if (ownEnd && copiedEnd && copiedEnd->parent()
        && !(isKind(ownEnd, ADDRESS) && isKind(copiedEnd, ADDRESS))) {
        QStandardItem* holder = copiedEnd->parent();
        const int row = copiedEnd->row();
        const int column = copiedEnd->column();
        detach(ownEnd);
        QStandardItem* end = takeCell(added, ownEnd->row(), 0);
        delete takeCell(holder, row, column);
        holder->setChild(row, column, end);
    }
    if (name != oldName) {
        const auto addresses = itemsOfKind(ADDRESS, branch);
        for (cAlgItem* address : addresses) {
            if (address->text() == oldName) {
                address->setText(name);
                address->setToolTip(name);
            }
        }
    }
    for (int r = 0; r < added->rowCount(); ++r) {
        if (QStandardItem* cell = added->child(r, 0))
            detach(cell);
    }
    added->removeColumns(0, added->columnCount());
    added->setRowCount(0);
    putColumn(added, 0, takeColumnCells(branch, 0));
    delete branch;
    added->setText(name);
    added->setToolTip(name);
    finish(added);
    return added;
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
    // The name is chosen before the branch enters the tree, so the search for a free one does not
    // meet the new branch.
    auto* branch = make(BRANCH, newBranchName());
    branch->setData(true, GroundedRole);
    parent->insertColumn(column + 1, {branch});
    // With columns branch, connector, branch and the first connector given, an algorithm ends up
    // with branch, connector, new branch, connector, branch, so branches and connectors still
    // alternate.
    if (!isVariables())
        parent->insertColumn(column + 2, {new cAlgItem(CONNECTOR)});
    // lastBranchName() reads the tree, so the branch has to be inserted by now. A branch put in
    // the middle leads to the last one; a branch put at the end is the last one itself and gets
    // its own name, which addBranch() relies on.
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
    // A branch that is not the last should have a connector on its right, and the new branch goes
    // behind that connector. If another kind stands there, nothing is added.
    if (column < entry->columnCount() - 1) {
        cAlgItem* next = firstChildItem(entry, column + 1);
        return isKind(next, CONNECTOR) ? insertBranchAfter(next) : nullptr;
    }
    auto* connector = new cAlgItem(CONNECTOR);
    entry->appendColumn({connector});
    if (isVariables())
        return insertBranchAfter(connector);

    // insertBranchAfter() has already run finish(), so the tree is repaired at this point, and
    // created is sent a second time for the same branch by the finish() below.
    cAlgItem* added = insertBranchAfter(connector);
    if (!added)
        return nullptr;
    // The new branch takes over the end of the algorithm.
    QStandardItem* tail = at(entry, 0, entry->columnCount() - 1);
    // insertBranchAfter() puts a connector behind the new branch, but nothing follows it here. If
    // the last column still holds that connector, it is removed so that the entry ends with a
    // branch.
    if (isKind(tail, CONNECTOR) && tail != connector)
        removeSubtree(tail);
    // The rows are noted before the cells are taken, so each end can go into the other's place. If
    // "Ветвь 2" was last and "Ветвь 3" is added, "Ветвь 2" now ends in the address "Ветвь 3" and
    // "Ветвь 3" gets the exit.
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
    // The second connector separates the new case from the one on its right: case, connector, case
    // becomes case, connector, new case, connector, case.
    parent->insertColumn(column + 2, {new cAlgItem(CONNECTOR)});
    finish(newCase);
    return newCase;
}

void cAlgModel::castle(QStandardItem* item)
{
    ForkEdits(*this).castle(item);
}

void cAlgModel::setGrounded(QStandardItem* item, bool ground)
{
    ForkEdits(*this).setGrounded(item, ground);
}

int cAlgModel::yesColumn(const QStandardItem* item) const
{
    if (!isKind(item, FORK))
        return -1;
    // A fork without this role gives 0, since an empty QVariant converts to 0; -1 is kept for
    // items that are no fork.
    return item->data(YesColumnRole).toInt();
}

bool cAlgModel::canGround(const QStandardItem* item) const
{
    return ForkEdits::canGround(item);
}

bool cAlgModel::canUnground(const QStandardItem* item) const
{
    return ForkEdits::canUnground(item);
}

QList<cAlgItem*> cAlgModel::itemsOfKind(int kind, QStandardItem* start) const
{
    QList<cAlgItem*> result;
    QList<cAlgItem*> none;
    collectKinds(start ? start : invisibleRootItem(), kind, result, -1, none);
    return result;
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
    // Takes the lowest free number, so a gap in the names is filled first: with 1 and 3 in use the
    // result is 2. The loop ends because the set of taken names is finite.
    for (int i = 1;; ++i) {
        const QString name = pattern.arg(i);
        if (!taken.contains(name))
            return name;
    }
}

QString cAlgModel::lastBranchName() const
{
    const auto branches = itemsOfKind(BRANCH, nullptr);
    // "Last" follows the walk order of itemsOfKind(), columns left to right, so it is the
    // rightmost branch of the entry and not the newest one.
    return branches.isEmpty() ? QString() : branches.last()->text();
}

bool cAlgModel::link(const QPersistentModelIndex& from, int point, const QPersistentModelIndex& to, ConnSide side)
{
    if (!from.isValid() || !to.isValid() || point < 0 || int(side) < 0 || from.model() != this || to.model() != this)
        return false;
    cAlgItem* source = alg(itemFromIndex(from));
    cAlgItem* target = alg(itemFromIndex(to));
    if (!source || !target)
        return false;
    return source->addLink(point, target, side);
}

void cAlgModel::detach(QStandardItem* item)
{
    // The announcement comes first, so listeners still see the item in the tree with its links.
    // Taking the item out is left to the caller.
    announceRemoval(item);
    releaseLinks(item);
}

// Walks with its own stack instead of recursion, so deep nesting does not use up the call stack.
// The item must not be null.
void cAlgModel::announceRemoval(QStandardItem* item)
{
    // Children before parents, columns left to right, each column top to bottom.
    struct Frame { QStandardItem* item; int next; };
    QVector<Frame> stack{{item, 0}};
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        QStandardItem* current = frame.item;
        const int rows = current->rowCount();
        const int cells = rows * current->columnCount();
        QStandardItem* child = nullptr;
        while (frame.next < cells && !child) {
            const int i = frame.next++;
            // The cells are counted down each column: with 3 rows, cell 4 is row 1 of column 1. A
            // table without rows has no cells, so the division by rows is not reached.
            child = current->child(i % rows, i / rows);
        }
        if (child) {
            // Appending may move the stack's storage and leave the frame reference dangling, so
            // the loop starts again at once and fetches it anew.
            stack.append({child, 0});
            continue;
        }
        emit itemAboutToBeRemoved(current);
        stack.removeLast();
    }
}

void cAlgModel::removeElement(QStandardItem* item)
{
    ElementRemover(*this).removeElement(item);
}

void cAlgModel::removeSubtree(QStandardItem* item)
{
    ElementRemover(*this).removeSubtree(item);
}

QList<QAction*> cAlgModel::createActions(const QModelIndex& index, QObject* owner)
{
    return ActionFactory::create(this, index, owner);
}

void cAlgModel::compactColumns(QStandardItem* item)
{
    DiagramNormalizer::compactColumns(item);
}

void cAlgModel::normalize(QStandardItem* item)
{
    if (!item || !item->hasChildren())
        return;
    DiagramNormalizer::normalize(item);
    // Links of the whole subtree once: the same links the repeated per-level runs would leave.
    buildConnections(item);
}

void cAlgModel::normalizeAll()
{
    // The connection run of the repair collects the branches and addresses for the address map.
    DiagramLinker::Walk walk;
    // The walk is a local object, so m_walk has to be null again before this method returns. It
    // stays set over rebuildAddressMap(), which uses what the connection run gathered.
    m_walk = &walk;
    QStandardItem* root = invisibleRootItem();
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (QStandardItem* top = root->child(r, c))
                normalize(top);
    rebuildAddressMap();
    m_walk = nullptr;
}

void cAlgModel::buildConnections(QStandardItem* item)
{
    cAlgItem* self = alg(item);
    // A top-level item has no parent(), so its run covers the whole diagram and may replace links;
    // from an inner item the run only adds.
    if (self)
        connectSubtree(self, !self->parent());
}

void cAlgModel::connectSubtree(cAlgItem* self, bool whole)
{
    // A repair of the whole diagram hands the branches and addresses it met to the address map,
    // which would otherwise walk the tree once more right after (see normalizeAll).
    QStandardItem* root = invisibleRootItem();
    DiagramLinker::Walk* walk = m_walk && !self->parent() && root->rowCount() == 1 && root->columnCount() == 1
                                     && root->child(0, 0) == self ? m_walk : nullptr;
    DiagramLinker::connect(self, whole, m_mode == Mode::Algorithm, walk);
}

void cAlgModel::rebuildAddressMap()
{
    m_addresses.rebuild(*this, m_walk);
}

void cAlgModel::itemChanged(QStandardItem* item)
{
    // Plain QStandardItems have type 0 and fall below ENTRY, so changes to them are ignored.
    if (!item || item->type() < ENTRY || item->type() > 99999)
        return;
    if (item->type() == BRANCH) {
        const QPersistentModelIndex branch = persistentIndexOf(item);
        // The loop needs a copy, because setText() on an address comes back into this method and
        // rebuilds the map. The old map is what finds the addresses of a renamed branch: their
        // text still holds the old name, so a rebuild before the loop would lose them.
        const auto snapshot = m_addresses.map();
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            if (it.value() != branch || !it.key().isValid())
                continue;
            if (QStandardItem* address = itemFromIndex(it.key())) {
                address->setText(item->text());
                address->setToolTip(item->text());
            }
        }
        rebuildAddressMap();
    } else if (item->type() == ADDRESS) {
        rebuildAddressMap();
    }
    callReset();
}

void cAlgModel::save(QDataStream& stream)
{
    // Sent before the bytes are made, so a change that closing brings about is still saved.
    emit closeEverything();
    write(stream);
}

QByteArray cAlgModel::snapshot()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

QByteArray cAlgModel::snapshotOf(QStandardItem* item, QVector<ItemSpan>& spans, int firstSerial)
{
    spans.clear();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    const QSignalBlocker blocker(this);
    DiagramWriter(stream, &spans).writeSubtree(item, firstSerial);
    return bytes;
}

QByteArray cAlgModel::snapshot(QVector<ItemSpan>& spans)
{
    spans.clear();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream, &spans);
    return bytes;
}

void cAlgModel::write(QDataStream& stream, QVector<ItemSpan>* spans)
{
    // Numbering the items is bookkeeping of the format, not an edit: nobody is told.
    const QSignalBlocker blocker(this);
    DiagramWriter(stream, spans).write(invisibleRootItem());
}

void cAlgModel::load(QDataStream& stream)
{
    emit closeEverything();
    clearTree();
    m_lastLoad = LoadReport();
    QIODevice* device = stream.device();
    if (!device) {
        m_lastLoad.damaged = true;
        return;
    }
    const qint64 start = device->isSequential() ? 0 : device->pos();
    DiagramReader reader(device->readAll());
    const bool began = reader.readInto(invisibleRootItem());
    // What the repair below changes is all that differs from the bytes read.
    m_trace.clear();
    m_cellPlaced = false;
    m_lastLoad = reader.result();
    // Leave the caller's stream just after the diagram, as a reader of the stream itself would.
    if (!device->isSequential())
        device->seek(start + reader.position());
    if (!began)
        return;
    normalizeAll();
    callReset();
}

bool cAlgModel::replaceLines(QStandardItem* parent, Qt::Orientation lines, int first, int count, int newCount,
                             const QVector<RecordCell>& cells)
{
    return DiagramRestorer(*this).replaceLines(parent, lines, first, count, newCount, cells);
}

bool cAlgModel::replaceTable(QStandardItem* parent, int rows, int columns, const QVector<RecordCell>& cells)
{
    return DiagramRestorer(*this).replaceTable(parent, rows, columns, cells);
}

bool cAlgModel::restoreItemData(QStandardItem* item, const QByteArray& data)
{
    return DiagramRestorer(*this).restoreItemData(item, data);
}

void cAlgModel::finishRestore()
{
    // What was put back was normal when it was written; only the links and addresses, which are
    // not written, are made again.
    // The connection run hands the branches and addresses it met to the address map, as in a repair.
    DiagramLinker::Walk walk;
    m_walk = &walk;
    QStandardItem* root = invisibleRootItem();
    for (int c = 0; c < root->columnCount(); ++c)
        for (int r = 0; r < root->rowCount(); ++r)
            if (QStandardItem* top = root->child(r, c))
                buildConnections(top);
    rebuildAddressMap();
    m_walk = nullptr;
    callReset();
}

} // namespace vpl
