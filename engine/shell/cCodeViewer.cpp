/*
 * Builds a bar of commands above a text edit and lets the user copy, save or hide what the edit
 * shows. The edit is not created here: the copy and save commands look it up through the central
 * widget when they run, so the owner can install it after construction, and they do nothing while
 * there is none. The bar is measured again on each show and resize to choose between buttons with
 * texts and icons alone.
 */
#include "cCodeViewer.h"

#include "projectfile/atomicFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>

cCodeViewer::cCodeViewer(QWidget* parent)
    : QMainWindow(parent)
{
    // QMainWindow makes itself a window; the viewer is a panel inside the editor area.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("codeViewer"));
    // A child panel has no title bar of its own: the bar above the text carries title and commands.
    bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("codeViewerToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, bar);

    titleLabel = new QLabel(bar);
    titleLabel->setObjectName(QStringLiteral("codeViewerTitle"));
    titleLabel->setContentsMargins(6, 0, 12, 0);
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    bar->addWidget(titleLabel);
    // The panel has no frame to show a window title in, so setWindowTitle on it reaches the user
    // through this label.
    connect(this, &QWidget::windowTitleChanged, titleLabel, &QLabel::setText);

    QAction* copyAction = bar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         tr("Копировать всё"));
    copyAction->setObjectName(QStringLiteral("copyAllAction"));
    connect(copyAction, &QAction::triggered, this, &cCodeViewer::copyAll);

    QAction* saveAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Сохранить как..."));
    saveAction->setObjectName(QStringLiteral("saveCodeAction"));
    connect(saveAction, &QAction::triggered, this, &cCodeViewer::saveAs);

    QWidget* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    QAction* closeAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("Закрыть"));
    closeAction->setObjectName(QStringLiteral("closeCodeAction"));
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape acts only while the focus is in the panel or one of its children, so it stays free
    // for the rest of the window.
    closeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    closeAction->setToolTip(tr("Закрыть (Esc)"));
    connect(closeAction, &QAction::triggered, this, &QWidget::hide);
    // The shortcut must work while the focus is in the text.
    addAction(closeAction);
}

void cCodeViewer::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitBar();
}

void cCodeViewer::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitBar();
}

void cCodeViewer::fitBar()
{
    // Measured with the style sheet's fonts, which reach the buttons only when they are polished.
    bar->ensurePolished();
    // Texts go back on before measuring: with the icons-only style left from the last call the
    // hint would be the narrow one, and the texts would return too early. With texts needing 420
    // pixels, a width of 400 gives icons and 420 keeps the texts.
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (bar->sizeHint().width() > width())
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QPlainTextEdit* cCodeViewer::textEdit() const
{
    // Null when no central widget is set or it is of another type; callers test for it.
    return qobject_cast<QPlainTextEdit*>(centralWidget());
}

void cCodeViewer::setSuggestedFileName(const QString& fileName)
{
    suggestedFile = fileName;
}

void cCodeViewer::copyAll()
{
    if (QPlainTextEdit* edit = textEdit())
        QApplication::clipboard()->setText(edit->toPlainText());
}

void cCodeViewer::saveAs()
{
    QPlainTextEdit* edit = textEdit();
    if (!edit)
        return;
    QFileDialog dialog(this, tr("Сохранить код как..."), suggestedFile,
                       tr("Исходные файлы C (*.c);;Все файлы (*.*)"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("c"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    // Later saves start where this one went.
    suggestedFile = file;
    // The suggestion has changed already, so after a failed write the next dialog still offers the
    // path chosen here.
    QString reason;
    if (!writeFileAtomically(file, edit->toPlainText().toUtf8(), &reason)) {
        QMessageBox::warning(this, tr("Сохранить код"),
                             tr("Не удалось сохранить код в файл \"%1\".").arg(QDir::toNativeSeparators(file))
                                 + QStringLiteral("\n\n") + reason);
    }
}
