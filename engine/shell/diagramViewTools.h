#ifndef DIAGRAMVIEWTOOLS_H
#define DIAGRAMVIEWTOOLS_H

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QStackedWidget;

namespace vpl {
class cAlgView;
class cAlgViewOverview;
}

// The window's part of looking at diagrams: the zoom actions of the "Вид" menu, which act on the
// diagram of the editor shown, and the "Обзор" dock, which follows that diagram.
class DiagramViewTools : public QObject
{
    Q_OBJECT

public:
    DiagramViewTools(QMainWindow* window, QStackedWidget* editors, QMenu* viewMenu);

    QDockWidget* overviewDock() const { return dock; }
    // The diagram view of the editor shown, or null.
    vpl::cAlgView* currentView() const;

private:
    void follow();

    QStackedWidget* editors;
    QDockWidget* dock;
    vpl::cAlgViewOverview* overview;
    QList<QAction*> zoomActions;
};

#endif // DIAGRAMVIEWTOOLS_H
