#include "testTools.h"

#include "browser/cProjectDelegate.h"
#include "cMainWindow.h"
#include "cTestsPanel.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "editors/cAlgEditor.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "run/cCaseRun.h"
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

const int statusTimeout = 8000;

bool isTestableKind(int kind)
{
    return kind == FUNCTION || kind == CLASS_METHOD;
}

// Functions and methods below the item, in tree order.
void collectTestable(const QStandardItem* parent, QStringList* ids)
{
    for (int r = 0; r < parent->rowCount(); ++r)
        if (const QStandardItem* child = parent->child(r)) {
            if (isTestableKind(child->type()))
                *ids << cProjectModel::itemId(child);
            collectTestable(child, ids);
        }
}

} // namespace

int TestTools::ItemResult::failed() const
{
    if (!error.isEmpty())
        return cases.size();
    int count = 0;
    for (const CaseOutcome& outcome : outcomes)
        count += outcome.passed() ? 0 : 1;
    return count;
}

TestTools::TestTools(cMainWindow* window, QStackedWidget* editors, RunTools* runTools)
    : QObject(window)
    , m_window(window)
    , m_editors(editors)
    , m_runTools(runTools)
{
    m_runItem = new QAction(tr("Выполнить тесты"), this);
    m_runItem->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_T));
    m_runItem->setToolTip(tr("Выполнить тесты текущей функции или метода (Ctrl+T)"));
    connect(m_runItem, &QAction::triggered, this, &TestTools::runCurrentItem);
    m_runAll = new QAction(tr("Выполнить все тесты"), this);
    m_runAll->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_T));
    m_runAll->setToolTip(tr("Выполнить тесты всех функций и методов проекта (Ctrl+Shift+T)"));
    connect(m_runAll, &QAction::triggered, this, &TestTools::runProject);
    m_stepCase = new QAction(tr("Пошагово"), this);
    m_stepCase->setToolTip(tr("Запустить выделенный тест с остановкой перед каждым элементом"));
    connect(m_stepCase, &QAction::triggered, this, [this] { stepCase(m_panel->currentRow()); });

    QMenu* menu = window->menuFor(tr("Запуск"));
    menu->addSeparator();
    menu->addAction(m_runItem);
    menu->addAction(m_runAll);

    buildDock();
    m_coverageLabel = new QLabel(window);
    m_coverageLabel->setObjectName(QStringLiteral("coverageLabel"));
    window->statusBar()->addPermanentWidget(m_coverageLabel);

    connect(window->project(), &cProject::aboutToSetUp, this, &TestTools::projectChanging);
    connect(window->project(), &cProject::documentCreated, this, [this](cItemDocument* document) {
        if (auto* alg = qobject_cast<cAlgDocument*>(document))
            connect(alg, &cAlgDocument::testCasesChanged, this, [this, alg] {
                // Its results were those of other cases: the tree's mark says no more than the coverage.
                auto found = m_results.find(alg->id());
                if (found != m_results.end() && found->cases != alg->testCases()) {
                    found->outcomes.clear();
                    found->error.clear();
                    found->cases.clear();
                    markTree();
                }
                updateActions();
            });
    });
    // Ctrl+Z in the table takes back the cases' last edit: they are steps of their item.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_panel->isAncestorOf(now) && m_panel->document())
            m_window->undoGroup()->setActiveStack(m_panel->document()->undoStack());
    });
    connect(window, &cMainWindow::currentItemChanged, this, &TestTools::showItem);
    connect(window, &cMainWindow::editorCreated, this, &TestTools::markDiagrams);
    connect(editors, &QStackedWidget::currentChanged, this, &TestTools::updateActions);
    updateActions();
}

TestTools::~TestTools()
{
    if (m_run)
        m_run->disconnect(this);
}

