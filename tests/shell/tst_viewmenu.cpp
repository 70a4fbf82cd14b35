#include "projectDriver.h"
#include "shellFixture.h"

#include "cAlgEditor.h"
#include "cAlgView.h"
#include "cAlgViewOverview.h"
#include "cMainWindow.h"
#include "cProjectItem.h"
#include "cProjectModel.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QtTest>

using namespace driver;
using namespace fixture;

// The "Вид" menu: zoom of the diagram shown, and the overview dock following it.
class tst_viewmenu : public QObject
{
    Q_OBJECT

private:
    cMainWindow* window = nullptr;

    QAction* viewEntry(const QString& text)
    {
        for (QAction* action : window->menuFor(QStringLiteral("Вид"))->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
                return action;
        return nullptr;
    }
    cAlgEditor* showFunction(const QString& name)
    {
        QStandardItem* section = descendantOfKind(window->hostModel()->deviceItem(platformA), FUNCTIONS);
        QStandardItem* item = window->hostModel()->appendFunction(name, QString(), section);
        window->projectItemActivated(cProjectModel::itemId(item));
        return qobject_cast<cAlgEditor*>(editorOf(cProjectModel::itemId(item)));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        window = shownWindow(1100, 750);
        QVERIFY(window);
        window->setupProject(1, QStringLiteral("П"), {platformA});
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
    }
    void zoomActsOnTheDiagramShown();
    void overviewFollowsTheDiagramShown();
};

void tst_viewmenu::zoomActsOnTheDiagramShown()
{
    QAction* zoomIn = viewEntry(QStringLiteral("Увеличить"));
    QVERIFY(zoomIn);
    // Nothing to zoom before a diagram is shown.
    QVERIFY(!zoomIn->isEnabled());
    cAlgEditor* first = showFunction(QStringLiteral("f1"));
    cAlgEditor* second = showFunction(QStringLiteral("f2"));
    QVERIFY(first && second);
    QVERIFY(zoomIn->isEnabled());
    QAction* actual = viewEntry(QStringLiteral("Исходный размер"));
    QVERIFY(zoomIn && actual && viewEntry(QStringLiteral("Уменьшить")) && viewEntry(QStringLiteral("По размеру окна")));
    // The entry names the view's own key, which stays the only one bound.
    QVERIFY(zoomIn->shortcut().isEmpty());
    QVERIFY(zoomIn->text().contains(QLatin1Char('\t')));

    zoomIn->trigger();
    QVERIFY(second->algorithmView()->zoom() > 1.0);
    QCOMPARE(first->algorithmView()->zoom(), 1.0);
    window->projectItemActivated(first->id());
    zoomIn->trigger();
    zoomIn->trigger();
    QVERIFY(first->algorithmView()->zoom() > second->algorithmView()->zoom());
    actual->trigger();
    QCOMPARE(first->algorithmView()->zoom(), 1.0);
}

void tst_viewmenu::overviewFollowsTheDiagramShown()
{
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("overviewDock"));
    QVERIFY(dock);
    auto* overview = dock->findChild<vpl::cAlgViewOverview*>();
    QVERIFY(overview);
    QVERIFY(!dock->isVisible());
    cAlgEditor* first = showFunction(QStringLiteral("f1"));
    QCOMPARE(overview->watchedView(), nullptr);

    QAction* toggle = viewEntry(QStringLiteral("Обзор"));
    QVERIFY(toggle);
    toggle->trigger();
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(overview->watchedView(), first->algorithmView());
    cAlgEditor* second = showFunction(QStringLiteral("f2"));
    QCOMPARE(overview->watchedView(), second->algorithmView());
    QCOMPARE(overview->algModel(), second->algorithmModel());

    toggle->trigger();
    QTRY_VERIFY(!dock->isVisible());
    QCOMPARE(overview->watchedView(), nullptr);
}

QTEST_MAIN(tst_viewmenu)
#include "tst_viewmenu.moc"
