#include "cMainWindow.h"

#include "cEditor.h"
#include "cNewProjectDialog.h"
#include "cProjectModel.h"
#include "cProjectView.h"
#include "engineInstance.h"
#include "projectFileNames.h"
#include "projectFileReader.h"
#include "projectFileWriter.h"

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
#include <QStackedWidget>
#include <QStatusBar>
#include <QtDebug>

// The project life cycle: new, open, save, save as, and the file behind them.

namespace {

const int statusTimeout = 5000;

QString projectFileFilter()
{
    return QCoreApplication::translate("cMainWindow", "XML-файлы (*.xml);;Все файлы (*.*)");
}

} // namespace

void cMainWindow::setupProject(int type, const QString& name, const QStringList& platformNames)
{
    projectName = name;
    projectType = type;
    platforms = platformNames;
    if (type == 1) {
        projectModel->createProject(name, platformNames);
        projectDock->setWindowTitle(tr("Проект"));
        projectView->expandToDepth(1);
    } else if (type == 2) {
        projectModel->createLibrary(name);
        projectDock->setWindowTitle(tr("Библиотека"));
        projectView->expandAll();
    }
    projectView->resizeTreeToConnents();
    widenTree();
    dropEditors();
    saveAction->setEnabled(true);
    saveAsAction->setEnabled(true);
    changesDetectedSlot();
}

void cMainWindow::widenTree()
{
    // As wide as the names need, but never more than the dock may take: longer names are elided.
    // A narrower project than the last one gets a narrower dock again.
    projectView->setMinimumWidth(0);
    projectView->resizeColumnToContents(0);
    projectView->resizeColumnToContents(1);
    const int chrome = projectView->width() - projectView->viewport()->width()
                       + projectView->verticalScrollBar()->sizeHint().width();
    // The last column stretches over the viewport, so the header's length says nothing here.
    const int needed = projectView->contentWidth() + chrome + (projectDock->width() - projectView->width());
    limitProjectDock();
    resizeDocks({projectDock}, {qMin(needed, projectDock->maximumWidth())}, Qt::Horizontal);
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    projectView->resizeTreeToConnents();
}

void cMainWindow::limitProjectDock()
{
    projectDock->setMaximumWidth(qMax(projectDock->minimumSizeHint().width(), width() * 2 / 5));
}

void cMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    limitProjectDock();
}

void cMainWindow::dropEditors()
{
    for (cEditor* editor : qAsConst(editorRegistry))
        delete editor;
    editorRegistry.clear();
    editorStack->setCurrentIndex(0);
}

bool cMainWindow::mayDiscardChanges(const QString& title, const QString& question)
{
    if (!changesDetected)
        return true;
    return QMessageBox::question(this, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void cMainWindow::newProject()
{
    if (!mayDiscardChanges(tr("Новый проект"),
                           tr("В проекте есть несохранённые изменения. Создать новый проект без сохранения?")))
        return;
    QScopedPointer<cNewProjectDialog> dialog(new cNewProjectDialog(this));
    if (dialog->exec() == QDialog::Accepted) {
        setupProject(dialog->projectType(), dialog->name(), dialog->platforms());
        projectFileName.clear();
        projectFileNameChanged(projectFileName);
        statusBar()->showMessage(tr("Создан проект: %1").arg(projectName), statusTimeout);
    }
}

QString cMainWindow::projectFolder() const
{
    QString folder = projectFileName.isEmpty() ? lastProjectDir : QFileInfo(projectFileName).absolutePath();
    // A remembered folder may be gone (or "Documents" never made): the nearest existing one.
    QString dir = QDir::cleanPath(QDir(folder.isEmpty() ? QDir::homePath() : folder).absolutePath());
    while (!QFileInfo(dir).isDir() && QFileInfo(dir).absolutePath() != dir)
        dir = QFileInfo(dir).absolutePath();
    return QFileInfo(dir).isDir() ? dir : QDir::homePath();
}

QString cMainWindow::askFileName(const QString& caption, bool forSaving)
{
    QFileDialog dialog(this, caption, projectFolder(), projectFileFilter());
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (forSaving) {
        // Qt's own dialog adds the suffix itself; the chosen name gets it below in any case.
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.selectFile(proposedProjectFile(projectFileName, projectName, projectFolder()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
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
    if (!mayDiscardChanges(tr("Открыть проект"),
                           tr("В проекте есть несохранённые изменения. Открыть другой проект без сохранения?")))
        return;
    const QString file = askFileName(tr("Открыть проект..."), false);
    if (!file.isEmpty())
        openProjectFile(file);
}

bool cMainWindow::openProjectFile(const QString& fileName)
{
    const QString file = QFileInfo(fileName).absoluteFilePath();
    QString reason;
    bool rebuilt = false;
    if (readProject(file, &reason, &rebuilt)) {
        projectFileName = file;
        lastProjectDir = QFileInfo(file).absolutePath();
        saveAction->setEnabled(true);
        saveAsAction->setEnabled(true);
        projectFileNameChanged(projectFileName);
        rememberProjectFile(file);
        statusBar()->showMessage(tr("Открыт: %1").arg(QDir::toNativeSeparators(file)), statusTimeout);
        return true;
    }
    qCritical() << "Failed to open project";
    // A partly read tree must not be saved over the file it came from without asking.
    if (rebuilt) {
        projectFileName.clear();
        projectFileNameChanged(projectFileName);
        reason += QStringLiteral("\n\n") + tr("Прочитанная часть проекта открыта как новый проект без файла.");
    }
    reportFileError(tr("Открыть проект"),
                    tr("Не удалось открыть проект \"%1\".").arg(QDir::toNativeSeparators(file)), reason);
    return false;
}

bool cMainWindow::saveAs(const QString& fileName)
{
    QString reason;
    if (!writeProject(fileName, &reason)) {
        reportFileError(tr("Сохранить проект"),
                        tr("Не удалось сохранить проект в файл \"%1\".").arg(QDir::toNativeSeparators(fileName)),
                        reason);
        return false;
    }
    statusBar()->showMessage(tr("Проект сохранён: %1").arg(QDir::toNativeSeparators(fileName)), statusTimeout);
    return true;
}

void cMainWindow::saveProject()
{
    if (projectFileName.isEmpty()) {
        saveProjectAs();
        return;
    }
    if (saveAs(projectFileName))
        projectFileNameChanged(projectFileName);
}

void cMainWindow::saveProjectAs()
{
    const QString file = askFileName(tr("Сохранить проект как..."), true);
    if (file.isEmpty())
        return;
    // A failed save leaves the file the project had, so "Сохранить" does not retry the bad path.
    if (!saveAs(file))
        return;
    projectFileName = QFileInfo(file).absoluteFilePath();
    projectFileNameChanged(projectFileName);
    rememberProjectFile(projectFileName);
}

bool cMainWindow::writeProject(const QString& fileName, QString* errorMessage)
{
    if (!ProjectFileWriter(*this).write(fileName, errorMessage))
        return false;
    noChangesDetectedSlot();
    return true;
}

bool cMainWindow::readProject(const QString& fileName, QString* errorMessage, bool* rebuilt)
{
    ProjectFileReader reader(*this);
    const bool ok = reader.read(fileName);
    if (errorMessage)
        *errorMessage = reader.errorString();
    if (rebuilt)
        *rebuilt = reader.treeRebuilt();
    if (ok)
        noChangesDetectedSlot();
    return ok;
}
