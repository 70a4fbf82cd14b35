// Device code and the code viewer: the exact device text, one item's code, dismissing, copying, saving.
#include "documents/cItemDocument.h"
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "shell/cCodeViewer.h"
#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "shell/engineInstance.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace driver;
using namespace fixture;

namespace {

// The rule line of the generated text: two slashes, a space and 50 dashes, 53 characters with no
// line break. The pieces built around it must bring their own "\n".
const QString sep = QStringLiteral("// ") + QString(50, QLatin1Char('-'));

// Expected start of a device text that has neither platform variables nor classes. The "Functions"
// heading is written even when no function follows, which emptyDevice() relies on. With platform
// variables another section comes right after the includes, so platformVariables() spells out its
// own start.
QString prologue()
{
    // Appended piece by piece: gcc 12 warns falsely on a long QStringBuilder chain here.
    QString text = QStringLiteral("#include <stdio.h>\n#include <stdbool.h>\n#include <time.h>\n\n\n");
    text += sep;
    text += QStringLiteral("\n// Functions\n");
    text += sep;
    text += QStringLiteral("\n\n");
    return text;
}

// Starts with two line breaks, so it can follow either the bare prologue() or the code of the last
// function. Like the functions' heading, it is expected even when the device has no programs.
QString programsHeading()
{
    return QStringLiteral("\n\n") + sep + QStringLiteral("\n// Programs\n") + sep + QStringLiteral("\n\n");
}

// Expected end of a device text. The body holds only the return, also when the device has a
// program, as in functionsInOrder().
QString mainPart()
{
    return QStringLiteral("\n\n") + sep + QStringLiteral("\n// main()\n") + sep + QStringLiteral("\n\n")
           + QStringLiteral("int main()\n{\n  return 0;\n}\n");
}

} // namespace

// Drives a real main window: a test sets up a project, asks generateItem() for a tree index and
// reads the result back from the text field inside the viewer.
class tst_codeviewer : public QObject
{
    Q_OBJECT

private:
    // Owned here: made by init() and deleted by cleanup() around each test, so no project or
    // viewer text passes from one test to the next.
    cMainWindow* window = nullptr;
    QTemporaryDir dir;
    // The search starts at the device's own item, so with two devices in the project the section
    // of the same kind in the other one is not taken.
    QStandardItem* sectionOf(const QString& platform, int kind)
    {
        return descendantOfKind(window->hostModel()->deviceItem(platform), kind);
    }
    // Looked up at each call rather than stored, as the window is a new one for each test.
    // findChild() also finds hidden widgets, so isVisible() can be asked after the viewer was
    // closed. The result is not checked, so the window must already have its viewer.
    cCodeViewer* viewer() { return window->findChild<cCodeViewer*>(); }
    QString shownText() { return viewer()->findChild<QPlainTextEdit*>()->toPlainText(); }
    // The object names of the viewer's actions are what the tests hold on to; renaming an action
    // in the viewer means changing the name here too.
    QAction* viewerAction(const char* name) { return viewer()->findChild<QAction*>(QLatin1String(name)); }
    // A device whose tree shows no platform variables declares none.
    void dropPlatformVariables(const QString& platform)
    {
        // QVERIFY returns from this helper only, not from the test that called it: after a failure
        // here the caller still runs on, though the test counts as failed.
        QStandardItem* section = sectionOf(platform, GLOBAL_VARS_PLATFORM);
        QVERIFY(section && section->rowCount() > 0);
        section->removeRows(0, section->rowCount());
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyDevice();
    void functionsInOrder();
    void singleItem();
    void notGenerated();
    void platformVariables();
    void classExport();
    void viewerGeometry();
    void dismiss_data();
    void dismiss();
    void copyAll();
    void saveAsCFile();
};

void tst_codeviewer::initTestCase()
{
    // Set before the first window is made, so that standard paths already lead to the test
    // locations when the window asks for them.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
}

void tst_codeviewer::init()
{
    window = shownWindow(1000, 700);
    QVERIFY(window);
}

void tst_codeviewer::cleanup()
{
    // Takes the viewer and the other child widgets with it. Deleting null is harmless, so this
    // also works when init() got no window.
    delete window;
    window = nullptr;
}

void tst_codeviewer::emptyDevice()
{
    // Two devices, and the second one is asked for: the text must come from the given index, not
    // from the first device. Only platformB loses its variables, because platformA has no part in
    // the text.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA, platformB});
    dropPlatformVariables(platformB);
    window->generateItem(window->hostModel()->deviceItem(platformB)->index());
    QVERIFY(viewer()->isVisible());
    QCOMPARE(shownText(), prologue() + programsHeading() + mainPart());
}

void tst_codeviewer::functionsInOrder()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    dropPlatformVariables(platformA);
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    rename(currentAlgEditor(window), QStringLiteral("F1"));
    // Taken after the rename, since the code names its function in a comment. pressAdd() leaves
    // the new item's editor current, so each call here reads the function just added.
    const QString f1 = currentAlgEditor(window)->document()->generate();
    pressAdd(window, sectionOf(platformA, FUNCTIONS));
    rename(currentAlgEditor(window), QStringLiteral("F2"));
    const QString f2 = currentAlgEditor(window)->document()->generate();
    // An item without an editor adds nothing.
    window->hostModel()->appendFunction(QStringLiteral("F3"), QString(), sectionOf(platformA, FUNCTIONS));
    pressAdd(window, sectionOf(platformA, PROGRAMS));
    const QString p = currentAlgEditor(window)->document()->generate();
    // The comparison below would also hold if both texts were empty or alike, so it is first made
    // sure that each carries its own name.
    QVERIFY(f1.contains(QStringLiteral("// F1")) && f2.contains(QStringLiteral("// F2")));

    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    // Set before the code of each function and program. After a heading, which ends in two line
    // breaks itself, this makes four in a row, that is three empty lines between the rules.
    const QString block = QStringLiteral("\n\n") + sep + QStringLiteral("\n\n");
    QCOMPARE(shownText(), prologue() + block + f1 + block + f2 + programsHeading() + block + p + mainPart());
}

