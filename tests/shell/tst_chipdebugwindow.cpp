// "Отладить на устройстве" in the window, on the real simulator and gdb: the example's light
// stops on a breakpoint of its program, steps element by element into the function it calls with
// the element current in that function's diagram, the watch and the board follow, and "Стоп"
// leaves no process.
#include "shellFixture.h"

#include "check/elementPlace.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "editors/cAlgEditor.h"
#include "shell/cMainWindow.h"
#include "shell/chipDebugTools.h"
#include "shell/cVariablesPanel.h"
#include "shell/deviceRunTools.h"
#include "shell/runTools.h"
#include "sim/cBoardState.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"

#include <QAction>
#include <QDockWidget>
#include <QStandardItem>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

using namespace fixture;

namespace {

// Depth-first search through all rows and columns, since fork sides lie in different columns. An
// element is compared before its own children, and empty cells are skipped.
QStandardItem* elementWithText(QStandardItem* parent, const QString& text)
{
    for (int r = 0; r < parent->rowCount(); ++r)
        for (int c = 0; c < parent->columnCount(); ++c) {
            QStandardItem* child = parent->child(r, c);
            if (!child)
                continue;
            if (elementText(child) == text)
                return child;
            if (QStandardItem* deeper = elementWithText(child, text))
                return deeper;
        }
    return nullptr;
}

// Linux lists child processes per thread, so every thread of this process is visited; a child
// started from a worker thread would otherwise be missed. The ids are separated by spaces, and
// skipping empty parts keeps a trailing space from counting as a child.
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

// The test drives one window through a whole debugging session, so each step builds on the state
// the step before it left.
class tst_ChipDebugWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The run stops here unless the home folder is the one set up for tests, so the user's own
        // is left alone.
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
        // Skipping in initTestCase skips the whole class, so a machine without these tools reports
        // a skip and not a failure.
        if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("avr-gdb")).isEmpty())
            QSKIP("the AVR toolchain or avr-gdb is not installed (Debian gcc-avr avr-libc gdb-avr)");
        QVERIFY(m_dir.isValid());
        // Put in front of the existing PATH, so the simulator from this folder is found before one
        // installed elsewhere.
        qputenv("PATH", QByteArray(TARVIK_AVRSIM_DIR) + ':' + qgetenv("PATH"));
    }

    void trafficLightStopsAndSteps()
    {
        const QString light = m_dir.filePath(QStringLiteral("traffic_light.xml"));
        // Works on a copy, leaving the shipped example untouched. The relative path requires the
        // test to run from the folder that holds examples.
        QVERIFY(QFile::copy(QStringLiteral("examples/traffic_light.xml"), light));
        // A failed QVERIFY returns from the function at once; the unique_ptr still destroys the
        // window then.
        std::unique_ptr<cMainWindow> window(shownWindow(1400, 900));
        QVERIFY(window && window->openProjectFile(light));
        auto* chip = window->findChild<ChipDebugTools*>();
        auto* device = window->findChild<DeviceRunTools*>();
        RunTools* run = window->runTools();
        QVERIFY(chip && device && run);

        // A breakpoint on the program's "Красный".
        auto* program = qobject_cast<cAlgDocument*>(window->project()->document(QStringLiteral("PROGRAM__1")));
        QVERIFY(program);
        QStandardItem* red = elementWithText(program->algorithmModel()->invisibleRootItem(), QStringLiteral("Красный"));
        QVERIFY(red);
        // Set before debugging starts, so the first pause is already on this element.
        QVERIFY(program->toggleBreakpoint(red->index()));

        QVERIFY(chip->debugAction()->isEnabled());
        chip->debugAction()->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(chip->isPaused(), qPrintable(window->statusBar()->currentMessage()), 60000);
        QVERIFY(device->isRunning());
        QVERIFY(device->boardDock()->isVisible());
        QCOMPARE(run->runAction()->text(), QStringLiteral("Продолжить"));
        auto* editor = qobject_cast<cAlgEditor*>(window->registeredEditor(QStringLiteral("PROGRAM__1")));
        QVERIFY(editor);
        QCOMPARE(editor->algorithmView()->executingElement(), QPersistentModelIndex(red->index()));

        cVariablesPanel* panel = run->variablesPanel();
        QVERIFY(run->variablesDock()->isVisible());
        QVERIFY(panel->watchRow(QStringLiteral("Платформа"), QStringLiteral("PORT_B")));
        QVERIFY(panel->watchRow(QStringLiteral("Регистры микросхемы"), QStringLiteral("pc")));

        // F10 goes into the function the element calls: its element is current in its diagram.
        run->stepAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(chip->isPaused(), 20000);
        auto* lights = qobject_cast<cAlgEditor*>(window->registeredEditor(QStringLiteral("FUNCTION__2")));
        QVERIFY(lights);
        auto* lightsDocument = qobject_cast<cAlgDocument*>(window->project()->document(QStringLiteral("FUNCTION__2")));
        QStandardItem* asked = elementWithText(lightsDocument->algorithmModel()->invisibleRootItem(),
                                               QStringLiteral("Порт задан?"));
        QVERIFY(asked);
        QCOMPARE(lights->algorithmView()->executingElement(), QPersistentModelIndex(asked->index()));
        // The mark has moved: the calling diagram no longer shows a current element while the
        // called one does.
        QVERIFY(!editor->algorithmView()->executingElement().isValid());

        // Through "Записать порт": the port written shows in the watch, and D8 lights on the board.
        cBoardState* board = device->board();
        QVERIFY(board);
        // The first step goes from the question to "Записать порт", the second runs it.
        for (int i = 0; i < 2; ++i) {
            run->stepAction()->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(chip->isPaused(), 20000);
        }
        QTreeWidgetItem* port = panel->watchRow(QStringLiteral("Платформа"), QStringLiteral("PORT_B"));
        QVERIFY(port);
        // The first phase calls with red alone, so the lower three bits are 1. The other port bits
        // are masked off because the function leaves them as they were.
        QCOMPARE(port->text(cVariablesPanel::ValueColumn).toUInt() & 0x07, 1u);
        QVERIFY(port->font(cVariablesPanel::ValueColumn).bold());
        // The board is polled rather than compared once, as its state may arrive later than the
        // debugger's pause.
        QTRY_VERIFY_WITH_TIMEOUT(board->pins().at(board->indexOf(QStringLiteral("B0"))).level == 1, 5000);

        // A value typed into the watch goes to the chip and comes back as the chip has it.
        QSignalSpy written(chip->debugger(), &cChipDebugger::valueWritten);
        QTreeWidgetItem* ticks = panel->watchRow(QStringLiteral("Платформа"), QStringLiteral("SYS_TICK_MS"));
        QVERIFY(ticks);
        ticks->setText(cVariablesPanel::ValueColumn, QStringLiteral("12345"));
        QVERIFY(written.wait(5000));
        // The row is looked up again instead of using the earlier pointer, so the check holds even
        // if the panel has rebuilt its rows. The exact value can be expected because the chip is
        // paused and its tick stands still.
        QCOMPARE(panel->watchRow(QStringLiteral("Платформа"), QStringLiteral("SYS_TICK_MS"))->text(cVariablesPanel::ValueColumn),
                 QStringLiteral("12345"));
        // Text that is no number is refused, and the row shows the chip's value again.
        panel->watchRow(QStringLiteral("Платформа"), QStringLiteral("SYS_TICK_MS"))
            ->setText(cVariablesPanel::ValueColumn, QStringLiteral("много"));
        QTRY_COMPARE(panel->watchRow(QStringLiteral("Платформа"), QStringLiteral("SYS_TICK_MS"))->text(cVariablesPanel::ValueColumn),
                     QStringLiteral("12345"));
        QVERIFY(window->statusBar()->currentMessage().contains(QStringLiteral("введите число")));

        // F5 goes round the loop to the breakpoint again.
        run->runAction()->trigger();
        // First the pause has to end, then a new one has to come. Waiting only for isPaused()
        // would succeed at once on the old pause. One round takes about 6 s of chip time (3000 +
        // 2500 + 500 ms), hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(!chip->isPaused(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(chip->isPaused(), 60000);
        QCOMPARE(editor->algorithmView()->executingElement(), QPersistentModelIndex(red->index()));

        run->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!chip->isActive() && !device->isRunning(), 10000);
        // Checked after both tools report that they stopped, with time allowed for the processes
        // to exit and disappear from the list.
        QTRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 5000);
        QCOMPARE(run->runAction()->text(), QStringLiteral("Запустить"));
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(tst_ChipDebugWindow)
#include "tst_chipdebugwindow.moc"
