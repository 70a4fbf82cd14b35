/*
 * Copies the modified project to the recovery store and, for copies left behind, asks one by one
 * whether to restore, delete or keep them. Both functions work on currentProject and the recovery
 * store, and offerRecovery() calls autosave() as part of a successful restore. The first copy
 * restored ends the loop, so later copies are not asked about in that call.
 */
#include "cMainWindow.h"

#include "projectfile/cRecoveryStore.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtDebug>

// Recovery: unsaved work is copied aside now and then, and offered again after a crash.

void cMainWindow::autosave()
{
    if (!currentProject->isModified() || currentProject->projectType() == cProject::Type::None)
        return;
    QString reason;
    // A failed write is only logged: no dialog interrupts the user's work.
    if (!recovery->write(ProjectFileWriter(*currentProject, true).bytes(), currentProject->fileName(),
                         currentProject->name(), &reason))
        qWarning() << "Recovery copy not written:" << reason;
}

void cMainWindow::offerRecovery()
{
    for (const cRecoveryStore::LeftCopy& copy : recovery->leftCopies()) {
        const QString file = copy.originalFile.isEmpty() ? tr("проект ещё не был сохранён в файл")
                                                         : QDir::toNativeSeparators(copy.originalFile);
        QMessageBox box(QMessageBox::Question, tr("Восстановление"),
                        tr("Редактор не был закрыт как следует. Найдены несохранённые изменения проекта "
                           "«%1» (%2), записанные %3.")
                            .arg(copy.projectName, file,
                                 QLocale(QLocale::Russian).toString(copy.written, QLocale::ShortFormat)),
                        QMessageBox::NoButton, this);
        QPushButton* restore = box.addButton(tr("Восстановить"), QMessageBox::AcceptRole);
        QPushButton* remove = box.addButton(tr("Удалить"), QMessageBox::DestructiveRole);
        QPushButton* later = box.addButton(tr("Позже"), QMessageBox::RejectRole);
        box.setDefaultButton(restore);
        box.setEscapeButton(later);
        box.exec();

        if (box.clickedButton() == remove) {
            cRecoveryStore::remove(copy);
            continue;
        }
        // Later, which Escape also stands for, leaves the copy in the store and goes on to the
        // next one.
        if (box.clickedButton() != restore)
            continue;
        // A refusal here ends the whole offer, not just this copy; nothing has been read or
        // removed yet.
        if (!maySaveChanges(tr("Восстановление")))
            return;

        QFile data(copy.dataFile);
        QByteArray bytes;
        if (data.open(QIODevice::ReadOnly))
            bytes = data.readAll();
        // If the file did not open, bytes is empty and the reader has to judge that. A copy
        // without a readable note is set aside without being read.
        ProjectFileReader reader(*currentProject);
        if (!copy.noteReadable || !reader.readData(bytes)) {
            const QString aside = cRecoveryStore::setAside(copy);
            QMessageBox::warning(this, tr("Восстановление"),
                                 tr("Файл восстановления повреждён и не может быть открыт: %1\n\n"
                                    "Он сохранён как \"%2\".")
                                     .arg(copy.noteReadable ? reader.errorString() : tr("нет описания копии."),
                                          QDir::toNativeSeparators(aside)));
            if (reader.treeRebuilt())
                currentProject->clearHistory();
            continue;
        }
        currentProject->clearHistory();
        currentProject->setFileName(copy.originalFile);
        readOnlyOpen = false;
        projectFileNameChanged(copy.originalFile);
        // autosave() returns at once for an unmodified project, so without this mark no new copy
        // would be written before the old one is removed.
        currentProject->markChanged();
        saveAction->setEnabled(true);
        saveAsAction->setEnabled(true);
        // The work is this editor's now: its own copy holds it before the old one goes.
        autosave();
        cRecoveryStore::remove(copy);
        return;
    }
}
