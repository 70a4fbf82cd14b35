#include "cMainWindow.h"

#include "atomicFile.h"
#include "cEditor.h"
#include "cNewProjectDialog.h"
#include "cProjectModel.h"
#include "cProjectView.h"
#include "cRecoveryStore.h"
#include "documents/cProject.h"
#include "engineInstance.h"
#include "projectFileReader.h"
#include "projectFileWriter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScopedPointer>
#include <QScrollBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUndoGroup>
#include <QtDebug>

// The project life cycle: new, open, save, save as, and the file behind them.

namespace {

// Bounds the widening of the tree dock when the scroll bar never goes away.
const int maxWideningSteps = 2000;

QString projectFileFilter()
{
    return QCoreApplication::translate("cMainWindow", "XML-файлы (*.xml);;Все файлы (*.*)");
}

} // namespace

void cMainWindow::setupProject(int type, const QString& name, const QStringList& platformNames)
{
    currentProject->setup(type, name, platformNames);
}

// A fresh tree, from a new project or a file being read: the old editors are views of gone documents.
void cMainWindow::projectSetUp()
{
    const int type = currentProject->type();
    if (type == cProject::DeviceProject) {
        projectDock->setWindowTitle(tr("Проект"));
        projectView->expandToDepth(1);
    } else if (type == cProject::Library) {
        projectDock->setWindowTitle(tr("Библиотека"));
        projectView->expandAll();
    }
    projectView->resizeTreeToConnents();
    widenTree();
    saveAction->setEnabled(true);
    saveAsAction->setEnabled(true);
    undoStacks->setActiveStack(currentProject->treeStack());
}

void cMainWindow::widenTree()
{
    // The column widths are applied by the view later; compare the content with the viewport now.
    auto needsScrollBar = [this] {
        return projectView->horizontalScrollBar()->isVisible()
               || projectView->header()->length() > projectView->viewport()->width();
    };
    for (int step = 0; step < maxWideningSteps && needsScrollBar(); ++step) {
        const int before = projectView->width();
        projectView->setMinimumWidth(before + 1);
        // The new minimum travels up through the dock to the window before the view grows.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (projectView->width() <= before)
            break; // not laid out (hidden window) or held by the screen: stop trying
    }
}

void cMainWindow::dropEditors()
{
    const QMap<QString, cEditor*> editors = editorRegistry;
    editorRegistry.clear();
    shownEditors.clear();
    editorStack->setCurrentIndex(0);
    qDeleteAll(editors);
}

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
        return saveChecked();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void cMainWindow::newProject()
{
    if (!maySaveChanges(tr("Новый проект")))
        return;
    QScopedPointer<cNewProjectDialog> dialog(new cNewProjectDialog(this));
    if (dialog->exec() == QDialog::Accepted) {
        setupProject(dialog->projectType(), dialog->name(), dialog->platforms());
        currentProject->clearHistory();
    }
}

QString cMainWindow::askFileName(const QString& caption, bool forSaving)
{
    QFileDialog dialog(this, caption, lastProjectDir, projectFileFilter());
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    lastProjectDir = dialog.directory().absolutePath();
    return dialog.selectedFiles().first();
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
    if (file.isEmpty())
        return;
    QString reason;
    bool rebuilt = false;
    QString damage;
    const bool opened = readProject(file, &reason, &rebuilt, &damage);
    if (!damage.isEmpty())
        QMessageBox::warning(this, tr("Открыть проект"), damage);
    if (opened) {
        currentProject->setFileName(file);
        saveAction->setEnabled(true);
        saveAsAction->setEnabled(true);
        return;
    }
    qCritical() << "Failed to open project";
    // A partly read tree must not be saved over the file it came from without asking.
    if (rebuilt) {
        currentProject->setFileName(QString());
        reason += QStringLiteral("\n\n") + tr("Прочитанная часть проекта открыта как новый проект без файла.");
    }
    reportFileError(tr("Открыть проект"),
                    tr("Не удалось открыть проект \"%1\".").arg(QDir::toNativeSeparators(file)), reason);
}

bool cMainWindow::saveAs(const QString& fileName)
{
    QString reason;
    if (writeProject(fileName, &reason))
        return true;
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
    return answer == QMessageBox::Yes && saveUnderNewName();
}

// The save path of the toolbar's button; true only when the project is now on disk.
bool cMainWindow::saveChecked()
{
    if (!currentProject->fileName().isEmpty())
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
    if (file.isEmpty())
        return false;
    currentProject->setFileName(file);
    return saveAs(file);
}

bool cMainWindow::writeProject(const QString& fileName, QString* errorMessage)
{
    if (!ProjectFileWriter(*currentProject).write(fileName, errorMessage))
        return false;
    currentProject->markSaved();
    recovery->discard();
    return true;
}

bool cMainWindow::readProject(const QString& fileName, QString* errorMessage, bool* rebuilt,
                              QString* damageMessage)
{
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
    if (ok)
        currentProject->markSaved();
    return ok;
}
