/*
 * Builds the window's menus and search dock and carries out their commands on the tree item or
 * diagram that is current. Menus are found or created by title through menuFor, so buildMenuBar
 * lays out the bar and buildViewMenu later extends the same menus; buildFindPanel has to run
 * before buildViewMenu, which uses findDock. Tree commands take the row's first column, ask
 * cProjectModel whether the action is allowed, then hand over to currentProject or deleteItem. A
 * search fills the panel with hits, and a chosen hit travels back through showFoundElement to the
 * tree, the editor and the diagram view. Refusals and results are reported in the status bar.
 */
#include "cMainWindow.h"
#include "compare_view/compareActions.h"

#include "documents/cProject.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAddAction.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "editors/cEditor.h"
#include "cFindPanel.h"
#include "browser/cProjectDelegate.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "diagramViewTools.h"
#include "engineInstance.h"
#include "projectSearch.h"
#include "recentProjects.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>

// The menu bar and what only it reaches: recent files, rename and delete from the keyboard, search.

namespace {

// In milliseconds, as showMessage expects; 0 would leave a message standing until the next one
// replaces it.
const int statusTimeout = 5000;

// The platform's standard keys, or the usual ones where the platform names none.
void setKeys(QAction* action, QKeySequence::StandardKey key, const QKeySequence& usual)
{
    // Every binding the platform lists is installed, not just the first. The list can be empty, as
    // for Quit on Windows, and then the usual key is the only one.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    action->setShortcuts(keys.isEmpty() ? QList<QKeySequence>{usual} : keys);
}

// A free function has no tr() of the class, so the context is spelled out. Both buildMenuBar and
// menuFor take the title from here; if the two differed, menuFor would no longer recognise the
// help menu.
QString helpMenuTitle()
{
    return QCoreApplication::translate("cMainWindow", "Справка");
}

} // namespace

// The undo, redo, save and save-as actions must exist before this runs, since they are added to
// the menus or dereferenced here.
void cMainWindow::buildMenuBar()
{
    recentProjects = new RecentProjects;

    QMenu* file = menuFor(tr("Файл"));
    QAction* newAction = file->addAction(tr("Новый проект"), this, &cMainWindow::newProject);
    setKeys(newAction, QKeySequence::New, QKeySequence(Qt::CTRL + Qt::Key_N));
    QAction* openAction = file->addAction(tr("Открыть проект…"), this, &cMainWindow::openProject);
    setKeys(openAction, QKeySequence::Open, QKeySequence(Qt::CTRL + Qt::Key_O));
    recentMenu = file->addMenu(tr("Недавние проекты"));
    // Refilled at each opening, so changes to the list made since the last fill show up without
    // every caller having to refresh the menu.
    connect(recentMenu, &QMenu::aboutToShow, this, &cMainWindow::fillRecentMenu);
    fillRecentMenu();
    file->addSeparator();
    QAction* save = file->addAction(tr("Сохранить"), this, &cMainWindow::saveProject);
    setKeys(save, QKeySequence::Save, QKeySequence(Qt::CTRL + Qt::Key_S));
    QAction* saveAs = file->addAction(tr("Сохранить как…"), this, &cMainWindow::saveProjectAs);
    setKeys(saveAs, QKeySequence::SaveAs, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S));
    // Saving needs a project, as on the toolbar.
    for (QPair<QAction*, QAction*> pair : {qMakePair(save, saveAction), qMakePair(saveAs, saveAsAction)}) {
        // The signal only reports later changes, so the present state is copied first. After that
        // the link runs one way, from toolbar to menu, and ends when the menu's action is
        // destroyed.
        pair.first->setEnabled(pair.second->isEnabled());
        connect(pair.second, &QAction::changed, pair.first,
                [pair] { pair.first->setEnabled(pair.second->isEnabled()); });
    }
    closeAction = file->addAction(tr("Закрыть проект"), this, &cMainWindow::closeProject);
    closeAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_W));
    // No project is open yet; projectSetUp enables the action once the project has a type and
    // disables it again after closing.
    closeAction->setEnabled(false);
    file->addSeparator();
    // The project is passed as a function, so it is looked up when asked for and not fixed while
    // the menus are being built.
    new CompareActions(this, file, [this] { return currentProject; });
    file->addSeparator();
    QAction* quit = file->addAction(tr("Выход"), this, &QWidget::close);
    setKeys(quit, QKeySequence::Quit, QKeySequence(Qt::CTRL + Qt::Key_Q));
    // On macOS the role moves the entry to the application menu; elsewhere it stays in this one.
    // The same goes for the about entry below.
    quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = menuFor(tr("Правка"));
    edit->addAction(undoAct);
    edit->addAction(redoAct);
    edit->addSeparator();
    QAction* remove = edit->addAction(tr("Удалить"), this, &cMainWindow::deleteCurrentItem);
    setKeys(remove, QKeySequence::Delete, QKeySequence(Qt::Key_Delete));
    QAction* rename = edit->addAction(tr("Переименовать"), this, &cMainWindow::renameCurrentItem);
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    QAction* find = edit->addAction(tr("Найти…"), this, &cMainWindow::findInProject);
    setKeys(find, QKeySequence::Find, QKeySequence(Qt::CTRL + Qt::Key_F));
    QAction* next = edit->addAction(tr("Найти далее"), this, &cMainWindow::findNext);
    setKeys(next, QKeySequence::FindNext, QKeySequence(Qt::Key_F3));
    QAction* previous = edit->addAction(tr("Найти ранее"), this, &cMainWindow::findPrevious);
    setKeys(previous, QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT + Qt::Key_F3));

    QMenu* help = menuFor(helpMenuTitle());
    QAction* about = help->addAction(tr("О программе"), this, &cMainWindow::aboutProgram);
    about->setMenuRole(QAction::AboutRole);

    statusBar()->setObjectName(QStringLiteral("mainStatusBar"));
}

