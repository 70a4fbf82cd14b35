// Checking the project from the window: the "Сборка" menu, the "Проблемы" dock, the status bar
// while a check runs, and the marks on the diagrams.
#include "cMainWindow.h"

#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "editors/cEditor.h"
#include "cProblemsPanel.h"
#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "engineInstance.h"
#include "flashTools.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

// In milliseconds, so 5 seconds. Messages shown without it, such as the progress and the sizes
// after a build, stay until another one replaces them.
const int statusTimeout = 5000;

} // namespace

// Called once from the constructor, after the find panel and the view menu, whose entries decide
// where the toggle goes, and before readSettings.
void cMainWindow::buildCheck()
{
    checkRun = new cProjectCheck(this);
    problemList = new cProblemsPanel(this);
    problemsDock = new QDockWidget(tr("Проблемы"), this);
    // restoreState recognises the dock by this name. It runs later, so a stored layout can
    // override the hide below.
    problemsDock->setObjectName(QStringLiteral("problemsDockWidget"));
    problemsDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    problemsDock->setFeatures(QDockWidget::DockWidgetClosable);
    problemsDock->setWidget(problemList);
    addDockWidget(Qt::BottomDockWidgetArea, problemsDock);
    problemsDock->hide();
    QAction* toggle = problemsDock->toggleViewAction();
    toggle->setText(tr("Проблемы"));
    // With the other panels, before the diagram's own entries.
    QMenu* view = menuFor(tr("Вид"));
    const QList<QAction*> entries = view->actions();
    const int search = entries.indexOf(findDock ? findDock->toggleViewAction() : nullptr);
    // A null position appends. That happens when the search entry is not found, and also when it
    // is the last one: at index 2 of 3 entries, value(3) is out of range and gives null.
    view->insertAction(search >= 0 ? entries.value(search + 1) : nullptr, toggle);

    checkAction = new QAction(style()->standardIcon(QStyle::SP_DialogApplyButton), tr("Проверить"), this);
    checkAction->setShortcut(Qt::Key_F7);
    checkAction->setToolTip(tr("Проверить все устройства (F7)"));
    connect(checkAction, &QAction::triggered, this, &cMainWindow::checkProject);
    // Only a project has devices to check.
    checkAction->setEnabled(false);
    connect(currentProject, &cProject::projectSetUp, this,
            [this] {
                // The check action is set first because the other two copy its state. The lambda
                // reads the members when the signal arrives, so it may be connected before
                // buildAction and flashTools are created below, as long as no project is set up in
                // between.
                checkAction->setEnabled(currentProject->projectType() == cProject::Type::Project);
                buildAction->setEnabled(checkAction->isEnabled());
                flashTools->action()->setEnabled(checkAction->isEnabled());
            });
    menuFor(tr("Сборка"))->addAction(checkAction);
    buildAction = menuFor(tr("Сборка"))->addAction(tr("Собрать"), this, &cMainWindow::buildFirmware);
    buildAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_B));
    buildAction->setEnabled(false);
    flashTools = new FlashTools(this);
    menuFor(tr("Сборка"))->addAction(flashTools->action());
    flashTools->action()->setEnabled(false);
    if (auto* toolBar = findChild<QToolBar*>(QStringLiteral("MainToolBar"))) {
        // After the undo actions, before the spacer that keeps "О программе" at the right.
        const QList<QAction*> actions = toolBar->actions();
        // Counted from the end, where buildToolBar put the spacer and the about button: with 10
        // actions, index 8 is the spacer and the new button lands before it.
        toolBar->insertAction(actions.size() >= 2 ? actions.at(actions.size() - 2) : nullptr, checkAction);
    }

    checkProgress = new QProgressBar(this);
    checkProgress->setMaximumWidth(160);
    checkProgress->hide();
    cancelCheck = new QPushButton(tr("Отменить"), this);
    cancelCheck->hide();
    statusBar()->addPermanentWidget(checkProgress);
    statusBar()->addPermanentWidget(cancelCheck);
    connect(cancelCheck, &QPushButton::clicked, checkRun, &cProjectCheck::cancel);
    connect(checkRun, &cProjectCheck::progress, this, [this](int done, int total, const QString& device) {
        // The range goes first, since QProgressBar ignores a value outside its current range. The
        // text counts from one: done 0 of 3 shows "1 из 3" while the bar is still at 0.
        checkProgress->setRange(0, total);
        checkProgress->setValue(done);
        statusBar()->showMessage(tr("Проверка: %1 (%2 из %3)").arg(device).arg(done + 1).arg(total));
    });
    connect(checkRun, &cProjectCheck::finished, this, &cMainWindow::checkFinished);
    connect(problemList, &cProblemsPanel::problemActivated, this, &cMainWindow::showProblem);
    // The rows of another project point nowhere.
    connect(currentProject, &cProject::aboutToSetUp, this, [this] {
        // Connected before the constructor connects dropEditors to the same signal, and Qt calls
        // slots in connection order, so the check is cancelled before the editors go.
        checkRun->cancel();
        checkedDiagrams.clear();
        problemList->setProblems({});
    });
}

