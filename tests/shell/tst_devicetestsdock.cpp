// A program's cases in the "Тесты" dock, on the real simulated chip: typed into columns of their
// own (each edit a step of the program's history, a cell that does not read kept as typed), run
// without holding the window, green or red with what the chip did beside what was expected, and
// "Выполнить все тесты" running them with the functions' cases.
#include "shellFixture.h"
#include "sim/simProjects.h"

#include "browser/cProjectDelegate.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "projectfile/projectFileWriter.h"
#include "shell/cDeviceTestsPanel.h"
#include "shell/cMainWindow.h"
#include "shell/cTestsPanel.h"
#include "shell/testTools.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace fixture;

namespace {

const int runTimeout = 120000; // building on a loaded machine

QString verdict(cDeviceTestsPanel* panel, int row)
{
    return panel->table()->item(row, cDeviceTestsPanel::VerdictColumn)->text();
}

bool ran(TestTools* tools, QAction* action)
{
    action->trigger();
    return QTest::qWaitFor([tools] { return !tools->isRunning(); }, runTimeout);
}

} // namespace

class tst_DeviceTestsDock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString savedEcho()
    {
        cProject project;
        simProjects::echo(project);
        const QString path = m_dir.filePath(QStringLiteral("эхо.xml"));
        QString reason;
        if (!ProjectFileWriter(project).write(path, &reason))
            qWarning("%s", qPrintable(reason));
        return path;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
        if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty())
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        QVERIFY(m_dir.isValid());
        qputenv("PATH", QByteArray(TARVIK_AVRSIM_DIR) + ':' + qgetenv("PATH"));
    }

    void typeRunAndMend()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1200, 800));
        QVERIFY(window && window->openProjectFile(savedEcho()));
        window->showElement(QStringLiteral("PROGRAM__1"), QPersistentModelIndex());
        TestTools* tools = window->testTools();
        cDeviceTestsPanel* panel = tools->devicePanel();
        QVERIFY(panel->document());
        QVERIFY(!tools->panel()->document());
        QCOMPARE(qobject_cast<QStackedWidget*>(tools->dock()->widget())->currentWidget(), panel);
        cAlgDocument* program = panel->document();
        program->commitPendingEdit();
        const int steps = program->undoStack()->count();

        panel->addCaseAction()->trigger();
        QTableWidget* table = panel->table();
        table->item(0, cDeviceTestsPanel::TimeColumn)->setText(QStringLiteral("0,5"));
        table->item(0, cDeviceTestsPanel::InputsColumn)->setText(QStringLiteral("UART @ 0 = Hi; b0 = 1 @ 0.02"));
        table->item(0, cDeviceTestsPanel::UartColumn)->setText(QStringLiteral("got H\\ngot i"));
        table->item(0, cDeviceTestsPanel::PinsColumn)->setText(QStringLiteral("B0 = 1 @ 0.05"));
        QCOMPARE(program->undoStack()->count(), steps + 5);
        const DeviceTestCase typed = program->deviceTestCases().value(0);
        QCOMPARE(typed.seconds, 0.5);
        QCOMPARE(typed.uartInputs, (QVector<DeviceTestCase::UartText>{{0, QStringLiteral("Hi")}}));
        QCOMPARE(typed.pinInputs, (QVector<DeviceTestCase::PinLevel>{{"B0", 1, 0.02}}));
        QCOMPARE(typed.expectedLines, (QStringList{"got H", "got i"}));

        // A cell that does not read changes nothing and stays as typed, with the reason.
        table->item(0, cDeviceTestsPanel::PinsColumn)->setText(QStringLiteral("B0 = 2 @ 0.05"));
        QCOMPARE(program->deviceTestCases().value(0), typed);
        QCOMPARE(table->item(0, cDeviceTestsPanel::PinsColumn)->text(), QStringLiteral("B0 = 2 @ 0.05"));
        QLabel* problem = panel->findChild<QLabel*>(QStringLiteral("deviceTestsProblem"));
        QVERIFY(!problem->isHidden() && problem->text().contains(QStringLiteral("«B0 = 2 @ 0.05»")));
        table->item(0, cDeviceTestsPanel::PinsColumn)->setText(QStringLiteral("B0 = 1 @ 0.75"));
        QVERIFY(problem->text().contains(QStringLiteral("позже конца теста")));
        QCOMPARE(program->undoStack()->count(), steps + 5);
        table->item(0, cDeviceTestsPanel::PinsColumn)->setText(QStringLiteral("B0 = 1 @ 0.05"));
        QVERIFY(problem->isHidden());

        // The window goes on while the case builds and runs.
        tools->runItemAction()->trigger();
        QVERIFY(tools->isRunning());
        QVERIFY(!tools->runItemAction()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!tools->isRunning(), runTimeout);
        QCOMPARE(verdict(panel, 0), QStringLiteral("Прошёл"));
        QVERIFY2(table->item(0, cDeviceTestsPanel::ActualColumn)->text().contains(QStringLiteral("got H\\ngot i")),
                 qPrintable(table->item(0, cDeviceTestsPanel::ActualColumn)->text()));
        cProjectDelegate* delegate = window->projectTreeDelegate();
        QVERIFY(!delegate->itemMark(program->id()).color.isValid());
        // The chip's run reaches no element that coverage counts: no figure rather than a made-up one.
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("coverageLabel"))->text().isEmpty());

        // A duplicate expecting another line and level: red, with both said and what the pin had.
        table->setCurrentCell(0, 0);
        panel->duplicateCaseAction()->trigger();
        table->item(1, cDeviceTestsPanel::UartColumn)->setText(QStringLiteral("got X"));
        table->item(1, cDeviceTestsPanel::PinsColumn)->setText(QStringLiteral("B0 = 0 @ 0.05"));
        QVERIFY(ran(tools, tools->runItemAction()));
        QCOMPARE(verdict(panel, 0), QStringLiteral("Прошёл"));
        QCOMPARE(verdict(panel, 1), QStringLiteral("Не прошёл: в выводе UART нет строки «got X» (и ещё 1)"));
        QCOMPARE(table->item(1, cDeviceTestsPanel::VerdictColumn)->toolTip(),
                 QStringLiteral("в выводе UART нет строки «got X»\nB0 в 0.05 с: ожидался 0, был 1"));
        QVERIFY(table->item(1, cDeviceTestsPanel::ActualColumn)->text().startsWith(QStringLiteral("B0 = 1 @ 0.05")));
        QVERIFY(table->item(1, 0)->background().color() != table->item(0, 0)->background().color());
        QVERIFY(delegate->itemMark(program->id()).color.isValid());

        // Undo takes the last cell back; the results were those of other cases.
        program->undoStack()->undo();
        QCOMPARE(program->deviceTestCases().value(1).expectedPins.value(0).level, 1);
        QVERIFY(verdict(panel, 1).isEmpty());
    }

    // Without the simulator every case of the program says so, with the packages to install.
    void missingSimulatorIsSaid()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1200, 800));
        QVERIFY(window && window->openProjectFile(savedEcho()));
        window->showElement(QStringLiteral("PROGRAM__1"), QPersistentModelIndex());
        TestTools* tools = window->testTools();
        cDeviceTestsPanel* panel = tools->devicePanel();
        QVERIFY(panel->document());
        DeviceTestCase c;
        c.name = QStringLiteral("эхо");
        c.expectedLines = QStringList{QStringLiteral("level 0")};
        panel->document()->setDeviceTestCases({c, c}, QStringLiteral("Тесты"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/usr/bin:/bin");
        const bool finished = ran(tools, tools->runItemAction());
        qputenv("PATH", path);
        QVERIFY(finished);
        for (int row = 0; row < 2; ++row)
            QVERIFY2(verdict(panel, row).startsWith(QStringLiteral("Не прошёл: "))
                         && verdict(panel, row).contains(QStringLiteral("simavr libsimavr-dev libelf-dev")),
                     qPrintable(verdict(panel, row)));
        QVERIFY(tools->runItemAction()->isEnabled());
    }

    // The example: its functions' and its program's cases in one run, all green.
    void runAllRunsBothKinds()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(1200, 800));
        QVERIFY(window && window->openProjectFile(QStringLiteral("examples/traffic_light.xml")));
        TestTools* tools = window->testTools();
        QVERIFY(ran(tools, tools->runAllAction()));
        window->showElement(QStringLiteral("PROGRAM__1"), QPersistentModelIndex());
        QCOMPARE(tools->devicePanel()->table()->rowCount(), 1);
        QCOMPARE(verdict(tools->devicePanel(), 0), QStringLiteral("Прошёл"));
        const QString summary = tools->devicePanel()->findChild<QLabel*>(QStringLiteral("deviceTestsSummary"))->text();
        QVERIFY2(summary.contains(QStringLiteral("все 4 прошли")), qPrintable(summary));
        window->showElement(QStringLiteral("FUNCTION__2"), QPersistentModelIndex());
        QCOMPARE(tools->panel()->table()->rowCount(), 2);
        QCOMPARE(tools->panel()->table()->item(0, cTestsPanel::VerdictColumn)->text(), QStringLiteral("Прошёл"));
    }
};

QTEST_MAIN(tst_DeviceTestsDock)
#include "tst_devicetestsdock.moc"
