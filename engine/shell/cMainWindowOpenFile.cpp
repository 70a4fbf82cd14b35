/*
 * Guards the project file against being written from two windows or over someone else's changes.
 * The may... methods are asked before a file is opened or written, and their false result stops
 * the caller. followProjectFile then claims the file, or only watches it when readOnlyOpen is set,
 * while takeDiskState marks the state on disk that later changes are measured against. A change
 * from outside arrives through fileChangedByOthers or is noticed by mayOverwrite, and both lead to
 * the same question.
 */
#include "cMainWindow.h"

#include "documents/cProject.h"
#include "projectfile/cOpenProjectFile.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtDebug>

// One project file, one editor: the file is held while open, a second editor is told so, and
// changes made to the file by anyone else are asked about before anything is written over them.

namespace {

// In milliseconds: how long fileChangedByOthers waits before trying again while another modal
// window is open.
const int modalRetryMs = 1000;

} // namespace

// Must run before any project is opened or saved, since the other methods use openFile without a
// null check.
void cMainWindow::buildOpenFile()
{
    openFile = new cOpenProjectFile(this);
    connect(openFile, &cOpenProjectFile::showRequested, this, [this] {
        // Raising a minimized window does not restore it, so that comes first.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    });
    connect(openFile, &cOpenProjectFile::changedByOthers, this, &cMainWindow::fileChangedByOthers);
}

// Moves the hold to the file the project now has. readOnlyOpen is read here and must already
// describe the new file; an empty name releases the file and clears the flag.
void cMainWindow::followProjectFile(const QString& fileName)
{
    if (fileName.isEmpty()) {
        openFile->release();
        readOnlyOpen = false;
        return;
    }
    if (readOnlyOpen) {
        // A reread of the same file that is already watched without being held skips this and only
        // refreshes the disk state. A hold left from before is replaced by watching.
        if (!openFile->isThisFile(fileName) || openFile->isHeld())
            openFile->watch(fileName);
        openFile->takeDiskState();
        return;
    }
    const cOpenProjectFile::Claim claim = openFile->claim(fileName);
    openFile->takeDiskState();
    // Failing to lock is only logged: readOnlyOpen stays false and the project can still be saved
    // to this file.
    if (claim == cOpenProjectFile::Claim::Failed)
        qWarning() << "Project file not locked:" << fileName;
    if (claim != cOpenProjectFile::Claim::InUse)
        return;
    // Another editor took the file in the meantime: this one must not write over its saves.
    readOnlyOpen = true;
    QMessageBox::information(this, tr("Открыть проект"),
                             tr("Файл \"%1\" открыт в другом окне Тарвика. Здесь он открыт только для чтения: "
                                "«Сохранить» предложит другой файл.")
                                 .arg(QDir::toNativeSeparators(fileName)));
}

// Decides whether a file may be opened here. True with *readOnly set means viewing only; false
// means that nothing is opened, either because the user cancelled or because the other window was
// asked to come forward.
bool cMainWindow::mayOpenHeldFile(const QString& fileName, bool* readOnly)
{
    if (openFile->isThisFile(fileName) || !cOpenProjectFile::isHeldElsewhere(fileName))
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Открыть проект"),
                    tr("Файл \"%1\" уже открыт в другом окне Тарвика.").arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::NoButton, this);
    box.setInformativeText(tr("Если сохранять его в двух окнах, одно сохранение сотрёт другое."));
    QPushButton* switchTo = box.addButton(tr("Перейти к тому окну"), QMessageBox::AcceptRole);
    QPushButton* viewOnly = box.addButton(tr("Открыть только для чтения"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(tr("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(switchTo);
    box.setEscapeButton(cancel);
    box.exec();
    // *readOnly is written only in this branch. Otherwise the caller's value stands, which lets
    // openProjectFile keep the read-only state when it rereads the same file.
    if (box.clickedButton() == viewOnly) {
        *readOnly = true;
        return true;
    }
    if (box.clickedButton() != switchTo)
        return false;
    if (!cOpenProjectFile::askHolderToShow(fileName)) {
        QMessageBox::warning(this, tr("Открыть проект"),
                             tr("Окно, в котором открыт файл \"%1\", не отвечает.").arg(QDir::toNativeSeparators(fileName)));
        return false;
    }
    // An editor started only for this file has nothing else to show.
    if (currentProject->projectType() == cProject::Type::None)
        QTimer::singleShot(0, this, &QWidget::close);
    // The close, if any, is only queued, so openProjectFile returns before the window goes away.
    return false;
}

// Asked by saveUnderNewName before anything is written; after a refusal the project keeps the file
// name it had.
bool cMainWindow::mayTakeFileName(const QString& fileName)
{
    if (openFile->isThisFile(fileName) || !cOpenProjectFile::isHeldElsewhere(fileName))
        return true;
    QMessageBox::warning(this, tr("Сохранить проект"),
                         tr("Файл \"%1\" открыт в другом окне Тарвика, проект в него не сохранён. "
                            "Выберите другой файл или закройте его в том окне.")
                             .arg(QDir::toNativeSeparators(fileName)));
    return false;
}

void cMainWindow::fileChangedByOthers()
{
    // The question runs its own event loop, so another notice can arrive while it is open; the
    // flag drops it. The disk is checked again because a delayed retry may find the change already
    // dealt with.
    if (askingAboutDisk || !openFile->changedOnDisk())
        return;
    // Not over another question: asked once that one is answered.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(modalRetryMs, this, &cMainWindow::fileChangedByOthers);
        return;
    }
    askAboutChangedFile();
}

// Returns true when this window's variant is kept and may be written, false when the reread was
// chosen, so that a save in progress stops.
bool cMainWindow::askAboutChangedFile()
{
    const QString fileName = openFile->fileName();
    askingAboutDisk = true;
    QMessageBox box(QMessageBox::Question, tr("Файл изменён"),
                    tr("Файл \"%1\" изменён другой программой.").arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::NoButton, this);
    if (currentProject->isModified())
        box.setInformativeText(tr("Если перечитать его, несохранённые изменения в этом окне пропадут."));
    QPushButton* reread = box.addButton(tr("Перечитать"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(tr("Оставить мой вариант"), QMessageBox::RejectRole);
    // Enter must not lose work: with unsaved changes it keeps them, otherwise it rereads the file.
    box.setDefaultButton(currentProject->isModified() ? keep : reread);
    box.setEscapeButton(keep);
    box.exec();
    askingAboutDisk = false;
    if (box.clickedButton() == reread) {
        // Goes straight to openProjectFile without maySaveChanges, because the box has already
        // warned about unsaved changes.
        openProjectFile(fileName);
        return false;
    }
    // The window now holds the only copy of this variant: it stays to be saved.
    openFile->takeDiskState();
    // Even a project without edits counts as modified from here on, so closing it will ask about
    // saving.
    currentProject->markChanged();
    return true;
}

bool cMainWindow::mayOverwrite(const QString& fileName)
{
    // The order keeps the question for last: it appears only for the project's own file, and only
    // if that file has changed on disk.
    return !openFile->isThisFile(fileName) || !openFile->changedOnDisk() || askAboutChangedFile();
}

// Without this, the window's own save would look like a change by others. A new name from "save
// as" is not matched yet; followProjectFile takes its disk state when it claims the file.
void cMainWindow::savedOver(const QString& fileName)
{
    if (openFile->isThisFile(fileName))
        openFile->takeDiskState();
}
