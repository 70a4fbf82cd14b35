/*
 * Runs a function, method or program of the project on this computer and shows it in the diagram,
 * the output dock and the variables dock. start() makes a RunUnit and asks for arguments if it has
 * inputs; launch() gives both to a new cItemRun, whose signals lead to paused() and finished().
 * m_unit, m_current and m_shownStep describe the latest run and outlive its end, so its recorded
 * steps can still be walked. While m_chip is active, run, step and stop go to it instead.
 * updateActions() derives the actions from this state and has to follow a change of it.
 */
#include "runTools.h"

#include "editors/cAlgEditor.h"
#include "vpl_view/cAlgView.h"
#include "cMainWindow.h"
#include "cOutputPanel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "cRunArgumentsDialog.h"
#include "cVariablesPanel.h"
#include "chipDebugTools.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "run/cItemRun.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDockWidget>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

const int statusTimeout = 8000;

QIcon breakpointIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0x7f, 0x00, 0x00), 2));
    painter.setBrush(QColor(0xe5, 0x39, 0x35));
    painter.drawEllipse(QPoint(16, 16), 10, 10);
    return QIcon(pixmap);
}

bool isRunnableKind(int kind)
{
    return kind == FUNCTION || kind == CLASS_METHOD || kind == PROGRAM;
}

} // namespace

// The order matters: buildDocks() puts m_addAsTest, m_back and m_forward into the panels, so the
// actions are made first, and updateActions() uses m_output, so it comes last.
RunTools::RunTools(cMainWindow* window, QStackedWidget* editors, QToolBar* toolBar)
    : QObject(window)
    , m_window(window)
    , m_editors(editors)
{
    QStyle* style = window->style();
    m_run = new QAction(style->standardIcon(QStyle::SP_MediaPlay), tr("Запустить"), this);
    m_run->setShortcut(Qt::Key_F5);
    connect(m_run, &QAction::triggered, this, &RunTools::runOrContinue);
    m_step = new QAction(style->standardIcon(QStyle::SP_MediaSkipForward), tr("Пошагово"), this);
    m_step->setShortcut(Qt::Key_F10);
    connect(m_step, &QAction::triggered, this, &RunTools::stepOrStart);
    m_stop = new QAction(style->standardIcon(QStyle::SP_MediaStop), tr("Стоп"), this);
    m_stop->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_F5));
    connect(m_stop, &QAction::triggered, this, &RunTools::stop);
    m_breakpoint = new QAction(breakpointIcon(), tr("Точка останова"), this);
    m_breakpoint->setShortcut(Qt::Key_F9);
    m_breakpoint->setToolTip(tr("Поставить или снять точку останова на текущем элементе (F9)"));
    connect(m_breakpoint, &QAction::triggered, this, &RunTools::toggleBreakpoint);
    m_back = new QAction(style->standardIcon(QStyle::SP_ArrowBack), tr("Шаг назад"), this);
    m_back->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_F11));
    m_back->setToolTip(tr("Показать предыдущий записанный шаг (программа не перезапускается)"));
    connect(m_back, &QAction::triggered, this, [this] { showStep(m_shownStep - 1); });
    m_forward = new QAction(style->standardIcon(QStyle::SP_ArrowForward), tr("Шаг вперёд"), this);
    m_forward->setShortcut(Qt::Key_F11);
    m_forward->setToolTip(tr("Показать следующий записанный шаг"));
    connect(m_forward, &QAction::triggered, this, [this] { showStep(m_shownStep + 1); });

    m_addAsTest = new QAction(tr("Добавить как тест"), this);
    m_addAsTest->setToolTip(tr("Сохранить аргументы и результаты последнего запуска функции как её тест"));
    connect(m_addAsTest, &QAction::triggered, this, &RunTools::addAsTest);

    QMenu* menu = window->menuFor(tr("Запуск"));
    menu->addAction(m_run);
    menu->addAction(m_step);
    menu->addAction(m_stop);
    menu->addSeparator();
    menu->addAction(m_breakpoint);
    menu->addSeparator();
    menu->addAction(m_back);
    menu->addAction(m_forward);
    menu->addSeparator();
    menu->addAction(m_addAsTest);

    if (toolBar) {
        // After the check, before the spacer that keeps "О программе" at the right.
        const QList<QAction*> actions = toolBar->actions();
        // With fewer than two actions this is null, and Qt then appends at the end.
        QAction* before = actions.size() >= 2 ? actions.at(actions.size() - 2) : nullptr;
        toolBar->insertSeparator(before);
        toolBar->insertActions(before, {m_run, m_step, m_stop, m_breakpoint});
    }

    buildDocks();

    cProject* project = window->project();
    connect(project, &cProject::aboutToSetUp, this, &RunTools::projectChanging);
    connect(project, &cProject::documentCreated, this, [this](cItemDocument* document) {
        if (auto* alg = qobject_cast<cAlgDocument*>(document))
            watch(alg);
    });
    connect(window, &cMainWindow::currentItemChanged, this, &RunTools::updateActions);
    // Breakpoints belong to the document and can be there before its editor, so a new editor is
    // given its marks here.
    connect(window, &cMainWindow::editorCreated, this, &RunTools::showBreakpoints);
    connect(editors, &QStackedWidget::currentChanged, this, &RunTools::updateActions);
    updateActions();
}

