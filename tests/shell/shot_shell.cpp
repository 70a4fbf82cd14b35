// Pictures of the shell for a look by eye: shot_shell <project.xml> <output folder>.
#include "shell/cAboutDialog.h"
#include "editors/cAlgEditor.h"
#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

int main(int argc, char* argv[])
{
    // QApplication picks its platform plugin while it is constructed, so the default has to be in
    // the environment before that. A value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Exit code 2 means wrong arguments; 1 means that the window was not exposed or the project
    // could not be read.
    if (argc != 3)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[2]));
    cMainWindow window;
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!window.readProject(QString::fromLocal8Bit(argv[1])))
        return 1;
    // Waiting runs the event loop, so layout and painting can settle before the grab.
    QTest::qWait(600);
    window.grab().save(out.filePath(QStringLiteral("window.png")));

    // The current editor with its property panel open.
    if (auto* editor = window.findChild<QStackedWidget*>() ? qobject_cast<cEditor*>(window.findChild<QStackedWidget*>()->currentWidget()) : nullptr) {
        editor->setPropertyContainerCollapsed(false);
        QTest::qWait(600);
        window.grab().save(out.filePath(QStringLiteral("editor.png")));
    }

    QStandardItem* device = window.hostModel()->deviceItem(window.hostPlatforms().value(0));
    window.generateItem(device->index());
    QTest::qWait(200);
    window.grab().save(out.filePath(QStringLiteral("codeviewer.png")));

    auto* about = window.findChild<cAboutDialog*>();
    // The timer is started before aboutProgram so that it can fire while the dialog is up, take
    // the picture and close it. With the dialog as context object, the call is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(500, about, [about, out] {
        about->grab().save(out.filePath(QStringLiteral("about.png")));
        about->accept();
    });
    window.aboutProgram();
    return 0;
}
