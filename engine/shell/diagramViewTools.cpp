#include "diagramViewTools.h"

#include "cAlgEditor.h"
#include "cAlgView.h"
#include "cAlgViewOverview.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>

DiagramViewTools::DiagramViewTools(QMainWindow* window, QStackedWidget* editors, QMenu* viewMenu)
    : QObject(window)
    , editors(editors)
{
    dock = new QDockWidget(tr("Обзор"), window);
    dock->setObjectName(QStringLiteral("overviewDock"));
    overview = new vpl::cAlgViewOverview(dock);
    overview->setObjectName(QStringLiteral("diagramOverview"));
    dock->setWidget(overview);
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    QAction* toggle = dock->toggleViewAction();
    toggle->setText(tr("Обзор"));
    viewMenu->addAction(toggle);

    viewMenu->addSeparator();
    // Every view has its own zoom keys; these menu entries only name them (after the tab), so that
    // no key is claimed twice while a diagram has the focus.
    vpl::cAlgView sample;
    const QList<QAction*> viewActions = sample.viewActions();
    for (int i = 0; i < viewActions.size(); ++i) {
        const QKeySequence key = viewActions.at(i)->shortcut();
        const QString text = key.isEmpty() ? viewActions.at(i)->text()
                                           : viewActions.at(i)->text() + QLatin1Char('\t')
                                                 + key.toString(QKeySequence::NativeText);
        QAction* action = viewMenu->addAction(text, this, [this, i] {
            if (vpl::cAlgView* view = currentView())
                if (i < view->viewActions().size())
                    view->viewActions().at(i)->trigger();
        });
        zoomActions << action;
    }

    // A hidden overview would still lay out the whole diagram after every edit: it lets go.
    connect(dock, &QDockWidget::visibilityChanged, this, &DiagramViewTools::follow);
    connect(editors, &QStackedWidget::currentChanged, this, &DiagramViewTools::follow);
    follow();
}

vpl::cAlgView* DiagramViewTools::currentView() const
{
    QWidget* page = editors->currentWidget();
    auto* editor = qobject_cast<cAlgEditor*>(page);
    if (!editor && page)
        editor = page->findChild<cAlgEditor*>();
    return editor ? editor->algorithmView() : nullptr;
}

void DiagramViewTools::follow()
{
    vpl::cAlgView* view = currentView();
    for (QAction* action : qAsConst(zoomActions))
        action->setEnabled(view);
    vpl::cAlgView* watched = dock->isVisible() ? view : nullptr;
    if (overview->watchedView() != watched)
        overview->setWatchedView(watched);
}
