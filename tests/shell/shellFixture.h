#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class cEditor;
class cMainWindow;
class QAction;
class QStackedWidget;
class QStandardItem;

// Small views into a live main window for the shell tests.
namespace fixture {

extern const QString platformA; // first platform of the shipped catalogue
extern const QString platformB; // second one

// A new main window of that size, shown and exposed; null (and nothing left behind) when the
// window system never exposes it.
cMainWindow* shownWindow(int width, int height);
QStackedWidget* editorStack(cMainWindow* window);
QAction* toolAction(cMainWindow* window, const QString& text);
cEditor* editorOf(const QString& id);
QStandardItem* itemById(cMainWindow* window, const QString& id);
// Tag and "name" of every element, indented, ids left out: the shape two saves must share.
QString elementStructure(const QByteArray& xml);
QByteArray readFile(const QString& fileName);
bool writeFile(const QString& fileName, const QByteArray& data);
// Log lines caught while the object lives, as "warning: text" / "critical: text".
class LogCatcher
{
public:
    LogCatcher();
    ~LogCatcher();
    QStringList lines;
};

} // namespace fixture
