// bench_run_window: one step of a paused run as the window shows it, on a diagram of about 1,000
// elements in a real main window: the tree and the editor follow the element, the diagram makes
// it current, scrolls to it and marks it as executing, the variables dock shows a step's values,
// and the diagram is painted (repaint, not a queued update). Steps go to neighbouring elements
// (as a run steps) and to random ones (as breakpoints far apart do). Run from the repository
// root (the platform catalogue is read from etc/). Prints the median, 90th percentile and
// maximum in milliseconds; "instructions N" runs 200 steps on N items for callgrind (see benchSteps).
#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "shell/cMainWindow.h"
#include "shell/cOutputPanel.h"
#include "shell/cProblemsPanel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "shell/cVariablesPanel.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "run/runUnit.h"
#include "shell/runTools.h"
#include "run/cItemRun.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace vpl;

namespace {

int countItems(const QStandardItem* item)
{
    int n = 0;
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (const QStandardItem* child = item->child(r, c))
                n += 1 + countItems(child);
    return n;
}

// Elements of the kinds a run stops at, below random gaps, until the diagram has `target` items.
void grow(cAlgModel& model, int target, quint32 seed)
{
    QRandomGenerator random(seed);
    int count = countItems(model.invisibleRootItem());
    while (count < target) {
        const int pick = int(random.bounded(100));
        if (pick < 3) {
            model.addBranch(model.itemsOfKind(BRANCH).first());
            count = countItems(model.invisibleRootItem());
            continue;
        }
        const QList<cAlgItem*> gaps = model.itemsOfKind(GAP);
        cAlgItem* gap = gaps.at(int(random.bounded(gaps.size())));
        cAlgItem* made = pick < 70 ? model.insertAction(gap) : pick < 85 ? model.insertFork(gap) : model.insertLoop(gap);
        if (made)
            made->setText(QStringLiteral("x%1 = y + %2").arg(random.bounded(1000)).arg(random.bounded(10)));
        if (made)
            count += 2 + countItems(made);
    }
}

// The counted part of "instructions": valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*benchSteps*' bench_run_window instructions N
__attribute__((noinline)) void benchSteps(const std::function<void(int)>& step, int count)
{
    for (int i = 0; i < count; ++i)
        step(i);
}

double percentile(QVector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(qMin(values.size() - 1, int(values.size() * p)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool instructions = argc > 1 && QByteArray(argv[1]) == "instructions";
    const int target = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    QTextStream out(stdout);

    cMainWindow window;
    window.resize(860, 650);
    window.show();
    const QString platform = QStringLiteral("Linux (симуляция)");
    window.setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Замер"), {platform});
    cProjectModel* tree = window.hostModel();
    QStandardItem* functions = nullptr;
    for (QStandardItem* item : tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive))
        if (item->type() == FUNCTIONS)
            functions = item;
    window.project()->addItem(FUNCTION, QPersistentModelIndex(functions->index()));
    const QString id = cProjectModel::itemId(tree->functionItems(platform).first());
    auto* document = qobject_cast<cAlgDocument*>(window.project()->documentFor(id));
    grow(*document->algorithmModel(), target, 7);
    window.showElement(id, QPersistentModelIndex());
    auto* editor = qobject_cast<cAlgEditor*>(window.registeredEditor(id));
    cAlgView* view = editor->algorithmView();
    app.processEvents();

    QVector<QPersistentModelIndex> stops;
    for (int kind : {ACTION, FORK, LOOP})
        for (cAlgItem* item : document->algorithmModel()->itemsOfKind(kind))
            stops << QPersistentModelIndex(item->index());
    // Diagram order for neighbouring steps.
    std::sort(stops.begin(), stops.end(), [view](const QPersistentModelIndex& a, const QPersistentModelIndex& b) {
        const QPoint pa = view->elementPos(a);
        const QPoint pb = view->elementPos(b);
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });

    // Twenty variables, values changing every step.
    QVector<RunVariable> variables;
    for (int i = 0; i < 20; ++i)
        variables.append({QStringLiteral("v%1").arg(i), QStringLiteral("v%1").arg(i), QStringLiteral("int"),
                          RunVariable::Role::Local});
    cVariablesPanel* panel = window.runTools()->variablesPanel();
    panel->setVariables(variables);

    auto oneStep = [&](const QPersistentModelIndex& element, int n) {
        window.showElement(id, element);
        view->setExecutingElement(element);
        QVector<QString> values;
        QVector<bool> changed;
        for (int i = 0; i < variables.size(); ++i) {
            values << QString::number(n * (i + 1));
            changed << (i % 3 == n % 3);
        }
        panel->showValues(values, changed);
        view->viewport()->repaint();
    };

    if (instructions) {
        oneStep(stops.first(), 0); // pictures made once, as in a run
        benchSteps([&](int i) { oneStep(stops.at(i * 7 % stops.size()), i); }, 200);
        out << "instructions " << target << ": 200 steps done\n";
        return 0;
    }

    QRandomGenerator random(11);
    QVector<double> neighbour;
    QVector<double> far;
    QElapsedTimer clock;
    const int rounds = 300;
    // Interleaved, so that the machine's load falls on both alike.
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        oneStep(stops.at(i % stops.size()), i);
        neighbour << clock.nsecsElapsed() / 1e6;
        clock.start();
        oneStep(stops.at(int(random.bounded(stops.size()))), i);
        far << clock.nsecsElapsed() / 1e6;
        app.processEvents();
    }
    out << "diagram items " << countItems(document->algorithmModel()->invisibleRootItem()) << ", elements a run stops at "
        << stops.size() << "\n";
    out << QStringLiteral("step to the next element: median %1 ms, p90 %2 ms, max %3 ms\n")
               .arg(percentile(neighbour, 0.5), 0, 'f', 2)
               .arg(percentile(neighbour, 0.9), 0, 'f', 2)
               .arg(percentile(neighbour, 1.0), 0, 'f', 2);
    out << QStringLiteral("step to a random element: median %1 ms, p90 %2 ms, max %3 ms\n")
               .arg(percentile(far, 0.5), 0, 'f', 2)
               .arg(percentile(far, 0.9), 0, 'f', 2)
               .arg(percentile(far, 1.0), 0, 'f', 2);

    // The whole step with the run engine: a program of about `target` items, every action a
    // statement, paused before each element; from the step asked for to the next element current,
    // marked and painted. This includes the child's turn and the pipe between them.
    {
        // A project of its own: the unit holds the whole device, and the diagram above does not build.
        window.setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Замер с запуском"), {platform});
        QStandardItem* programs = nullptr;
        for (QStandardItem* item : tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive))
            if (item->type() == PROGRAMS)
                programs = item;
        window.project()->addItem(PROGRAM, QPersistentModelIndex(programs->index()));
        const QString programId = cProjectModel::itemId(tree->programItems(platform).first());
        auto* program = qobject_cast<cAlgDocument*>(window.project()->documentFor(programId));
        cAlgModel* model = program->algorithmModel();
        QRandomGenerator pick(5);
        while (countItems(model->invisibleRootItem()) < target) {
            const QList<cAlgItem*> gaps = model->itemsOfKind(GAP, model->itemsOfKind(BRANCH).first());
            cAlgItem* made = model->insertAction(gaps.at(int(pick.bounded(gaps.size()))));
            made->setData(QStringLiteral("Шаг %1").arg(pick.bounded(1000)), NameRole);
            made->setData(QStringLiteral("(void)0;"), CodeRole);
        }
        window.showElement(programId, QPersistentModelIndex());
        auto* programEditor = qobject_cast<cAlgEditor*>(window.registeredEditor(programId));
        cAlgView* programView = programEditor->algorithmView();
        RunTools* tools = window.runTools();
        tools->stepAction()->trigger();
        auto waitPaused = [&] {
            QElapsedTimer limit;
            limit.start();
            while (!(tools->currentRun() && tools->currentRun()->isPaused()) && limit.elapsed() < 60000)
                app.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            return tools->currentRun() && tools->currentRun()->isPaused();
        };
        if (!waitPaused()) {
            out << "the program did not pause: " << tools->outputPanel()->plainText() << " / "
                << window.statusBar()->currentMessage() << " / " << window.currentItemId() << "\n";
            for (const CheckProblem& problem : window.problemsPanel()->problems())
                out << problem.message << "\n";
            return 1;
        }
        QVector<double> steps;
        for (int i = 0; i < 300; ++i) {
            clock.start();
            tools->stepAction()->trigger();
            if (!waitPaused())
                break;
            programView->viewport()->repaint();
            steps << clock.nsecsElapsed() / 1e6;
        }
        tools->stopAction()->trigger();
        out << QStringLiteral("step with the engine (%1 items, %2 steps): median %3 ms, p90 %4 ms, max %5 ms\n")
                   .arg(countItems(model->invisibleRootItem()))
                   .arg(steps.size())
                   .arg(percentile(steps, 0.5), 0, 'f', 2)
                   .arg(percentile(steps, 0.9), 0, 'f', 2)
                   .arg(percentile(steps, 1.0), 0, 'f', 2);
        while (tools->currentRun()->isRunning())
            app.processEvents(QEventLoop::AllEvents, 5);
    }

