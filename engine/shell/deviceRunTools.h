#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QDockWidget;
class QToolBar;
class cBoardState;
class cBoardView;
class cDeviceSimulation;
class cMainWindow;
class cSerialMonitor;

// "Запустить на устройстве": builds the chosen device as "Собрать" does and runs its firmware on
// the platform's simulated chip, in real time; "Стоп" ends it. The "Монитор порта" dock shows
// the chip's UART and sends it lines; "Плата" its pins.
class DeviceRunTools : public QObject
{
    Q_OBJECT

public:
    DeviceRunTools(cMainWindow* window, QToolBar* toolBar);
    ~DeviceRunTools() override;

    QAction* runAction() const { return m_run; }
    QAction* stopAction() const { return m_stop; }
    QDockWidget* monitorDock() const { return m_monitorDock; }
    cSerialMonitor* monitor() const { return m_monitor; }
    QDockWidget* boardDock() const { return m_boardDock; }
    cBoardView* boardView() const { return m_boardView; }
    // The pins of the board running or last run, or null.
    cBoardState* board() const { return m_board.get(); }
    // The simulation running or last ended, or null.
    cDeviceSimulation* simulation() const { return m_simulation.get(); }
    bool isRunning() const;

    void start();
    void stop();

private:
    void buildDock();
    void built(bool cancelled);
    void run(const QString& device, const QString& firmware);
    void ended(int end, const QString& message);
    void updateActions();

    cMainWindow* m_window;
    QAction* m_run;
    QAction* m_stop;
    QDockWidget* m_monitorDock = nullptr;
    cSerialMonitor* m_monitor = nullptr;
    QDockWidget* m_boardDock = nullptr;
    cBoardView* m_boardView = nullptr;
    std::unique_ptr<cDeviceSimulation> m_simulation;
    std::unique_ptr<cBoardState> m_board; // follows m_simulation
    QString m_device; // waiting for its build; empty when nothing waits
};
