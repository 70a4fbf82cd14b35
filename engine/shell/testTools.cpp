/*
 * Runs the test cases kept in the project's documents and shows the results in the tests dock, the
 * project tree, the status bar and on the diagrams. A request becomes a queue of item ids;
 * startNext takes one at a time, runs functions and methods through cCaseRun and programs through
 * cDeviceCaseRun, and runFinished stores the result and calls startNext again until allFinished
 * sums up. The item in progress lives in m_running, finished ones in m_results by id. Stored
 * copies of the cases and the diagram tell later whether a result still matches its document.
 */
#include "testTools.h"

#include "browser/cProjectDelegate.h"
#include "cMainWindow.h"
#include "cDeviceTestsPanel.h"
#include "cTestsPanel.h"
#include "check/deviceChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "editors/cAlgEditor.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "run/cCaseRun.h"
#include "simtest/cDeviceCaseRun.h"
#include "runTools.h"
#include "vpl_view/cAlgView.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStatusBar>
#include <QUndoGroup>

namespace {

// In milliseconds, as QStatusBar::showMessage takes it: the closing messages go away after 8
// seconds.
const int statusTimeout = 8000;

bool isTestableKind(int kind)
{
    return kind == FUNCTION || kind == CLASS_METHOD || kind == PROGRAM;
}

// The platform of the device a program belongs to.
QString deviceOf(const QStandardItem* item)
{
    // The climb starts at the item itself, so a device yields its own text. A null item, or one
    // with no device above it, yields an empty string.
    while (item && item->type() != DEVICE)
        item = item->parent();
    return item ? item->text() : QString();
}

bool hasCases(const cAlgDocument* document)
{
    return !document->testCases().isEmpty() || !document->deviceTestCases().isEmpty();
}

// Functions, methods and programs below the item, in tree order.
void collectTestable(const QStandardItem* parent, QStringList* ids)
{
    // An item is added before its children, and the descent goes on below testable and other items
    // alike, so the queue built from this list follows the tree from top to bottom.
    for (int r = 0; r < parent->rowCount(); ++r)
        if (const QStandardItem* child = parent->child(r)) {
            if (isTestableKind(child->type()))
                *ids << cProjectModel::itemId(child);
            collectTestable(child, ids);
        }
}

} // namespace

// With an error set the outcomes are not looked at and the whole count is returned. Otherwise the
// outcomes that did not pass are added up over both kinds: 1 of 4 function outcomes gives 1.
int TestTools::ItemResult::failed() const
{
    if (!error.isEmpty())
        return count();
    int failed = 0;
    for (const CaseOutcome& outcome : outcomes)
        failed += outcome.passed() ? 0 : 1;
    for (const DeviceCaseOutcome& outcome : deviceOutcomes)
        failed += outcome.passed() ? 0 : 1;
    return failed;
}

