/*
 * Keeps one main window behind a global pointer; a request after a release builds a new one.
 */
#include "engineInstance.h"

#include "cMainWindow.h"

QMainWindow* mainWindowInstance = nullptr;
QMap<QString, cEditor*> editorRegistry;

QMainWindow* engineMainWindow()
{
    if (!mainWindowInstance)
        mainWindowInstance = new cMainWindow(nullptr);
    return mainWindowInstance;
}

void releaseEngineMainWindow()
{
    QMainWindow* window = mainWindowInstance;
    // Cleared before the delete, so code run by the destructor does not find a half-destroyed
    // window here.
    mainWindowInstance = nullptr;
    delete window;
}
