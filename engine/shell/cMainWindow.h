#pragma once

#include "project/cProjectModel.h"

#include <QHash>
#include <QMainWindow>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>

struct CheckProblem;
class cAboutDialog;
class cProblemsPanel;
class cProjectCheck;
class FlashTools;
class QProgressBar;
class QPushButton;
class cCodeViewer;
class cFindPanel;
class RecentProjects;
class cEditor;
class cProject;
class cOpenProjectFile;
class DockWidthKeeper;
class cRecoveryStore;
class RunTools;
class TestTools;
class cProjectDelegate;
class cProjectModel;
class cProjectView;
class QAction;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QUndoGroup;
class QUndoStack;

// The application shell: toolbar, project dock, editor stack, code viewer and about dialog.
class cMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit cMainWindow(QWidget* parent = nullptr);
    ~cMainWindow() override;

    cProject* project() const { return currentProject; }
    // Installs a new tree of the type given by its number (1 project, 2 library, as the new
    // project dialog answers); every editor is dropped.
    void setupProject(cProjectModel::ProjectType type, const QString& name, const QStringList& platforms);
    // The page index and editor of an item ID, created on first use; (-1, null) for IDs without one.
    QPair<int, cEditor*> editorFor(const QString& id);
    // Both return false with a reason for the user; a failed read tells whether the tree was
    // already replaced.
    bool writeProject(const QString& fileName, QString* errorMessage = nullptr);
    // damageMessage: what could not be read whole (ReadDamage::message), empty when all was.
    bool readProject(const QString& fileName, QString* errorMessage = nullptr, bool* rebuilt = nullptr,
                     QString* damageMessage = nullptr);

    cProjectModel* hostModel() const { return projectModel; }
    QStringList hostPlatforms() const;
    cEditor* registeredEditor(const QString& id) const;
    QUndoGroup* undoGroup() const { return undoStacks; }
    QAction* undoAction() const { return undoAct; }
    QAction* redoAction() const { return redoAct; }
    // With unsaved changes, asks whether to save them first; false when the user cancels or
    // the save did not happen.
    bool maySaveChanges(const QString& title);
    // The recovery file of this run, where unsaved changes are written now and then.
    cRecoveryStore* recoveryStore() const { return recovery; }
    // Offers the recovery files that editors which did not close cleanly left behind.
    void offerRecovery();

    // The menus of the menu bar by their title ("Файл", "Правка", "Справка" ...); a title not yet
    // there gets a new menu before "Справка", so later parts can add their own.
    QMenu* menuFor(const QString& title);
    QString currentProjectFile() const;
    cProblemsPanel* problemsPanel() const { return problemList; }
    cProjectCheck* projectCheck() const { return checkRun; }
    RunTools* runTools() const { return runControl; }
    TestTools* testTools() const { return testControl; }
    cProjectDelegate* projectTreeDelegate() const { return projectDelegate; }
    QWidget* projectTree() const;
    // The ID of the tree's current item, empty when none.
    QString currentItemId() const;
    // Problems found outside a check (a unit that does not build for a run) in the "Проблемы" dock.
    void showProblems(const QList<CheckProblem>& problems);
    // Opens the item's editor and makes the element current there, with the tree following.
    void showElement(const QString& id, const QPersistentModelIndex& element) { showFoundElement(id, element); }

signals:
    void currentItemChanged(const QString& id);
    void editorCreated(const QString& id);

