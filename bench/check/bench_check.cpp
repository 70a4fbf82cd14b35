// bench_check [diagrams] [elements]: run from the source tree (it reads etc/platforms.xml).
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "check/cProjectCheck.h"
#include "check/staticChecks.h"
#include "shell/deviceChecks.h"
#include "shell/deviceCode.h"
#include "shell/deviceSources.h"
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QStandardItem* lowestGap(QStandardItem* owner)
{
    for (int r = owner->rowCount() - 1; r >= 0; --r)
        if (QStandardItem* cell = owner->child(r, 0); cell && cell->type() == vpl::GAP)
            return cell;
    return nullptr;
}

void setCode(QStandardItem* item, const QString& code)
{
    item->setData(code, Qt::DisplayRole);
    item->setData(code, vpl::CodeRole);
}

// Diagrams of actions with a fork and a loop every eighth element, all on the first branch.
void fill(cProject& project, int diagrams, int elements)
{
    QStandardItem* device = deviceItems(project.model()).first();
    QStandardItem* section = childOfKind(device, FUNCTIONS);
    for (int f = 0; f < diagrams; ++f) {
        project.addItem(FUNCTION, QPersistentModelIndex(section->index()));
        QStandardItem* item = section->child(section->rowCount() - 1);
        item->setText(QStringLiteral("Функция %1").arg(f));
        auto* document = qobject_cast<cAlgDocument*>(project.documentFor(cProjectModel::itemId(item)));
        document->setName(item->text());
        vpl::cAlgModel* model = document->algorithmModel();
        QStandardItem* branch = model->item(0, 0)->child(0, 0);
        model->item(0, 0)->child(0, 0);
        for (int e = 0; e < elements; ++e) {
            QStandardItem* gap = lowestGap(branch);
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
    const int diagrams = argc > 1 ? atoi(argv[1]) : 100;
    const int elements = argc > 2 ? atoi(argv[2]) : 200;
    cProject project;
    project.setup(cProject::DeviceProject, QStringLiteral("Большой"), {QStringLiteral("Linux (симуляция)")});
    fill(project, diagrams, elements);
    QStandardItem* device = deviceItems(project.model()).first();
    const DeviceSource source = deviceSource(project, device);

    std::vector<double> staticMs, unitMs, checkMs, bareMs, stallMs, viewerMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<CheckProblem> problems = deviceStaticProblems(project, device->text(), source);
        staticMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const QString shown = deviceCodeText(project, device);
        viewerMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QList<CheckProblem> found;
        const QList<CheckUnit> units = deviceCheckUnits(project, &found);
        unitMs.push_back(timer.nsecsElapsed() / 1e6);
        if (run == 0)
            std::printf("static problems: %d, unit lines: %d\n", int(problems.size()),
                        int(units.first().text.count(QLatin1Char('\n'))));

        // The check, with a timer that notes how long the event loop goes without turning.
        cProjectCheck check;
        QEventLoop loop;
        QObject::connect(&check, &cProjectCheck::finished, &loop, &QEventLoop::quit);
        QTimer tick;
        QElapsedTimer sinceTick;
        double longest = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        tick.start(1);
        timer.restart();
        sinceTick.start();
        check.start(units, found);
        loop.exec();
        checkMs.push_back(timer.nsecsElapsed() / 1e6);
        stallMs.push_back(longest);

        // The bare compiler on the same unit, interleaved with the checks.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("unit.c")));
        file.open(QIODevice::WriteOnly);
        file.write(units.first().text.toUtf8());
        file.close();
        QProcess compiler;
        compiler.setWorkingDirectory(dir.path());
        timer.restart();
        compiler.start(QStandardPaths::findExecutable(units.first().toolchain.compiler),
                       cProjectCheck::compilerArguments(units.first().toolchain, QStringLiteral("unit.c")));
        compiler.waitForFinished(-1);
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d diagrams x %d elements, medians of 5:\n", diagrams, elements);
    std::printf("  static checks        %8.1f ms\n", median(staticMs));
    std::printf("  device text alone    %8.1f ms (what the code viewer costs)\n", median(viewerMs));
    std::printf("  units + static       %8.1f ms (before the background run, on the GUI thread)\n", median(unitMs));
    std::printf("  full check (compile) %8.1f ms\n", median(checkMs));
    std::printf("  bare compiler        %8.1f ms  ratio %.2f (%.2f with units + static)\n", median(bareMs),
                median(checkMs) / median(bareMs), (median(checkMs) + median(unitMs)) / median(bareMs));
    std::printf("  longest event-loop stall during the check %6.1f ms\n", median(stallMs));
    return 0;
}
