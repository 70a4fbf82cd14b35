// bench_compare: the project as text, its differences and the comparison window, as users meet them.
//   bench_compare tool [DIAGRAMS [ELEMENTS]]  tarvik_gen --text and --diff against --list (reading
//                                             the project), default 100 x 200; medians of 7
//   bench_compare window [ELEMENTS]           the comparison window of two diagrams of ELEMENTS
//                                             elements (default 5,000): opening it shown, and one
//                                             scroll step of both views; medians
// Run from the source tree (the platform catalogue is read from etc/).
#include "compare/projectSnapshot.h"
#include "compare_view/cCompareDiagramView.h"
#include "compare_view/cCompareWindow.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUndoStack>

#include <algorithm>

using namespace vpl;

namespace {

// Buffered: the text may appear only when the buffer fills or when the stream is destroyed at the
// end of the program.
QTextStream out(stdout);

// Adds up the five element kinds only; branches and gaps do not count towards the size of a
// diagram.
int elementCount(const cAlgModel& model)
{
    int n = 0;
    for (int kind : {ACTION, FORK, LOOP, SWITCH, INSERTION})
        n += model.itemsOfKind(kind).size();
    return n;
}

// Elements of every kind below random gaps, a new branch now and then, as users nest them.
void grow(cAlgModel& model, int target, QRandomGenerator& random)
{
    // The size is counted afresh on each turn, so a turn that adds a branch or whose insert fails
    // needs no bookkeeping: the loop just tries again.
    while (elementCount(model) < target) {
        const int pick = int(random.bounded(100));
        // Out of 100 picks, 0 to 2 add a branch, 3 to 59 an action, 60 to 71 a fork, 72 to 81 a
        // loop, 82 to 87 a switch and 88 to 99 an insertion. A pick of 75 fails the tests for 60
        // and 72 and becomes a loop.
        if (pick < 3) {
            model.addBranch(model.itemsOfKind(BRANCH).first());
            continue;
        }
        // Read again for every element, because each insert changes the gaps. New elements can
        // thus land inside earlier forks and loops, which gives the nesting.
        const QList<cAlgItem*> gaps = model.itemsOfKind(GAP);
        cAlgItem* gap = gaps.at(int(random.bounded(gaps.size())));
        cAlgItem* made = pick < 60 ? model.insertAction(gap)
                         : pick < 72 ? model.insertFork(gap)
                         : pick < 82 ? model.insertLoop(gap)
                         : pick < 88 ? model.insertSwitch(gap)
                                     : model.insertInsertion(gap);
        if (made)
            made->setText(QStringLiteral("x%1 = y + %2").arg(random.bounded(1000)).arg(random.bounded(10)));
    }
}

// The empty pattern with "contains" matches every item at any depth, so the kind alone decides.
// The first match wins, and null means that the project has no such section.
QStandardItem* functionsSection(cProject& project)
{
    for (QStandardItem* item : project.model()->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive))
        if (item->type() == int(cProjectItem::Kind::FUNCTIONS))
            return item;
    return nullptr;
}

// Builds a project in memory and returns it as the bytes of its file. The same arguments grow the
// same diagrams, so figures from different runs can be compared.
QByteArray makeProject(int diagrams, int elements)
{
    cProject project;
    project.setup(cProject::DeviceProject, QStringLiteral("Замер"), {QStringLiteral("МК 32 бит (Cortex-M)")});
    QStandardItem* functions = functionsSection(project);
    for (int i = 0; i < diagrams && functions; ++i) {
        project.addItem(cProjectItem::Kind::FUNCTION, QPersistentModelIndex(functions->index()));
        const QString id = cProjectModel::itemId(functions->child(functions->rowCount() - 1, 0));
        auto* document = qobject_cast<cAlgDocument*>(project.documentFor(id));
        // The seed depends on the index: the diagrams differ from each other, yet each one comes
        // out the same on the next run.
        QRandomGenerator random(quint32(i + 1));
        grow(*document->algorithmModel(), elements, random);
        // Commit first, then clear, so that the step recorded by the commit is dropped as well and
        // no history of the growing stays in memory.
        document->commitPendingEdit();
        document->undoStack()->clear();
    }
    return ProjectFileWriter(project).bytes();
}

// The same project with `edits` new actions spread over its first `items` diagrams.
QByteArray edited(const QByteArray& bytes, int items, int edits)
{
    cProject project;
    ProjectFileReader(project).readData(bytes);
    QStandardItem* functions = functionsSection(project);
    // A fixed seed puts the edits in the same places every time.
    QRandomGenerator random(4711);
    for (int e = 0; e < edits; ++e) {
        // The edits go round the first diagrams in turn. With 10 items and 20 edits, numbers 3 and
        // 13 both land in diagram 3, and each diagram gets two. items must be at least 1 and no
        // more than the number of diagrams.
        const QString id = cProjectModel::itemId(functions->child(e % items, 0));
        auto* document = qobject_cast<cAlgDocument*>(project.documentFor(id));
        // Taken anew for each edit, since an earlier one may have changed the gaps of the same
        // diagram.
        const QList<cAlgItem*> gaps = document->algorithmModel()->itemsOfKind(GAP);
        if (cAlgItem* made = document->algorithmModel()->insertAction(gaps.at(int(random.bounded(gaps.size())))))
            made->setText(QStringLiteral("edit %1").arg(e));
    }
    return ProjectFileWriter(project).bytes();
}

