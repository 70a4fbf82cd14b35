#ifndef CMAINWINDOW_H
#define CMAINWINDOW_H

#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class cAboutDialog;
class cCodeViewer;
class cProjectDelegate;
class cProjectModel;
class cProjectView;
class QAction;
class QCloseEvent;
class QDockWidget;
class QPlainTextEdit;
class QStackedWidget;

// The application shell: toolbar, project dock, editor stack, code viewer and about dialog.
class cMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit cMainWindow(QWidget* parent = nullptr);
    ~cMainWindow() override;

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildProjectTree();
    void buildAboutDialog(const QString& productTitle, const QString& version);
    void readSettings();
    void writeSettings();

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
};

#endif