// Returns the menu with this title, creating it on first use. The title is compared as translated
// text without mnemonic marks, so "&File" matches "File", and callers must pass it through the
// same translation each time.
QMenu* cMainWindow::menuFor(const QString& title)
{
    // Stays null until the help menu exists, and insertMenu then appends. Later menus go in front
    // of it, which keeps help last even though the view menu is built afterwards.
    QAction* help = nullptr;
    for (QAction* action : menuBar()->actions()) {
        QMenu* menu = action->menu();
        if (!menu)
            continue;
        if (QString(menu->title()).remove(QLatin1Char('&')) == title)
            return menu;
        if (QString(menu->title()).remove(QLatin1Char('&')) == helpMenuTitle())
            help = action;
    }
    auto* menu = new QMenu(title, menuBar());
    menuBar()->insertMenu(help, menu);
    return menu;
}

// Rebuilds the submenu from the stored list: one entry for each file, then a separator and the
// clear command, which is disabled when the list is empty.
void cMainWindow::fillRecentMenu()
{
    recentMenu->clear();
    const QStringList files = recentProjects->files();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        // The first nine are reachable by their digit.
        const QString label = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file))
                                    : QDir::toNativeSeparators(file);
        // The path is captured by value, because the list may have changed by the time the entry
        // is chosen. Existence is checked before unsaved changes are mentioned, so a missing file
        // never leads to a pointless question about saving.
        recentMenu->addAction(label, this, [this, file] {
            if (!QFileInfo::exists(file)) {
                // The entry itself disappears at the next opening of the menu, when aboutToShow
                // fills it again.
                recentProjects->remove(file);
                statusBar()->showMessage(tr("Файл не найден: %1").arg(QDir::toNativeSeparators(file)),
                                         statusTimeout);
                return;
            }
            if (maySaveChanges(tr("Открыть проект")))
                openProjectFile(file);
        });
    }
    if (!files.isEmpty())
        recentMenu->addSeparator();
    QAction* clear = recentMenu->addAction(tr("Очистить список"), this, [this] {
        recentProjects->clear();
        fillRecentMenu();
    });
    clear->setEnabled(!files.isEmpty());
}

void cMainWindow::rememberProjectFile(const QString& fileName)
{
    recentProjects->add(fileName);
    fillRecentMenu();
}