void TestTools::buildDock()
{
    m_panel = new cTestsPanel(m_window);
    m_panel->addButtons({m_runItem, m_runAll, m_stepCase});
    m_dock = new QDockWidget(tr("Тесты"), m_window);
    m_dock->setObjectName(QStringLiteral("testsDockWidget"));
    m_dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_dock->setWidget(m_panel);
    m_window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    m_dock->hide();
    connect(m_panel, &cTestsPanel::caseActivated, this, &TestTools::caseActivated);
    connect(m_panel, &cTestsPanel::currentCaseChanged, this, &TestTools::updateActions);

    QMenu* view = m_window->menuFor(tr("Вид"));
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

void TestTools::revealDock()
{
    if (!m_dock->isVisible())
        m_window->resizeDocks({m_dock}, {qMax(170, m_window->height() / 3)}, Qt::Vertical);
    m_dock->show();
    m_dock->raise();
}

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

void TestTools::updateActions()
{
    const cAlgDocument* shown = m_panel->document();
    m_runItem->setEnabled(!m_run && !testableItem().isEmpty());
    m_runAll->setEnabled(!m_run);
    const int row = m_panel->currentRow();
    m_stepCase->setEnabled(!m_run && shown && row >= 0 && row < shown->testCases().size());
}

void TestTools::showItem(const QString& id)
{
    const QModelIndex index = m_window->hostModel()->indexById(id);
    cAlgDocument* document = index.isValid() && isTestableKind(index.data(KindRole).toInt())
                                 ? qobject_cast<cAlgDocument*>(m_window->project()->documentFor(id))
                                 : nullptr;
    m_panel->setDocument(document);
    if (document && !document->testCases().isEmpty() && !m_dockOffered) {
        m_dockOffered = true;
        revealDock();
    }
    const auto found = m_results.constFind(id);
    if (document && found != m_results.constEnd() && found->cases == document->testCases())
        m_panel->setOutcomes(found->outcomes);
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

void TestTools::start(const QStringList& ids)
{
    if (m_run)
        return;
    // What is being typed counts.
    for (cItemDocument* document : m_window->project()->documents())
        document->commitPendingEdit();
    m_queue.clear();
    for (const QString& id : ids)
        if (cAlgDocument* document = qobject_cast<cAlgDocument*>(m_window->project()->documentFor(id)))
            if (!document->testCases().isEmpty())
                m_queue << id;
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

void TestTools::startNext()
{
    if (m_queue.isEmpty()) {
        allFinished();
        return;
    }
    m_runningId = m_queue.takeFirst();
    cAlgDocument* document = documentOf(m_runningId);
    m_running = ItemResult();
    m_running.cases = document ? document->testCases() : QVector<TestCase>();
    m_running.diagram = document ? document->algorithmBytes() : QByteArray();
    QList<CheckProblem> problems;
    if (!document || !RunUnit::make(*m_window->project(), m_runningId, &m_running.unit, &problems)) {
        m_window->showProblems(problems);
        m_running.error = problems.isEmpty() ? tr("Не собрано") : problems.first().message;
        runFinished(m_runningId);
        return;
    }
    if (m_panel->document() == document)
        m_panel->setOutcomes({});
    m_run = new cCaseRun(this);
    m_run->setCoverage(true);
    QSettings settings;
    m_run->setTimeLimitMs(qMax(1, settings.value(QStringLiteral("Run/CaseTimeLimitSeconds"), 5).toInt()) * 1000);
    connect(m_run, &cCaseRun::caseFinished, this, [this, document](int index, const CaseOutcome& outcome) {
        if (m_panel->document() == document)
            m_panel->setOutcome(index, outcome);
    });
    connect(m_run, &cCaseRun::finished, this, [this](const cCaseRun::Result& result) {
        m_running.outcomes = result.cases;
        m_running.coverage = result.coverage;
        if (result.status == cCaseRun::Result::Status::BuildFailed)
            m_window->showProblems(result.problems);
        if (result.status != cCaseRun::Result::Status::Finished)
            m_running.error = result.message;
        m_run->deleteLater();
        m_run = nullptr;
        runFinished(m_runningId);
    });
    m_window->statusBar()->showMessage(tr("Тесты «%1»…").arg(document->name()));
    updateActions();
    m_run->start(m_running.unit, m_running.cases);
}

void TestTools::runFinished(const QString& id)
{
    if (!m_running.error.isEmpty()) {
        // Nothing ran: every case says why.
        CaseOutcome unbuilt;
        unbuilt.message = tr("Не собрано: %1").arg(m_running.error);
        m_running.outcomes.fill(unbuilt, m_running.cases.size());
    }
    m_ranCases += m_running.cases.size();
    m_failedCases += m_running.failed();
    m_results.insert(id, m_running);
    if (cAlgDocument* shown = m_panel->document(); shown && shown->id() == id)
        m_panel->setOutcomes(m_running.outcomes);
    startNext();
}

void TestTools::allFinished()
{
    m_runningId.clear();
    markTree();
    markDiagrams();
    const RunCoverage::Totals totals = coverage().totals();
    m_coverageLabel->setText(tr("Покрытие тестами: %1 %").arg(totals.percent()));
    m_coverageLabel->setToolTip(tr("Элементов достигнуто: %1 из %2; путей развилок, циклов и выборов: %3 из %4")
                                    .arg(totals.reached)
                                    .arg(totals.elements)
                                    .arg(totals.waysTaken)
                                    .arg(totals.ways));
    m_panel->setSummary(m_failedCases == 0 ? tr("Последний запуск: все %1 прошли").arg(m_ranCases)
                                           : tr("Последний запуск: не прошли %1 из %2").arg(m_failedCases).arg(m_ranCases));
    m_window->statusBar()->showMessage(m_failedCases == 0
                                           ? tr("Тесты: все %1 прошли").arg(m_ranCases)
                                           : tr("Тесты: не прошли %1 из %2").arg(m_failedCases).arg(m_ranCases),
                                       statusTimeout);
    updateActions();
}

RunCoverage TestTools::coverage() const
{
    RunCoverage all;
    for (const ItemResult& result : m_results)
        all.merge(result.coverage);
    return all;
}

void TestTools::markTree()
{
    QHash<QString, cProjectDelegate::ItemMark> marks;
    const RunCoverage all = coverage();
    for (const QString& id : all.itemIds())
        marks[id].note = tr("Покрытие тестами: %1 %").arg(all.totalsOf(id).percent());
    for (auto it = m_results.constBegin(); it != m_results.constEnd(); ++it) {
        if (it->cases.isEmpty())
            continue;
        cProjectDelegate::ItemMark& mark = marks[it.key()];
        const int failed = it->failed();
        if (failed > 0)
            mark.color = QColor(0xd3, 0x2f, 0x2f);
        const QString line = failed > 0 ? tr("Тесты: не прошли %1 из %2").arg(failed).arg(it->cases.size())
                                        : tr("Тесты: все %1 прошли").arg(it->cases.size());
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
        const bool unchanged = result == m_results.constEnd() || result->diagram == document->algorithmBytes();
        for (const RunCoverage::Element& element : unchanged ? all.elementsOf(document->id()) : QVector<RunCoverage::Element>()) {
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
    const CaseOutcome outcome = result != m_results.constEnd() ? result->outcomes.value(row) : CaseOutcome();
    if (outcome.element > 0 && outcome.element <= result->unit.elements.size()) {
        const RunElement& element = result->unit.elements.at(outcome.element - 1);
        if (cAlgDocument* holder = documentOf(element.itemId)) {
            m_window->showElement(element.itemId, QPersistentModelIndex(holder->indexOfPath(element.elementPath)));
            return;
        }
    }
    m_window->showElement(document->id(), QPersistentModelIndex());
}

void TestTools::projectChanging()
{
    if (m_run) {
        m_run->disconnect(this);
        m_run->stop();
        m_run->deleteLater();
        m_run = nullptr;
    }
    m_queue.clear();
    m_results.clear();
    m_dockOffered = false;
    m_panel->setDocument(nullptr);
    m_panel->setSummary(QString());
    m_coverageLabel->clear();
    if (cProjectDelegate* delegate = m_window->projectTreeDelegate())
        delegate->setItemMarks({});
    updateActions();
}
