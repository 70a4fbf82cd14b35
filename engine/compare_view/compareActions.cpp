/*
 * Compares the project open in the editor with another version of it, from a submenu that this
 * object adds to the given menu. Both commands only fetch bytes, one from a chosen file and the
 * other from the last git commit, and hand them to compareWith(), which parses them and opens the
 * window. The project is asked of m_project at each use and not kept, so a project opened or
 * closed in between is noticed.
 */
#include "compareActions.h"

#include "cCompareWindow.h"

#include "compare/gitRevision.h"
#include "compare/projectSnapshot.h"
#include "documents/cProject.h"
#include "projectfile/projectFileWriter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

CompareActions::CompareActions(QWidget* window, QMenu* fileMenu, ProjectSource project)
    : QObject(window)
    , m_window(window)
    , m_menu(fileMenu->addMenu(tr("Сравнить с…")))
    , m_project(std::move(project))
{
    m_menu->setObjectName(QStringLiteral("compareMenu"));
    m_menu->setToolTipsVisible(true);
    m_file = m_menu->addAction(tr("Файлом проекта…"), this, &CompareActions::compareWithFile);
    m_file->setToolTip(tr("Сравнить проект в редакторе с другим файлом проекта"));
    m_head = m_menu->addAction(tr("Последней фиксацией (git)"), this, &CompareActions::compareWithHead);
    // The project can change while the menu is closed, so its state is read again right before the
    // menu shows. The direct call below gives the actions a state before the first opening; it
    // must follow the creation of both, as refresh() uses them.
    connect(m_menu, &QMenu::aboutToShow, this, &CompareActions::refresh);
    refresh();
}

cCompareWindow* CompareActions::lastWindow() const
{
    return m_last.data();
}

void CompareActions::refresh()
{
    cProject* project = m_project();
    const bool open = project && project->projectType() != cProject::NoProject;
    m_file->setEnabled(open);
    if (!open) {
        m_head->setEnabled(false);
        m_head->setToolTip(tr("Нет открытого проекта."));
        return;
    }
    // An empty reason means that the commit can be compared; otherwise the same text disables the
    // action and explains why.
    const QString reason = GitRevision::unavailableReason(project->fileName());
    m_head->setEnabled(reason.isEmpty());
    m_head->setToolTip(reason.isEmpty() ? tr("Сравнить проект в редакторе с его файлом в последней фиксации") : reason);
}

cCompareWindow* CompareActions::compareWith(const QByteArray& other, const QString& otherTitle)
{
    cProject* project = m_project();
    if (!project || project->projectType() == cProject::NoProject)
        return nullptr;
    ProjectSnapshot before;
    QString reason;
    // The other version is parsed before anything is shown, so data that is no project leaves no
    // window and no wait cursor behind the message.
    if (!ProjectSnapshot::fromData(other, &before, &reason)) {
        QMessageBox::warning(m_window, tr("Сравнить с…"),
                             tr("«%1» нельзя сравнить с проектом: %2").arg(otherTitle, reason));
        return nullptr;
    }
    // What the editor holds now, unsaved edits included, as a save would write it; nothing the
    // user has open is closed for it.
    ProjectSnapshot after;
    ProjectSnapshot::fromDocument(ProjectFileWriter(*project, true).document(), &after, &reason);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* window = new cCompareWindow(before, otherTitle, after, tr("Проект в редакторе"), m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QApplication::restoreOverrideCursor();
    // The window deletes itself on closing, and the QPointer then turns null by itself, so
    // lastWindow() never returns a dangling pointer.
    m_last = window;
    return window;
}

void CompareActions::compareWithFile()
{
    cProject* project = m_project();
    if (!project)
        return;
    // An unsaved project has no folder of its own, so the dialog gets an empty one.
    const QString folder = project->fileName().isEmpty() ? QString() : QFileInfo(project->fileName()).absolutePath();
    // As "Открыть проект…" asks for a file.
    QFileDialog dialog(m_window, tr("Сравнить с файлом проекта"), folder, tr("XML-файлы (*.xml);;Все файлы (*.*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    QByteArray data;
    QString reason;
    if (!ProjectSnapshot::readFile(file, &data, &reason)) {
        QMessageBox::warning(m_window, tr("Сравнить с…"),
                             tr("Файл «%1» не читается: %2").arg(QDir::toNativeSeparators(file), reason));
        return;
    }
    compareWith(data, QFileInfo(file).fileName());
}

void CompareActions::compareWithHead()
{
    cProject* project = m_project();
    if (!project || project->fileName().isEmpty())
        return;
    QByteArray data;
    QString reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = GitRevision::headVersion(project->fileName(), &data, &reason);
    // Restored before the warning, or the message box would stand under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::warning(m_window, tr("Сравнить с…"), reason);
        return;
    }
    compareWith(data, tr("Последняя фиксация (HEAD)"));
}
