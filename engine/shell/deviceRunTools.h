#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QDockWidget;
class QToolBar;
class cBoardState;
class cBoardView;
class cDeviceSimulation;
class cMainWindow;
class cSerialMonitor;
class cSignalRecorder;
class cSignalStore;
class cSignalView;
class CheckUnit;
class DeviceRunWatch;

// "Запустить на устройстве": builds the chosen device as "Собрать" does and runs its firmware on
// the platform's simulated chip at the speed chosen (real time at first); "Стоп" ends it. The
// "Монитор порта" dock shows the chip's UART and sends it lines, "Плата" its pins, "Сигналы" the
// pins over simulated time.
class DeviceRunTools : public QObject
{
    Q_OBJECT

public:
    DeviceRunTools(cMainWindow* window, QToolBar* toolBar);
    ~DeviceRunTools() override;

    // The device of the project to run on its simulated chip: the only one whose platform has a
    // simulator, or the one the user picks; empty (with none said in the status bar) when there
    // is none or the user cancels.
    static QString chooseDevice(cMainWindow* window, const QString& title, const QString& none);

    QAction* runAction() const { return m_run; }
    QAction* stopAction() const { return m_stop; }
    // "Как можно быстрее", "Реальное время", "×0.1", "×0.01": one checked, also while running.
    QList<QAction*> speedActions() const;
    QDockWidget* monitorDock() const { return m_monitorDock; }
    cSerialMonitor* monitor() const { return m_monitor; }
    QDockWidget* boardDock() const { return m_boardDock; }
    cBoardView* boardView() const { return m_boardView; }
    QDockWidget* signalsDock() const { return m_signalsDock; }
    cSignalView* signalView() const { return m_signalView; }
    // The pins of the board running or last run, or null.
    cBoardState* board() const { return m_board.get(); }
    // The simulation running or last ended, or null.
    cDeviceSimulation* simulation() const { return m_simulation.get(); }
    // What the run going or last ended shows of the chip: variables and the executing element.
    DeviceRunWatch* watch() const { return m_watch.get(); }
    bool isRunning() const;

    void start();
    void stop();
    // Runs a firmware built elsewhere (for debugging) with the chip's gdb server on the port,
    // the docks showing it as for start().
    void runWithGdb(const QString& device, const QString& firmware, int gdbPort);

private:
    void buildDock();
    QDockWidget* addDock(const QString& title, const QString& name, QWidget* widget, Qt::DockWidgetArea area);
    void built(bool cancelled);
    void run(const QString& device, const QString& firmware, const CheckUnit& unit, int gdbPort = 0);
    void startWatch(const QString& device, const QString& firmware, const CheckUnit& unit);
    void ended(int end, const QString& message);
    void updateActions();
    void buildSpeeds(QMenu* menu);
    int chosenSpeed() const;
    bool slowSpeedChosen() const;

    cMainWindow* m_window;
    QAction* m_run;
    QAction* m_stop;
    QActionGroup* m_speeds;
    QDockWidget* m_monitorDock = nullptr;
    cSerialMonitor* m_monitor = nullptr;
    QDockWidget* m_boardDock = nullptr;
    cBoardView* m_boardView = nullptr;
    QDockWidget* m_signalsDock = nullptr;
    cSignalView* m_signalView = nullptr;
    std::unique_ptr<cDeviceSimulation> m_simulation;
    std::unique_ptr<cBoardState> m_board; // follows m_simulation
    std::unique_ptr<cSignalStore> m_store; // of the run going or last ended
    std::unique_ptr<cSignalRecorder> m_recorder;
    std::unique_ptr<DeviceRunWatch> m_watch; // follows m_simulation
    QString m_device; // waiting for its build; empty when nothing waits
    // The firmware the last build made for a device, and what it was made from: a device whose
    // unit and firmware file are still those runs at once, without building again.
    struct Built
    {
        QString unitKey;
        QString firmware;
        QDateTime stamp;
    };
    QHash<QString, Built> m_built;
    static QString unitKey(const CheckUnit& unit);
    bool runIfBuilt(const QString& device);
    void showDocks();
};
