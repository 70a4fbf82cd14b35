/*
 * Builds sample diagrams by name: scenes() ties each name to a model mode and a builder, and
 * buildScene() runs that builder on the caller's model. A builder calls newAlgorithm() before any
 * edit, then finds gaps, inserts elements into them and labels what the insertion returned. The
 * caller asks sceneMode() first, because the mode is given when the model is made.
 */
#include "diagramScenes.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QRandomGenerator>

#include <functional>

using namespace vpl;

namespace {

// Null when the model has too few branches; n counts from 0 and must not be negative.
cAlgItem* branchAt(cAlgModel* model, int n)
{
    const QList<cAlgItem*> branches = model->itemsOfKind(BRANCH);
    return n < branches.size() ? branches.at(n) : nullptr;
}

// The lowest gap of a column: new elements go in above the column's end.
cAlgItem* lastGap(QStandardItem* item, int column = 0)
{
    // The search runs upwards from the last row and looks at direct children only. An empty cell
    // gives null from the cast and is skipped, and a column without a gap gives null. The item
    // itself must not be null.
    for (int r = item->rowCount() - 1; r >= 0; --r) {
        auto* child = dynamic_cast<cAlgItem*>(item->child(r, column));
        if (child && child->type() == GAP)
            return child;
    }
    return nullptr;
}

// Null passes through unchanged, so the result of an insertion can be labelled and kept in one
// expression.
cAlgItem* labelled(cAlgItem* item, const QString& text)
{
    if (item)
        item->setText(text);
    return item;
}

void kinds(cAlgModel* m)
{
    m->newAlgorithm(2);
    cAlgItem* b1 = branchAt(m, 0);
    // The gap is looked up again for every insertion, since each one changes the column; this is
    // what puts the elements in the order of the calls.
    labelled(m->insertAction(lastGap(b1)), QStringLiteral("x = 1"));
    labelled(m->insertInsertion(lastGap(b1)), QStringLiteral("init()"));
    cAlgItem* fork = labelled(m->insertFork(lastGap(b1)), QStringLiteral("x > 0"));
    labelled(m->insertAction(lastGap(fork, 0)), QStringLiteral("y = x"));
    cAlgItem* loop = labelled(m->insertLoop(lastGap(b1)), QStringLiteral("i < 10"));
    labelled(m->insertAction(lastGap(loop)), QStringLiteral("i++"));
    cAlgItem* b2 = branchAt(m, 1);
    cAlgItem* sw = labelled(m->insertSwitch(lastGap(b2)), QStringLiteral("mode"));
    // The two cases of a new switch sit in columns 0 and 2; the item in column 1 between them is
    // the one switch3() gives to insertCase().
    labelled(dynamic_cast<cAlgItem*>(sw->child(0, 0)), QStringLiteral("1"));
    labelled(dynamic_cast<cAlgItem*>(sw->child(0, 2)), QStringLiteral("2"));
    // An address naming no branch is drawn as invalid.
    cAlgItem* address = m->itemsOfKind(ADDRESS).value(0);
    // value(0) gives null when the model has no address, hence the test.
    if (address)
        address->setText(QStringLiteral("Нет такой"));
}

void grounded(cAlgModel* m)
{
    m->newAlgorithm(2);
    cAlgItem* b1 = branchAt(m, 0);
    labelled(m->insertAction(lastGap(b1)), QStringLiteral("a = 0"));
    cAlgItem* fork = labelled(m->insertFork(lastGap(b1)), QStringLiteral("a < b"));
    // Column 1 is the fork's other arm; kinds() fills column 0.
    labelled(m->insertAction(lastGap(fork, 1)), QStringLiteral("b = a"));
    labelled(m->insertAction(lastGap(b1)), QStringLiteral("c = 2"));
    // The fork is grounded only after "c = 2" stands below it, so the operation meets a branch
    // that goes on after the fork.
    m->setGrounded(fork, true);
    labelled(m->insertAction(lastGap(branchAt(m, 1))), QStringLiteral("d = 3"));
}

void castled(cAlgModel* m)
{
    m->newAlgorithm(2);
    cAlgItem* b1 = branchAt(m, 0);
    cAlgItem* fork = labelled(m->insertFork(lastGap(b1)), QStringLiteral("ready"));
    labelled(m->insertAction(lastGap(fork, 0)), QStringLiteral("start()"));
    labelled(m->insertAction(lastGap(fork, 1)), QStringLiteral("wait()"));
    labelled(m->insertAction(lastGap(fork, 1)), QStringLiteral("retry++"));
    // Both arms are filled first, one action against two, so castle() works on a fork with unequal
    // contents.
    m->castle(fork);
}

void switch3(cAlgModel* m)
{
    m->newAlgorithm(2);
    cAlgItem* b1 = branchAt(m, 0);
    cAlgItem* sw = labelled(m->insertSwitch(lastGap(b1)), QStringLiteral("state"));
    // The third case goes in before the labels, because the loop below hands them out from left to
    // right to whatever columns then hold a case. Columns of another type are passed over without
    // using up a value.
    m->insertCase(sw->child(0, 1));
    const QStringList values{QStringLiteral("IDLE"), QStringLiteral("RUN"), QStringLiteral("STOP")};
    int n = 0;
    for (int c = 0; c < sw->columnCount(); ++c) {
        auto* item = dynamic_cast<cAlgItem*>(sw->child(0, c));
        if (item && item->type() == CASE)
            labelled(item, values.value(n++));
    }
    // lastGap() takes the plain item that child() returns, so no cast is needed here as it is for
    // labelled().
    labelled(m->insertAction(lastGap(sw->child(0, 0))), QStringLiteral("led = 0"));
    labelled(m->insertAction(lastGap(sw->child(0, 2))), QStringLiteral("led = 1"));
    labelled(m->insertAction(lastGap(sw->child(0, 2))), QStringLiteral("pwm = 50"));
    labelled(m->insertAction(lastGap(b1)), QStringLiteral("tick++"));
}

void loop(cAlgModel* m)
{
    m->newAlgorithm(2);
    cAlgItem* b1 = branchAt(m, 0);
    labelled(m->insertAction(lastGap(b1)), QStringLiteral("i = 0"));
    cAlgItem* l = labelled(m->insertLoop(lastGap(b1)), QStringLiteral("i < n"));
    labelled(m->insertAction(lastGap(l)), QStringLiteral("sum += a[i]"));
    labelled(m->insertAction(lastGap(l)), QStringLiteral("i++"));
    // lastGap(b1) does not look inside the loop, so this action lands after it and not in its
    // body.
    labelled(m->insertAction(lastGap(b1)), QStringLiteral("avg = sum / n"));
}

// One, three and one actions give branches of unequal length side by side.
void branches3(cAlgModel* m)
{
    m->newAlgorithm(3);
    labelled(m->insertAction(lastGap(branchAt(m, 0))), QStringLiteral("init()"));
    cAlgItem* b2 = branchAt(m, 1);
    labelled(m->insertAction(lastGap(b2)), QStringLiteral("read()"));
    labelled(m->insertAction(lastGap(b2)), QStringLiteral("filter()"));
    labelled(m->insertAction(lastGap(b2)), QStringLiteral("send()"));
    labelled(m->insertAction(lastGap(branchAt(m, 2))), QStringLiteral("done = 1"));
}

void longText(cAlgModel* m)
{
    m->newAlgorithm(2);
    cAlgItem* b1 = branchAt(m, 0);
    // Two kinds of long text: an action with three lines, split by the newlines, and below it a
    // fork whose condition is one long line.
    labelled(m->insertAction(lastGap(b1)),
             QStringLiteral("temperature = adc_read(CHANNEL_TEMPERATURE) * 0.125\n"
                            "pressure = adc_read(CHANNEL_PRESSURE)\nflags |= SENSOR_READY"));
    labelled(m->insertFork(lastGap(b1)),
             QStringLiteral("temperature > limit_high && pressure > limit_low"));
    labelled(m->insertAction(lastGap(branchAt(m, 1))), QStringLiteral("ok"));
}

void variables(cAlgModel* m)
{
    m->newAlgorithm(1);
    cAlgItem* locals = branchAt(m, 0);
    labelled(m->insertAction(lastGap(locals)), QStringLiteral("i тип ЦЕЛ(16) = 0"));
    labelled(m->insertAction(lastGap(locals)), QStringLiteral("sum тип ЦЕЛ(32)"));
    // A second branch is added beside the first and told apart by its CategoryRole value.
    // addBranch() may give null, and then the scene keeps the first branch alone.
    cAlgItem* inputs = m->addBranch(locals);
    if (inputs) {
        inputs->setData(1, CategoryRole);
        labelled(inputs, QStringLiteral("Параметры"));
        labelled(m->insertAction(lastGap(inputs)), QStringLiteral("n тип ЦЕЛ(16)"));
    }
}

// A large diagram grown at random gaps (deterministic), with tall stretched fillers, grounded
// and castled forks, and a few deletions.
void grown(cAlgModel* m)
{
    // The fixed seed makes each run draw the same numbers. All choices come from this one
    // sequence, so adding, dropping or moving a draw changes the rest of the diagram.
    QRandomGenerator random(42);
    m->newAlgorithm(3);
    for (int step = 0; step < 150; ++step) {
        // The list is fetched anew at each step, as the edits below add and remove gaps and old
        // pointers could be stale. It must not be empty, since at() needs a valid index.
        const QList<cAlgItem*> gaps = m->itemsOfKind(GAP);
        cAlgItem* gap = gaps.at(int(random.bounded(gaps.size())));
        const int pick = int(random.bounded(100));
        // The text is drawn even on steps that do not use it; drawing it only when needed would
        // shift all later numbers.
        const QString text = QStringLiteral("x%1 = y + %2").arg(random.bounded(1000)).arg(random.bounded(10));
        // The limits add up, so each share is the difference between neighbours: of 100 picks 50
        // are actions, 12 forks, 10 loops, 6 switches, 8 insertions, 4 groundings and 10 removals.
        // A pick of 65, for example, is a loop.
        if (pick < 50) {
            labelled(m->insertAction(gap), text);
        } else if (pick < 62) {
            cAlgItem* fork = labelled(m->insertFork(gap), text);
            // One new fork in four is castled on average; no number is drawn when the insertion
            // gave null.
            if (fork && random.bounded(4) == 0)
                m->castle(fork);
        } else if (pick < 72) {
            labelled(m->insertLoop(gap), text);
        } else if (pick < 78) {
            labelled(m->insertSwitch(gap), text);
        } else if (pick < 86) {
            labelled(m->insertInsertion(gap), text);
        } else if (pick < 90) {
            const QList<cAlgItem*> forks = m->itemsOfKind(FORK);
            if (!forks.isEmpty())
                m->setGrounded(forks.at(int(random.bounded(forks.size()))), true);
        } else {
            const QList<cAlgItem*> actions = m->itemsOfKind(ACTION);
            if (!actions.isEmpty())
                m->removeElement(actions.at(int(random.bounded(actions.size()))));
        }
    }
}

struct Scene
{
    QString name;
    cAlgModel::Mode mode;
    std::function<void(cAlgModel*)> build;
};

const QVector<Scene>& scenes()
{
    // Built once, on the first call. The order here is the order sceneNames() gives, and a new
    // scene needs only its builder and a row in this table.
    static const QVector<Scene> all{
        {QStringLiteral("kinds"), cAlgModel::Mode::Algorithm, kinds},
        {QStringLiteral("grounded"), cAlgModel::Mode::Algorithm, grounded},
        {QStringLiteral("castled"), cAlgModel::Mode::Algorithm, castled},
        {QStringLiteral("switch3"), cAlgModel::Mode::Algorithm, switch3},
        {QStringLiteral("loop"), cAlgModel::Mode::Algorithm, loop},
        {QStringLiteral("branches3"), cAlgModel::Mode::Algorithm, branches3},
        {QStringLiteral("longtext"), cAlgModel::Mode::Algorithm, longText},
        {QStringLiteral("variables"), cAlgModel::Mode::Variables, variables},
        {QStringLiteral("grown"), cAlgModel::Mode::Algorithm, grown},
    };
    return all;
}

} // namespace

QStringList sceneNames()
{
    QStringList names;
    for (const Scene& s : scenes())
        names << s.name;
    return names;
}

cAlgModel::Mode sceneMode(const QString& name)
{
    for (const Scene& s : scenes()) {
        if (s.name == name)
            return s.mode;
    }
    // an unknown name builds nothing; the model just needs a mode
    return cAlgModel::Mode::Algorithm;
}

bool buildScene(const QString& name, cAlgModel* model)
{
    for (const Scene& s : scenes()) {
        if (s.name == name) {
            s.build(model);
            return true;
        }
    }
    // The model has not been touched when the name is unknown.
    return false;
}
