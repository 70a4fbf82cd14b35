/*
 * Builds the main window around a cProject, restores its saved layout, and takes it all down again
 * in a fixed order. The constructor creates the project, the undo group and the recovery store
 * first, because the tree, docks, checks and run tools built after them work through those
 * members. Saved settings are applied once the docks exist, and the window's main connections to
 * the project's signals come after that. The undo stacks of the tree and of the documents share
 * one group, whose active stack is switched by focus and by additions to the tree. While the
 * window lives a timer calls autosave; a confirmed close discards the recovery data, and the
 * destructor writes the settings before anything is deleted.
 */
#include "cMainWindow.h"
#include "dockWidthKeeper.h"

#include "cAboutDialog.h"
#include "cCodeViewer.h"
#include "chipDebugTools.h"
#include "deviceRunTools.h"
#include "engineInstance.h"
#include "qtTranslations.h"
#include "recentProjects.h"
#include "russianFileDates.h"
#include "styleSheets.h"
#include "browser/cProjectDelegate.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "projectfile/cRecoveryStore.h"
#include "runTools.h"
#include "testTools.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QtDebug>

// Contact rows of the about dialog are deployment settings (see engine/shell/CMakeLists.txt).
#ifndef TARVIK_CONTACT_PHONE1
#define TARVIK_CONTACT_PHONE1 "+0 000 000-00-00"
// Both defaults sit behind one check, so a build that sets the phone must set its _LINK form too:
// buildAboutDialog pastes both into one string literal.
#define TARVIK_CONTACT_PHONE1_LINK "+00000000000"
#endif
#ifndef TARVIK_CONTACT_PHONE2
#define TARVIK_CONTACT_PHONE2 "+0 000 000-00-01"
#define TARVIK_CONTACT_PHONE2_LINK "+00000000001"
#endif
#ifndef TARVIK_CONTACT_EMAIL
#define TARVIK_CONTACT_EMAIL "support@example.com"
#endif

// The order of the build calls matters, since each step uses members set by earlier ones.
// buildProjectDock puts the view made by buildProjectTree into the dock, buildCheck looks for
// findDock and the toolbar, and the run tools find the toolbar by its object name.
cMainWindow::cMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    installQtTranslations();
    RussianFileDates::useInFileDialogs();
    const QString productTitle = tr("Среда разработки \"Тарвик\"");
    const QString version = QStringLiteral("1.0");
    // Qt replaces "[*]" with the modified mark while setWindowModified is on and hides it
    // otherwise. projectFileNameChanged starts from this string, so the placeholder must stay in
    // it.
    baseTitle = QStringLiteral("[*] %1 %2").arg(productTitle, version);
    setWindowTitle(baseTitle);

    {
        QSettings settings;
        // Set before the project is created: QUndoStack accepts a limit only while it is empty.
        // Without a stored value the limit is 200 steps.
        cProject::setUndoLimit(settings.value(QStringLiteral("Editor/UndoLimit"), 200).toInt());
    }
    currentProject = new cProject(this);
    undoStacks = new QUndoGroup(this);
    recovery = new cRecoveryStore(this);
    buildOpenFile();

    editorStack = new QStackedWidget(this);
    // The blank widget becomes page 0, which the stack shows until another page is made current.
    editorStack->addWidget(new QWidget(this));
    setCentralWidget(editorStack);

    buildToolBar();
    buildMenuBar();
    buildProjectTree();

    buildProjectDock();

    codeViewer = new cCodeViewer(editorStack);
    codeViewer->setWindowTitle(tr("Исходный код"));
    codeViewer->hide();
    codeText = new QPlainTextEdit;
    codeText->setStyleSheet(QStringLiteral("font-family: monospace;"));
    codeText->setReadOnly(true);
    codeViewer->setCentralWidget(codeText);

    buildAboutDialog(productTitle, version);
    buildFindPanel();
    buildViewMenu();
    buildCheck();
    // These tools come after buildCheck, which finds the place for its button by counting from the
    // end of the same toolbar. Among them runControl is first because TestTools and ChipDebugTools
    // receive it, and deviceRun must exist before ChipDebugTools.
    runControl = new RunTools(this, editorStack, findChild<QToolBar*>(QStringLiteral("MainToolBar")));
    testControl = new TestTools(this, editorStack, runControl);
    auto* deviceRun = new DeviceRunTools(this, findChild<QToolBar*>(QStringLiteral("MainToolBar")));
    runControl->setChipDebugTools(new ChipDebugTools(this, runControl, deviceRun, findChild<QToolBar*>(QStringLiteral("MainToolBar"))));

    qApp->setStyleSheet(readStyleSheets(applicationStyleSheetPaths()));

    // restoreState places only docks and toolbars that already exist, and the stored dock width
    // goes to m_projectDockWidth, so this waits for the build steps above.
    readSettings();

    connect(currentProject, &cProject::aboutToSetUp, this, &cMainWindow::dropEditors);
    connect(currentProject, &cProject::projectSetUp, this, &cMainWindow::projectSetUp);
    connect(currentProject, &cProject::modifiedChanged, this, &QWidget::setWindowModified);
    connect(currentProject, &cProject::itemsRemoved, this, &cMainWindow::itemsLeftTree);
    connect(currentProject, &cProject::documentCreated, this,
            [this](cItemDocument* document) { addStack(document->undoStack()); });
    // Items that return to the tree bring their documents' undo stacks back into the group. An ID
    // without a document has no stack to add and is skipped.
    connect(currentProject, &cProject::itemsReturned, this, [this](const QStringList& ids) {
        for (const QString& id : ids) {
            if (cItemDocument* document = currentProject->document(id))
                addStack(document->undoStack());
        }
        projectView->resizeTreeToConnents();
    });
    addStack(currentProject->treeStack());
    // Undo and redo act on the tree's history until focus or an edit makes another stack active.
    undoStacks->setActiveStack(currentProject->treeStack());
    // The connection is kept because the destructor has to cut it: qApp outlives the window and
    // goes on reporting focus changes while the widgets are deleted.
    focusFollower = connect(qApp, &QApplication::focusChanged, this,
                            [this](QWidget*, QWidget* now) { followFocus(now); });

    startAutosave();
}