public slots:
    void changesDetectedSlot();
    void noChangesDetectedSlot();
    void projectFileNameChanged(QString fn);
    void newProject();
    void openProject();
    void saveProject();
    void saveProjectAs();
    void aboutProgram();
    void projectItemActivated(QString id);
    void deleteItem(QModelIndex index);
    void generateItem(QModelIndex index);
    // Opens the file as "Открыть" does, without the dialog; failures are shown the same way.
    bool openProjectFile(const QString& fileName);
    void renameCurrentItem();
    void deleteCurrentItem();
    void findInProject();
    void findNext();
    void findPrevious();
    // "Проверить": the static checks and every device's compiler, in the background.
    void checkProject();
    // "Собрать": the firmware of every device into "<project file>.build/<device>/".
    void buildFirmware();
    // "Закрыть проект": after the question about unsaved work, no project, as at the start.
    void closeProject();
    void showProblem(const CheckProblem& problem);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar();
    void buildUndoActions(QToolBar* toolBar);
    void updateUndoActions();
    void followFocus(QWidget* now);
    void projectSetUp();
    void itemsLeftTree(const QStringList& ids);
    void addStack(QUndoStack* stack);
    void rememberShown(const QString& id);
    void autosave();
    void startAutosave();
    void buildProjectTree();
    void buildProjectDock();
    void buildAboutDialog(const QString& productTitle, const QString& version);
    void buildMenuBar();
    void buildFindPanel();
    void buildViewMenu();
    void buildCheck();
    void checkFinished(bool cancelled);
    void startCheck(bool build);
    // Puts the last check's marks on the editor's diagram views.
    void markProblems(cEditor* editor) const;
    void revealProblems();
    void fillRecentMenu();
    void rememberProjectFile(const QString& fileName);
    void renameItem(const QModelIndex& index, const QString& name);
    void showFoundElement(const QString& id, const QPersistentModelIndex& element);
    void treeCurrentChanged(const QModelIndex& current);
    QString projectFolder() const;
    void readSettings();
    void writeSettings();
    // The width the tree's names and [+] buttons need in the dock.
    int treeWidthNeeded();
    void widenTree();
    void dropEditors();
    void dropEditor(const QString& id);
    QString askFileName(const QString& caption, bool forSaving);
    bool saveAs(const QString& fileName);
    bool saveChecked();
    bool saveUnderNewName();
    void reportFileError(const QString& title, const QString& message, const QString& reason);
    // True when the file was read-only and the user was asked about saving elsewhere.
    bool offerSaveAsForReadOnly(const QString& fileName);
    void showCode(const QString& text, const QString& suggestedName);
    void buildOpenFile();
    // The open file follows the project's file name: held, or only watched when read-only.
    void followProjectFile(const QString& fileName);
    // False when the user would rather not open a file another editor holds; readOnly set when
    // they open it to look only.
    bool mayOpenHeldFile(const QString& fileName, bool* readOnly);
    bool mayTakeFileName(const QString& fileName);
    void fileChangedByOthers();
    // True when the user keeps this window's variant, false when the file was read again.
    bool askAboutChangedFile();
    bool mayOverwrite(const QString& fileName);
    void savedOver(const QString& fileName);

    QString baseTitle;
    cProject* currentProject = nullptr;
    cProjectView* projectView = nullptr;
    cProjectModel* projectModel = nullptr;
    cProjectDelegate* projectDelegate = nullptr;
    QDockWidget* projectDock = nullptr;
    DockWidthKeeper* m_projectDockWidth = nullptr; // owned by the dock
    QStackedWidget* editorStack = nullptr;
    QString lastProjectDir;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* undoAct = nullptr;
    QAction* redoAct = nullptr;
    QUndoGroup* undoStacks = nullptr;
    // Editors most recently shown first; views beyond the first few are freed.
    QStringList shownEditors;
    cRecoveryStore* recovery = nullptr;
    cOpenProjectFile* openFile = nullptr;
    // Opened while another editor holds the file: "Сохранить" asks for another one.
    bool readOnlyOpen = false;
    bool askingAboutDisk = false;
    QTimer* autosaveTimer = nullptr;
    bool recoveryOffered = false;
    QMetaObject::Connection focusFollower;
    cAboutDialog* aboutDialog = nullptr;
    cCodeViewer* codeViewer = nullptr;
    QPlainTextEdit* codeText = nullptr;
    QMenu* recentMenu = nullptr;
    RecentProjects* recentProjects = nullptr;
    cFindPanel* findPanel = nullptr;
    QDockWidget* findDock = nullptr;
    cProjectCheck* checkRun = nullptr;
    cProblemsPanel* problemList = nullptr;
    QDockWidget* problemsDock = nullptr;
    QAction* checkAction = nullptr;
    QAction* buildAction = nullptr;
    QAction* closeAction = nullptr;
    FlashTools* flashTools = nullptr;
    bool buildingFirmware = false;
    // Each diagram's bytes when the last check began: marks go only where they still lead to
    // the element the check saw.
    QHash<QString, QByteArray> checkedDiagrams;
    QProgressBar* checkProgress = nullptr;
    QPushButton* cancelCheck = nullptr;
    RunTools* runControl = nullptr;
    TestTools* testControl = nullptr;
};