// Sorts its own copy, so the caller's samples keep their order. Seven values give the fourth; an
// even count gives the upper of the two middle ones, so 100 values give the 51st. No values give
// 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Times the whole life of the process, from its start to its exit. The output is never read and
// goes away with the process object.
double runTool(const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    // TARVIK_GEN_PATH has to be a string literal set by the build, as QStringLiteral accepts
    // nothing else.
    process.start(QStringLiteral(TARVIK_GEN_PATH), arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

// True only if the file opened and took every byte; a short write counts as a failure.
bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int toolBench(int diagrams, int elements)
{
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("before.xml"));
    const QString after = dir.filePath(QStringLiteral("after.xml"));
    const QByteArray bytes = makeProject(diagrams, elements);
    // Both files come from the same bytes, so --diff finds the edits and no other change. The
    // limit keeps the edits within the diagrams that exist when there are fewer than 10.
    if (!writeFile(before, bytes) || !writeFile(after, edited(bytes, qMin(diagrams, 10), 20)))
        return 1;
    // start holds runs of --version, which read no project: the part of the other three figures
    // that is only the program starting.
    QVector<double> list, text, diff, start;
    for (int i = 0; i < 7; ++i) {
        // Interleaved, so that the machine's moods fall on all alike.
        list << runTool({QStringLiteral("--list"), before});
        text << runTool({QStringLiteral("--text"), before});
        diff << runTool({QStringLiteral("--diff"), before, after});
        start << runTool({QStringLiteral("--version")});
    }
    out << QStringLiteral("tarvik_gen on %1 diagrams x %2 elements (%3 KB file; --diff against 20 edits in 10 "
                          "diagrams), medians of 7:\n")
               .arg(diagrams).arg(elements).arg(QFileInfo(before).size() / 1024);
    out << QStringLiteral("  --list (reading)   %1 ms (starting the program %2 ms)\n").arg(median(list), 7, 'f', 1)
               .arg(median(start), 0, 'f', 1);
    out << QStringLiteral("  --text             %1 ms, %2 x --list\n").arg(median(text), 7, 'f', 1)
               .arg(median(text) / median(list), 0, 'f', 2);
    // This mode reads two files where --list reads one, so about 2 x is already spent on reading.
    out << QStringLiteral("  --diff (two files) %1 ms, %2 x --list\n").arg(median(diff), 7, 'f', 1)
               .arg(median(diff) / median(list), 0, 'f', 2);
    return 0;
}

int windowBench(int elements)
{
    const QByteArray before = makeProject(1, elements);
    const QByteArray after = edited(before, 1, 20);
    // These two only prove that both projects can be read before anything is timed. The rounds
    // below make their own snapshots, since making them is part of opening the window.
    ProjectSnapshot a;
    ProjectSnapshot b;
    QString reason;
    if (!ProjectSnapshot::fromData(before, &a, &reason) || !ProjectSnapshot::fromData(after, &b, &reason))
        return 1;
    QVector<double> opens, steps;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        // As the menu does it: the two snapshots made, the window built, shown and painted.
        ProjectSnapshot left;
        ProjectSnapshot right;
        ProjectSnapshot::fromData(before, &left, &reason);
        ProjectSnapshot::fromData(after, &right, &reason);
        cCompareWindow window(left, QStringLiteral("old"), right, QStringLiteral("new"));
        window.show();
        // Handles the events that show has queued, the layout among them. The repaint calls after
        // it paint at once, whereas update would only ask for a later paint and leave it out of
        // the figure.
        QApplication::processEvents();
        window.oldView()->viewport()->repaint();
        window.newView()->viewport()->repaint();
        opens << timer.nsecsElapsed() / 1e6;
        // Only the old view is scrolled by hand; the other one moves through the link between the
        // two.
        QScrollBar* bar = window.oldView()->verticalScrollBar();
        // Twenty steps in each of five rounds give the 100 samples behind the second median. The
        // scroll bar stops at its maximum, so in a short diagram the last steps repaint without
        // moving.
        for (int s = 0; s < 20; ++s) {
            timer.restart();
            // One wheel step: both views move (they follow each other) and repaint.
            bar->setValue(bar->value() + 120);
            window.oldView()->viewport()->repaint();
            window.newView()->viewport()->repaint();
            steps << timer.nsecsElapsed() / 1e6;
        }
    }
    out << QStringLiteral("comparison window, two diagrams of %1 elements (20 edits), 1400 x 860:\n").arg(elements);
    out << QStringLiteral("  open (snapshots, window, layout, first paint) %1 ms (median of 5)\n")
               .arg(median(opens), 0, 'f', 1);
    out << QStringLiteral("  one scroll step of both views, painted         %1 ms (median of %2)\n")
               .arg(median(steps), 0, 'f', 2).arg(steps.size());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Drops all of Qt's own messages, so that only the figures are printed. Warnings from the
    // project or the views are silenced too, which matters when a run misbehaves.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QStringList args = QCoreApplication::arguments().mid(1);
    // value, unlike at, accepts an index past the end, so a call without arguments falls through
    // to the usage text.
    const QString mode = args.value(0);
    // Arguments are counted from the mode, which is number 0. "tool 50" gives 50 diagrams and the
    // default 200 elements.
    auto number = [&args](int i, int fallback) { return args.size() > i ? args.at(i).toInt() : fallback; };
    if (mode == QLatin1String("tool"))
        return toolBench(number(1, 100), number(2, 200));
    if (mode == QLatin1String("window"))
        return windowBench(number(1, 5000));
    out << QStringLiteral("usage: bench_compare tool [DIAGRAMS [ELEMENTS]] | window [ELEMENTS]\n");
    // 2 stands for a wrong call, while the benchmarks return 1 when their projects cannot be
    // written or read.
    return 2;
}