void cMainWindow::checkProject()
{
    startCheck(false);
}

void cMainWindow::buildFirmware()
{
    // The output folder is named after the project file, so a project that was never saved has no
    // place for its images.
    if (currentProjectFile().isEmpty()) {
        statusBar()->showMessage(tr("Сохраните проект: образы кладутся в папку рядом с его файлом"), statusTimeout);
        return;
    }
    startCheck(true);
}

void cMainWindow::startCheck(bool build)
{
    // A run in progress is left alone. The disabled actions already keep the user out, but
    // checkProject and buildFirmware are public slots and can be called directly.
    if (checkRun->isRunning())
        return;
    if (currentProject->projectType() != cProject::Type::Project) {
        statusBar()->showMessage(tr("Проверять нечего: в проекте нет устройств"), statusTimeout);
        return;
    }
    // What is being typed counts. The units are built from the documents' bytes away from this
    // thread: the window stays responsive, and edits made meanwhile belong to the next check.
    const QList<DeviceSnapshot> devices = deviceCheckSnapshots(*currentProject);
    // Starts empty so that diagrams removed since the last check leave no bytes behind.
    // markProblems compares each document with what is stored here, so it must be the same
    // snapshot that the check receives.
    checkedDiagrams.clear();
    for (const DeviceSnapshot& device : devices) {
        QList<DiagramSnapshot> diagrams = device.functions + device.programs;
        for (const ClassSnapshot& classSnapshot : device.classes)
            diagrams << classSnapshot.own << classSnapshot.methods;
        for (const DiagramSnapshot& diagram : qAsConst(diagrams))
            checkedDiagrams.insert(diagram.itemId, diagram.algorithm);
    }
    // All three stay off until checkFinished turns them on again, which it does for a cancelled
    // run too.
    checkAction->setEnabled(false);
    buildAction->setEnabled(false);
    flashTools->action()->setEnabled(false);
    // Set before the run starts, because checkFinished uses it to choose between the build and the
    // check messages.
    buildingFirmware = build;
    // A range of 0 to 0 would turn the bar into an endless busy indicator, so a project without
    // devices gets 0 to 1.
    checkProgress->setRange(0, qMax(1, devices.size()));
    checkProgress->setValue(0);
    checkProgress->show();
    cancelCheck->show();
    if (build) {
        statusBar()->showMessage(tr("Сборка…"));
        // For "plant.prj" the images go under "plant.prj.build". buildFirmware has already made
        // sure that the file name is not empty.
        checkRun->startBuild(devices, currentProjectFile() + QStringLiteral(".build"));
    } else {
        statusBar()->showMessage(tr("Проверка…"));
        checkRun->start(devices);
    }
}

