#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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
// diagram of the editor shown, the "Обзор" dock, which follows that diagram, and "Экспорт
// изображения…" and "Печать…" of the "Файл" menu, which write and print it.
class DiagramViewTools : public QObject
{
    Q_OBJECT

public:
    DiagramViewTools(QMainWindow* window, QStackedWidget* editors, QMenu* viewMenu, QMenu* fileMenu);

    QDockWidget* overviewDock() const { return dock; }
    // The diagram view of the editor shown, or null.
    vpl::cAlgView* currentView() const;
    QAction* exportAction() const { return exportPicture; }
    QAction* printAction() const { return print; }
    // Writes the diagram shown into the file; a failure is shown to the user. False then.
    bool exportTo(const QString& fileName);
    // Where "Экспорт изображения…" proposes to write until the user picks a folder: the project's.
    void setFolderSource(std::function<QString()> source) { folderSource = std::move(source); }
    static QString pictureFileName(const QString& diagramName);

private:
    void follow();
    void askAndExport();
    void preview();
    QString exportFolder() const;

    QStackedWidget* editors;
    QDockWidget* dock;
    vpl::cAlgViewOverview* overview;
    QList<QAction*> zoomActions;
    QAction* exportPicture;
    QAction* print;
    QMainWindow* window;
    std::function<QString()> folderSource;
    QString lastExportFolder;
};
