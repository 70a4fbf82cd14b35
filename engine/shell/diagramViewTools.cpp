/*
 * Adds picture export, printing, an overview dock and zoom entries to the window's menus, all
 * working on the diagram of the current editor page. currentView() looks that diagram up anew for
 * each command, so no view is remembered between commands. follow() runs when the page or the
 * dock's visibility changes; it enables the actions only when there is a diagram and points the
 * overview at it. Export goes from the file dialog in askAndExport() to the writing in exportTo(),
 * which also reports the result.
 */
#include "diagramViewTools.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "vpl_view/cAlgViewOverview.h"
#include "vpl_view/diagramPicture.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItem>
#include <QStatusBar>

DiagramViewTools::DiagramViewTools(QMainWindow* window, QStackedWidget* editors, QMenu* viewMenu, QMenu* fileMenu)
    : QObject(window)
    , editors(editors)
    , window(window)
{
    // After the saving entries, before the separator of "Выход".
    exportPicture = new QAction(tr("Экспорт изображения…"), this);
    connect(exportPicture, &QAction::triggered, this, &DiagramViewTools::askAndExport);
    QAction* before = nullptr;
    // No break here: the last separator wins, and without one null appends the entries. Export and
    // print both go before the same action, so they keep the order in which they are inserted.
    for (QAction* action : fileMenu->actions())
        if (action->isSeparator())
            before = action;
    fileMenu->insertAction(before, exportPicture);
    print = new QAction(tr("Печать…"), this);
    // Some platforms bind no key to printing; Ctrl+P is used there.
    print->setShortcuts(QKeySequence::keyBindings(QKeySequence::Print).isEmpty()
                            ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_P)}
                            : QKeySequence::keyBindings(QKeySequence::Print));
    connect(print, &QAction::triggered, this, &DiagramViewTools::preview);
    fileMenu->insertAction(before, print);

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
    // The sample view only lends its action names and keys and is gone when the constructor ends,
    // so its actions must not be kept or connected.
    const QList<QAction*> viewActions = sample.viewActions();
    for (int i = 0; i < viewActions.size(); ++i) {
        const QKeySequence key = viewActions.at(i)->shortcut();
        const QString text = key.isEmpty() ? viewActions.at(i)->text()
                                           : viewActions.at(i)->text() + QLatin1Char('\t')
                                                 + key.toString(QKeySequence::NativeText);
        // The entry remembers a position, not an action, and triggers the action at that position
        // in whichever view is current. This relies on views listing their actions in the same
        // order; the size check covers a shorter list.
        QAction* action = viewMenu->addAction(text, this, [this, i] {
            if (vpl::cAlgView* view = currentView())
                if (i < view->viewActions().size())
                    view->viewActions().at(i)->trigger();
        });
        zoomActions << action;
        // The overview shows the same diagram: its keys zoom it from there too.
        for (const QKeySequence& key : viewActions.at(i)->shortcuts()) {
            auto* shortcut = new QShortcut(key, dock);
            // Works only while the focus is inside the dock, so it does not compete with the
            // diagram's own keys.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
        }
    }

    // A hidden overview would still lay out the whole diagram after every edit: it lets go.
    connect(dock, &QDockWidget::visibilityChanged, this, &DiagramViewTools::follow);
    connect(editors, &QStackedWidget::currentChanged, this, &DiagramViewTools::follow);
    // The signals above tell only of later changes; this call sets the first state.
    follow();
}

vpl::cAlgView* DiagramViewTools::currentView() const
{
    QWidget* page = editors->currentWidget();
    auto* editor = qobject_cast<cAlgEditor*>(page);
    // The page may be the diagram editor itself or a container with one somewhere inside. With no
    // page, or none inside, the result is null.
    if (!editor && page)
        editor = page->findChild<cAlgEditor*>();
    return editor ? editor->algorithmView() : nullptr;
}

void DiagramViewTools::follow()
{
    vpl::cAlgView* view = currentView();
    for (QAction* action : qAsConst(zoomActions))
        action->setEnabled(view);
    exportPicture->setEnabled(view);
    print->setEnabled(view);
    // The actions depend on the diagram alone, the overview also on its dock: a hidden dock
    // watches nothing.
    vpl::cAlgView* watched = dock->isVisible() ? view : nullptr;
    if (overview->watchedView() != watched)
        overview->setWatchedView(watched);
}

