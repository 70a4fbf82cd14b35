#include "cMainWindow.h"
#include "dockWidthKeeper.h"

#include "projectfile/atomicFile.h"
#include "editors/cEditor.h"
#include "browser/cNewProjectDialog.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "projectfile/cOpenProjectFile.h"
#include "projectfile/cRecoveryStore.h"
#include "documents/cProject.h"
#include "engineInstance.h"
#include "projectfile/projectFileNames.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QScopedPointer>
#include <QScrollBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoGroup>
#include <QStatusBar>
#include <QtDebug>

// The project life cycle: new, open, save, save as, and the file behind them.

namespace {

const int statusTimeout = 5000;

// The entries are separated by ";;", as QFileDialog expects, and the first one is preselected.
QString projectFileFilter()
{
    return QCoreApplication::translate("cMainWindow", "XML-файлы (*.xml);;Все файлы (*.*)");
}

} // namespace

void cMainWindow::setupProject(cProjectModel::ProjectType type, const QString& name,
                               const QStringList& platformNames)
{
    currentProject->setup(type, name, platformNames);
}

// A fresh tree, from a new project or a file being read: the old editors are views of gone documents.
void cMainWindow::projectSetUp()
{
    const cProject::Type type = currentProject->projectType();
    if (type == cProject::Type::Project) {
        projectDock->setWindowTitle(tr("Проект"));
        projectView->expandToDepth(1);
    } else if (type == cProject::Type::Library) {
        projectDock->setWindowTitle(tr("Библиотека"));
        projectView->expandAll();
    }
    projectView->resizeTreeToConnents();
    widenTree();
    const bool some = type != cProject::Type::None;
    if (!some)
        projectDock->setWindowTitle(QString());
    saveAction->setEnabled(some);
    saveAsAction->setEnabled(some);
    if (closeAction)
        closeAction->setEnabled(some);
    undoStacks->setActiveStack(currentProject->treeStack());
}

int cMainWindow::treeWidthNeeded()
{
    projectView->setMinimumWidth(0);
    projectView->resizeColumnToContents(0);
    projectView->resizeColumnToContents(1);
    // The frame, and the scroll bar when it shows (rows that come to need it widen the dock again).
    const int chrome = projectView->width() - projectView->viewport()->width();
    // The last column stretches over the viewport, so the header's length says nothing here.
    return projectView->contentWidth() + chrome + (projectDock->width() - projectView->width());
}

void cMainWindow::widenTree()
{
    // As wide as the names need, but never more than the dock may take: longer names are elided.
    // A narrower project than the last one gets a narrower dock again, unless the user gave the
    // dock a width of their own.
    m_projectDockWidth->fit();
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    projectView->resizeTreeToConnents();
}

void cMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The dock follows the window: back to what the names need when there is room again.
    if (m_projectDockWidth)
        m_projectDockWidth->follow();
}

// Deletes all editors at once. The registry is emptied first and the deletion runs over a copy, so
// code reached while an editor is being destroyed does not find it there. Page 0, the page without
// an editor, is shown beforehand so that the stack does not step through pages about to go.
void cMainWindow::dropEditors()
{
    const QMap<QString, cEditor*> editors = editorRegistry;
    editorRegistry.clear();
    shownEditors.clear();
    editorStack->setCurrentIndex(0);
    qDeleteAll(editors);
}