void tst_codeviewer::singleItem()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QStandardItem* fn = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    const QString code = currentAlgEditor(window)->document()->generate();
    window->generateItem(fn->index());
    QCOMPARE(shownText(), code);
    // Equality with the document's code alone would not show this: the device's includes must not
    // come with a single item, whichever side added them.
    QVERIFY(!shownText().contains(QStringLiteral("#include")));
    QVERIFY(viewer()->findChild<QPlainTextEdit*>()->isReadOnly());
}

// Three requests that give no code: a function appended to the model without an editor, a section,
// and an invalid index. One check at the end covers them, because a viewer opened by an earlier
// request would still be showing.
void tst_codeviewer::notGenerated()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QStandardItem* fn = window->hostModel()->appendFunction(QStringLiteral("f"), QString(), sectionOf(platformA, FUNCTIONS));
    window->generateItem(fn->index());
    window->generateItem(sectionOf(platformA, FUNCTIONS)->index());
    window->generateItem(QModelIndex());
    QVERIFY(!viewer()->isVisible());
}

// The catalogue's variables of the device, declared with their C types between the prologue and
// the functions; one whose type has no C equivalent is named in a comment instead.
void tst_codeviewer::platformVariables()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {QStringLiteral("Linux (симуляция)")});
    window->generateItem(window->hostModel()->deviceItem(QStringLiteral("Linux (симуляция)"))->index());
    const QString text = shownText();
    const QString head = QStringLiteral("#include <stdio.h>\n#include <stdbool.h>\n#include <time.h>\n\n\n") + sep
                         + QStringLiteral("\n// Platform variables\n") + sep + QStringLiteral("\n\n");
    // The whole start is compared, so the variables' section must follow the includes directly,
    // with no other heading between them.
    QVERIFY2(text.startsWith(head), qPrintable(text));
    // One string over three lines also fixes their order: the variable without a C type keeps its
    // place in the list as a comment and is not moved or dropped.
    QVERIFY2(text.contains(QStringLiteral("\n// Нет типа C для \"ВР\": SIM_TIME\n"
                                          "extern volatile unsigned int SIM_STEP_US;  // SIM_STEP_US\n"
                                          "extern volatile bool SIM_RUNNING;  // SIM_RUNNING\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("extern volatile unsigned char VPORT_A;  // Виртуальные порты: VPORT_A\n")),
             qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("// Platform variables")) < text.indexOf(QStringLiteral("// Functions")));
}