// m_current is a child object and is deleted in QObject's destructor, after the members of this
// class are gone. A signal sent then would reach slots that use those members.
RunTools::~RunTools()
{
    // A child still running is killed with its run object; nothing may answer it here any more.
    if (m_current)
        m_current->disconnect(this);
}

void RunTools::buildDocks()
{
    m_output = new cOutputPanel(m_window);
    m_outputDock = new QDockWidget(tr("Вывод"), m_window);
    // QMainWindow saves and restores docks by object name, so renaming one separates it from a
    // saved layout.
    m_outputDock->setObjectName(QStringLiteral("outputDockWidget"));
    m_outputDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    m_outputDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_outputDock->setWidget(m_output);
    m_window->addDockWidget(Qt::BottomDockWidgetArea, m_outputDock);
    m_outputDock->hide();
    m_output->addRowAction(m_addAsTest);
    // The run object stays after its program has ended, so a non-null m_current is not enough to
    // write to.
    connect(m_output, &cOutputPanel::inputEntered, this, [this](const QByteArray& bytes) {
        if (m_current && m_current->isRunning())
            m_current->writeInput(bytes);
    });

    m_variables = new cVariablesPanel(m_window);
    m_variables->setStepActions({m_back, m_forward});
    m_variablesDock = new QDockWidget(tr("Переменные"), m_window);
    m_variablesDock->setObjectName(QStringLiteral("variablesDockWidget"));
    m_variablesDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    m_variablesDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_variablesDock->setWidget(m_variables);
    m_window->addDockWidget(Qt::BottomDockWidgetArea, m_variablesDock);
    // Side by side under the diagram: what the program wrote and what its variables hold.
    m_window->splitDockWidget(m_outputDock, m_variablesDock, Qt::Horizontal);
    m_variablesDock->hide();

    QMenu* view = m_window->menuFor(tr("Вид"));
    QAction* before = nullptr;
    // The dock toggles go before the first separator, output first and variables second; in a menu
    // without a separator they are appended.
    for (QAction* action : view->actions())
        if (action->isSeparator()) {
            before = action;
            break;
        }
    for (QDockWidget* dock : {m_outputDock, m_variablesDock}) {
        QAction* toggle = dock->toggleViewAction();
        toggle->setText(dock->windowTitle());
        view->insertAction(before, toggle);
    }
}

// Empty when the current item is not in the model or its kind cannot be run; canStart() relies on
// that.
QString RunTools::startableItem() const
{
    const QString id = m_window->currentItemId();
    const QModelIndex index = m_window->hostModel()->indexById(id);
    return index.isValid() && isRunnableKind(index.data(KindRole).toInt()) ? id : QString();
}