void cMainWindow::checkFinished(bool cancelled)
{
    // The type is read again because another project may have been set up while the check ran.
    // This comes before the return for a cancelled run, or the actions would stay disabled.
    checkAction->setEnabled(currentProject->projectType() == cProject::Type::Project);
    buildAction->setEnabled(checkAction->isEnabled());
    flashTools->action()->setEnabled(checkAction->isEnabled());
    checkProgress->hide();
    cancelCheck->hide();
    if (cancelled) {
        statusBar()->showMessage(buildingFirmware ? tr("Сборка отменена") : tr("Проверка отменена"), statusTimeout);
        return;
    }
    const QList<CheckProblem> problems = checkRun->problems();
    // Must come before the marks are set: markProblems takes the problems from the panel, not from
    // the check.
    problemList->setProblems(problems);
    // An edit made while the check ran is in the bytes, so its diagram gets no marks below.
    for (cItemDocument* document : currentProject->documents())
        document->commitPendingEdit();
    // Whatever is not an error is counted as a warning in the message below: 5 problems with 2
    // errors show as 2 and 3.
    int errors = 0;
    for (const CheckProblem& problem : problems)
        errors += problem.severity == CheckProblem::Error ? 1 : 0;
    for (cEditor* editor : qAsConst(editorRegistry))
        markProblems(editor);
    // A build counts as successful when it left at least one image, so the sizes can appear next
    // to problems; the panel still comes up for those at the end.
    if (buildingFirmware) {
        QStringList sizes;
        for (const FirmwareImage& image : checkRun->images())
            sizes << tr("%1: text %2, data %3, bss %4").arg(image.device).arg(image.text).arg(image.data).arg(image.bss);
        // The sizes stay until the next message: they are what the user built for.
        statusBar()->showMessage(sizes.isEmpty() ? tr("Сборка не удалась: ошибок %1").arg(errors)
                                                 : tr("Собрано: %1").arg(sizes.join(QStringLiteral("; "))));
    } else if (problems.isEmpty()) {
        // The dock is left as it is. Old marks are already gone, since the loop above gave the
        // views an empty list.
        statusBar()->showMessage(tr("Проверка завершена: проблем нет"), statusTimeout);
        return;
    } else {
        statusBar()->showMessage(tr("Проверка завершена: ошибок %1, предупреждений %2")
                                     .arg(errors)
                                     .arg(problems.size() - errors),
                                 statusTimeout);
    }
    if (!problems.isEmpty())
        revealProblems();
}

// Replaces the rows of the last check. Marks still depend on the bytes stored by startCheck, so a
// diagram that differs from them gets none.
void cMainWindow::showProblems(const QList<CheckProblem>& problems)
{
    problemList->setProblems(problems);
    for (cEditor* editor : qAsConst(editorRegistry))
        markProblems(editor);
    if (!problems.isEmpty())
        revealProblems();
}

// The dock comes up at a quarter of the window the first time, and in front of its neighbours.
void cMainWindow::revealProblems()
{
    // At a height of 800 the dock gets 200; at 400 the quarter would be 100 and is raised to 120.
    // A dock already on screen keeps the height the user gave it.
    if (!problemsDock->isVisible())
        resizeDocks({problemsDock}, {qMax(120, height() / 4)}, Qt::Vertical);
    problemsDock->show();
    problemsDock->raise();
}

void cMainWindow::markProblems(cEditor* editor) const
{
    if (!editor || !problemList)
        return;
    // The registry maps IDs to editors, so the ID is looked up backwards. The cast gives null for
    // a missing document as well as for one that is not a diagram.
    auto* document = qobject_cast<cAlgDocument*>(currentProject->document(editorRegistry.key(editor)));
    if (!document)
        return;
    // The flag is true for an error and false for a warning. Persistent indexes follow their
    // elements when rows are later added or moved.
    QList<QPair<QPersistentModelIndex, bool>> marks;
    // A diagram edited since the check began keeps none: its paths may lead elsewhere now.
    const bool unchanged = document->algorithmBytes() == checkedDiagrams.value(document->id());
    // For an edited diagram the loop runs over an empty list instead of returning early, so the
    // views below still receive an empty set and drop their old marks.
    for (const CheckProblem& problem : unchanged ? problemList->problems() : QList<CheckProblem>()) {
        // A problem without an element path concerns the item as a whole and has nothing on the
        // diagram to mark.
        if (problem.itemId != document->id() || problem.elementPath.isEmpty())
            continue;
        const QModelIndex index = document->indexOfPath(problem.elementPath);
        if (index.isValid())
            marks << qMakePair(QPersistentModelIndex(index), problem.severity == CheckProblem::Error);
    }
    // The indexes belong to this document's model, so views inside the editor that show another
    // model are passed over.
    for (vpl::cAlgView* view : editor->findChildren<vpl::cAlgView*>())
        if (view->model() == document->algorithmModel())
            view->setProblemMarks(marks);
}

void cMainWindow::showProblem(const CheckProblem& problem)
{
    // A problem tied to no item has nowhere to lead, so its text is shown in the status bar
    // instead.
    if (problem.itemId.isEmpty()) {
        statusBar()->showMessage(problem.message, statusTimeout);
        return;
    }
    // The item is opened before its path is resolved. Without a diagram document, or when the path
    // leads nowhere, the element index passed on is invalid.
    projectItemActivated(problem.itemId);
    auto* document = qobject_cast<cAlgDocument*>(currentProject->document(problem.itemId));
    const QModelIndex element =
        document ? document->indexOfPath(problem.elementPath) : QModelIndex();
    showFoundElement(problem.itemId, QPersistentModelIndex(element));
}
