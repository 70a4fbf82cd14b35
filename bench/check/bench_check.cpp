// bench_check [diagrams] [elements]: run from the source tree (it reads etc/platforms.xml).
#include "benchDiagrams.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "check/cProjectCheck.h"
#include "check/staticChecks.h"
#include "check/deviceChecks.h"
#include "documents/deviceCode.h"
#include "documents/deviceSources.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/projectTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Diagrams of actions with a fork and a loop every eighth element, all on the first branch.
void fill(cProject& project, int diagrams, int elements)
{
    // Only the first device is used, and main looks up that same device again for its timings, so
    // all the diagrams have to go into this one.
    QStandardItem* device = deviceItems(project.model()).first();
    QStandardItem* section = childOfKind(device, FUNCTIONS);
    for (int f = 0; f < diagrams; ++f) {
        project.addItem(FUNCTION, QPersistentModelIndex(section->index()));
        // addItem hands nothing back here, so the new function is picked up as the last row of the
        // section.
        QStandardItem* item = section->child(section->rowCount() - 1);
        item->setText(QStringLiteral("Функция %1").arg(f));
        auto* document = qobject_cast<cAlgDocument*>(project.documentFor(cProjectModel::itemId(item)));
        document->setName(item->text());
        vpl::cAlgModel* model = document->algorithmModel();
        // The first child of the model's first item is the branch that takes every element. The
        // pointer is kept for the whole inner loop, while the gap below it is looked up anew for
        // each insert.
        QStandardItem* branch = model->item(0, 0)->child(0, 0);
        model->item(0, 0)->child(0, 0);
        for (int e = 0; e < elements; ++e) {
            QStandardItem* gap = lowestGap(branch);
            // The remainder picks the kind: 3 gives a fork, 6 a loop, the other six an action.
            // With the default 200 elements that makes 25 forks, 25 loops and 150 actions in each
            // diagram.
            if (e % 8 == 3)
                setCode(model->insertFork(gap), QStringLiteral("SIM_STEP_US > %1").arg(e));
            else if (e % 8 == 6)
                setCode(model->insertLoop(gap), QStringLiteral("SIM_STEP_US < %1").arg(e % 3));
            else
                setCode(model->insertAction(gap), QStringLiteral("SIM_STEP_US = SIM_STEP_US + %1;").arg(e));
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi turns text that is not a number into 0, which leaves the project without diagrams.
    const int diagrams = argc > 1 ? atoi(argv[1]) : 100;
    const int elements = argc > 2 ? atoi(argv[2]) : 200;
    cProject project;
    project.setup(cProject::DeviceProject, QStringLiteral("Большой"), {QStringLiteral("Linux (симуляция)")});
    fill(project, diagrams, elements);
    // Edits are recorded as the user makes them; the ones made above are recorded here, once.
    for (cItemDocument* document : project.documents())
        document->commitPendingEdit();
    QStandardItem* device = deviceItems(project.model()).first();
    // Made once, outside the timed runs, so that the static figure covers the checks alone and not
    // the making of their source.
    const DeviceSource source = deviceSource(project, device);

    std::vector<double> staticMs, unitMs, viewerMs, snapshotMs, bareMs;
    // "old" holds the checks whose units are made on the event loop's thread, "new" those started
    // from snapshots. Each gets one sample per run.
    std::vector<double> oldStallMs, oldCheckMs, newStallMs, newCheckMs, newFirstCompileMs;
    // Indexed by fromSnapshots: slot 0 is for ready units, slot 1 for snapshots.
    int problemsFound[2] = {0, 0};
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<CheckProblem> problems = deviceStaticProblems(project, device->text(), source);
        // Nanoseconds over a million keep the fraction of a millisecond: 2,500,000 ns is stored as
        // 2.5.
        staticMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QString shown = deviceCodeText(project, device);
        viewerMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QList<CheckProblem> found;
        // The units outlive their timing: the first one is also the text and the toolchain of the
        // bare compiler run below, so the list must not be empty.
        const QList<CheckUnit> units = deviceCheckUnits(project, &found);
        unitMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QList<DeviceSnapshot> snapshots = deviceCheckSnapshots(project);
        snapshotMs.push_back(timer.nsecsElapsed() / 1e6);
        if (run == 0)
            std::printf("static problems: %d, unit lines: %d\n", int(problems.size()),
                        int(units.first().text.count(QLatin1Char('\n'))));

        // A check as "Проверить" starts it, from inside the event loop, with a timer that notes
        // the longest time the loop goes without turning from the click to the end. Both ways of
        // starting, interleaved: the units made on the loop's thread, and made from snapshots.
        for (const bool fromSnapshots : {false, true}) {
            // A fresh check, loop and set of timers for each way, so that no state passes from one
            // measurement to the next.
            cProjectCheck check;
            QEventLoop loop;
            QObject::connect(&check, &cProjectCheck::finished, &loop, &QEventLoop::quit);
            QElapsedTimer clicked;
            // Negative means that no command has started yet. Only the first commandStarted
            // replaces it; later commands of the same check leave the figure alone.
            double firstCompile = -1;
            QObject::connect(&check, &cProjectCheck::commandStarted, [&] {
                if (firstCompile < 0)
                    firstCompile = clicked.nsecsElapsed() / 1e6;
            });
            QTimer tick;
            QElapsedTimer sinceTick;
            double longest = 0;
            // The timer is due every millisecond, so a longer gap between two timeouts is time the
            // loop spent inside some handler. If a handler holds the thread for 40 ms, the next
            // timeout sees about 40 and raises longest to that.
            QObject::connect(&tick, &QTimer::timeout, [&] {
                longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
                sinceTick.restart();
            });
            tick.start(1);
            sinceTick.start();
            // The delay puts the start inside the running loop, after the tick has begun. Started
            // before exec, the work done on this thread would block no loop and would not show as
            // a stall.
            QTimer::singleShot(5, [&] {
                // The clock starts before the units or snapshots are made, so their cost is part
                // of the full check in both ways.
                clicked.start();
                if (fromSnapshots) {
                    check.start(deviceCheckSnapshots(project));
                } else {
                    // Problems found while the units are made are collected here and handed to the
                    // check together with the units.
                    QList<CheckProblem> earlier;
                    const QList<CheckUnit> made = deviceCheckUnits(project, &earlier);
                    check.start(made, earlier);
                }
            });
            // Returns once finished has quit the loop. The handlers hold references to the locals
            // of this block, which therefore have to live until then.
            loop.exec();
            (fromSnapshots ? newCheckMs : oldCheckMs).push_back(clicked.nsecsElapsed() / 1e6);
            (fromSnapshots ? newStallMs : oldStallMs).push_back(longest);
            if (fromSnapshots)
                newFirstCompileMs.push_back(firstCompile);
            // Both ways run the same checks and the same compiler: their findings must agree.
            problemsFound[fromSnapshots] = int(check.problems().size());
            // The loop takes false before true, so both slots are filled only on the snapshot
            // pass; comparing earlier would read a count not yet set.
            if (run == 0 && fromSnapshots && problemsFound[0] != problemsFound[1])
                std::printf("!! the two ways found %d and %d problems\n", problemsFound[0], problemsFound[1]);
        }

        // The bare compiler on the same unit, interleaved with the checks.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("unit.c")));
        file.open(QIODevice::WriteOnly);
        file.write(units.first().text.toUtf8());
        // Closing flushes the text, so the compiler finds the whole unit on disk.
        file.close();
        QProcess compiler;
        // The compiler is given the bare name unit.c, which resolves only from this folder.
        compiler.setWorkingDirectory(dir.path());
        // Restarted after the file is written: the figure holds the search for the executable, the
        // start of the process and the compilation, but not the writing.
        timer.restart();
        compiler.start(QStandardPaths::findExecutable(units.first().toolchain.compiler),
                       cProjectCheck::compilerArguments(units.first().toolchain, QStringLiteral("unit.c")));
        // Minus one lifts the default limit of 30 seconds, which a large unit could exceed.
        compiler.waitForFinished(-1);
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d diagrams x %d elements, medians of 5:\n", diagrams, elements);
    std::printf("  static checks        %8.1f ms\n", median(staticMs));
    std::printf("  device text alone    %8.1f ms (what the code viewer costs)\n", median(viewerMs));
    std::printf("  units + static       %8.1f ms (built from the live models)\n", median(unitMs));
    std::printf("  snapshot             %8.1f ms (all the GUI thread does before the check runs)\n",
                median(snapshotMs));
    std::printf("  bare compiler        %8.1f ms\n", median(bareMs));
    // The ratio divides one median by the other, not run by run: a 300 ms check over a 200 ms
    // compiler prints 1.50.
    std::printf("  units on the GUI thread: full check %8.1f ms, ratio %.2f, longest event-loop stall %6.1f ms\n",
                median(oldCheckMs), median(oldCheckMs) / median(bareMs), median(oldStallMs));
    std::printf("  units from snapshots:    full check %8.1f ms, ratio %.2f, longest event-loop stall %6.1f ms"
                " (compiler started after %.1f ms)\n",
                median(newCheckMs), median(newCheckMs) / median(bareMs), median(newStallMs),
                median(newFirstCompileMs));
    return 0;
}