void cMainWindow::startAutosave()
{
    autosaveTimer = new QTimer(this);
    const int seconds = QSettings().value(QStringLiteral("Editor/AutosaveSeconds"), 60).toInt();
    // Stored in seconds, run in milliseconds: 60 gives 60000. A stored 0, a negative number or
    // text that is no number ends up as 1 second, since an interval of 0 would fire on every pass
    // of the event loop.
    autosaveTimer->setInterval(qMax(1, seconds) * 1000);
    connect(autosaveTimer, &QTimer::timeout, this, &cMainWindow::autosave);
    autosaveTimer->start();
}

cMainWindow::~cMainWindow()
{
    // Focus moves while the widgets go; nothing here may follow it any more.
    disconnect(focusFollower);
    // A name still being typed in the tree is committed while the view dies: not to this window.
    disconnect(projectDelegate, nullptr, this, nullptr);
    // Needs the docks and the width keeper alive, so it runs before anything is deleted.
    writeSettings();
    // The editors are views of the project's documents; they go first.
    dropEditors();
    // The window is the project's parent and would delete it anyway, but only after this body.
    // Deleting it here fixes the moment, after the editors, and also takes it off the parent's
    // list, so it is not deleted twice.
    delete currentProject;
    currentProject = nullptr;
    delete recentProjects;
}

// The spacer and the about button must stay the last two entries when this returns: buildCheck
// inserts its action in front of the second to last.
void cMainWindow::buildToolBar()
{
    QToolBar* toolBar = new QToolBar(this);
    // The name is a key twice over: the constructor and buildCheck look the toolbar up by it, and
    // saveState and restoreState match the toolbar by it. Changing it loses the stored position.
    toolBar->setObjectName(QStringLiteral("MainToolBar"));
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolBar);

    QAction* newAction = toolBar->addAction(QIcon(QStringLiteral(":/icon/new.ico")), tr("Новый проект"));
    connect(newAction, &QAction::triggered, this, &cMainWindow::newProject);
    toolBar->addSeparator();
    QAction* openAction = toolBar->addAction(QIcon(QStringLiteral(":/icon/open.ico")), tr("Открыть проект"));
    connect(openAction, &QAction::triggered, this, &cMainWindow::openProject);
    saveAction = toolBar->addAction(QIcon(QStringLiteral(":/icon/save.ico")), tr("Сохранить проект"));
    connect(saveAction, &QAction::triggered, this, &cMainWindow::saveProject);
    // At this point no project has been set up, so there is nothing to save; the same holds for
    // "save as" below.
    saveAction->setEnabled(false);
    saveAsAction = toolBar->addAction(QIcon(QStringLiteral(":/icon/save-as.ico")), tr("Сохранить проект как..."));
    connect(saveAsAction, &QAction::triggered, this, &cMainWindow::saveProjectAs);
    saveAsAction->setEnabled(false);
    buildUndoActions(toolBar);
    toolBar->addSeparator();

    // Pushes the about button to the far end.
    QWidget* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    toolBar->addWidget(spacer);

    QAction* aboutAction = toolBar->addAction(QIcon(QStringLiteral(":/icon/help.ico")), tr("О программе"));
    connect(aboutAction, &QAction::triggered, this, &cMainWindow::aboutProgram);
}