// "Экспортировать" on a class shows its struct, its own function and its methods.
void tst_codeviewer::classExport()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QStandardItem* cls = pressAdd(window, sectionOf(platformA, CLASSES));
    // Cyrillic names show how identifiers are made: "Мотор" becomes Motor, and the method "Пуск"
    // becomes Motor_Pusk, with the class name in front. The names as typed stay in the comments.
    rename(currentAlgEditor(window), QStringLiteral("Мотор"));
    QStandardItem* methods = descendantOfKind(cls, CLASS_METHODS);
    QVERIFY(methods);
    QVERIFY(pressAdd(window, methods));
    // Renames the method, not the class: adding the method has made its editor the current one.
    rename(currentAlgEditor(window), QStringLiteral("Пуск"));
    window->generateItem(cls->index());
    QVERIFY(viewer()->isVisible());
    const QString text = shownText();
    QVERIFY2(text.startsWith(QStringLiteral("// Класс: Мотор\nstruct Motor\n{\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nvoid Motor( struct Motor* self )  // Мотор\n{\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nbool Motor_Pusk( struct Motor* self )  // Пуск\n{\n")), qPrintable(text));

    // The device's text must hold the class's text unchanged under its own heading. It was copied
    // into `text` before, because this request replaces what the viewer shows.
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    QVERIFY2(shownText().contains(QStringLiteral("\n// Classes\n") + sep + QStringLiteral("\n\n\n\n") + sep
                                  + QStringLiteral("\n\n") + text),
             qPrintable(shownText()));
}

void tst_codeviewer::viewerGeometry()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QWidget* area = editorStack(window);
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    QVERIFY(!viewer()->isWindow());
    QCOMPARE(viewer()->parentWidget(), area);
    // A margin of 20 pixels on each side, so 40 less in width and height: an area of 700 by 600
    // gives a viewer of 660 by 560 at (20, 20).
    QCOMPARE(viewer()->geometry(), QRect(20, 20, area->width() - 40, area->height() - 40));
    const QSize before = area->size();
    window->resize(window->width() + 150, window->height() + 90);
    // The new size reaches the editor area through the event loop. Without the wait the next
    // request could still be measured against the old area.
    QTRY_VERIFY(area->size() != before);
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    QCOMPARE(viewer()->geometry(), QRect(20, 20, area->width() - 40, area->height() - 40));
    // It stays above an editor brought to the front afterwards.
    QStandardItem* fn = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    window->projectItemActivated(cProjectModel::itemId(fn));
    // childAt() gives the innermost widget at the centre, perhaps a part of the viewer, so the
    // loop climbs its parents. If an editor covered the viewer, the climb would end at null and
    // the comparison would fail.
    QWidget* top = area->childAt(area->width() / 2, area->height() / 2);
    while (top && top != viewer())
        top = top->parentWidget();
    QCOMPARE(top, viewer());
}

void tst_codeviewer::dismiss_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

void tst_codeviewer::dismiss()
{
    QFETCH(bool, escape);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    QVERIFY(viewer()->isVisible());
    if (escape) {
        QApplication::setActiveWindow(window);
        // Escape is handled through the focus, which exists only in an active window. The test
        // does not set the focus itself: showing the viewer has to put it into the text.
        QTRY_VERIFY(viewer()->findChild<QPlainTextEdit*>()->hasFocus());
        QTest::keyClick(viewer()->findChild<QPlainTextEdit*>(), Qt::Key_Escape);
    } else {
        viewerAction("closeCodeAction")->trigger();
    }
    QVERIFY(!viewer()->isVisible());
    // Shown again by the next request.
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    QVERIFY(viewer()->isVisible());
}

void tst_codeviewer::copyAll()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    // Emptied first, so that text left by an earlier copy cannot pass for the result. Nothing is
    // selected in the viewer, yet the whole text must arrive.
    QApplication::clipboard()->clear();
    viewerAction("copyAllAction")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), shownText());
}

void tst_codeviewer::saveAsCFile()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    // Typed without a suffix: the file expected at the end is "device.c".
    const QString typed = dir.filePath(QStringLiteral("device"));
    QString suggested;
    QString filter;
    // Must exist before the action is triggered, because the dialog is answered while trigger() is
    // still running. The proposed name and the filter are read before acceptFileDialog() puts in
    // the typed name; value(0) gives an empty string for an empty list, which then fails the
    // checks below.
    ModalHandler handler([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        if (dialog) {
            suggested = dialog->selectedFiles().value(0);
            filter = dialog->nameFilters().value(0);
        }
        return acceptFileDialog(m, typed);
    });
    viewerAction("saveCodeAction")->trigger();
    QCOMPARE(handler.handled, 1);
    QVERIFY2(suggested.endsWith(QStringLiteral(".c")), qPrintable(suggested));
    QVERIFY(filter.contains(QStringLiteral("*.c")));
    QCOMPARE(QString::fromUtf8(readFile(typed + QStringLiteral(".c"))), shownText());
}

// Makes the QApplication that widgets need and runs the private slots. The .moc file has to be
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_codeviewer)
#include "tst_codeviewer.moc"