// The order matters here: buildDock puts the three actions on the panels, so they are created
// first, and updateActions reads the panel, so it is called after buildDock.
TestTools::TestTools(cMainWindow* window, QStackedWidget* editors, RunTools* runTools)
    : QObject(window)
    , m_window(window)
    , m_editors(editors)
    , m_runTools(runTools)
{
    m_runItem = new QAction(tr("Выполнить тесты"), this);
    m_runItem->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_T));
    m_runItem->setToolTip(tr("Выполнить тесты текущей функции, метода или программы (Ctrl+T)"));
    connect(m_runItem, &QAction::triggered, this, &TestTools::runCurrentItem);
    m_runAll = new QAction(tr("Выполнить все тесты"), this);
    m_runAll->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_T));
    m_runAll->setToolTip(tr("Выполнить тесты всех функций, методов и программ проекта (Ctrl+Shift+T)"));
    connect(m_runAll, &QAction::triggered, this, &TestTools::runProject);
    m_stepCase = new QAction(tr("Пошагово"), this);
    m_stepCase->setToolTip(tr("Запустить выделенный тест с остановкой перед каждым элементом"));
    // The row is read when the action is triggered, so the step run uses the case selected at that
    // moment.
    connect(m_stepCase, &QAction::triggered, this, [this] { stepCase(m_panel->currentRow()); });

    QMenu* menu = window->menuFor(tr("Запуск"));
    menu->addSeparator();
    menu->addAction(m_runItem);
    menu->addAction(m_runAll);

    buildDock();
    m_coverageLabel = new QLabel(window);
    m_coverageLabel->setObjectName(QStringLiteral("coverageLabel"));
    window->statusBar()->addPermanentWidget(m_coverageLabel);

    // Connected to the signal sent before the project is set up, so runs and results of the old
    // documents are dropped while the panels can still let go of them.
    connect(window->project(), &cProject::aboutToSetUp, this, &TestTools::projectChanging);
    connect(window->project(), &cProject::documentCreated, this, [this](cItemDocument* document) {
        auto* alg = qobject_cast<cAlgDocument*>(document);
        if (!alg)
            return;
        // Capturing the raw pointer holds because the lambda is called only by signals of that
        // same document.
        const auto changed = [this, alg] {
            // Its results were those of other cases: the tree's mark says no more than the coverage.
            auto found = m_results.find(alg->id());
            // A signal that leaves both lists equal to the ones that ran keeps the results. When
            // they differ, outcomes, error and case copies are emptied, while the entry keeps its
            // coverage and diagram bytes, so the coverage marks outlive an edit of the cases.
            if (found != m_results.end()
                && (found->cases != alg->testCases() || found->deviceCases != alg->deviceTestCases())) {
                found->outcomes.clear();
                found->error.clear();
                found->cases.clear();
                found->deviceCases.clear();
                found->deviceOutcomes.clear();
                markTree();
            }
            updateActions();
        };
        connect(alg, &cAlgDocument::testCasesChanged, this, changed);
        connect(alg, &cAlgDocument::deviceTestCasesChanged, this, changed);
    });
    // Ctrl+Z in the table takes back the cases' last edit: they are steps of their item.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_panel->isAncestorOf(now) && m_panel->document())
            m_window->undoGroup()->setActiveStack(m_panel->document()->undoStack());
        else if (now && m_devicePanel->isAncestorOf(now) && m_devicePanel->document())
            m_window->undoGroup()->setActiveStack(m_devicePanel->document()->undoStack());
    });
    connect(window, &cMainWindow::currentItemChanged, this, &TestTools::showItem);
    // An editor opened after a run gets its coverage marks here, since allFinished marked only the
    // pages that existed then.
    connect(window, &cMainWindow::editorCreated, this, &TestTools::markDiagrams);
    connect(editors, &QStackedWidget::currentChanged, this, &TestTools::updateActions);
    updateActions();
}

// The runs are children of this object and are deleted by the QObject destructor, after the
// members are gone. Disconnecting first keeps a late signal from reaching a lambda that would use
// them.
TestTools::~TestTools()
{
    if (m_run)
        m_run->disconnect(this);
    if (m_deviceRun)
        m_deviceRun->disconnect(this);
}

// One dock holds both panels in a stack, and showItem chooses which is on top. The run actions are
// shared between the panels; stepping is offered on the function panel alone.
void TestTools::buildDock()
{
    m_panel = new cTestsPanel(m_window);
    m_panel->addButtons({m_runItem, m_runAll, m_stepCase});
    m_devicePanel = new cDeviceTestsPanel(m_window);
    m_devicePanel->addButtons({m_runItem, m_runAll});
    m_dock = new QDockWidget(tr("Тесты"), m_window);
    // QMainWindow finds a dock by its object name when it saves and restores its layout, so a
    // changed name would lose the stored position.
    m_dock->setObjectName(QStringLiteral("testsDockWidget"));
    m_dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_panels = new QStackedWidget(m_dock);
    m_panels->addWidget(m_panel);
    m_panels->addWidget(m_devicePanel);
    m_dock->setWidget(m_panels);
    m_window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    m_dock->hide();
    connect(m_panel, &cTestsPanel::caseActivated, this, &TestTools::caseActivated);
    connect(m_panel, &cTestsPanel::currentCaseChanged, this, &TestTools::updateActions);

    QMenu* view = m_window->menuFor(tr("Вид"));
    // The dock's toggle goes at the end of the menu's first group. If the menu has no separator
    // this stays null, and insertAction then appends.
    QAction* before = nullptr;
    for (QAction* action : view->actions())
        if (action->isSeparator()) {
            before = action;
            break;
        }
    QAction* toggle = m_dock->toggleViewAction();
    toggle->setText(m_dock->windowTitle());
    view->insertAction(before, toggle);
}

