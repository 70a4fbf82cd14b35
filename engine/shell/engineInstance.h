#pragma once

#include <QMap>
#include <QString>

class QMainWindow;
class cEditor;

// Engine-wide state, used from the GUI thread only.
extern QMainWindow* mainWindowInstance;
// Item ID to the editor opened for it; every editor is a page of the main window's editor stack.
extern QMap<QString, cEditor*> editorRegistry;

// Builds the main window on the first call and returns the same one afterwards.
QMainWindow* engineMainWindow();
// Destroys the main window (its destructor writes the settings); harmless without one.
void releaseEngineMainWindow();