void cMainWindow::renameCurrentItem()
{
    // The current cell may be in another column, while the name and the item's id belong to column
    // 0.
    const QModelIndex index = projectView->currentIndex().sibling(projectView->currentIndex().row(), 0);
    if (!cProjectModel::isRenamable(index)) {
        statusBar()->showMessage(tr("Этот элемент дерева нельзя переименовать"), statusTimeout);
        return;
    }
    // Items are not editable by a double press; the name cell opens for this one edit.
    QStandardItem* item = projectModel->itemFromIndex(index);
    // The view consults the flag only when it opens the cell editor, so it can be withdrawn
    // straight after edit() without closing that editor. Left on, it would let a double press
    // start a rename later.
    item->setEditable(true);
    projectView->setFocus();
    projectView->edit(index);
    item->setEditable(false);
    // The whole name is replaced by typing, as in a file manager.
    for (QLineEdit* line : projectView->viewport()->findChildren<QLineEdit*>()) {
        if (line->isVisible() && line->hasFocus())
            line->selectAll();
    }
}

// Applies a typed name after checking again that the item may be renamed. Outer spaces are
// dropped, so " Main " becomes "Main", and a name of spaces alone counts as empty and leaves the
// old one.
void cMainWindow::renameItem(const QModelIndex& index, const QString& typed)
{
    if (!cProjectModel::isRenamable(index))
        return;
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        statusBar()->showMessage(tr("Имя не может быть пустым; прежнее имя оставлено"), statusTimeout);
        return;
    }
    currentProject->renameItem(index, name);
    projectView->resizeTreeToConnents();
    statusBar()->showMessage(tr("Переименовано: %1").arg(name), statusTimeout);
}

void cMainWindow::deleteCurrentItem()
{
    // With a diagram in focus the key goes to the diagram itself; the menu entry does the same.
    if (auto* view = qobject_cast<vpl::cAlgView*>(QApplication::focusWidget())) {
        view->removeCurrentElement();
        return;
    }
    const QModelIndex index = projectView->currentIndex().sibling(projectView->currentIndex().row(), 0);
    if (!cProjectModel::isDeletable(index)) {
        statusBar()->showMessage(tr("Этот элемент дерева нельзя удалить"), statusTimeout);
        return;
    }
    // Read before the deletion, because the index no longer points to this item afterwards.
    const QString name = index.data(Qt::DisplayRole).toString();
    deleteItem(index);
    statusBar()->showMessage(tr("Удалено: %1").arg(name), statusTimeout);
}

// Follows the tree's current row. projectItemActivated creates the editor if needed and falls back
// to page 0 for items without one. The page is switched before currentItemChanged is emitted, so
// listeners already see the new page.
void cMainWindow::treeCurrentChanged(const QModelIndex& current)
{
    // The page shown always belongs to the highlighted item; sections have none.
    const QModelIndex name = current.sibling(current.row(), 0);
    if (!name.isValid()) {
        editorStack->setCurrentIndex(0);
        emit currentItemChanged(QString());
        return;
    }
    projectItemActivated(cProjectModel::itemId(name));
    emit currentItemChanged(cProjectModel::itemId(name));
}

// Empty when nothing is current, which matches what treeCurrentChanged emits for an invalid index.
QString cMainWindow::currentItemId() const
{
    const QModelIndex current = projectView->currentIndex();
    return current.isValid() ? cProjectModel::itemId(current.sibling(current.row(), 0)) : QString();
}

// The viewport is the widget that paints the rows and receives the mouse, unlike the frame around
// it. Null as long as the view does not exist.
QWidget* cMainWindow::projectTree() const
{
    return projectView ? projectView->viewport() : nullptr;
}

// Creates the search dock hidden; findInProject shows it. It can be closed but not moved or
// floated, and the object name is what QMainWindow uses to recognise it when saving and restoring
// its layout.
void cMainWindow::buildFindPanel()
{
    findPanel = new cFindPanel(this);
    findDock = new QDockWidget(tr("Поиск"), this);
    findDock->setObjectName(QStringLiteral("findDockWidget"));
    findDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    findDock->setFeatures(QDockWidget::DockWidgetClosable);
    findDock->setWidget(findPanel);
    addDockWidget(Qt::BottomDockWidgetArea, findDock);
    findDock->hide();
    connect(findPanel, &cFindPanel::searchRequested, this, [this](const QString& text) {
        // Given the open editors as well as the tree model. The hits are stored in the panel
        // first, since the count and the step below are taken from there.
        findPanel->setHits(searchProject(projectModel, editorRegistry, text));
        statusBar()->showMessage(tr("Найдено: %1").arg(findPanel->hits().size()), statusTimeout);
        if (!findPanel->hits().isEmpty())
            findPanel->step(1);
    });
    connect(findPanel, &cFindPanel::hitChosen, this,
            [this](const SearchHit& hit) { showFoundElement(hit.itemId, hit.element); });
}