// Tabbing and resizing happen only when the dock was hidden, so a size the user has set while it
// is open is kept; a visible dock is just raised.
void TestTools::revealDock()
{
    if (!m_dock->isVisible()) {
        // Beside the docks already open below (a run's "Переменные", "Монитор порта") it would
        // make the window wider than a small screen: it joins them as a tab instead.
        for (QDockWidget* other : m_window->findChildren<QDockWidget*>()) {
            // Only a visible, docked neighbour in the same area is a partner for the tab. A
            // floating dock takes no room in the window.
            if (other != m_dock && other->isVisible() && !other->isFloating()
                && m_window->dockWidgetArea(other) == m_window->dockWidgetArea(m_dock)) {
                m_window->tabifyDockWidget(other, m_dock);
                break;
            }
        }
        // A third of the window's height, but at least 170 pixels: 900 gives 300, while 450 would
        // give 150 and gets 170.
        m_window->resizeDocks({m_dock}, {qMax(170, m_window->height() / 3)}, Qt::Vertical);
    }
    m_dock->show();
    m_dock->raise();
}

// An empty string means that the current item cannot have cases or that there is no such item;
// updateActions and runCurrentItem both rely on that.
QString TestTools::testableItem() const
{
    const QString id = m_window->currentItemId();
    const QModelIndex index = m_window->hostModel()->indexById(id);
    return index.isValid() && isTestableKind(index.data(KindRole).toInt()) ? id : QString();
}

cAlgDocument* TestTools::documentOf(const QString& id) const
{
    return qobject_cast<cAlgDocument*>(m_window->project()->document(id));
}

// Called after whatever may change the answer: a run starting or ending, another item, another
// row, edited cases. The step action looks at the function panel only, which holds no document
// while a program is shown, so it is disabled for programs.
void TestTools::updateActions()
{
    const cAlgDocument* shown = m_panel->document();
    m_runItem->setEnabled(!isRunning() && !testableItem().isEmpty());
    m_runAll->setEnabled(!isRunning());
    const int row = m_panel->currentRow();
    m_stepCase->setEnabled(!isRunning() && shown && row >= 0 && row < shown->testCases().size());
}

// At most one panel holds a document afterwards. The other gets null, and the rest of the class
// tells by comparing panel documents whether an item is on screen.
void TestTools::showItem(const QString& id)
{
    const QModelIndex index = m_window->hostModel()->indexById(id);
    const int kind = index.isValid() ? index.data(KindRole).toInt() : 0;
    cAlgDocument* document = isTestableKind(kind) ? qobject_cast<cAlgDocument*>(m_window->project()->documentFor(id))
                                                  : nullptr;
    const bool program = document && kind == PROGRAM;
    m_panel->setDocument(program ? nullptr : document);
    m_devicePanel->setDocument(program ? document : nullptr);
    m_panels->setCurrentWidget(program ? static_cast<QWidget*>(m_devicePanel) : m_panel);
    // The dock opens by itself once per project, at the first item shown that has cases. If the
    // user closes it, browsing does not bring it back, but starting a run does.
    if (document && hasCases(document) && !m_dockOffered) {
        m_dockOffered = true;
        revealDock();
    }
    const auto found = m_results.constFind(id);
    if (document && found != m_results.constEnd()) {
        // Outcomes are matched to cases by row, so they are shown only while the list equals the
        // one that ran; otherwise a verdict could stand beside a different case.
        if (program && found->deviceCases == document->deviceTestCases())
            m_devicePanel->setOutcomes(found->deviceOutcomes);
        else if (!program && found->cases == document->testCases())
            m_panel->setOutcomes(found->outcomes);
    }
    updateActions();
}