void cMainWindow::buildProjectDock()
{
    projectDock = new QDockWidget(this);
    // With only this feature the dock can float but has no close button, so the tree cannot be
    // closed by it.
    projectDock->setFeatures(QDockWidget::DockWidgetFloatable);
    projectDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    projectDock->setObjectName(QStringLiteral("projectDockWidget"));
    projectDock->setWindowTitle(QString());
    addDockWidget(Qt::LeftDockWidgetArea, projectDock);
    projectDock->setWidget(projectView);
    // The keeper asks for the needed width through the callback, so it gets the tree's width as it
    // is at that moment.
    m_projectDockWidth = new DockWidthKeeper(this, projectDock, [this] { return treeWidthNeeded(); });
    // Rows shown, added or renamed may need more room; the dock is not made narrower under the user.
    const auto grow = [this] { m_projectDockWidth->growLater(); };
    connect(projectView, &QTreeView::expanded, this, grow);
    connect(projectModel, &QAbstractItemModel::rowsInserted, this, grow);
    connect(projectModel, &QAbstractItemModel::dataChanged, this, grow);
    // A scroll bar that comes (a lower dock took height) takes room from the names.
    connect(projectView->verticalScrollBar(), &QScrollBar::rangeChanged, this, grow);
}

void cMainWindow::buildProjectTree()
{
    projectModel = currentProject->model();
    projectView = new cProjectView(this);
    projectDelegate = new cProjectDelegate(this);
    projectView->setModel(projectModel);
    projectView->setItemDelegate(projectDelegate);

    // Adding to the tree is a step of the tree's history.
    using Kind = cProjectItem::Kind;
    // Makes one handler per kind: adds(Kind::CLASS) returns a function that calls addItem(CLASS,
    // section). The kind is captured by value because the outer call has returned long before the
    // signal comes. The tree's stack is made active first, so that an undo right after the
    // addition acts on the tree.
    const auto adds = [this](Kind kind) {
        return [this, kind](const QPersistentModelIndex& section) {
            undoStacks->setActiveStack(currentProject->treeStack());
            currentProject->addItem(kind, section);
        };
    };
    connect(projectDelegate, &cProjectDelegate::addClassRequest, this, adds(Kind::CLASS));
    connect(projectDelegate, &cProjectDelegate::addFunctionRequest, this, adds(Kind::FUNCTION));
    connect(projectDelegate, &cProjectDelegate::addGlobalVarRequest, this, adds(Kind::VARIABLE));
    connect(projectDelegate, &cProjectDelegate::addClassMethodRequest, this, adds(Kind::CLASS_METHOD));
    connect(projectDelegate, &cProjectDelegate::addClassInsertionRequest, this, adds(Kind::CLASS_INSERTION));
    connect(projectDelegate, &cProjectDelegate::addProgramRequest, this, adds(Kind::PROGRAM));
    connect(projectModel, &cProjectModel::itemAdded, projectView, &cProjectView::itemAdded);
    connect(projectView, &cProjectView::itemActivated, this, &cMainWindow::projectItemActivated);
    connect(projectView, &cProjectView::deleteItemRequest, this, &cMainWindow::deleteItem);
    connect(projectView, &cProjectView::generateItemRequest, this, &cMainWindow::generateItem);
    connect(projectDelegate, &cProjectDelegate::renameRequested, this, &cMainWindow::renameItem);
    // Must follow setModel above, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(projectView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &cMainWindow::treeCurrentChanged);
}