// The arguments dialog is opened without blocking the event loop, so a start that is still waiting
// for it has to be ruled out here.
bool RunTools::canStart() const
{
    return !(m_current && m_current->isRunning()) && !m_dialog && !startableItem().isEmpty();
}

void RunTools::updateActions()
{
    // An active chip session takes over run, step and stop. Recorded steps belong to runs on this
    // computer, so walking them is off until the session ends.
    if (m_chip && m_chip->isActive()) {
        const bool chipPaused = m_chip->isPaused();
        m_run->setText(tr("Продолжить"));
        m_run->setToolTip(tr("Продолжить прошивку до точки останова (F5)"));
        m_run->setEnabled(chipPaused);
        m_step->setToolTip(tr("Выполнить текущий элемент на микросхеме (F10)"));
        m_step->setEnabled(chipPaused);
        m_stop->setEnabled(true);
        m_back->setEnabled(false);
        m_forward->setEnabled(false);
        return;
    }
    const bool running = m_current && m_current->isRunning();
    const bool paused = running && m_current->isPaused();
    m_run->setText(paused ? tr("Продолжить") : tr("Запустить"));
    m_run->setToolTip(paused ? tr("Продолжить до точки останова или до конца (F5)")
                             : tr("Запустить функцию или программу на этом компьютере (F5)"));
    m_run->setEnabled(paused || canStart());
    m_step->setToolTip(paused ? tr("Выполнить текущий элемент (F10)")
                              : tr("Запустить с остановкой перед каждым элементом (F10)"));
    m_step->setEnabled(paused || canStart());
    m_stop->setEnabled(running);
    vpl::cAlgView* view = nullptr;
    m_breakpoint->setEnabled(shownDocument(&view) != nullptr);
    const int steps = m_current ? m_current->stepCount() : 0;
    // Steps can be walked when the run is paused or over, not while it is still recording. With 5
    // steps, step 0 allows only forward and step 4 only back; after the end m_shownStep is 5,
    // which again allows only back.
    const bool replayable = m_current && (!running || paused);
    m_back->setEnabled(replayable && m_shownStep > 0);
    m_forward->setEnabled(replayable && m_shownStep >= 0 && m_shownStep < steps - 1);
    m_output->setInputEnabled(running);
    // A test needs a function of the loaded project that finished and returned. m_haveUnit is
    // cleared when the project changes, which switches this off although m_lastResult is kept.
    m_addAsTest->setEnabled(!running && m_lastEnded && m_haveUnit && m_unit.isFunction && m_lastResult.returned
                            && m_lastResult.status == RunResult::Status::Finished);
}

// Writes the view only when a diagram editor is shown; otherwise it returns null and leaves the
// pointer alone, so callers set it to null beforehand.
cAlgDocument* RunTools::shownDocument(vpl::cAlgView** view) const
{
    auto* editor = qobject_cast<cAlgEditor*>(m_editors->currentWidget());
    if (!editor)
        return nullptr;
    *view = editor->algorithmView();
    return editor->algDocument();
}

void RunTools::runOrContinue()
{
    if (m_chip && m_chip->isActive()) {
        m_chip->resume();
        return;
    }
    // The highlight is removed because the program leaves the element and may not pause again.
    if (m_current && m_current->isPaused()) {
        clearExecuting();
        m_current->resume();
        m_window->statusBar()->showMessage(tr("Выполняется…"));
        updateActions();
        return;
    }
    start(Start::Run);
}

void RunTools::stepOrStart()
{
    if (m_chip && m_chip->isActive()) {
        m_chip->step();
        return;
    }
    if (m_current && m_current->isPaused()) {
        // The highlight is kept here: the next pause moves it through paused() and showStep().
        m_current->step();
        updateActions();
        return;
    }
    start(Start::Step);
}

