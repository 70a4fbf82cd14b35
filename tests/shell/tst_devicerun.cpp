// "Запустить на устройстве" in the window, on the real simulators: the firmware's UART in
// "Монитор порта", a line sent back, its numbers on the plotter, the rate it set, "Стоп" leaving
// no process, and a missing simulator said; the LM3S6965's board on QEMU.
#include "shellFixture.h"
#include "sim/simProjects.h"

#include "check/cProjectCheck.h"
#include "documents/cProject.h"
#include "projectfile/projectFileWriter.h"
#include "shell/cMainWindow.h"
#include "shell/cVariablesPanel.h"
#include "shell/deviceRunTools.h"
#include "shell/deviceRunWatch.h"
#include "shell/runTools.h"
#include "support/generatorFixture.h"
#include "documents/cAlgDocument.h"
#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "run/cItemRun.h"
#include "sim/cBoardState.h"
#include "sim/cDeviceSimulation.h"
#include "sim_view/cBoardView.h"
#include "sim_view/cPlotData.h"
#include "sim_view/cSerialMonitor.h"
#include "sim_view/cSignalView.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace fixture;

namespace {

QStringList childProcesses()
{
    QStringList all;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return all;
}

} // namespace

class tst_DeviceRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    bool m_avr = false;

    QString saved(const QString& name, void (*make)(cProject&))
    {
        cProject project;
        make(project);
        const QString path = m_dir.filePath(name + QStringLiteral(".xml"));
        QString reason;
        if (!ProjectFileWriter(project).write(path, &reason))
            qWarning("%s", qPrintable(reason));
        return path;
    }

    // The window with the project open and its device started, or null.
    // speed: the index of the speed to start at, -1 for the one chosen.
    std::unique_ptr<cMainWindow> started(const QString& file, DeviceRunTools** tools, int speed = -1)
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1200, 800));
        if (!window || !window->openProjectFile(file))
            return nullptr;
        *tools = window->findChild<DeviceRunTools*>();
        if (!*tools || !(*tools)->runAction()->isEnabled())
            return nullptr;
        if (speed >= 0)
            (*tools)->speedActions().at(speed)->trigger();
        (*tools)->runAction()->trigger();
        return window;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
        m_avr = !QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty();
        QVERIFY(m_dir.isValid());
        qputenv("PATH", QByteArray(TARVIK_AVRSIM_DIR) + ':' + qgetenv("PATH"));
    }

    void monitorShowsAndSends()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        const QStringList before = childProcesses();
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("эхо"), simProjects::echo), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->isRunning(), 60000);
        cSerialMonitor* monitor = tools->monitor();
        QVERIFY(tools->monitorDock()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(monitor->text().contains(QStringLiteral("level 0\n")), 10000);
        QVERIFY(tools->stopAction()->isEnabled());
        QVERIFY(!tools->runAction()->isEnabled());
        // The line is sent with the chosen ending; the firmware answers each byte.
        QTest::keyClicks(monitor->sendLine(), QStringLiteral("Zy"));
        QTest::keyClick(monitor->sendLine(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(monitor->text().contains(QStringLiteral("got Z\ngot y\ngot \n")), 10000);
        QVERIFY(monitor->sendLine()->text().isEmpty());
        // The rate the runtime set, read from the chip.
        QTRY_COMPARE_WITH_TIMEOUT(monitor->baudText(), QStringLiteral("9600 бод"), 5000);
        // Text is not a line of numbers: nothing plotted.
        QVERIFY(monitor->plotData().isEmpty());
        tools->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        QVERIFY2(monitor->status().startsWith(QStringLiteral("Устройство остановлено")), qPrintable(monitor->status()));
        QVERIFY(tools->runAction()->isEnabled());
        QTRY_COMPARE(childProcesses(), before);
    }

    // A second run of an unchanged device starts at once from the firmware already built; an
    // edit of its diagram builds it again, and the firmware runs the edit.
    void unchangedDeviceRunsWithoutBuilding()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("снова"), simProjects::echo), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->isRunning(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->text().contains(QStringLiteral("level 0\n")), 10000);
        tools->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);

        tools->runAction()->trigger();
        QVERIFY(!window->projectCheck()->isRunning());
        QVERIFY(tools->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->text().contains(QStringLiteral("level 0\n")), 10000);
        tools->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);

        cAlgDocument* program = nullptr;
        for (cItemDocument* document : window->project()->documents())
            if (auto* diagram = qobject_cast<cAlgDocument*>(document))
                program = diagram;
        QVERIFY(program);
        vpl::cAlgModel& d = *program->algorithmModel();
        appendAction(d, branchAt(d, 0), 0, QString(),
                     QStringLiteral("static bool said; if (!said) { said = true; printf(\"edited\\n\"); }"));
        tools->runAction()->trigger();
        QVERIFY(window->projectCheck()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->text().contains(QStringLiteral("edited\n")), 60000);
        tools->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
    }

    // "a:i b:2i" lines: two curves named a and b, b twice a at every point, over simulated time.
    void plotterShowsNumbers()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("счёт"), simProjects::counter), &tools);
        QVERIFY(window);
        const cPlotData& plot = tools->monitor()->plotData();
        // Text that came between two frames shares the later one's time: a slow editor's first frame
        // may hold several lines, so the curve is waited for until it spans time.
        QTRY_VERIFY_WITH_TIMEOUT(plot.series().size() == 2 && plot.series().at(1).points.size() >= 5
                                     && !plot.series().at(0).points.isEmpty()
                                     && plot.series().at(0).points.last().x() > plot.series().at(0).points.first().x(),
                                 60000);
        QCOMPARE(plot.series().at(0).name, QStringLiteral("a"));
        QCOMPARE(plot.series().at(1).name, QStringLiteral("b"));
        const QVector<QPointF>& a = plot.series().at(0).points;
        const QVector<QPointF>& b = plot.series().at(1).points;
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            QCOMPARE(b.at(i).y(), 2 * a.at(i).y());
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
    }

    // The example's light on "Плата": D8 (red) lit first, then D10 (green) from 3 s, D9 (yellow)
    // from 5.5 s, red again at 6 s; one LED at a time; the board's "L" stays dark.
    void trafficLightOnTheBoard()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        DeviceRunTools* tools = nullptr;
        // A copy: the build goes beside the project file.
        const QString light = m_dir.filePath(QStringLiteral("traffic_light.xml"));
        QVERIFY(QFile::copy(QStringLiteral("examples/traffic_light.xml"), light));
        std::unique_ptr<cMainWindow> window = started(light, &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->board() && tools->isRunning(), 60000);
        QVERIFY(tools->boardDock()->isVisible());
        cBoardState* board = tools->board();
        const auto lit = [board] {
            QStringList on;
            for (const cBoardState::Pin& pin : board->pins())
                if (pin.output && pin.level)
                    on << pin.label;
            return on;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lit(), QStringList{"D8"}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(lit(), QStringList{"D10"}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(lit(), QStringList{"D9"}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(lit(), QStringList{"D8"}, 5000);
        QVERIFY(!board->pins().at(board->boardLed()).level);
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);

        // "Сигналы" kept it all in simulated time: the cursor reads green alone at 4 s, and the
        // VCD saved holds each light's rise where the firmware put it.
        cSignalView* signalView = tools->signalView();
        QVERIFY(!tools->signalsDock()->isHidden());
        signalView->setCursorNs(4000000000LL);
        QVERIFY2(signalView->cursorText().contains(QStringLiteral("PB0=0 PB1=0 PB2=1")), qPrintable(signalView->cursorText()));
        const QString vcd = m_dir.filePath(QStringLiteral("light.vcd"));
        QString error;
        QVERIFY2(signalView->saveVcd(vcd, &error), qPrintable(error));
        QFile file(vcd);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QHash<QByteArray, QByteArray> names;
        QMap<QByteArray, QList<qint64>> rises;
        qint64 now = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "$var")
                names[words.value(3)] = words.value(4);
            else if (line.startsWith('#'))
                now = line.mid(1).toLongLong();
            else if (line.startsWith('1'))
                rises[names.value(line.mid(1))] << now;
        }
        const qint64 ms = 1000000;
        QVERIFY(rises.value("PB2").size() >= 1 && qAbs(rises.value("PB2").first() - 3000 * ms) < 2 * ms);
        QVERIFY(rises.value("PB1").size() >= 1 && qAbs(rises.value("PB1").first() - 5500 * ms) < 2 * ms);
        QVERIFY(rises.value("PB0").size() >= 2 && qAbs(rises.value("PB0").at(1) - 6000 * ms) < 2 * ms);
    }

    // A click on D8's switch raises PB0, which the firmware reads and reports; another lowers it.
    void switchClickedChangesWhatItPrints()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("кнопка"), simProjects::echo), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->text() == QStringLiteral("level 0\n"), 60000);
        cBoardView* view = tools->boardView();
        const int pin = tools->board()->indexOf(QStringLiteral("B0"));
        QCOMPARE(tools->board()->pins().at(pin).label, QStringLiteral("D8"));
        QVERIFY(view->isVisible() && view->visibleRegion().contains(view->pinRect(pin).center()));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->pinRect(pin).center());
        QTRY_COMPARE_WITH_TIMEOUT(tools->monitor()->text(), QStringLiteral("level 0\nlevel 1\n"), 5000);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->pinRect(pin).center());
        QTRY_COMPARE_WITH_TIMEOUT(tools->monitor()->text(), QStringLiteral("level 0\nlevel 1\nlevel 0\n"), 5000);
        // The inputs given are signals too.
        tools->signalView()->setCursorNs(tools->simulation()->simulatedNs());
        QVERIFY2(tools->signalView()->cursorText().contains(QStringLiteral("PB0=0")), qPrintable(tools->signalView()->cursorText()));
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
    }

    // A speed chosen while running reaches the simulator: at ×0.01 a second of the wall clock is
    // some 10 ms of the chip's time (real time would be 1000 ms); the choice stays for the next run.
    void slowSpeedWhileRunning()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("медленно"), simProjects::counter), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->isRunning() && tools->simulation()->simulatedNs() > 0, 60000);
        const QList<QAction*> speeds = tools->speedActions();
        QCOMPARE(speeds.size(), 4);
        QVERIFY(speeds.at(1)->isChecked());
        speeds.at(3)->trigger();
        QTest::qWait(200);
        const qint64 before = tools->simulation()->simulatedNs();
        QTest::qWait(1000);
        const qint64 after = tools->simulation()->simulatedNs();
        QVERIFY2(after - before < 200000000LL, qPrintable(QString::number(after - before)));
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        QVERIFY(speeds.at(3)->isChecked());
        speeds.at(1)->trigger();
    }

    // At ×0.01 the light waits in "Задержка"'s loop nearly all the time: that element is framed
    // on its diagram, in the window; a fast speed takes the frame away, a slow one brings it back.
    void trafficLightExecutingElement()
    {
        DeviceRunTools* tools = nullptr;
        const QString light = m_dir.filePath(QStringLiteral("светофор_медленно.xml"));
        QVERIFY(QFile::copy(QStringLiteral("examples/traffic_light.xml"), light));
        std::unique_ptr<cMainWindow> window = started(light, &tools, 3);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->watch() && !tools->watch()->executing().elementPath.isEmpty(), 60000);
        const UnitPlace place = tools->watch()->executing();
        QCOMPARE(place.itemName, QStringLiteral("Задержка"));
        QCOMPARE(place.elementText, QStringLiteral("Отсчёт"));
        auto* editor = qobject_cast<cAlgEditor*>(window->registeredEditor(place.itemId));
        QVERIFY2(editor && editor->isVisible(), "the element's diagram is shown");
        auto* document = qobject_cast<cAlgDocument*>(window->project()->document(place.itemId));
        QVERIFY(document);
        vpl::cAlgView* view = editor->algorithmView();
        QVERIFY(view->executingElement().isValid());
        QCOMPARE(QModelIndex(view->executingElement()), document->indexOfPath(place.elementPath));

        tools->speedActions().at(0)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!view->executingElement().isValid(), 5000);
        QVERIFY(tools->watch()->executing().elementPath.isEmpty());
        tools->speedActions().at(2)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(tools->watch()->executing().elementText, QStringLiteral("Отсчёт"), 5000);
        QVERIFY(view->executingElement().isValid());
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        QVERIFY(!view->executingElement().isValid());
        tools->speedActions().at(1)->trigger();
    }

    // Two waits of 5 ms in a row: at ×0.01 each lasts half a second, and the frame goes from one
    // to the other and back, again and again.
    void executingElementMoves()
    {
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("две паузы"), simProjects::twoWaits), &tools, 3);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->watch() && !tools->watch()->executing().elementPath.isEmpty(), 60000);
        // The pauses in the order the frame went to them; the function's title and branch pass by.
        QStringList seen;
        const auto look = [&] {
            const QString text = tools->watch()->executing().elementText;
            if (text.startsWith(QStringLiteral("Пауза")) && (seen.isEmpty() || seen.last() != text))
                seen << text;
            return seen.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(look() >= 4, 10000);
        QCOMPARE(tools->watch()->executing().itemName, QStringLiteral("Две паузы"));
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        tools->speedActions().at(1)->trigger();
    }

    // "Переменные" reads the platform variables from the chip as it runs: PORT_B goes 1, 4, 2
    // as the red, green and yellow LEDs light, each change marked; at the end the last values stay.
    void platformVariablesLive()
    {
        DeviceRunTools* tools = nullptr;
        const QString light = m_dir.filePath(QStringLiteral("светофор_переменные.xml"));
        QVERIFY(QFile::copy(QStringLiteral("examples/traffic_light.xml"), light));
        std::unique_ptr<cMainWindow> window = started(light, &tools);
        QVERIFY(window);
        cVariablesPanel* panel = window->runTools()->variablesPanel();
        QTRY_VERIFY_WITH_TIMEOUT(tools->isRunning() && panel->rowOf(QStringLiteral("PORT_B")) >= 0, 60000);
        QVERIFY(window->runTools()->variablesDock()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(panel->valueOf(QStringLiteral("PORT_B")), QStringLiteral("1"), 5000);
        QCOMPARE(panel->valueOf(QStringLiteral("DIR_B")), QStringLiteral("7"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->valueOf(QStringLiteral("PORT_B")), QStringLiteral("4"), 5000);
        QVERIFY(panel->isHighlighted(QStringLiteral("PORT_B")));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isHighlighted(QStringLiteral("PORT_B")), 2000);
        QVERIFY(!panel->isHighlighted(QStringLiteral("DIR_B")));
        QTRY_COMPARE_WITH_TIMEOUT(panel->valueOf(QStringLiteral("PORT_B")), QStringLiteral("2"), 5000);
        // The tick counts milliseconds: more than 5500 of them by now, read whole in 32 bits (a
        // read of two of its bytes would not reach a minute's worth).
        bool number = false;
        const uint tick = panel->valueOf(QStringLiteral("SYS_TICK_MS")).toUInt(&number);
        QVERIFY2(number && tick > 5000 && tick < 600000, qPrintable(panel->valueOf(QStringLiteral("SYS_TICK_MS"))));
        QCOMPARE(panel->valueOf(QStringLiteral("TMR0_OVERFLOW")), QStringLiteral("ЛОЖЬ"));
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        QCOMPARE(panel->valueOf(QStringLiteral("PORT_B")), QStringLiteral("2"));
        QVERIFY(panel->valueOf(QStringLiteral("SYS_TICK_MS")).toUInt() >= tick);
    }

    // A host run paused at a step keeps "Переменные" for its own variables while the device runs.
    void pausedHostRunKeepsVariables()
    {
        const QString light = m_dir.filePath(QStringLiteral("светофор_шаги.xml"));
        QVERIFY(QFile::copy(QStringLiteral("examples/traffic_light.xml"), light));
        std::unique_ptr<cMainWindow> window(shownWindow(1200, 800));
        QVERIFY(window && window->openProjectFile(light));
        RunTools* host = window->runTools();
        host->stepWith(QStringLiteral("FUNCTION__1"), {{QStringLiteral("ms"), QStringLiteral("0")}});
        QVERIFY(QTest::qWaitFor([host] { return host->currentRun() && host->currentRun()->isPaused(); }, 60000));
        cVariablesPanel* panel = host->variablesPanel();
        const QString caption = panel->caption();
        QVERIFY(panel->rowOf(QStringLiteral("ms")) >= 0);
        const auto shown = [panel] {
            QStringList rows;
            for (int i = 0; i < panel->list()->topLevelItemCount(); ++i)
                rows << panel->list()->topLevelItem(i)->text(cVariablesPanel::ShownNameColumn) + QLatin1Char('=')
                            + panel->list()->topLevelItem(i)->text(cVariablesPanel::ValueColumn);
            return rows;
        };
        const QStringList before = shown();
        auto* tools = window->findChild<DeviceRunTools*>();
        QVERIFY(tools);
        tools->runAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(tools->isRunning() && tools->simulation()->simulatedNs() > 100000000LL, 60000);
        QTest::qWait(3 * DeviceRunWatch::refreshMs());
        QCOMPARE(panel->caption(), caption);
        QCOMPARE(shown(), before);
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        host->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!host->currentRun()->isRunning(), 10000);
    }

    void missingSimulatorIsSaid()
    {
        if (!m_avr)
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/usr/bin:/bin");
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("эхо2"), simProjects::echo), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->status().contains(QStringLiteral("simavr libsimavr-dev libelf-dev")), 60000);
        qputenv("PATH", path);
        QVERIFY(!tools->isRunning());
        QVERIFY(tools->runAction()->isEnabled());
    }

    // The LM3S6965 on QEMU, on its EK-LM3S6965 board: PB0's LED follows the firmware's blinking
    // (250 ms each way), the STATUS LED stays dark, and "Стоп" leaves no process.
    void lm3sLedsFollow()
    {
        if (!lm3sTools())
            QSKIP("the Cortex-M toolchain or QEMU is not installed (Debian gcc-arm-none-eabi qemu-system-arm)");
        const QStringList before = childProcesses();
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("мигание"), simProjects::lm3sBlink), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->board() && tools->isRunning(), 60000);
        cBoardState* board = tools->board();
        QCOMPARE(board->board(), cBoardState::Board::StellarisEvaluation);
        const auto lit = [board] {
            QStringList on;
            for (const cBoardState::Pin& pin : board->pins())
                if (pin.output && pin.level)
                    on << pin.label;
            return on;
        };
        for (int cycle = 0; cycle < 2; ++cycle) {
            QTRY_COMPARE_WITH_TIMEOUT(lit(), QStringList{"PB0"}, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(lit(), QStringList(), 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->text().startsWith(QStringLiteral("PB0 1\nPB0 0\n")), 5000);
        QCOMPARE(tools->monitor()->baudText(), QStringLiteral("115200 бод"));
        cBoardView* view = tools->boardView();
        QVERIFY(view->isVisible() && view->visibleRegion().contains(view->pinRect(board->indexOf(QStringLiteral("B0"))).center()));
        QVERIFY(view->visibleRegion().contains(view->boardLedRect().center()));
        tools->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
        QTRY_COMPARE(childProcesses(), before);
    }

    // The board's "up" button held with the mouse holds PE0 low, which the firmware reports; let
    // go, it is high again. What QEMU cannot set stays as it is and says why: PB3's switch and
    // the ADC's sliders.
    void lm3sButtonChangesWhatItPrints()
    {
        if (!lm3sTools())
            QSKIP("the Cortex-M toolchain or QEMU is not installed (Debian gcc-arm-none-eabi qemu-system-arm)");
        DeviceRunTools* tools = nullptr;
        std::unique_ptr<cMainWindow> window = started(saved(QStringLiteral("кнопки"), simProjects::lm3sEcho), &tools);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(tools->monitor()->text() == QStringLiteral("level 1\n"), 60000);
        cBoardView* view = tools->boardView();
        cBoardState* board = tools->board();
        const int up = board->indexOf(QStringLiteral("E0"));
        QCOMPARE(board->pins().at(up).kind, cBoardState::Pin::Kind::Button);
        QVERIFY(view->visibleRegion().contains(view->pinRect(up).center()));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, view->pinRect(up).center());
        QTRY_COMPARE_WITH_TIMEOUT(tools->monitor()->text(), QStringLiteral("level 1\nlevel 0\n"), 5000);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, view->pinRect(up).center());
        QTRY_COMPARE_WITH_TIMEOUT(tools->monitor()->text(), QStringLiteral("level 1\nlevel 0\nlevel 1\n"), 5000);
        const int pb3 = board->indexOf(QStringLiteral("B3"));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->pinRect(pb3).center());
        QCOMPARE(board->pins().at(pb3).level, 0);
        QVERIFY(board->pins().at(pb3).fixed.contains(QStringLiteral("QEMU")));
        auto* adc = view->findChild<QSlider*>(QStringLiteral("adc0"));
        QVERIFY(adc && !adc->isEnabled());
        QVERIFY(adc->parentWidget()->toolTip().contains(QStringLiteral("QEMU")));
        tools->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), 5000);
    }

private:
    static bool lm3sTools()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("qemu-system-arm")).isEmpty();
    }
};

QTEST_MAIN(tst_DeviceRun)
#include "tst_devicerun.moc"