void cMainWindow::buildAboutDialog(const QString& productTitle, const QString& version)
{
    aboutDialog = new cAboutDialog(this);
    aboutDialog->setImage(QPixmap(QStringLiteral(":/image/morlen.png")));
    // The four values are put in by a single arg call, so a percent sign inside the title is not
    // taken for a placeholder. The contact macros are part of the pattern itself, so a percent
    // sign followed by a digit in them would be. The date and time are those of compiling this
    // source file.
    aboutDialog->setDescription(
        tr("<p><b>%1 %2</b></p>"
           "<p>Дата сборки: %3 %4</p>"
           "<p><u>Контактная информация:</u></p>"
           "<p><table>"
           "<tr><td>Тел:</td><td>&nbsp;<a href=\"tel:" TARVIK_CONTACT_PHONE1_LINK "\">" TARVIK_CONTACT_PHONE1
           "</a></td></tr>"
           "<tr><td>Тел:</td><td>&nbsp;<a href=\"tel:" TARVIK_CONTACT_PHONE2_LINK "\">" TARVIK_CONTACT_PHONE2
           "</a></td></tr>"
           "<tr><td>Почта:</td><td>&nbsp;<a href=\"mailto:" TARVIK_CONTACT_EMAIL "\">" TARVIK_CONTACT_EMAIL
           "</a></td></tr>"
           "</table></p>")
            .arg(productTitle, version, QStringLiteral(__DATE__), QStringLiteral(__TIME__)));
}

void cMainWindow::readSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    // The 0 is the layout version and must equal the one given to saveState in writeSettings, or
    // restoreState refuses the data. On a first run the value is empty and the layout from the
    // build steps stays.
    restoreState(settings.value(QStringLiteral("State")).toByteArray(), 0);
    setGeometry(settings.value(QStringLiteral("Geometry"), QRect(40, 40, 860, 650)).toRect());
    // 0 stands for no width chosen by the user; writeSettings removes the key in that case.
    m_projectDockWidth->setUserWidth(settings.value(QStringLiteral("ProjectDockWidth"), 0).toInt());
    if (settings.value(QStringLiteral("IsMaximized"), false).toBool())
        showMaximized();
    lastProjectDir = settings
                         .value(QStringLiteral("LastProjectDir"),
                                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                         .toString();
    settings.endGroup();
}

void cMainWindow::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("State"), saveState(0));
    settings.setValue(QStringLiteral("IsMaximized"), isMaximized());
    settings.setValue(QStringLiteral("Geometry"), geometry());
    // Only a width the user gave; otherwise the dock follows its names.
    if (m_projectDockWidth->userWidth() > 0)
        settings.setValue(QStringLiteral("ProjectDockWidth"), m_projectDockWidth->userWidth());
    else
        settings.remove(QStringLiteral("ProjectDockWidth"));
    settings.setValue(QStringLiteral("LastProjectDir"), lastProjectDir);
    settings.endGroup();
    settings.sync();
}

// Ignoring the event keeps the window open, and the recovery data with it. Discarding comes only
// after the question about unsaved changes is settled.
void cMainWindow::closeEvent(QCloseEvent* event)
{
    if (!maySaveChanges(tr("Выход"))) {
        event->ignore();
        return;
    }
    // A clean close leaves nothing to recover.
    recovery->discard();
    event->accept();
}

void cMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Offered once the window is up, so the question has a parent on screen.
    if (!recoveryOffered) {
        // A show event comes each time the window is shown again, so the flag is set before the
        // timer is started. The zero timeout lets this event finish first.
        recoveryOffered = true;
        QTimer::singleShot(0, this, &cMainWindow::offerRecovery);
    }
}

void cMainWindow::changesDetectedSlot()
{
    currentProject->markChanged();
}

void cMainWindow::noChangesDetectedSlot()
{
    currentProject->markSaved();
}

QStringList cMainWindow::hostPlatforms() const
{
    return currentProject->platforms();
}

// The title is rebuilt from baseTitle each time, so an earlier name or read-only note does not
// pile up. With "a.prj" opened read-only it ends in " - a.prj (только чтение)"; with an empty name
// the file part is left out.
void cMainWindow::projectFileNameChanged(QString fn)
{
    followProjectFile(fn);
    QString title = baseTitle;
    if (!fn.isEmpty())
        title += QStringLiteral(" - %1").arg(QDir::toNativeSeparators(fn));
    if (readOnlyOpen)
        title += tr(" (только чтение)");
    setWindowTitle(title);
}

void cMainWindow::aboutProgram()
{
    aboutDialog->exec();
}