void TestTools::runCurrentItem()
{
    const QString id = testableItem();
    if (!id.isEmpty())
        start({id});
}

void TestTools::runProject()
{
    QStringList ids;
    if (const QStandardItem* root = m_window->hostModel()->invisibleRootItem())
        collectTestable(root, &ids);
    start(ids);
}

// Pending edits are committed before the queue is built, because hasCases and the later copies
// read the documents. Items without cases are left out here, so a queued id has had at least one
// case at this point.
void TestTools::start(const QStringList& ids)
{
    if (isRunning())
        return;
    // What is being typed counts.
    for (cItemDocument* document : m_window->project()->documents())
        document->commitPendingEdit();
    m_queue.clear();
    for (const QString& id : ids)
        if (cAlgDocument* document = qobject_cast<cAlgDocument*>(m_window->project()->documentFor(id)))
            if (hasCases(document))
                m_queue << id;
    // The totals cover one request, whether one item or the whole project, and runFinished adds to
    // them item by item.
    m_ranCases = 0;
    m_failedCases = 0;
    revealDock();
    if (m_queue.isEmpty()) {
        m_window->statusBar()->showMessage(ids.size() == 1 ? tr("У «%1» нет тестов: добавьте их в доке «Тесты»")
                                                                 .arg(documentOf(ids.first()) ? documentOf(ids.first())->name() : ids.first())
                                                           : tr("В проекте нет тестов"),
                                           statusTimeout);
        return;
    }
    startNext();
}

// Takes one step through the queue. Each path ends in runFinished, at once when the item cannot be
// built and otherwise from the run's finished signal, and runFinished comes back here, so items
// run one after another.
void TestTools::startNext()
{
    if (m_queue.isEmpty()) {
        allFinished();
        return;
    }
    m_runningId = m_queue.takeFirst();
    cAlgDocument* document = documentOf(m_runningId);
    // A fresh result keeps the previous item's error, coverage and outcomes from leaking into this
    // one.
    m_running = ItemResult();
    if (document && document->isProgram()) {
        startDevice(document);
        return;
    }
    // Copies are taken at the start because the user can go on editing during the run. showItem
    // later compares the cases and markDiagrams the bytes with the document to see whether the
    // result still applies.
    m_running.cases = document ? document->testCases() : QVector<TestCase>();
    m_running.diagram = document ? document->algorithmBytes() : QByteArray();
    QList<CheckProblem> problems;
    // An item that cannot be made into a unit does not stop the queue: its first problem becomes
    // the error, and runFinished moves on to the next item.
    if (!document || !RunUnit::make(*m_window->project(), m_runningId, &m_running.unit, &problems)) {
        m_window->showProblems(problems);
        m_running.error = problems.isEmpty() ? tr("Не собрано") : problems.first().message;
        runFinished(m_runningId);
        return;
    }
    // Old verdicts are cleared first, so the rows fill up as the cases of this run finish.
    if (m_panel->document() == document)
        m_panel->setOutcomes({});
    m_run = new cCaseRun(this);
    m_run->setCoverage(true);
    QSettings settings;
    // The setting is in seconds and the run takes milliseconds: the default 5 gives 5000. Zero, a
    // negative value or text that is no number is raised to 1 second.
    m_run->setTimeLimitMs(qMax(1, settings.value(QStringLiteral("Run/CaseTimeLimitSeconds"), 5).toInt()) * 1000);
    // The user may have moved to another item meanwhile, so a row is updated only while the panel
    // still shows this document. Nothing is lost, as the finished result carries all outcomes.
    connect(m_run, &cCaseRun::caseFinished, this, [this, document](int index, const CaseOutcome& outcome) {
        if (m_panel->document() == document)
            m_panel->setOutcome(index, outcome);
    });
    connect(m_run, &cCaseRun::finished, this, [this](const cCaseRun::Result& result) {
        m_running.outcomes = result.cases;
        m_running.coverage = result.coverage;
        if (result.status == cCaseRun::Result::Status::BuildFailed)
            m_window->showProblems(result.problems);
        // A failed build comes through here too, so its problems are listed and its message also
        // becomes the item's error.
        if (result.status != cCaseRun::Result::Status::Finished)
            m_running.error = result.message;
        // The run is still emitting this signal, so it must not be deleted directly. The pointer
        // is cleared before runFinished, because that call may start the next item and store a new
        // run in it.
        m_run->deleteLater();
        m_run = nullptr;
        runFinished(m_runningId);
    });
    m_window->statusBar()->showMessage(tr("Тесты «%1»…").arg(document->name()));
    updateActions();
    // Started last, when the handlers are connected and the unit and cases are in place, so that
    // even an immediate signal finds everything ready.
    m_run->start(m_running.unit, m_running.cases);
}