QString DiagramViewTools::exportFolder() const
{
    // The last folder may have been deleted or unmounted since, so it is checked each time. If
    // folderSource is not set either, the result is empty and QDir takes it as the current
    // directory.
    if (!lastExportFolder.isEmpty() && QFileInfo(lastExportFolder).isDir())
        return lastExportFolder;
    return folderSource ? folderSource() : QString();
}

// The diagram's name as a file name on any system the picture may be copied to.
QString DiagramViewTools::pictureFileName(const QString& diagramName)
{
    QString name;
    // Control characters and those that Windows forbids become underscores, then the dots at the
    // end go: " A/B: x.." gives "A_B_ x.png". A name of dots alone ends up empty and gets the
    // default one.
    for (const QChar c : diagramName.trimmed())
        name += c.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(c) ? QLatin1Char('_') : c;
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return (name.isEmpty() ? tr("диаграмма") : name) + QStringLiteral(".png");
}

void DiagramViewTools::askAndExport()
{
    vpl::cAlgView* view = currentView();
    if (!view)
        return;
    const QString png = tr("Изображение PNG (*.png)");
    const QString svg = tr("Рисунок SVG (*.svg)");
    const QString pdf = tr("Документ PDF (*.pdf)");
    // Goes in as the filter selected at first, matching the proposed .png name, and comes back as
    // the one the user chose.
    QString filter = png;
    // The diagram takes its name from the model's first item; without one the name is empty and
    // pictureFileName() supplies the default.
    QStandardItem* entry = view->algModel() ? view->algModel()->item(0, 0) : nullptr;
    const QString proposed = QDir(exportFolder()).filePath(pictureFileName(entry ? entry->text() : QString()));
    QString fileName = QFileDialog::getSaveFileName(window, tr("Экспорт изображения"), proposed,
                                                    QStringList{png, svg, pdf}.join(QStringLiteral(";;")), &filter);
    if (fileName.isEmpty())
        return;
    lastExportFolder = QFileInfo(fileName).absolutePath();
    // The suffix decides the kind of picture, so the filter counts only when none was typed:
    // "plan" with the SVG filter becomes "plan.svg", but "plan.pdf" stays a PDF whatever the
    // filter.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += filter == svg ? QStringLiteral(".svg") : filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    exportTo(fileName);
}

bool DiagramViewTools::exportTo(const QString& fileName)
{
    vpl::cAlgView* view = currentView();
    QString message;
    QStandardItem* entry = view && view->algModel() ? view->algModel()->item(0, 0) : nullptr;
    if (writeDiagramPicture(view, fileName, entry ? entry->text() : QString(), &message)) {
        // Nothing else on screen changes: without this the user cannot tell it was written.
        window->statusBar()->showMessage(tr("Изображение сохранено: %1").arg(QDir::toNativeSeparators(fileName)), 5000);
        return true;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Экспорт изображения"), message, QMessageBox::Ok, window);
    // open() returns at once, so the caller gets its false while the message is still on screen;
    // the box deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

void DiagramViewTools::preview()
{
    // exec() below runs its own event loop, in which the view could be destroyed. The guarded
    // pointer then turns null and the paint handler draws nothing.
    QPointer<vpl::cAlgView> view = currentView();
    if (!view)
        return;
    // Declared before the dialog, which keeps a pointer to it, and so destroyed after it.
    QPrinter printer(QPrinter::HighResolution);
    QStandardItem* entry = view->algModel() ? view->algModel()->item(0, 0) : nullptr;
    printer.setDocName(entry ? entry->text() : QString());
    QPrintPreviewDialog dialog(&printer, window);
    dialog.setWindowTitle(tr("Печать"));
    // Emitted whenever the preview needs its pages again, such as after a change of paper or
    // orientation, so the handler draws the whole diagram each time.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [view](QPrinter* target) {
        if (view)
            printDiagram(view, target);
    });
    dialog.exec();
}
