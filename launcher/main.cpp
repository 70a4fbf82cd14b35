#include <QApplication>
#include <QIcon>
#include <QMainWindow>

#include "tarvik_engine.h"

int main(int argc, char* argv[])
{
    // The names come first: the main window's settings are stored under them.
    QCoreApplication::setOrganizationName("Brastel");
    QCoreApplication::setApplicationName("Tarvik Editor");
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(":/icon/tarvik_editor.ico"));
    tarvik_engine::getMainWindow()->show();
    const int result = QApplication::exec();
    tarvik_engine::releaseEngine();
    return result;
}