// A program's cases: its device's firmware built from what the window holds now, then the
// simulated chip per case; the window goes on meanwhile.
void TestTools::startDevice(cAlgDocument* document)
{
    m_running.deviceCases = document->deviceTestCases();
    m_running.diagram = document->algorithmBytes();
    const QString device = deviceOf(m_window->hostModel()->itemFromIndex(m_window->hostModel()->indexById(m_runningId)));
    if (m_devicePanel->document() == document)
        m_devicePanel->setOutcomes({});
    m_deviceRun = new cDeviceCaseRun(this);
    QSettings settings;
    // Seconds from the settings turned into milliseconds, 60 giving 60000, with the same floor of
    // 1 second as for function cases.
    m_deviceRun->setTimeLimitMs(qMax(1, settings.value(QStringLiteral("Run/DeviceCaseTimeLimitSeconds"), 60).toInt()) * 1000);
    connect(m_deviceRun, &cDeviceCaseRun::caseFinished, this, [this, document](int index, const DeviceCaseOutcome& outcome) {
        if (m_devicePanel->document() == document)
            m_devicePanel->setOutcome(index, outcome);
    });
    connect(m_deviceRun, &cDeviceCaseRun::finished, this, [this](const cDeviceCaseRun::Result& result) {
        m_running.deviceOutcomes = result.cases;
        if (result.status == cDeviceCaseRun::Result::Status::BuildFailed)
            m_window->showProblems(result.problems);
        if (result.status != cDeviceCaseRun::Result::Status::Finished)
            m_running.error = result.message;
        // As with the function run: deletion is put off until the signal has returned, and the
        // pointer is cleared before the next item can set it.
        m_deviceRun->deleteLater();
        m_deviceRun = nullptr;
        runFinished(m_runningId);
    });
    m_window->statusBar()->showMessage(tr("Тесты «%1» на симуляторе…").arg(document->name()));
    updateActions();
    m_deviceRun->start(device, deviceCheckSnapshots(*m_window->project(), device), m_running.deviceCases);
}

// The result is counted and stored before startNext, which resets m_running for the next item.
void TestTools::runFinished(const QString& id)
{
    if (!m_running.error.isEmpty()) {
        // Nothing ran: every case says why.
        CaseOutcome unbuilt;
        unbuilt.message = tr("Не собрано: %1").arg(m_running.error);
        // One copy per case, so the table has a verdict in each row: 3 cases give 3 equal
        // outcomes. The list that does not belong to the item's kind has size 0 and stays empty.
        m_running.outcomes.fill(unbuilt, m_running.cases.size());
        DeviceCaseOutcome unrun;
        unrun.fail(DeviceCaseOutcome::Verdict::Failed, m_running.error, QByteArray());
        m_running.deviceOutcomes.fill(unrun, m_running.deviceCases.size());
    }
    m_ranCases += m_running.count();
    m_failedCases += m_running.failed();
    m_results.insert(id, m_running);
    if (cAlgDocument* shown = m_panel->document(); shown && shown->id() == id)
        m_panel->setOutcomes(m_running.outcomes);
    if (cAlgDocument* shown = m_devicePanel->document(); shown && shown->id() == id)
        m_devicePanel->setOutcomes(m_running.deviceOutcomes);
    startNext();
}

