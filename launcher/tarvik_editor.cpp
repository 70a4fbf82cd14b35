#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QTimer>

#include "tarvik_engine.h"

int main(int argc, char* argv[])
{
    // The names come first: the main window's settings are stored under them.
    QCoreApplication::setOrganizationName("Brastel");
    QCoreApplication::setApplicationName("Tarvik Editor");
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(":/icon/tarvik_editor.ico"));
    // The desktop finds the window's entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvik_editor"));
    // Built first: it loads the Russian texts the parser's messages use too.
    QMainWindow* window = tarvik_engine::getMainWindow();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Среда разработки \"Тарвик\""));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Файл проекта, открываемый при запуске"),
                                 QStringLiteral("[FILE]"));
    parser.process(app);

    window->show();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        // Relative to the folder the program was started in; opened once the loop runs, so that a
        // failure is reported in the shown window as for "Открыть".
        const QString file = QDir::current().absoluteFilePath(files.first());
        QTimer::singleShot(0, window, [window, file] {
            QMetaObject::invokeMethod(window, "openProjectFile", Q_ARG(QString, file));
        });
    }
    const int result = QApplication::exec();
    tarvik_engine::releaseEngine();
    return result;
}
