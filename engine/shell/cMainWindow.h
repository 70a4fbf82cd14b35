#ifndef CMAINWINDOW_H
#define CMAINWINDOW_H

#include "projectHost.h"

#include <QMainWindow>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>

class cAboutDialog;
class cCodeViewer;
class cFindPanel;
class RecentProjects;
class cEditor;
class cProjectDelegate;
class cProjectModel;
class cProjectView;
class QAction;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;

// The application shell: toolbar, project dock, editor stack, code viewer and about dialog.
class cMainWindow : public QMainWindow, public ProjectHost
{
    Q_OBJECT
public:
    explicit cMainWindow(QWidget* parent = nullptr);
    ~cMainWindow() override;

    // Installs a new tree of the given type; every editor is dropped.
    void setupProject(int type, const QString& name, const QStringList& platforms) override;
    // The page index and editor of an item ID, created on first use; (-1, null) for IDs without one.
    QPair<int, cEditor*> editorFor(const QString& id);
    // Both return false with a reason for the user; a failed read tells whether the tree was
    // already replaced.
    bool writeProject(const QString& fileName, QString* errorMessage = nullptr);
    bool readProject(const QString& fileName, QString* errorMessage = nullptr, bool* rebuilt = nullptr);

    cProjectModel* hostModel() const override { return projectModel; }
    int hostProjectType() const override { return projectType; }
    QString hostProjectName() const override { return projectName; }
    QStringList hostPlatforms() const override { return platforms; }
    cEditor* registeredEditor(const QString& id) const override;
    cEditor* restoringEditor(const QString& id) override;

    // The menus of the menu bar by their title ("Файл", "Правка", "Справка" ...); a title not yet
    // there gets a new menu before "Справка", so later parts can add their own.
    QMenu* menuFor(const QString& title);
    QString currentProjectFile() const { return projectFileName; }

public slots:
    void changesDetectedSlot();
    void noChangesDetectedSlot();
    void projectFileNameChanged(QString fn);
    void newProject();
    void openProject();
    void saveProject();
    void saveProjectAs();
    void generateCode();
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar();
    void buildProjectTree();
    void buildAboutDialog(const QString& productTitle, const QString& version);
    void buildMenuBar();
    void buildFindPanel();
    void buildViewMenu();
    void fillRecentMenu();
    void rememberProjectFile(const QString& fileName);
    void renameItem(const QModelIndex& index, const QString& name);
    void showFoundElement(const QString& id, const QPersistentModelIndex& element);
    void treeCurrentChanged(const QModelIndex& current);
    QString projectFolder() const;
    void readSettings();
    void writeSettings();
    void widenTree();
    // The dock never takes more than 40 % of the window.
    void limitProjectDock();
    void dropEditors();
    bool mayDiscardChanges(const QString& title, const QString& question);
    QString askFileName(const QString& caption, bool forSaving);
    bool saveAs(const QString& fileName);
    void reportFileError(const QString& title, const QString& message, const QString& reason);
    void showCode(const QString& text, const QString& suggestedName);

    bool changesDetected = false;
    QString baseTitle;
    cProjectView* projectView = nullptr;
    cProjectModel* projectModel = nullptr;
    cProjectDelegate* projectDelegate = nullptr;
    QDockWidget* projectDock = nullptr;
    QStackedWidget* editorStack = nullptr;
    QString lastProjectDir;
    QString projectFileName;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    int projectType = 0;
    QString projectName;
    QStringList platforms;
    cAboutDialog* aboutDialog = nullptr;
    cCodeViewer* codeViewer = nullptr;
    QPlainTextEdit* codeText = nullptr;
    QMenu* recentMenu = nullptr;
    RecentProjects* recentProjects = nullptr;
    cFindPanel* findPanel = nullptr;
    QDockWidget* findDock = nullptr;
};

#endif
