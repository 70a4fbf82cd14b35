#pragma once

#include "run/caseOutcome.h"
#include "run/runCoverage.h"
#include "run/runUnit.h"

#include "documents/deviceTestCase.h"
#include "documents/testCase.h"
#include "simtest/deviceCaseOutcome.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class cAlgDocument;
class cCaseRun;
class cDeviceCaseRun;
class cDeviceTestsPanel;
class cMainWindow;
class cTestsPanel;
class QAction;
class QDockWidget;
class QLabel;
class QStackedWidget;
class RunTools;

// The window's part of test cases: the "Тесты" dock, "Выполнить тесты" for the current item or
// the whole project, the marks of failing items in the tree and the coverage the cases reached,
// on the diagrams, in the tree's tool tips and in the status bar.
class TestTools : public QObject
{
    Q_OBJECT

public:
    TestTools(cMainWindow* window, QStackedWidget* editors, RunTools* runTools);
    ~TestTools() override;

    QAction* runItemAction() const { return m_runItem; }
    QAction* runAllAction() const { return m_runAll; }
    QAction* stepCaseAction() const { return m_stepCase; }
    cTestsPanel* panel() const { return m_panel; }
    // The dock's table while a program is the current item.
    cDeviceTestsPanel* devicePanel() const { return m_devicePanel; }
    QDockWidget* dock() const { return m_dock; }
    bool isRunning() const { return m_run != nullptr || m_deviceRun != nullptr; }
    // Every item's coverage as the last runs left it.
    RunCoverage coverage() const;

    void runCurrentItem();
    void runProject();
    void stepCase(int row);

private:
    // One item's last run.
    struct ItemResult
    {
        QVector<TestCase> cases; // as they were run
        QVector<CaseOutcome> outcomes;
        RunCoverage coverage;
        RunUnit unit;
        QByteArray diagram; // the diagram's bytes then: marks go only where they still lead
        QString error;      // the item did not build
        // A program's cases on the simulated chip, in place of the above.
        QVector<DeviceTestCase> deviceCases;
        QVector<DeviceCaseOutcome> deviceOutcomes;
        int count() const { return cases.size() + deviceCases.size(); }
        int failed() const;
    };

    void buildDock();
    void revealDock();
    void start(const QStringList& ids);
    void startNext();
    void startDevice(cAlgDocument* document);
    void runFinished(const QString& id);
    void allFinished();
    void showItem(const QString& id);
    void updateActions();
    void markTree();
    void markDiagrams();
    void caseActivated(int row);
    void projectChanging();
    QString testableItem() const;
    cAlgDocument* documentOf(const QString& id) const;

    cMainWindow* m_window;
    QStackedWidget* m_editors;
    RunTools* m_runTools;
    cTestsPanel* m_panel = nullptr;
    QDockWidget* m_dock = nullptr;
    QAction* m_runItem = nullptr;
    QAction* m_runAll = nullptr;
    QAction* m_stepCase = nullptr;
    QLabel* m_coverageLabel = nullptr;
    QStringList m_queue;
    QString m_runningId;
    ItemResult m_running;
    cCaseRun* m_run = nullptr; // Owned (child) while running.
    cDeviceCaseRun* m_deviceRun = nullptr; // Owned (child) while running.
    cDeviceTestsPanel* m_devicePanel = nullptr;
    QStackedWidget* m_panels = nullptr;
    bool m_dockOffered = false; // shown once by itself per project, for the first item with cases
    int m_ranCases = 0;
    int m_failedCases = 0;
    QHash<QString, ItemResult> m_results;
};