// Reached once the queue is empty. The tree and the diagrams are marked here and not after each
// item, because coverage is merged over all stored results.
void TestTools::allFinished()
{
    m_runningId.clear();
    markTree();
    markDiagrams();
    const RunCoverage::Totals totals = coverage().totals();
    // A program's cases on the chip count nothing: without a function case there is no figure.
    m_coverageLabel->setText(totals.elements > 0 ? tr("Покрытие тестами: %1 %").arg(totals.percent()) : QString());
    m_coverageLabel->setToolTip(tr("Элементов достигнуто: %1 из %2; путей развилок, циклов и выборов: %3 из %4")
                                    .arg(totals.reached)
                                    .arg(totals.elements)
                                    .arg(totals.waysTaken)
                                    .arg(totals.ways));
    // The counts are those of this request alone, while the coverage above takes in earlier
    // results as well. With 10 cases run and 2 failed the text says 2 of 10.
    const QString summary = m_failedCases == 0
                                ? tr("Последний запуск: все %1 прошли").arg(m_ranCases)
                                : tr("Последний запуск: не прошли %1 из %2").arg(m_failedCases).arg(m_ranCases);
    m_panel->setSummary(summary);
    m_devicePanel->setSummary(summary);
    m_window->statusBar()->showMessage(m_failedCases == 0
                                           ? tr("Тесты: все %1 прошли").arg(m_ranCases)
                                           : tr("Тесты: не прошли %1 из %2").arg(m_failedCases).arg(m_ranCases),
                                       statusTimeout);
    updateActions();
}

// Merged anew at each call from the stored results, so replacing one item's entry is enough to
// bring the figure up to date.
RunCoverage TestTools::coverage() const
{
    RunCoverage all;
    for (const ItemResult& result : m_results)
        all.merge(result.coverage);
    return all;
}

// Works in two passes: coverage notes first, for each item the merged coverage knows, then the
// test verdicts. An item can therefore carry a coverage note without having results of its own.
void TestTools::markTree()
{
    QHash<QString, cProjectDelegate::ItemMark> marks;
    const RunCoverage all = coverage();
    for (const QString& id : all.itemIds())
        marks[id].note = tr("Покрытие тестами: %1 %").arg(all.totalsOf(id).percent());
    for (auto it = m_results.constBegin(); it != m_results.constEnd(); ++it) {
        // Skipped before the lookup below, since operator[] would add an empty mark for the item.
        if (it->count() == 0)
            continue;
        cProjectDelegate::ItemMark& mark = marks[it.key()];
        const int failed = it->failed();
        if (failed > 0)
            mark.color = QColor(0xd3, 0x2f, 0x2f);
        const QString line = failed > 0 ? tr("Тесты: не прошли %1 из %2").arg(failed).arg(it->count())
                                        : tr("Тесты: все %1 прошли").arg(it->count());
        // The verdict goes first and a coverage note, if there is one, follows on its own line.
        mark.note = mark.note.isEmpty() ? line : line + QLatin1Char('\n') + mark.note;
    }
    if (cProjectDelegate* delegate = m_window->projectTreeDelegate())
        delegate->setItemMarks(marks);
    if (QWidget* tree = m_window->projectTree())
        tree->update();
}