    // A program that floods its output: 10 MB arriving in pieces as fast as the run hands them
    // over, while a watchdog timer measures the longest the event loop was held up.
    cOutputPanel* output = window.runTools()->outputPanel();
    QByteArray chunk;
    for (int line = 0; chunk.size() < 256 * 1024; ++line)
        chunk += "строка вывода номер " + QByteArray::number(line) + "\n";
    qint64 fed = 0;
    int piece = 0;
    QTimer feeder;
    feeder.setInterval(5);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        output->appendOutput(chunk, ++piece % 4 == 0);
        fed += chunk.size();
        if (fed >= 10 * 1024 * 1024)
            feeder.stop();
    });
    QElapsedTimer watch;
    QVector<double> gaps;
    QTimer watchdog;
    watchdog.setInterval(1);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        gaps << watch.nsecsElapsed() / 1e6;
        watch.start();
    });
    QElapsedTimer total;
    total.start();
    watch.start();
    feeder.start();
    watchdog.start();
    while (feeder.isActive() || output->hasPending())
        app.processEvents(QEventLoop::AllEvents, 5);
    watchdog.stop();
    out << QStringLiteral("10 MB of output at %1 MB/s: longest event loop hold-up %2 ms (median tick %3 ms), "
                          "all shown after %4 ms, %5 lines kept\n")
               .arg(10.0 * 1000 / qMax<qint64>(1, 5 * piece), 0, 'f', 0)
               .arg(percentile(gaps, 1.0), 0, 'f', 2)
               .arg(percentile(gaps, 0.5), 0, 'f', 2)
               .arg(total.elapsed())
               .arg(output->text()->document()->blockCount());
    return 0;
}
