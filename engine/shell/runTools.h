#pragma once

#include "run/runResult.h"
#include "run/runUnit.h"
#include "cRunArgumentsDialog.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>

class ChipDebugTools;
class cAlgDocument;
class cItemRun;
class cMainWindow;
class cOutputPanel;
class cVariablesPanel;
class QAction;
class QDockWidget;
class QStackedWidget;
class QToolBar;

namespace vpl {
class cAlgView;
}

// The window's part of running an item on the host: the "Запуск" menu and its toolbar buttons,
// the arguments dialog, the "Вывод" and "Переменные" docks, the executing element and the
// breakpoints shown on the diagrams, and stepping through what a run recorded.
class RunTools : public QObject
{
    Q_OBJECT

public:
    RunTools(cMainWindow* window, QStackedWidget* editors, QToolBar* toolBar);
    ~RunTools() override;

    QAction* runAction() const { return m_run; }
    QAction* stepAction() const { return m_step; }
    QAction* stopAction() const { return m_stop; }
    QAction* breakpointAction() const { return m_breakpoint; }
    QAction* stepBackAction() const { return m_back; }
    QAction* stepForwardAction() const { return m_forward; }
    // "Добавить как тест": the last finished run of a function becomes a case of it.
    QAction* addAsTestAction() const { return m_addAsTest; }
    cOutputPanel* outputPanel() const { return m_output; }
    cVariablesPanel* variablesPanel() const { return m_variables; }
    QDockWidget* outputDock() const { return m_outputDock; }
    QDockWidget* variablesDock() const { return m_variablesDock; }
    // The run going or last finished (its recording stays for stepping back), or null.
    cItemRun* currentRun() const { return m_current; }
    // Open while a function's parameters are asked for.
    cRunArgumentsDialog* argumentsDialog() const { return m_dialog; }
    // The recorded step shown in the docks and on the diagram, -1 for none.
    int shownStep() const { return m_shownStep; }
    // The arguments last run with for the item (remembered in the settings for saved projects).
    QHash<QString, QString> rememberedArguments(const QString& itemId) const;

    // F5 / F10: start (or, when paused, continue and step).
    void runOrContinue();
    void stepOrStart();
    void stop();
    void toggleBreakpoint();
    void showStep(int step);
    // "Пошагово" with these arguments, without asking for them: a test case looked at closely.
    void stepWith(const QString& itemId, const QHash<QString, QString>& arguments);
    void addAsTest();
    // While a firmware is debugged on its chip, F5, F10, F9 and "Стоп" act on it.
    void setChipDebugTools(ChipDebugTools* chip) { m_chip = chip; }
    void chipStateChanged() { updateActions(); }

private:
    enum class Start { Run, Step };
    void start(Start how);
    void launch(const RunUnit& unit, const QHash<QString, QString>& arguments, Start how);
    void paused(int step);
    void showFinalValues(const RunResult& result, int lastStep);
    void finished(const RunResult& result);
    void updateActions();
    bool canStart() const;
    QString startableItem() const;
    void showExecuting(int elementNumber);
    void clearExecuting();
    QModelIndex elementIndex(const RunElement& element) const;
    void sendBreakpoints();
    void showBreakpoints(const QString& itemId);
    void watch(cAlgDocument* document);
    void rememberArguments(const QString& itemId, const QHash<QString, QString>& arguments);
    QString settingsKey(const QString& itemId) const;
    void projectChanging();
    void buildDocks();
    void showVariablesDock();
    cAlgDocument* shownDocument(vpl::cAlgView** view) const;

    cMainWindow* m_window;
    QStackedWidget* m_editors;
    QAction* m_run = nullptr;
    QAction* m_step = nullptr;
    QAction* m_stop = nullptr;
    QAction* m_breakpoint = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    cOutputPanel* m_output = nullptr;
    cVariablesPanel* m_variables = nullptr;
    QDockWidget* m_outputDock = nullptr;
    QDockWidget* m_variablesDock = nullptr;
    cItemRun* m_current = nullptr; // Owned (child); the previous one goes when a new run starts.
    QPointer<cRunArgumentsDialog> m_dialog;
    RunUnit m_unit;
    bool m_haveUnit = false;
    // The items whose elements the unit traces: their breakpoints are the run's.
    QSet<QString> m_unitItems;
    int m_shownStep = -1;
    QPointer<vpl::cAlgView> m_executingView;
    QHash<QString, QHash<QString, QString>> m_arguments;
    QAction* m_addAsTest = nullptr;
    // The last run: what it was given, what it wrote on standard output (while short) and how it ended.
    QHash<QString, QString> m_lastArguments;
    QByteArray m_lastOutput;
    bool m_lastOutputWhole = true;
    RunResult m_lastResult;
    bool m_lastEnded = false;
    ChipDebugTools* m_chip = nullptr;
};