// The marks go on every diagram shown whose item has not changed since its cases ran.
void TestTools::markDiagrams()
{
    const RunCoverage all = coverage();
    for (int page = 0; page < m_editors->count(); ++page) {
        auto* editor = qobject_cast<cAlgEditor*>(m_editors->widget(page));
        cAlgDocument* document = editor ? editor->algDocument() : nullptr;
        if (!document || !editor->algorithmView())
            continue;
        const auto result = m_results.constFind(document->id());
        QList<QPair<QPersistentModelIndex, vpl::cAlgView::CoverageMark>> marks;
        // An item without a result of its own counts as unchanged, as there are no stored bytes to
        // compare; its coverage then comes from the cases of other items. A changed diagram gets
        // an empty list, because the recorded paths may now lead to other elements.
        const bool unchanged = result == m_results.constEnd() || result->diagram == document->algorithmBytes();
        for (const RunCoverage::Element& element : unchanged ? all.elementsOf(document->id()) : QVector<RunCoverage::Element>()) {
            // Coverage names elements by path, and the view needs model indexes. A path that leads
            // nowhere is passed over.
            const QModelIndex index = document->indexOfPath(element.path);
            if (!index.isValid())
                continue;
            const RunCoverage::Mark mark = RunCoverage::markOf(element);
            marks << qMakePair(QPersistentModelIndex(index),
                               mark == RunCoverage::Mark::Reached  ? vpl::cAlgView::CoverageMark::Reached
                               : mark == RunCoverage::Mark::Partly ? vpl::cAlgView::CoverageMark::Partly
                                                                   : vpl::cAlgView::CoverageMark::Missed);
        }
        editor->algorithmView()->setCoverageMarks(marks);
    }
}

// The row is checked again here because the action passes on whatever row the panel reports. The
// case's inputs become a name-to-value hash, in which a repeated name keeps its last value.
void TestTools::stepCase(int row)
{
    cAlgDocument* document = m_panel->document();
    if (!document || row < 0 || row >= document->testCases().size())
        return;
    QHash<QString, QString> arguments;
    for (const auto& input : document->testCases().at(row).inputs)
        arguments.insert(input.first, input.second);
    m_runTools->stepWith(document->id(), arguments);
}

// A fault or the time limit shows the element it stopped in; any other case its item.
void TestTools::caseActivated(int row)
{
    cAlgDocument* document = m_panel->document();
    if (!document)
        return;
    const auto result = m_results.constFind(document->id());
    // With no stored result, or a row beyond the stored outcomes, a default outcome is used.
    const CaseOutcome outcome = result != m_results.constEnd() ? result->outcomes.value(row) : CaseOutcome();
    // Element numbers count from 1, so number 3 is read at position 2. Zero or a number past the
    // end leads to the item as a whole.
    if (outcome.element > 0 && outcome.element <= result->unit.elements.size()) {
        const RunElement& element = result->unit.elements.at(outcome.element - 1);
        // The element may lie in another item that the unit takes in, so the path is resolved in
        // that item's document. If it has none, the tested item is shown instead.
        if (cAlgDocument* holder = documentOf(element.itemId)) {
            m_window->showElement(element.itemId, QPersistentModelIndex(holder->indexOfPath(element.elementPath)));
            return;
        }
    }
    m_window->showElement(document->id(), QPersistentModelIndex());
}

// Disconnecting comes before stop, so that a finished signal sent while stopping cannot store a
// result or start the next queued item of the project that is going away.
void TestTools::projectChanging()
{
    if (m_run) {
        m_run->disconnect(this);
        m_run->stop();
        m_run->deleteLater();
        m_run = nullptr;
    }
    if (m_deviceRun) {
        m_deviceRun->disconnect(this);
        m_deviceRun->stop();
        m_deviceRun->deleteLater();
        m_deviceRun = nullptr;
    }
    m_queue.clear();
    m_results.clear();
    // Lets the dock open by itself once more for the next project.
    m_dockOffered = false;
    m_panel->setDocument(nullptr);
    m_panel->setSummary(QString());
    m_devicePanel->setDocument(nullptr);
    m_devicePanel->setSummary(QString());
    m_coverageLabel->clear();
    if (cProjectDelegate* delegate = m_window->projectTreeDelegate())
        delegate->setItemMarks({});
    updateActions();
}
