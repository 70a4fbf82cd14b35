#pragma once

#include "debug/cChipDebugger.h"
#include "debug/debugMap.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DeviceRunTools;
class RunTools;
class cMainWindow;
class cProjectCheck;
class QAction;
class QTemporaryDir;
class QToolBar;

namespace vpl {
class cAlgView;
}

// "Отладить на устройстве": the device's firmware built for debugging runs on its simulated chip
// with gdb attached (cChipDebugger). While it runs, the host run's "Продолжить" (F5), "Пошагово"
// (F10), the breakpoints (F9) and "Стоп" act on the chip, with "Пауза" beside them; each stop makes
// its element current in whichever item's diagram it is and fills "Переменные" with the watch.
// The board, monitor and signals docks are DeviceRunTools', and keep showing the chip while paused.
class ChipDebugTools : public QObject
{
    Q_OBJECT

public:
    ChipDebugTools(cMainWindow* window, RunTools* run, DeviceRunTools* device, QToolBar* toolBar);
    ~ChipDebugTools() override;

    QAction* debugAction() const { return m_debug; }
    QAction* pauseAction() const { return m_pause; }
    cChipDebugger* debugger() const { return m_debugger; }
    // A debugging session is on: the firmware runs or stands under gdb.
    bool isActive() const;
    bool isPaused() const;

    void start();
    void resume();
    void step();
    void pause();
    void stop();
    // The diagrams' breakpoints changed.
    void breakpointsChanged();

private:
    void built();
    void connected();
    void paused(const DebugStop& stop);
    void showWatch(const DebugStop& stop);
    void writeTyped(const QString& group, const QString& name, const QString& value);
    void showExecuting(int element);
    void clearExecuting();
    void ended();
    void updateActions();

    cMainWindow* m_window;
    RunTools* m_run;
    DeviceRunTools* m_device;
    QAction* m_debug;
    QAction* m_pause;
    cChipDebugger* m_debugger; // a child of this object
    cProjectCheck* m_check;    // a child of this object
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_building; // the device waiting for its build
    DebugMap m_map;
    DebugStop m_stop;
    QPointer<vpl::cAlgView> m_executingView;
};