// Only asks for the stop. The highlight, the notes and the actions are brought up to date in
// finished().
void RunTools::stop()
{
    if (m_chip && m_chip->isActive()) {
        m_chip->stop();
        return;
    }
    if (m_current && m_current->isRunning())
        m_current->stop();
}

// Can return before anything runs: when the unit has inputs, launch() is called from the dialog's
// accepted handler. Without inputs it is called at once with no arguments.
void RunTools::start(Start how)
{
    if (!canStart())
        return;
    const QString id = startableItem();
    cProject* project = m_window->project();
    // What is being typed counts.
    for (cItemDocument* document : project->documents())
        document->commitPendingEdit();
    RunUnit unit;
    QList<CheckProblem> problems;
    // Warnings are listed with the errors but not counted: two errors and one warning give the
    // number 2.
    if (!RunUnit::make(*project, id, &unit, &problems)) {
        m_window->showProblems(problems);
        int errors = 0;
        for (const CheckProblem& problem : qAsConst(problems))
            errors += problem.severity == CheckProblem::Error ? 1 : 0;
        m_window->statusBar()->showMessage(
            tr("Запуск невозможен: ошибок %1 (см. «Проблемы»)").arg(errors), statusTimeout);
        return;
    }
    const QVector<RunVariable> inputs = unit.inputs();
    if (inputs.isEmpty()) {
        launch(unit, {}, how);
        return;
    }
    m_dialog = new cRunArgumentsDialog(unit.itemName, inputs, rememberedArguments(id), m_window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The unit is captured by value because the local one is gone when the dialog is accepted. The
    // arguments are read before m_dialog is set to null, and that happens before launch(), whose
    // updateActions() asks canStart().
    connect(m_dialog, &QDialog::accepted, this, [this, unit, how] {
        const QHash<QString, QString> arguments = m_dialog->arguments();
        rememberArguments(unit.itemId, arguments);
        m_dialog = nullptr;
        // The keys F10 and F5 go on to the window, wherever the dialog left the focus.
        m_window->activateWindow();
        launch(unit, arguments, how);
    });
    // Also reached from projectChanging(), which rejects an open dialog.
    connect(m_dialog, &QDialog::rejected, this, [this] {
        m_dialog = nullptr;
        updateActions();
    });
    // With m_dialog set, this turns off run and step until the dialog is answered.
    updateActions();
    m_dialog->open();
}

// Replaces the previous run with a new one. The callers have made sure that no program is running:
// start() through canStart(), stepWith() by its own test, which also refuses while a dialog is
// open.
void RunTools::launch(const RunUnit& unit, const QHash<QString, QString>& arguments, Start how)
{
    clearExecuting();
    // Disconnected first, so that nothing the old run still sends mixes with the new one;
    // deleteLater() keeps the object valid for code of it that may still be on the call stack.
    if (m_current) {
        m_current->disconnect(this);
        m_current->deleteLater();
    }
    // Set before the run starts, because sendBreakpoints(), showStep() and finished() translate
    // element numbers through m_unit.
    m_unit = unit;
    m_haveUnit = true;
    m_shownStep = -1;
    // A unit can hold elements of several items; the set names each item once for
    // sendBreakpoints().
    m_unitItems.clear();
    for (const RunElement& element : unit.elements)
        m_unitItems.insert(element.itemId);

    m_current = new cItemRun(this);
    QSettings settings;
    // Seconds from the settings, 10 by default, become milliseconds: 10 gives 10000. Zero, a
    // negative number or a value that is not a number gives 1000.
    m_current->setTimeLimitMs(qMax(1, settings.value(QStringLiteral("Run/TimeLimitSeconds"), 10).toInt()) * 1000);
    connect(m_current, &cItemRun::output, m_output, &cOutputPanel::appendOutput);
    m_lastArguments = arguments;
    m_lastOutput.clear();
    m_lastOutputWhole = true;
    m_lastEnded = false;
    connect(m_current, &cItemRun::output, this, [this](const QByteArray& bytes, bool isStandardError) {
        // What a case compares; a long output is not worth keeping in the project.
        if (isStandardError || !m_lastOutputWhole)
            return;
        m_lastOutput += bytes;
        // Output over the limit is dropped whole, since a cut text would not match a later run.
        // 65000 bytes followed by 1000 make 66000, so the buffer is emptied and the rest ignored;
        // exactly 65536 bytes are kept.
        if (m_lastOutput.size() > 65536) {
            m_lastOutputWhole = false;
            m_lastOutput.clear();
        }
    });
    connect(m_current, &cItemRun::paused, this, &RunTools::paused);
    connect(m_current, &cItemRun::finished, this, &RunTools::finished);

    m_output->clear();
    m_output->appendNote(tr("Запуск «%1»").arg(unit.itemName));
    m_variables->setVariables(unit.variables);
    m_variables->setCaption(tr("Выполняется…"));
    // Sized only when it is about to appear, so a height the user set on a visible dock stays. A
    // window 900 high gives 300; one 450 high would give 150 and gets 170.
    if (!m_outputDock->isVisible())
        m_window->resizeDocks({m_outputDock}, {qMax(170, m_window->height() / 3)}, Qt::Vertical);
    m_outputDock->show();
    if (how == Start::Step)
        showVariablesDock();
    // Needs the new m_current and m_unit, and comes before start() so that a breakpoint on the
    // first elements is already known.
    sendBreakpoints();
    m_current->start(unit, arguments, how == Start::Step ? cItemRun::Mode::Step : cItemRun::Mode::Run);
    m_window->statusBar()->showMessage(tr("Сборка и запуск «%1»…").arg(unit.itemName));
    updateActions();
}

void RunTools::showVariablesDock()
{
    // A dock already shown keeps the width the user gave it.
    if (m_variablesDock->isVisible())
        return;
    m_variablesDock->show();
    // Beside the output, given as much room: four columns want it.
    if (m_outputDock->isVisible() && m_window->dockWidgetArea(m_outputDock) == m_window->dockWidgetArea(m_variablesDock))
        m_window->resizeDocks({m_outputDock, m_variablesDock}, {m_window->width() / 2, m_window->width() / 2},
                              Qt::Horizontal);
}

void RunTools::paused(int step)
{
    showVariablesDock();
    showStep(step);
    // Element numbers start at 1 and list positions at 0. value() gives an empty element for a
    // number outside the list, so the message then has no text instead of the access failing.
    const RunElement element = m_unit.elements.value(m_current->elementAt(step) - 1);
    m_window->statusBar()->showMessage(tr("Остановлено перед элементом «%1»").arg(element.text));
}

// Serves both a live pause and the back and forward actions, which pass the neighbouring step
// without checking it. A step outside the recording changes nothing on screen. Steps count from 0
// and the caption from 1: step 0 of 5 reads "Шаг 1 из 5".
void RunTools::showStep(int step)
{
    if (!m_current || step < 0 || step >= m_current->stepCount()) {
        updateActions();
        return;
    }
    m_shownStep = step;
    const int number = m_current->elementAt(step);
    // Before the first element nothing has "changed" yet: everything would be lit.
    m_variables->showValues(m_current->valuesAt(step), step > 0 ? m_current->changedAt(step) : QVector<bool>());
    const RunElement element = m_unit.elements.value(number - 1);
    m_variables->setCaption(tr("Шаг %1 из %2: «%3»").arg(step + 1).arg(m_current->stepCount()).arg(element.text));
    showExecuting(number);
    updateActions();
}

// Looks the path up at each call instead of keeping an index, since the diagram can be edited
// between steps. The result is invalid when the document is gone or is not a diagram.
QModelIndex RunTools::elementIndex(const RunElement& element) const
{
    auto* document = qobject_cast<cAlgDocument*>(m_window->project()->document(element.itemId));
    return document ? document->indexOfPath(element.elementPath) : QModelIndex();
}

void RunTools::showExecuting(int elementNumber)
{
    if (elementNumber < 1 || elementNumber > m_unit.elements.size())
        return;
    const RunElement& element = m_unit.elements.at(elementNumber - 1);
    const QPersistentModelIndex index(elementIndex(element));
    // Comes before the editor is looked up, so that an editor opened by showing the element is
    // found below.
    m_window->showElement(element.itemId, index);
    auto* editor = qobject_cast<cAlgEditor*>(m_window->registeredEditor(element.itemId));
    vpl::cAlgView* view = editor ? editor->algorithmView() : nullptr;
    // When a step enters another item's diagram, the mark in the previous one is taken away;
    // otherwise two elements would look current.
    if (m_executingView && m_executingView != view)
        m_executingView->setExecutingElement(QPersistentModelIndex());
    m_executingView = view;
    if (view)
        view->setExecutingElement(index);
}

void RunTools::clearExecuting()
{
    if (m_executingView)
        m_executingView->setExecutingElement(QPersistentModelIndex());
    m_executingView = nullptr;
}

// Handles each way a run can end, a failed build included. A message in the result takes the place
// of the general text, except for a normal finish, where only the exit code matters.
void RunTools::finished(const RunResult& result)
{
    // The notes queue behind what the program wrote; after a flood that drains in batches too.
    clearExecuting();
    QString status;
    switch (result.status) {
    case RunResult::Status::Finished:
        status = result.exitCode == 0 ? tr("Программа завершилась")
                                      : tr("Программа завершилась с кодом %1").arg(result.exitCode);
        break;
    case RunResult::Status::BuildFailed: {
        m_window->showProblems(result.problems);
        status = result.message.isEmpty() ? tr("Сборка для запуска не удалась (см. «Проблемы»)") : result.message;
        break;
    }
    case RunResult::Status::Stopped:
        status = result.message.isEmpty() ? tr("Остановлено") : result.message;
        break;
    case RunResult::Status::TimedOut:
        status = result.message.isEmpty() ? tr("Остановлено: вышло время выполнения") : result.message;
        break;
    case RunResult::Status::Crashed:
        status = result.message.isEmpty() ? tr("Программа аварийно завершилась (%1)").arg(result.signalName)
                                          : result.message;
        break;
    case RunResult::Status::BadArguments:
    case RunResult::Status::FailedToStart:
        status = result.message.isEmpty() ? tr("Запуск не удался") : result.message;
        break;
    }
    m_output->appendNote(status);
    // Each value is a note of its own in the output and is also joined to the status line: x = 3
    // and a result of 7 give "Программа завершилась: x = 3, Результат = 7".
    QStringList outputs;
    for (const auto& output : result.outputs) {
        outputs << QStringLiteral("%1 = %2").arg(output.first, output.second);
        m_output->appendNote(outputs.last());
    }
    if (!result.returnValue.isEmpty()) {
        outputs << tr("Результат = %1").arg(result.returnValue);
        m_output->appendNote(outputs.last());
    }
    if (!outputs.isEmpty())
        status += QStringLiteral(": ") + outputs.join(QStringLiteral(", "));
    m_window->statusBar()->showMessage(status);
    const int steps = m_current ? m_current->stepCount() : 0;
    m_variables->setCaption(steps > 0 ? tr("Записано шагов: %1").arg(steps)
                                      : QString());
    if (steps > 0)
        showFinalValues(result, steps - 1);
    // The element that was executing when the run ended badly is where the user looks next.
    if ((result.status == RunResult::Status::Crashed || result.status == RunResult::Status::TimedOut
         || result.status == RunResult::Status::Stopped)
        && result.element > 0 && result.element <= m_unit.elements.size()) {
        // The number was checked to lie from 1 to the size of the list, so element 1 is at
        // position 0.
        const RunElement& element = m_unit.elements.at(result.element - 1);
        m_window->showElement(element.itemId, QPersistentModelIndex(elementIndex(element)));
    }
    // Past the end: "Шаг назад" shows the last recorded step first.
    m_shownStep = steps > 0 ? steps : -1;
    // Stored before updateActions(), which decides from them whether the run can become a test.
    m_lastResult = result;
    m_lastEnded = true;
    updateActions();
}

// Starts stepping an item with arguments given by the caller, so no dialog is shown and the
// arguments are not remembered for the next one. Does nothing while a program runs or the
// arguments dialog is open.
void RunTools::stepWith(const QString& itemId, const QHash<QString, QString>& arguments)
{
    if ((m_current && m_current->isRunning()) || m_dialog)
        return;
    cProject* project = m_window->project();
    for (cItemDocument* document : project->documents())
        document->commitPendingEdit();
    RunUnit unit;
    QList<CheckProblem> problems;
    if (!RunUnit::make(*project, itemId, &unit, &problems)) {
        m_window->showProblems(problems);
        m_window->statusBar()->showMessage(tr("Запуск невозможен (см. «Проблемы»)"), statusTimeout);
        return;
    }
    launch(unit, arguments, Start::Step);
}

void RunTools::addAsTest()
{
    // Looked up again by ID, because the item can have been removed since the run.
    auto* document = qobject_cast<cAlgDocument*>(m_window->project()->document(m_unit.itemId));
    if (!document || !m_lastEnded || !m_lastResult.returned)
        return;
    TestCase testCase;
    QStringList shown;
    for (const RunVariable& input : m_unit.inputs()) {
        // An input without a stored argument gives an empty string and still becomes part of the
        // case.
        const QString value = m_lastArguments.value(input.shownName);
        testCase.inputs << qMakePair(input.shownName, value);
        shown << QStringLiteral("%1 = %2").arg(input.shownName, value);
    }
    // The name is made of the inputs, such as "a = 2, b = 3"; a function without inputs gets
    // "Запуск".
    testCase.name = shown.isEmpty() ? tr("Запуск") : shown.join(QStringLiteral(", "));
    for (const auto& output : m_lastResult.outputs)
        testCase.outputs << output;
    testCase.checksResult = !m_lastResult.returnValue.isEmpty();
    testCase.result = m_lastResult.returnValue;
    // Output is compared only if it was kept whole and is not empty, so a case made from a silent
    // run does not demand silence.
    testCase.checksOutput = m_lastOutputWhole && !m_lastOutput.isEmpty();
    testCase.output = testCase.checksOutput ? QString::fromUtf8(m_lastOutput) : QString();
    QVector<TestCase> cases = document->testCases();
    cases << testCase;
    document->setTestCases(cases, tr("Добавить как тест"));
    m_window->statusBar()->showMessage(tr("Тест «%1» добавлен к «%2»").arg(testCase.name, m_unit.itemName), statusTimeout);
}

// The state the run ended in: the last step's values, with what the function handed back.
void RunTools::showFinalValues(const RunResult& result, int lastStep)
{
    // Works on a copy, so walking back to the last step still shows what was recorded there.
    // Outputs are matched to variables by shown name, and variables without an output keep their
    // recorded value.
    QVector<QString> values = m_current->valuesAt(lastStep);
    for (const auto& output : result.outputs)
        for (int i = 0; i < m_unit.variables.size() && i < values.size(); ++i)
            if (m_unit.variables.at(i).shownName == output.first)
                values[i] = output.second;
    m_variables->showValues(values, QVector<bool>());
}

void RunTools::toggleBreakpoint()
{
    vpl::cAlgView* view = nullptr;
    cAlgDocument* document = shownDocument(&view);
    if (!document || !view)
        return;
    // Only a refusal is answered here; the marks are redrawn by the breakpointsChanged handler set
    // in watch().
    if (!document->toggleBreakpoint(view->currentIndex()))
        m_window->statusBar()->showMessage(
            tr("Точку останова можно поставить на действие, развилку, цикл, выбор или переход"),
            statusTimeout);
}

// Connects a diagram document as soon as it is created. The handler redraws the marks and also
// passes the change to a run in progress, so breakpoints can be moved while the program runs.
void RunTools::watch(cAlgDocument* document)
{
    const QString id = document->id();
    connect(document, &cAlgDocument::breakpointsChanged, this, [this, id] {
        showBreakpoints(id);
        sendBreakpoints();
    });
}

// Does nothing for an item without an open diagram editor; the marks are set when its editor is
// created.
void RunTools::showBreakpoints(const QString& itemId)
{
    auto* editor = qobject_cast<cAlgEditor*>(m_window->registeredEditor(itemId));
    if (!editor || !editor->algorithmView())
        return;
    editor->algorithmView()->setBreakpointMarks(editor->algDocument()->breakpoints());
    editor->algorithmView()->setContextActions({m_breakpoint});
}

void RunTools::sendBreakpoints()
{
    // The chip session is told first, as it does not depend on a local run, without which the rest
    // returns.
    if (m_chip)
        m_chip->breakpointsChanged();
    if (!m_current || !m_haveUnit)
        return;
    // Collected anew from the documents each time, so a removed breakpoint is simply absent from
    // the set.
    QSet<int> numbers;
    for (const QString& id : qAsConst(m_unitItems)) {
        auto* document = qobject_cast<cAlgDocument*>(m_window->project()->document(id));
        if (!document)
            continue;
        for (const auto& path : document->breakpointPaths()) {
            // A number that is not positive means the element is not part of this run, for example
            // one added after the unit was made; its breakpoint is skipped.
            const int number = m_unit.elementNumber(id, path);
            if (number > 0)
                numbers.insert(number);
        }
    }
    m_current->setBreakpoints(numbers);
}

// Empty for a project without a file, which callers take as "do not use the settings". The key
// depends on the file path, so arguments saved for a project are not found after it is moved.
QString RunTools::settingsKey(const QString& itemId) const
{
    const QString file = m_window->currentProjectFile();
    if (file.isEmpty())
        return QString();
    // The line break keeps path and ID apart, so "a" with "bc" and "ab" with "c" differ. Hex
    // digits hold no slash, which QSettings would read as a group.
    const QByteArray hash = QCryptographicHash::hash((file + QLatin1Char('\n') + itemId).toUtf8(),
                                                     QCryptographicHash::Sha1);
    return QStringLiteral("RunArguments/") + QString::fromLatin1(hash.toHex());
}

QHash<QString, QString> RunTools::rememberedArguments(const QString& itemId) const
{
    // Tests for presence rather than for values, so arguments remembered in this session win over
    // the saved ones even if they are empty.
    if (m_arguments.contains(itemId))
        return m_arguments.value(itemId);
    QHash<QString, QString> values;
    const QString key = settingsKey(itemId);
    if (key.isEmpty())
        return values;
    QSettings settings;
    const QVariantMap saved = settings.value(key).toMap();
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}

void RunTools::rememberArguments(const QString& itemId, const QHash<QString, QString>& arguments)
{
    // Kept in memory in any case; for an unsaved project this is the only copy, and it lasts until
    // projectChanging() clears it.
    m_arguments.insert(itemId, arguments);
    const QString key = settingsKey(itemId);
    if (key.isEmpty())
        return;
    QVariantMap saved;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        saved.insert(it.key(), it.value());
    QSettings settings;
    settings.setValue(key, saved);
}

// Drops whatever refers to the old project before its documents are replaced: the dialog, the
// highlight, the run and the unit.
void RunTools::projectChanging()
{
    if (m_dialog)
        m_dialog->reject();
    clearExecuting();
    if (m_current) {
        // Disconnected before stop(), so that finished() does not run against a unit that is being
        // thrown away.
        m_current->disconnect(this);
        m_current->stop();
        m_current->deleteLater();
        m_current = nullptr;
    }
    m_haveUnit = false;
    m_unit = RunUnit();
    m_unitItems.clear();
    m_shownStep = -1;
    // Held by item ID alone, which another project may use too. The saved arguments stay, as their
    // key includes the project file.
    m_arguments.clear();
    m_variables->clear();
    updateActions();
}