namespace {

// After the branch of the current element, or at the end when nothing is current: through the
// diagram's own action, so that it is one step of the history like any other.
bool addBranchAfterCurrent(vpl::cAlgView* view)
{
    // Refuses without a diagram, for a model in another mode and for one with no first item. The
    // false result is what makes the menu entry explain itself in the status bar.
    vpl::cAlgModel* model = view ? view->algModel() : nullptr;
    if (!model || model->mode() != vpl::cAlgModel::Mode::Algorithm || !model->item(0, 0))
        return false;
    QStandardItem* item = model->itemFromIndex(view->currentIndex());
    // Climbs until the parent is an ENTRY or there is no parent. From an element inside a BRANCH
    // that sits under an ENTRY, the first step reaches the BRANCH and the loop stops there.
    while (item && item->parent() && item->parent()->type() != vpl::ENTRY)
        item = item->parent();
    // Covers a null item, when nothing is current, and a climb that ended on something other than
    // a branch, such as the ENTRY itself.
    if (!item || item->type() != vpl::BRANCH)
        item = model->item(0, 0);
    const QList<QAction*> actions = model->createActions(item->index());
    // Only the first add action is triggered, so one command adds one branch even if the model
    // offers several. The whole list is deleted here, used or not.
    bool added = false;
    for (QAction* action : actions) {
        if (!added && qobject_cast<vpl::cAddAction*>(action)) {
            action->trigger();
            added = true;
        }
    }
    qDeleteAll(actions);
    return added;
}

// Копировать, Вырезать, Вставить of the diagram shown: its own actions, as its context menu has
// them; the keys stay the view's (named after the tab).
void addClipboardEntries(QMenu* edit, DiagramViewTools* tools)
{
    // The order matters: index i picks the key, the text and the entry of clipboardActions alike,
    // so 0 is copy, 1 cut and 2 paste in all three.
    const QList<QKeySequence::StandardKey> keys{QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste};
    const QStringList texts{QCoreApplication::translate("cMainWindow", "Копировать"),
                            QCoreApplication::translate("cMainWindow", "Вырезать"),
                            QCoreApplication::translate("cMainWindow", "Вставить")};
    QList<QAction*> entries;
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = QKeySequence(keys.at(i)).toString(QKeySequence::NativeText);
        // Text after a tab is drawn in the shortcut column without registering a shortcut, so the
        // key does not compete with the view's own. The actions are fetched at the moment of the
        // click, for whichever diagram is then shown.
        entries << edit->addAction(texts.at(i) + QLatin1Char('\t') + key, tools, [tools, i] {
            vpl::cAlgView* view = tools->currentView();
            QObject holder;
            const QList<QAction*> actions = view ? view->clipboardActions(&holder) : QList<QAction*>();
            // The bounds check also covers the case of no current diagram, where the list is
            // empty. The enabled state is tested again because it may have changed since the menu
            // was opened.
            if (i < actions.size() && actions.at(i)->isEnabled())
                actions.at(i)->trigger();
        });
    }
    // Enabled states are brought up to date just before the menu appears; with no diagram shown,
    // all the entries are disabled.
    QObject::connect(edit, &QMenu::aboutToShow, tools, [tools, entries] {
        vpl::cAlgView* view = tools->currentView();
        QObject holder;
        const QList<QAction*> actions = view ? view->clipboardActions(&holder) : QList<QAction*>();
        for (int i = 0; i < entries.size(); ++i)
            entries.at(i)->setEnabled(i < actions.size() && actions.at(i)->isEnabled());
    });
}

} // namespace

