// Checking from the window: "Проверить" fills the "Проблемы" dock, a row opens its element, and
// the diagram marks faulty elements until they are edited.
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl/cAlgView.h"
#include "shell/cMainWindow.h"
#include "shell/cProblemsPanel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "check/cProjectCheck.h"
#include "documents/cProject.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace driver;
using namespace fixture;

namespace {

const QString linux = QStringLiteral("Linux (симуляция)");

enum Fault { BadAction, EmptyFork, EndlessBranch, Clean };

QVector<QPair<int, int>> pathOf(const QStandardItem* item)
{
    QVector<QPair<int, int>> path;
    for (; item; item = item->parent())
        path.prepend(qMakePair(item->row(), item->column()));
    return path;
}

vpl::cAlgView* diagramView(cAlgEditor* editor)
{
    for (vpl::cAlgView* view : editor->findChildren<vpl::cAlgView*>())
        if (view->model() == editor->algorithmModel())
            return view;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class tst_problems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
    }

    // "Собрать" needs the project's file: the images go beside it.
    void buildFromWindow()
    {
        std::unique_ptr<cMainWindow> window(shownWindow(900, 650));
        QVERIFY(window);
        window->setupProject(1, QStringLiteral("Сборка"), {linux});
        QStandardItem* programs = descendantOfKind(window->hostModel()->deviceItem(linux), PROGRAMS);
        QVERIFY(pressAdd(window.get(), programs));
        setBranchTarget(currentAlgEditor(window.get()), 0, QStringLiteral("Ветвь 2"));
        QAction* build = nullptr;
        for (QAction* action : window->menuFor(QStringLiteral("Сборка"))->actions())
            if (action->text() == QStringLiteral("Собрать"))
                build = action;
        QVERIFY(build && build->isEnabled());
        build->trigger();
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Сохраните проект: образы кладутся в папку рядом с его файлом"));
        QVERIFY(!window->projectCheck()->isRunning());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("сборка.xml"));
        QString reason;
        QVERIFY2(window->writeProject(file, &reason), qPrintable(reason));
        window->project()->setFileName(file);
        QSignalSpy finished(window->projectCheck(), &cProjectCheck::finished);
        build->trigger();
        QVERIFY(finished.wait(60000));
        QVERIFY2(window->statusBar()->currentMessage().startsWith(QStringLiteral("Собрано: Linux (симуляция): text ")),
                 qPrintable(window->statusBar()->currentMessage()));
        QVERIFY(QFileInfo(file + QStringLiteral(".build/Linux (симуляция)/firmware.elf")).size() > 0);
    }

    void dock_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("compiler error") << BadAction << true << "expected expression";
        QTest::newRow("empty fork") << EmptyFork << true << "Пустое условие развилки";
        QTest::newRow("endless branch") << EndlessBranch << false << "бесконечный цикл";
        QTest::newRow("clean") << Clean << false << QString();
    }

    void dock()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, error);
        QFETCH(QString, message);
        std::unique_ptr<cMainWindow> window(shownWindow(900, 650));
        QVERIFY(window);
        window->setupProject(1, QStringLiteral("Проверка"), {linux});
        QStandardItem* functions = descendantOfKind(window->hostModel()->deviceItem(linux), FUNCTIONS);
        QStandardItem* item = pressAdd(window.get(), functions);
        QVERIFY(item);
        const QString id = cProjectModel::itemId(item);
        cAlgEditor* editor = currentAlgEditor(window.get());
        QVERIFY(editor);
        QStandardItem* element = nullptr;
        if (fault != EndlessBranch)
            setBranchTarget(editor, 0, QStringLiteral("Ветвь 2"));
        switch (fault) {
        case BadAction:
            element = appendAction(editor, 0, QStringLiteral("Сломано"), QStringLiteral("int x = ;"));
            break;
        case EmptyFork:
            element = appendFork(editor, 0, QStringLiteral("Если"), QString());
            break;
        case EndlessBranch:
            element = editor->algorithmModel()->item(0, 0)->child(0, 0);
            break;
        case Clean:
            appendAction(editor, 0, QStringLiteral("Счёт"), QStringLiteral("int n = 1; (void)n;"));
            break;
        }
        // Another item in front: the row must bring the faulty one back.
        pressAdd(window.get(), functions);
        cAlgEditor* other = currentAlgEditor(window.get());
        QVERIFY(other && other != editor);
        rename(other, QStringLiteral("Другая"));
        setBranchTarget(other, 0, QStringLiteral("Ветвь 2"));

        QAction* check = nullptr;
        for (QAction* action : window->menuFor(QStringLiteral("Сборка"))->actions())
            if (action->text() == QStringLiteral("Проверить"))
                check = action;
        QVERIFY(check && check->isEnabled());
        QSignalSpy finished(window->projectCheck(), &cProjectCheck::finished);
        check->trigger();
        QVERIFY(!check->isEnabled()); // one check at a time
        QVERIFY(finished.wait(60000));
        QVERIFY(check->isEnabled());

        QTreeWidget* list = window->problemsPanel()->list();
        auto* dock = window->findChild<QDockWidget*>(QStringLiteral("problemsDockWidget"));
        if (fault == Clean) {
            QCOMPARE(list->topLevelItemCount(), 0);
            QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Проверка завершена: проблем нет"));
            return;
        }
        QVERIFY(dock->isVisible());
        QTreeWidgetItem* row = nullptr;
        const QList<CheckProblem> problems = window->problemsPanel()->problems();
        for (int i = 0; i < problems.size(); ++i)
            if (problems.at(i).itemId == id && problems.at(i).message.contains(message)
                && (problems.at(i).severity == CheckProblem::Error) == error)
                row = list->topLevelItem(i);
        QVERIFY(row);
        QCOMPARE(row->text(1), item->text());
        QCOMPARE(row->text(3).contains(message), true);
        QVERIFY(!row->icon(0).isNull());

        vpl::cAlgView* view = diagramView(editor);
        QVERIFY(view);
        int marked = 0;
        int onElement = 0;
        for (const CheckProblem& problem : problems) {
            marked += problem.itemId == id && !problem.elementPath.isEmpty() ? 1 : 0;
            onElement += problem.itemId == id && problem.elementPath == pathOf(element) ? 1 : 0;
        }
        QVERIFY(onElement > 0);
        QCOMPARE(view->problemMarkCount(), marked);
        list->scrollToItem(row);
        const QPoint at = list->visualItemRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(currentAlgEditor(window.get()), editor);
        QCOMPARE(view->currentIndex(), element->index());

        // An edit of the element takes its mark away.
        if (fault != EndlessBranch) {
            setExpression(editor, element, QStringLiteral("Исправлено"), QStringLiteral("1"));
            QCOMPARE(view->problemMarkCount(), marked - onElement);
        }
    }
};

QTEST_MAIN(tst_problems)
#include "tst_problems.moc"