// True means the caller may replace or close the project: nothing was changed, the changes were
// saved, or the user gave them up.
bool cMainWindow::maySaveChanges(const QString& title)
{
    if (!currentProject->isModified())
        return true;
    QMessageBox box(QMessageBox::Question, title,
                    tr("Сохранить изменения в проекте «%1»?").arg(currentProject->name()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.button(QMessageBox::Save)->setText(tr("Сохранить"));
    box.button(QMessageBox::Discard)->setText(tr("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(tr("Отмена"));
    // Enter keeps the work; Escape changes nothing.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        // A save that fails or is cancelled in the file dialog returns false, so the changes are
        // not lost to the command that follows.
        return saveChecked();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void cMainWindow::closeProject()
{
    if (currentProject->projectType() == cProject::Type::None || !maySaveChanges(tr("Закрыть проект")))
        return;
    const QString name = currentProject->name();
    currentProject->setup(cProject::Type::None, QString(), QStringList());
    currentProject->clearHistory();
    projectFileNameChanged(QString());
    statusBar()->showMessage(tr("Проект «%1» закрыт").arg(name), statusTimeout);
}

void cMainWindow::newProject()
{
    if (!maySaveChanges(tr("Новый проект")))
        return;
    QScopedPointer<cNewProjectDialog> dialog(new cNewProjectDialog(this));
    if (dialog->exec() == QDialog::Accepted) {
        setupProject(dialog->projectType(), dialog->name(), dialog->platforms());
        // Setting up the project is not a step to undo; history starts with the finished tree.
        currentProject->clearHistory();
        projectFileNameChanged(QString());
        statusBar()->showMessage(tr("Создан проект: %1").arg(currentProject->name()), statusTimeout);
    }
}

// The folder that dialogs and generated files start from: that of the project's file, else the
// last one used, else the home folder.
QString cMainWindow::projectFolder() const
{
    const QString file = currentProject->fileName();
    QString folder = file.isEmpty() ? lastProjectDir : QFileInfo(file).absolutePath();
    // A remembered folder may be gone (or "Documents" never made): the nearest existing one.
    QString dir = QDir::cleanPath(QDir(folder.isEmpty() ? QDir::homePath() : folder).absolutePath());
    // Climb until a folder exists: "/home/u/gone/deeper" ends at "/home/u". At a root the parent
    // is the path itself, which ends the loop even if that root does not exist, as with an absent
    // drive; the home folder is used then.
    while (!QFileInfo(dir).isDir() && QFileInfo(dir).absolutePath() != dir)
        dir = QFileInfo(dir).absolutePath();
    return QFileInfo(dir).isDir() ? dir : QDir::homePath();
}

// Returns an empty string when the dialog is cancelled, which callers take as a quiet stop and not
// as an error.
QString cMainWindow::askFileName(const QString& caption, bool forSaving)
{
    QFileDialog dialog(this, caption, projectFolder(), projectFileFilter());
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (forSaving) {
        // Qt's own dialog adds the suffix itself; the chosen name gets it below in any case.
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.selectFile(proposedProjectFile(currentProject->fileName(), currentProject->name(), projectFolder()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Remembered as soon as a file is chosen, whether or not the reading or writing then succeeds.
    lastProjectDir = dialog.directory().absolutePath();
    const QString chosen = dialog.selectedFiles().first();
    return forSaving ? withProjectSuffix(chosen) : chosen;
}

void cMainWindow::reportFileError(const QString& title, const QString& message, const QString& reason)
{
    QMessageBox::warning(this, title, message + QStringLiteral("\n\n") + reason);
}

void cMainWindow::openProject()
{
    if (!maySaveChanges(tr("Открыть проект")))
        return;
    const QString file = askFileName(tr("Открыть проект..."), false);
    if (!file.isEmpty())
        openProjectFile(file);
}

bool cMainWindow::openProjectFile(const QString& fileName)
{
    const QString file = QFileInfo(fileName).absoluteFilePath();
    bool readOnly = readOnlyOpen && openFile->isThisFile(file);
    if (!mayOpenHeldFile(file, &readOnly))
        return false;
    QString reason;
    bool rebuilt = false;
    QString damage;
    const bool opened = readProject(file, &reason, &rebuilt, &damage);
    if (!damage.isEmpty())
        QMessageBox::warning(this, tr("Открыть проект"), damage);
    if (opened) {
        currentProject->setFileName(file);
        lastProjectDir = QFileInfo(file).absolutePath();
        saveAction->setEnabled(true);
        saveAsAction->setEnabled(true);
        readOnlyOpen = readOnly;
        projectFileNameChanged(file);
        rememberProjectFile(file);
        statusBar()->showMessage(tr("Открыт: %1").arg(QDir::toNativeSeparators(file)), statusTimeout);
        return true;
    }
    qCritical() << "Failed to open project";
    // A partly read tree must not be saved over the file it came from without asking.
    if (rebuilt) {
        currentProject->setFileName(QString());
        projectFileNameChanged(QString());
        reason += QStringLiteral("\n\n") + tr("Прочитанная часть проекта открыта как новый проект без файла.");
    }
    reportFileError(tr("Открыть проект"),
                    tr("Не удалось открыть проект \"%1\".").arg(QDir::toNativeSeparators(file)), reason);
    return false;
}

bool cMainWindow::saveAs(const QString& fileName)
{
    if (!mayOverwrite(fileName))
        return false;
    QString reason;
    if (writeProject(fileName, &reason)) {
        savedOver(fileName);
        statusBar()->showMessage(tr("Проект сохранён: %1").arg(QDir::toNativeSeparators(fileName)), statusTimeout);
        return true;
    }
    if (isReadOnlyFile(fileName))
        return offerSaveAsForReadOnly(fileName);
    reportFileError(tr("Сохранить проект"),
                    tr("Не удалось сохранить проект в файл \"%1\".").arg(QDir::toNativeSeparators(fileName)),
                    reason);
    return false;
}

// True only when the project went to another file instead.
bool cMainWindow::offerSaveAsForReadOnly(const QString& fileName)
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Сохранить проект"),
        tr("Файл \"%1\" доступен только для чтения, проект в него не сохранён. Сохранить проект в другой файл?")
            .arg(QDir::toNativeSeparators(fileName)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The dialog can lead to another read-only file and so back here. Each round waits for the
    // user, and "No" or a cancelled dialog ends it with false.
    return answer == QMessageBox::Yes && saveUnderNewName();
}

// The save path of the toolbar's button; true only when the project is now on disk.
bool cMainWindow::saveChecked()
{
    if (!currentProject->fileName().isEmpty() && !readOnlyOpen)
        return saveAs(currentProject->fileName());
    return saveUnderNewName();
}

void cMainWindow::saveProject()
{
    saveChecked();
}

void cMainWindow::saveProjectAs()
{
    saveUnderNewName();
}

bool cMainWindow::saveUnderNewName()
{
    const QString file = askFileName(tr("Сохранить проект как..."), true);
    if (file.isEmpty() || !mayTakeFileName(file))
        return false;
    // A failed save leaves the file the project had, so "Сохранить" does not retry the bad path.
    if (!saveAs(file))
        return false;
    currentProject->setFileName(QFileInfo(file).absoluteFilePath());
    readOnlyOpen = false;
    projectFileNameChanged(currentProject->fileName());
    rememberProjectFile(currentProject->fileName());
    return true;
}

bool cMainWindow::writeProject(const QString& fileName, QString* errorMessage)
{
    if (!ProjectFileWriter(*currentProject).write(fileName, errorMessage))
        return false;
    // Only after a successful write: a failed one leaves the project marked as modified and its
    // recovery data in place.
    currentProject->markSaved();
    recovery->discard();
    return true;
}

// Reads a file into the current project and passes on what the reader found. Each of the three
// pointers may be null when the caller does not need that answer.
bool cMainWindow::readProject(const QString& fileName, QString* errorMessage, bool* rebuilt,
                              QString* damageMessage)
{
    // The reader works on the live project, not on a copy, so a failed read can leave a partly
    // filled tree. treeRebuilt() lets openProjectFile tell that case apart.
    ProjectFileReader reader(*currentProject);
    const bool ok = reader.read(fileName);
    if (errorMessage)
        *errorMessage = reader.errorString();
    if (rebuilt)
        *rebuilt = reader.treeRebuilt();
    // What was read is where history starts.
    currentProject->clearHistory();
    if (damageMessage)
        *damageMessage = reader.damage().message();
    // After a failed read the project is not declared saved, as its contents do not match the
    // file.
    if (ok)
        currentProject->markSaved();
    return ok;
}

QString cMainWindow::currentProjectFile() const
{
    return currentProject->fileName();
}
