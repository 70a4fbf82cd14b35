// Renders a two-platform project tree in a dock and the new project dialog to PNG files,
// with the engine's style sheets, for looking at them. Run from the repository root:
//   browser_screenshots tree.png dialog.png
#include "browser/cNewProjectDialog.h"
#include "browser/cProjectDelegate.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "project/platformCatalogue.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QRadioButton>
#include <QTextEdit>

// A file that cannot be opened gives an empty string, so a missing sheet leaves the widgets
// unstyled and does not stop the run.
static QString sheet(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        qCritical("usage: browser_screenshots tree.png dialog.png");
        return 1;
    }
    // Both sheets become one string. Where two rules weigh the same, the later one wins, so the
    // rules of qt.css come out on top.
    app.setStyleSheet(sheet(":/project/project.css") + sheet(":/css/qt.css"));

    QMainWindow window;
    auto* dock = new QDockWidget(QObject::tr("Проект"), &window);
    dock->setObjectName("projectDockWidget");
    auto* model = new cProjectModel(&window);
    auto* view = new cProjectView(dock);
    auto* delegate = new cProjectDelegate(&window);
    view->setModel(model);
    view->setItemDelegate(delegate);
    QObject::connect(delegate, &cProjectDelegate::addClassRequest, model, &cProjectModel::addClass);
    QObject::connect(delegate, &cProjectDelegate::addFunctionRequest, model, &cProjectModel::addFunction);
    QObject::connect(delegate, &cProjectDelegate::addClassMethodRequest, model, &cProjectModel::addClassMethod);
    QObject::connect(model, &cProjectModel::itemAdded, view, &cProjectView::itemAdded);
    dock->setWidget(view);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.setCentralWidget(new QTextEdit(&window));
    window.resize(900, 1000);

    const QStringList names = platformNames();
    model->createProject(QObject::tr("Новый проект"), names.mid(0, 2));
    // child() returns null for a row that does not exist. With fewer than two platform names, one
    // of these is null and the block below is skipped, so the picture shows the tree as
    // createProject left it.
    QStandardItem* first = model->root()->child(0);
    QStandardItem* second = model->root()->child(1);
    if (first && second) {
        model->addFunction(model->findItemByKind(FUNCTIONS, second)->index());
        model->addClass(model->findItemByKind(CLASSES, first)->index());
        // Has to follow addClass: the class whose methods section is looked up here is the one
        // just added.
        model->addClassMethod(model->findItemByKind(CLASS_METHODS, model->findItemByKind(CLASS))->index());
        // Start from a closed tree and open only chosen branches. An item is visible only when
        // every ancestor is expanded, so each path is opened from the root down.
        view->collapseAll();
        view->expand(model->root()->index());
        view->expand(first->index());
        view->expand(model->findItemByKind(GLOBAL_VARS, first)->index());
        view->expand(model->findItemByKind(GLOBAL_VARS_PLATFORM, first)->index());
        view->expand(model->findItemByKind(CLASSES, first)->index());
        view->expand(model->findItemByKind(CLASS, first)->index());
        view->expand(model->findItemByKind(CLASS_METHODS, first)->index());
        view->expand(second->index());
        view->expand(model->findItemByKind(FUNCTIONS, second)->index());
    }
    view->resizeTreeToConnents();
    window.show();
    window.resizeDocks({dock}, {420}, Qt::Horizontal);
    // The event loop is never started here, so the pending show, resize and layout events are
    // handled by hand before the window is grabbed.
    app.processEvents();
    window.grab().save(QString::fromLocal8Bit(argv[1]));

    // Declared after the window, so it is destroyed first and takes itself off the window's list
    // of children before the window deletes them.
    cNewProjectDialog dialog(&window);
    dialog.show();
    // Ticks the second platform, so the picture shows both states of a row; without a second row
    // nothing is ticked.
    if (auto* list = dialog.findChild<QListWidget*>(); list && list->count() > 1)
        list->item(1)->setCheckState(Qt::Checked);
    app.processEvents();
    dialog.grab().save(QString::fromLocal8Bit(argv[2]));
    return 0;
}