// Runs after buildFindPanel and once projectDock exists, since both docks are dereferenced. It
// should also follow buildMenuBar, so that menuFor finds the file and edit menus instead of
// creating them in a different order.
void cMainWindow::buildViewMenu()
{
    // The docks' own show/hide actions, named as the panels are.
    QMenu* view = menuFor(tr("Вид"));
    // Not the dock's own toggle: that one takes the dock's title ("Проект", "Библиотека") and is
    // disabled for a dock without a close button.
    QAction* tree = view->addAction(tr("Дерево проекта"));
    tree->setCheckable(true);
    tree->setChecked(true);
    QDockWidget* dock = projectDock; // the window may be half gone when the dock last hides
    // The signal triggered comes from the user's choice and not from setChecked, so the update in
    // the opposite direction below cannot loop back into setVisible.
    connect(tree, &QAction::triggered, dock, &QDockWidget::setVisible);
    // visibilityChanged also reports false when the dock is merely covered by another tab, so the
    // mark follows isHidden(), which is true only for a dock that was really hidden.
    connect(dock, &QDockWidget::visibilityChanged, tree, [dock, tree] { tree->setChecked(!dock->isHidden()); });
    QAction* search = findDock->toggleViewAction();
    search->setText(tr("Результаты поиска"));
    view->addAction(search);
    auto* tools = new DiagramViewTools(this, editorStack, view, menuFor(tr("Файл")));
    tools->setFolderSource([this] { return projectFolder(); });
    QMenu* edit = menuFor(tr("Правка"));
    edit->addSeparator();
    addClipboardEntries(edit, tools);
    edit->addSeparator();
    edit->addAction(tr("Добавить ветвь алгоритма"), this, [this, tools] {
        if (!addBranchAfterCurrent(tools->currentView()))
            statusBar()->showMessage(tr("Ветвь добавляется в алгоритм: откройте функцию, метод или программу"), 5000);
    });
}

// A quarter of the window's height but at least 120: a height of 800 gives 200, and 400 gives 120
// rather than 100. A dock that is already visible keeps the height the user gave it.
void cMainWindow::findInProject()
{
    // A strip under the editor, not half of it.
    if (!findDock->isVisible())
        resizeDocks({findDock}, {qMax(120, height() / 4)}, Qt::Vertical);
    findDock->show();
    findDock->raise();
    findPanel->focusField();
}

// Without hits there is nothing to step through, so the key opens the search field instead;
// findPrevious does the same.
void cMainWindow::findNext()
{
    if (findPanel->hits().isEmpty()) {
        findInProject();
        return;
    }
    findPanel->step(1);
}

void cMainWindow::findPrevious()
{
    if (findPanel->hits().isEmpty()) {
        findInProject();
        return;
    }
    findPanel->step(-1);
}

// Goes from a hit to its place. The item is looked up by id because it may have been deleted since
// the search; the persistent index turns invalid if its row or model is gone, and then only the
// tree item is selected.
void cMainWindow::showFoundElement(const QString& id, const QPersistentModelIndex& element)
{
    const QModelIndex item = projectModel->indexById(id);
    if (!item.isValid()) {
        statusBar()->showMessage(tr("Элемент больше не существует"), statusTimeout);
        return;
    }
    for (QModelIndex up = item.parent(); up.isValid(); up = up.parent())
        projectView->expand(up);
    projectView->setCurrentIndex(item);
    projectView->scrollTo(item);
    // Only looks the editor up and never creates one; an item without a registered editor is left
    // selected in the tree.
    cEditor* editor = editorRegistry.value(id);
    if (!editor || !element.isValid())
        return;
    // The element lives in one of the editor's diagrams; that view makes it current.
    for (vpl::cAlgView* view : editor->findChildren<vpl::cAlgView*>()) {
        // An editor may hold several diagrams, and an index has meaning only in the view of its
        // own model.
        if (view->model() != element.model())
            continue;
        // Variables live in the sliding panel: open it so that the found one is seen.
        auto* alg = qobject_cast<cAlgEditor*>(editor);
        if (alg && element.model() == alg->parametersModel()
            && alg->isPropertyContainerCollapsed())
            alg->setPropertyContainerCollapsed(false);
        view->setCurrentIndex(element);
        view->scrollTo(element);
        // With the focus here, deleteCurrentItem acts on the found element and not on the tree
        // item.
        view->setFocus();
        break;
    }
}
