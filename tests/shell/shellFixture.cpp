/*
 * Gives the shell tests access to a live main window, its toolbars, editors and tree items, and
 * helpers for files and log output. Lookups return null when nothing matches, so a test can check
 * the result before using it. The log catcher works through two file-wide pointers, the current
 * list and the handler it replaced, which the message handler reads on each call.
 */
#include "shellFixture.h"

#include "documents/cProject.h"

#include "shell/cMainWindow.h"
#include "project/cProjectModel.h"
#include "projectfile/cRecoveryStore.h"
#include "shell/engineInstance.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QStackedWidget>
#include <QToolBar>
#include <QtTest>

namespace fixture {

const QString platformA = QStringLiteral("МК 8 бит (AVR-класс)");
const QString platformB = QStringLiteral("МК 32 бит (Cortex-M)");

QStackedWidget* editorStack(cMainWindow* window)
{
    return qobject_cast<QStackedWidget*>(window->centralWidget());
}

QAction* toolAction(cMainWindow* window, const QString& text)
{
    // More than one toolbar may carry this object name, so all of them are searched; the first
    // action with exactly this text wins.
    for (QToolBar* bar : window->findChildren<QToolBar*>(QStringLiteral("MainToolBar"))) {
        for (QAction* action : bar->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

cEditor* editorOf(const QString& id)
{
    if (cEditor* editor = editorRegistry.value(id))
        return editor;
    // Editors are made when first shown; ask for one as a click in the tree would, but only
    // for an item that has a document.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<cMainWindow*>(top);
        // The project is asked first, so an unknown id ends in null without an editor being
        // requested for it.
        if (window && window->project()->document(id))
            return window->editorFor(id).second;
    }
    return nullptr;
}

QStandardItem* itemById(cMainWindow* window, const QString& id)
{
    cProjectModel* model = window->hostModel();
    return model->itemFromIndex(model->indexById(id));
}

namespace {

// Writes one line per element, parents before children and two spaces per level, so a changed
// order or nesting changes the text. Other attributes are left out.
void describe(const QDomElement& e, int depth, QString& out)
{
    out += QString(depth * 2, QLatin1Char(' ')) + e.tagName();
    if (e.hasAttribute(QStringLiteral("name")))
        out += QLatin1Char(' ') + e.attribute(QStringLiteral("name"));
    out += QLatin1Char('\n');
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        describe(c, depth + 1, out);
}

QList<QString>* sink = nullptr;
QtMessageHandler previous = nullptr;

void catchLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (sink && (type == QtWarningMsg || type == QtCriticalMsg))
        sink->append((type == QtWarningMsg ? QStringLiteral("warning: ") : QStringLiteral("critical: ")) + message);
    // Everything but debug output still goes to the earlier handler, so caught warnings also stay
    // visible in the test's log.
    if (previous && type != QtDebugMsg)
        previous(type, context, message);
}

} // namespace

QString elementStructure(const QByteArray& xml)
{
    QDomDocument doc;
    doc.setContent(xml);
    QString out;
    describe(doc.documentElement(), 0, out);
    return out;
}

QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Only one catcher may live at a time, since sink and previous are shared: a second one would save
// catchLine itself as the previous handler.
LogCatcher::LogCatcher()
{
    sink = &lines;
    previous = qInstallMessageHandler(catchLine);
}

LogCatcher::~LogCatcher()
{
    // The old handler is put back before the list is let go, as lines is about to be destroyed.
    qInstallMessageHandler(previous);
    sink = nullptr;
}

cMainWindow* shownWindow(int width, int height)
{
    // A copy left by an earlier run that was killed would be offered at the first show.
    QDir(cRecoveryStore::directory()).removeRecursively();
    auto* window = new cMainWindow;
    window->resize(width, height);
    window->show();
    if (QTest::qWaitForWindowExposed(window))
        return window;
    delete window;
    return nullptr;
}

} // namespace fixture
