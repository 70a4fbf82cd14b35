// The window as a desktop program: menus and keys, file names of save-as, Russian standard
// texts, in-place rename and delete from the keyboard, search, recent projects.
#include "projectDriver.h"
#include "shellFixture.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "properties/cTypeEditor.h"
#include "shell/cMainWindow.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "shell/engineInstance.h"
#include "projectfile/projectFileNames.h"
#include "shell/recentProjects.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QKeySequence>
#include <QtTest>

using namespace driver;
using namespace fixture;

namespace {

// The texts of a menu's entries, "-" for a separator, "Title >" for a submenu.
QStringList entries(QMenu* menu)
{
    // Disabled and hidden actions are listed like the others, so a comparison with this list fixes
    // the whole content and order of a menu. Submenus are only marked, their own entries are not
    // followed.
    QStringList list;
    for (QAction* action : menu->actions())
        list << (action->isSeparator() ? QStringLiteral("-")
                                       : action->menu() ? action->text() + QStringLiteral(" >") : action->text());
    return list;
}

// An entry that names the diagram's own key after a tab.
QString withKey(const char* text, QKeySequence::StandardKey key)
{
    // The key is part of the text and not the action's shortcut. It is written in the platform's
    // own form, as the menu's text must be for the comparison to hold.
    return QString::fromUtf8(text) + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
}

// The text must match exactly, down to the "…" at the end. The first match wins, which matters for
// "Стоп", as that text stands twice in the menu "Запуск". Null when nothing matches, and most
// callers use the result unchecked.
QAction* menuAction(cMainWindow* window, const QString& menu, const QString& text)
{
    for (QAction* action : window->menuFor(menu)->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Works on its own copy, because remove() changes the string in place: "&Да" gives "Да".
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

// The tests mostly act as a user would, with keys, menu entries and answers to dialogs, and then
// look at the tree, the editors, the status bar and the files. For this they depend on init(),
// which gives each test an active window and cleared window settings.
class tst_desktop : public QObject
{
    Q_OBJECT

private:
    // Owned here. dockFollowsTheWindow() deletes the window and makes another within the test, so
    // cleanup() deletes whichever one is there at the end.
    cMainWindow* window = nullptr;
    // Lives for the whole run, so files written by one test are still there in the next; the tests
    // keep apart by using different file names.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    QStandardItem* sectionOf(int kind) { return descendantOfKind(window->hostModel()->deviceItem(platformA), kind); }
    // Without a target the keys go to the focus widget, as from a real keyboard, and to the window
    // if nothing has the focus. The target matters: Delete means a tree item or a diagram element
    // depending on where the focus is.
    void press(const QKeySequence& keys, QWidget* target = nullptr)
    {
        QTest::keySequence(target ? target : (QApplication::focusWidget() ? QApplication::focusWidget() : window),
                           keys);
    }
    QString status() const { return window->statusBar()->currentMessage(); }

    // A function with the variable "скорость" and the action "шаг"; `element` is the one whose
    // popup is of the class (null when the set-up failed).
    struct PopupSetup
    {
        // The pointers lead into the editor and its models and own nothing. Their order counts:
        // the popup tests unpack this struct by position, and three of the four have the same
        // type, so a swap would compile.
        cAlgEditor* editor = nullptr;
        QStandardItem* variable = nullptr;
        QStandardItem* action = nullptr;
        QStandardItem* element = nullptr;
    };
    // popupClass is a class name such as "cVarEditor". On a failure the function returns early
    // with `element` still null, so callers must check that one before using the rest.
    PopupSetup popupSetup(const QString& popupClass)
    {
        PopupSetup setup;
        window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
        if (!pressAdd(window, sectionOf(FUNCTIONS)))
            return setup;
        setup.editor = currentAlgEditor(window);
        setup.variable = addVariable(setup.editor, 1, "скорость", "ЦЕЛ(16)");
        setup.action = appendAction(setup.editor, 0, "шаг", "x = 1;");
        if (!setup.variable || !setup.action)
            return setup;
        // Opened for each of the popups: variables and their categories are shown in this panel,
        // and a collapsed one would keep them out of sight.
        setup.editor->setPropertyContainerCollapsed(false);
        // The variable itself for its own popup, the group above it for the category popup, and
        // the action for any other name, which in these tests means "cExpEditor".
        setup.element = popupClass == QLatin1String("cVarEditor") ? setup.variable
                        : popupClass == QLatin1String("cTypeEditor") ? setup.variable->parent()
                                                                      : setup.action;
        return setup;
    }
    static QWidget* popupOf(cAlgEditor* editor, const QString& popupClass)
    {
        // Compares the exact class name, so a subclass would not match. Hidden popups are found as
        // well, which lets the callers wait for visibility afterwards. Null when the editor has no
        // such child.
        for (QWidget* w : editor->findChildren<QWidget*>())
            if (w->metaObject()->className() == popupClass)
                return w;
        return nullptr;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menus();
    void keysOpenDialogs_data();
    void keysOpenDialogs();
    void saveKeyWritesKnownFile();
    void fileNames_data();
    void fileNames();
    void saveAsThroughWindow();
    void russianStandardTexts_data();
    void russianStandardTexts();
    void fileDialogsSpeakRussian_data();
    void fileDialogsSpeakRussian();
    void renameInPlace_data();
    void renameInPlace();
    void renameRefusesEmptyName();
    void deleteFromKeyboard_data();
    void deleteFromKeyboard();
    void deleteKeyInDiagramRemovesElement();
    void findAndStep();
    void recentProjects();
    void dockStaysNarrow();
    void dockFollowsTheWindow();
    void codeViewerCloseInSight();
    void popupsFitAndCancel_data();
    void popupsFitAndCancel();
    void popupsAcceptFromTheKeyboard_data();
    void popupsAcceptFromTheKeyboard();
    void caseAndGroupLabels();
    void rowSpacing();
};

void tst_desktop::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
    // init() removes stored window settings before each test. Stopping here when the home folder
    // is not the test one keeps that away from a user's own settings.
    QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
}

void tst_desktop::init()
{
    // Removing the group clears what the window of the previous test stored, for example a dragged
    // dock width. It has to happen before the window is made, and so does setting the folder,
    // where saveAsThroughWindow() expects the first dialog to start.
    QSettings().remove(QStringLiteral("MainWindow"));
    QSettings().setValue(QStringLiteral("MainWindow/LastProjectDir"), dir.path());
    window = shownWindow(860, 650);
    QVERIFY(window);
    QApplication::setActiveWindow(window);
    // Shortcuts and keyboard focus work only in an active window, so no test may start before this
    // is reached.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void tst_desktop::cleanup()
{
    delete window;
    window = nullptr;
}

void tst_desktop::menus()
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, QStringList({"Файл", "Правка", "Вид", "Сборка", "Запуск", "Справка"}));
    QCOMPARE(entries(window->menuFor("Файл")),
             QStringList({"Новый проект", "Открыть проект…", "Недавние проекты >", "-", "Сохранить",
                          "Сохранить как…", "Закрыть проект", "-", "Сравнить с… >", "Экспорт изображения…", "Печать…", "-", "Выход"}));
    QCOMPARE(entries(window->menuFor("Правка")),
             QStringList({"Отменить", "Повторить", "-", "Удалить", "Переименовать", "-", "Найти…", "Найти далее",
                          "Найти ранее", "-", withKey("Копировать", QKeySequence::Copy),
                          withKey("Вырезать", QKeySequence::Cut), withKey("Вставить", QKeySequence::Paste), "-",
                          "Добавить ветвь алгоритма"}));
    QCOMPARE(entries(window->menuFor("Справка")), QStringList({"О программе"}));
    QCOMPARE(entries(window->menuFor("Вид")),
             QStringList({"Дерево проекта", "Результаты поиска", "Проблемы", "Обзор", "Вывод", "Переменные", "Тесты",
                          "Монитор порта", "Плата", "Сигналы", "-",
                          "Увеличить\tCtrl+=",
                          "Уменьшить\tCtrl+-", "Исходный размер\tCtrl+0", "По размеру окна"}));
    QCOMPARE(entries(window->menuFor("Сборка")), QStringList({"Проверить", "Собрать", "Загрузить в устройство"}));
    QCOMPARE(entries(window->menuFor("Запуск")),
             QStringList({"Запустить", "Пошагово", "Стоп", "-", "Точка останова", "-", "Шаг назад", "Шаг вперёд", "-",
                          "Добавить как тест", "-", "Выполнить тесты", "Выполнить все тесты",
                          "-", "Запустить на устройстве", "Стоп", "Скорость устройства >", "Отладить на устройстве", "Пауза"}));
    // The two docks start in opposite states, the results hidden and the tree shown, so one
    // trigger must show the first and hide the second.
    auto* results = window->findChild<QDockWidget*>("findDockWidget");
    QVERIFY(!results->isVisible());
    menuAction(window, "Вид", "Результаты поиска")->trigger();
    QVERIFY(results->isVisible());
    auto* tree = window->findChild<QDockWidget*>("projectDockWidget");
    menuAction(window, "Вид", "Дерево проекта")->trigger();
    QVERIFY(!tree->isVisible());
    menuAction(window, "Вид", "Дерево проекта")->trigger();
    QVERIFY(tree->isVisible());
    // Keys as the menus show them.
    const QList<QPair<QString, QString>> keys{{"Новый проект", "Ctrl+N"},  {"Открыть проект…", "Ctrl+O"},
                                              {"Сохранить", "Ctrl+S"},     {"Сохранить как…", "Ctrl+Shift+S"},
                                              {"Закрыть проект", "Ctrl+W"}, {"Выход", "Ctrl+Q"}};
    // The key shown beside an entry comes from its shortcut and is no part of its text, so it is
    // compared apart from the lists above.
    for (const auto& key : keys)
        QCOMPARE(menuAction(window, "Файл", key.first)->shortcut(), QKeySequence(key.second));
    QCOMPARE(menuAction(window, "Правка", "Удалить")->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(menuAction(window, "Сборка", "Проверить")->shortcut(), QKeySequence(Qt::Key_F7));
    QCOMPARE(menuAction(window, "Сборка", "Собрать")->shortcut(), QKeySequence("Ctrl+B"));
    QCOMPARE(menuAction(window, "Правка", "Переименовать")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(menuAction(window, "Правка", "Найти…")->shortcut(), QKeySequence(QKeySequence::Find));
    QCOMPARE(menuAction(window, "Правка", "Найти далее")->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(menuAction(window, "Правка", "Найти ранее")->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_F3));

    // Saving needs a project, in the menu as on the toolbar.
    QVERIFY(!menuAction(window, "Файл", "Сохранить")->isEnabled());
    // Checked before the project is set up, so that the same entries can be seen to become enabled
    // by it.
    QVERIFY(!menuAction(window, "Файл", "Закрыть проект")->isEnabled());
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QVERIFY(menuAction(window, "Файл", "Сохранить")->isEnabled());
    QVERIFY(menuAction(window, "Файл", "Сохранить как…")->isEnabled());
    QVERIFY(menuAction(window, "Файл", "Закрыть проект")->isEnabled());
    // The tree's entry keeps its name and works once a project has named the dock.
    QCOMPARE(tree->windowTitle(), QStringLiteral("Проект"));
    QAction* treeEntry = menuAction(window, "Вид", "Дерево проекта");
    QVERIFY(treeEntry && treeEntry->isEnabled() && treeEntry->isChecked());
    treeEntry->trigger();
    QVERIFY(!tree->isVisible());
    QVERIFY(!treeEntry->isChecked());
    treeEntry->trigger();
    QVERIFY(tree->isVisible());
    QVERIFY(treeEntry->isChecked());

    // Others add their menus before "Справка", and get the same one back.
    QMenu* build = window->menuFor("Сборка");
    // A second call with the same title must find the menu and not add another. The positions
    // count from 0: "Файл", "Правка", "Вид", then "Сборка" at 3.
    QCOMPARE(window->menuFor("Сборка"), build);
    QCOMPARE(window->menuBar()->actions().at(3)->text(), QStringLiteral("Сборка"));
    QCOMPARE(window->menuBar()->actions().last()->text(), QStringLiteral("Справка"));
}

void tst_desktop::keysOpenDialogs_data()
{
    // withFile has the project written to disk before the key is pressed. The two save rows differ
    // in it: Ctrl+S must ask for a name when there is no file, and Ctrl+Shift+S must ask even
    // after one was written.
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<bool>("withFile");
    QTest::newRow("Ctrl+N: new project") << QKeySequence("Ctrl+N") << "cNewProjectDialog" << false;
    QTest::newRow("Ctrl+O: open") << QKeySequence("Ctrl+O") << "QFileDialog" << false;
    QTest::newRow("Ctrl+S without a file: save as") << QKeySequence("Ctrl+S") << "QFileDialog" << false;
    QTest::newRow("Ctrl+Shift+S: save as") << QKeySequence("Ctrl+Shift+S") << "QFileDialog" << true;
}

void tst_desktop::keysOpenDialogs()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, dialogClass);
    QFETCH(bool, withFile);
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    if (withFile)
        QVERIFY(window->writeProject(path("keys.xml")));
    // Marked as unchanged, so that the dialog of the key itself is the only one expected: `seen`
    // has to hold exactly one class name.
    window->noChangesDetectedSlot();
    QStringList seen;
    ModalHandler handler([&](QWidget* m) {
        seen << m->metaObject()->className();
        // Rejected, so the key's command ends without opening, creating or saving anything.
        return rejectDialog(m);
    });
    press(keys, window);
    QTRY_COMPARE(seen, QStringList{dialogClass});
}

void tst_desktop::saveKeyWritesKnownFile()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    const QString file = path("known.xml");
    QVERIFY(window->writeProject(file));
    // Opening the file makes it the project's known one, so Ctrl+S must write it without asking.
    // No handler stands ready here to answer a dialog.
    QVERIFY(window->openProjectFile(file));
    // Removed, so that its presence after the key press proves a new write. The project is marked
    // as changed for the same reason: only then does the cleared flag below say anything.
    QFile::remove(file);
    window->changesDetectedSlot();
    press(QKeySequence("Ctrl+S"), window);
    QVERIFY(QFile::exists(file));
    QVERIFY(!window->isWindowModified());
    QCOMPARE(status(), QStringLiteral("Проект сохранён: %1").arg(QDir::toNativeSeparators(file)));
    QVERIFY(window->windowTitle().endsWith(QDir::toNativeSeparators(file)));
}

void tst_desktop::fileNames_data()
{
    // One table for two independent functions: `current` and `projectName` lead to `proposed`,
    // while `chosen` alone leads to `written`.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix gets .xml") << "" << "meteo" << "/p/meteo" << "/d/meteo.xml" << "/p/meteo.xml";
    // The dot is not doubled: "/p/meteo." becomes "/p/meteo.xml".
    QTest::newRow("a trailing dot too") << "" << "meteo" << "/p/meteo." << "/d/meteo.xml" << "/p/meteo.xml";
    QTest::newRow("own suffix kept") << "" << "meteo" << "/p/meteo.bak" << "/d/meteo.xml" << "/p/meteo.bak";
    // Only the last part of the path counts when looking for a suffix. The dot in "p.v2" must not
    // make "meteo" pass as a name that already has one.
    QTest::newRow("dotted folder, bare name") << "" << "a" << "/p.v2/meteo" << "/d/a.xml" << "/p.v2/meteo.xml";
    // A project that has a file proposes that file, whatever the project's name and the last
    // folder are.
    QTest::newRow("the file it has") << "/q/old.xml" << "meteo" << "/q/old.xml" << "/q/old.xml" << "/q/old.xml";
    // The slash and the colon each turn into an underscore and the space stays, so "A/B: 1" gives
    // "A_B_ 1".
    QTest::newRow("name with slashes") << "" << "A/B: 1" << "/p/x.xml" << "/d/A_B_ 1.xml" << "/p/x.xml";
    // A name of blanks counts as no name at all, so the proposal falls back to "project.xml".
    QTest::newRow("blank name") << "" << "  " << "/p/x.xml" << "/d/project.xml" << "/p/x.xml";
}

void tst_desktop::fileNames()
{
    QFETCH(QString, current);
    QFETCH(QString, projectName);
    QFETCH(QString, chosen);
    QFETCH(QString, proposed);
    QFETCH(QString, written);
    // "/d" plays the last used folder. It shows up in the proposals of the rows that have no
    // current file.
    QCOMPARE(proposedProjectFile(current, projectName, "/d"), proposed);
    QCOMPARE(withProjectSuffix(chosen), written);
}

// Save as proposes the project's name in the last folder, writes a bare name with ".xml", and
// the next dialogs start where the project now is.
void tst_desktop::saveAsThroughWindow()
{
    window->setupProject(cProjectModel::ProjectType::Project, "meteo", {platformA});
    QString proposed;
    QString startFolder;
    {
        // The inner block ends this handler's life before the second one below is made, so that
        // only one of them answers each dialog.
        ModalHandler handler([&](QWidget* m) {
            auto* dialog = qobject_cast<QFileDialog*>(m);
            if (!dialog)
                return false;
            // "fileNameEdit" is the object name Qt gives the field in its own file dialog. It is
            // not there in a native dialog, so the window has to use Qt's one.
            proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            startFolder = dialog->directory().absolutePath();
            return acceptFileDialog(m, path("sub/station"));
        });
        // The folder has to exist before the dialog is accepted with a path inside it.
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        window->saveProjectAs();
        QCOMPARE(handler.handled, 1);
    }
    QCOMPARE(proposed, QStringLiteral("meteo.xml"));
    QCOMPARE(startFolder, QDir(dir.path()).absolutePath());
    const QString file = path("sub/station.xml");
    QVERIFY(QFile::exists(file));
    // The bare name must not be left behind beside the file with the suffix.
    QVERIFY(!QFile::exists(path("sub/station")));
    QCOMPARE(window->currentProjectFile(), file);
    QVERIFY(window->windowTitle().endsWith(QDir::toNativeSeparators(file)));
    QCOMPARE(RecentProjects().files().value(0), file);

    // This round only looks and then rejects the dialog, so the file and the recent list stay as
    // they were. The proposal is now the name of the file, "station.xml", no longer the project's
    // name "meteo".
    ModalHandler handler([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        if (!dialog)
            return false;
        startFolder = dialog->directory().absolutePath();
        proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        return rejectDialog(m);
    });
    window->saveProjectAs();
    QCOMPARE(startFolder, QFileInfo(file).absolutePath());
    QCOMPARE(proposed, QStringLiteral("station.xml"));
}

void tst_desktop::russianStandardTexts_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("yes") << int(QMessageBox::Yes) << "Да";
    QTest::newRow("no") << int(QMessageBox::No) << "Нет";
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << "Отмена";
    QTest::newRow("save") << int(QMessageBox::Save) << "Сохранить";
    QTest::newRow("close") << int(QMessageBox::Close) << "Закрыть";
}

void tst_desktop::russianStandardTexts()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // The box is not shown: the text of a standard button can be read as soon as the box is built
    // with it.
    QMessageBox box(QMessageBox::Question, "В", "Т", QMessageBox::StandardButton(button), window);
    QCOMPARE(withoutMnemonic(box.button(QMessageBox::StandardButton(button))->text()), text);

    // Qt's own file dialog speaks Russian as well.
    QFileDialog dialog(window);
    // Qt builds its own button box only for a non-native dialog, and findChild() could not reach
    // the buttons of a native one. Save mode makes the accepting button "Save" instead of "Open".
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(withoutMnemonic(buttons->button(QDialogButtonBox::Save)->text()), QStringLiteral("Сохранить"));
    QCOMPARE(withoutMnemonic(buttons->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Отмена"));
}

void tst_desktop::fileDialogsSpeakRussian_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("size");
    QTest::newRow("bytes") << qint64(700) << "700 Б";
    // 2148 bytes divided by 1024 are about 2.098, shown as "2,1" with the Russian decimal comma.
    QTest::newRow("kilobytes, one decimal") << qint64(2048 + 100) << "2,1 КБ";
    QTest::newRow("megabytes, whole") << qint64(12 * 1024 * 1024) << "12 МБ";
}

// Whatever the system's language (C here), the window's file dialogs give sizes and dates in Russian.
void tst_desktop::fileDialogsSpeakRussian()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    const QString file = path("датированный.xml");
    {
        QFile f(file);
        // The file only needs a size and a date. The time is set last, because changing the size
        // afterwards would renew it, and the inner block closes the file before the dialog lists
        // it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(bytes));
        QVERIFY(f.setFileTime(QDateTime(QDate(2027, 1, 4), QTime(10, 30)), QFileDevice::FileModificationTime));
    }
    QStringList row;
    ModalHandler handler([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // "treeView" is Qt's object name for the detailed list. Without it the handler refuses the
        // dialog, so `handled` stays 0 and the wait below fails.
        auto* list = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!list)
            return false;
        const QAbstractItemModel* files = list->model();
        // The dialog's model reads the folder in the background, so the file may not be listed
        // yet. Up to 200 tries with 10 ms of running event loop after a failed one give it about
        // two seconds; `row` stays empty if the file does not appear.
        for (int tries = 0; tries < 200 && row.isEmpty(); ++tries) {
            const QModelIndex name = files->match(list->rootIndex().isValid() ? files->index(0, 0, list->rootIndex())
                                                                              : QModelIndex(),
                                                  Qt::DisplayRole, QFileInfo(file).fileName(), 1, Qt::MatchExactly)
                                         .value(0);
            if (name.isValid())
                for (int c = 0; c < files->columnCount(name.parent()); ++c)
                    row << name.sibling(name.row(), c).data().toString();
            else
                QTest::qWait(10);
        }
        return rejectDialog(modal);
    });
    window->openProject();
    QTRY_VERIFY(handler.handled > 0);
    // The columns are name, size, type and date, so the size is at 1 and the date at 3. The date
    // must come day first with leading zeros: 4 January gives "04.01".
    QCOMPARE(row.size(), 4);
    QCOMPARE(row.at(1), size);
    QCOMPARE(row.at(3), QStringLiteral("04.01.2027 10:30"));
    QFile::remove(file);
}

void tst_desktop::renameInPlace_data()
{
    QTest::addColumn<int>("sectionKind");
    QTest::newRow("function") << int(FUNCTIONS);
    QTest::newRow("class") << int(CLASSES);
    QTest::newRow("program") << int(PROGRAMS);
    QTest::newRow("ROM variable") << int(GLOBAL_VARS_ROM);
    // 0 stands for the project's root item; the test uses the value as a condition as well, so it
    // must not be the kind of a section.
    QTest::newRow("project") << 0;
}

// F2 opens the name in the tree with the whole name selected; Enter gives it to the item, its
// editor and (for the root) the project.
void tst_desktop::renameInPlace()
{
    QFETCH(int, sectionKind);
    window->setupProject(cProjectModel::ProjectType::Project, "Старый", {platformA});
    window->noChangesDetectedSlot();
    QStandardItem* item = sectionKind ? pressAdd(window, sectionOf(sectionKind)) : window->hostModel()->root();
    QVERIFY(item);
    cProjectView* tree = view(window);
    tree->setCurrentIndex(item->index());
    // press() without a target sends the keys to the focus widget, so the tree must have the focus
    // for F2 to arrive there.
    tree->setFocus();
    press(QKeySequence(Qt::Key_F2));
    // The tree's in-place field has no name to look for; it is recognised as the line edit that
    // now has the focus.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(field);
    QCOMPARE(field->selectedText(), item->text());
    field->insert("Насос"); // typed over the selection (keyClicks takes ASCII only)
    QTest::keyClick(field, Qt::Key_Return);
    // The tree takes over the text on a later turn of the event loop, so the new name is waited
    // for and not read at once.
    QTRY_COMPARE(item->text(), QStringLiteral("Насос"));
    QVERIFY(window->isWindowModified());
    // The root has no item editor to compare with; its name belongs to the project, so this row
    // ends here.
    if (!sectionKind) {
        QCOMPARE(window->project()->name(), QStringLiteral("Насос"));
        return;
    }
    cEditor* editor = editorOf(cProjectModel::itemId(item));
    QVERIFY(editor);
    QCOMPARE(editor->findChild<QLineEdit*>("nodeNameEdit")->text(), QStringLiteral("Насос"));
    // Not every item kind has a diagram. Where there is one, its first cell is the title and must
    // follow the new name too.
    if (auto* alg = qobject_cast<cAlgEditor*>(editor))
        QCOMPARE(alg->algorithmModel()->item(0, 0)->text(), QStringLiteral("Насос"));
}

void tst_desktop::renameRefusesEmptyName()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QStandardItem* item = pressAdd(window, sectionOf(FUNCTIONS));
    view(window)->setCurrentIndex(item->index());
    // Calls the command directly, so unlike in renameInPlace() no focus in the tree is needed
    // beforehand.
    window->renameCurrentItem();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(field);
    // Three blanks must be refused just like an empty name, and the item keeps the name it was
    // given when it was added.
    field->setText("   ");
    QTest::keyClick(field, Qt::Key_Return);
    // The editor commits on its next turn of the event loop.
    QTRY_VERIFY(status().contains(QStringLiteral("не может быть пустым")));
    QCOMPARE(item->text(), QStringLiteral("Новая функция"));

    // Sections keep the template's names.
    view(window)->setCurrentIndex(sectionOf(FUNCTIONS)->index());
    window->renameCurrentItem();
    // No field may open for a section; the status bar gives the reason instead.
    QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QCOMPARE(status(), QStringLiteral("Этот элемент дерева нельзя переименовать"));
}

void tst_desktop::deleteFromKeyboard_data()
{
    QTest::addColumn<int>("sectionKind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("insertion") << int(CLASS_INSERTIONS) << true;
    QTest::newRow("ROM variable") << int(GLOBAL_VARS_ROM) << true;
    QTest::newRow("function") << int(FUNCTIONS) << true;
    // The last two rows are refusals: the item stays, the project stays unchanged and the status
    // bar says why.
    QTest::newRow("platform variable") << int(GLOBAL_VARS_PLATFORM) << false;
    QTest::newRow("section") << int(PROGRAMS) << false;
}

void tst_desktop::deleteFromKeyboard()
{
    QFETCH(int, sectionKind);
    QFETCH(bool, removed);
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QStandardItem* item = nullptr;
    QStandardItem* parent = nullptr;
    // Each branch finds the item and its parent in its own way. An insertion needs a class to live
    // in, a platform variable is already there with the device, and for PROGRAMS the section
    // itself is the item, so its parent lies one level higher.
    if (sectionKind == CLASS_INSERTIONS) {
        QStandardItem* cls = pressAdd(window, sectionOf(CLASSES));
        parent = descendantOfKind(cls, CLASS_INSERTIONS);
        item = pressAdd(window, parent);
    } else if (sectionKind == GLOBAL_VARS_PLATFORM) {
        parent = sectionOf(GLOBAL_VARS_PLATFORM);
        item = parent->child(0, 0);
    } else if (sectionKind == PROGRAMS) {
        item = sectionOf(PROGRAMS);
        parent = item->parent();
    } else {
        parent = sectionOf(sectionKind);
        item = pressAdd(window, parent);
    }
    QVERIFY(item);
    // Read before the key press, because `item` must not be used once it has been deleted. The
    // checks afterwards go by this id and by `parent`.
    const QString id = cProjectModel::itemId(item);
    const int rows = parent->rowCount();
    cProjectView* tree = view(window);
    tree->setCurrentIndex(item->index());
    tree->setFocus();
    // Adding the item has changed the project, so the flag is cleared only now. After the key
    // press it must be set exactly when something was removed.
    window->noChangesDetectedSlot();
    press(QKeySequence(Qt::Key_Delete));
    QCOMPARE(parent->rowCount(), removed ? rows - 1 : rows);
    QCOMPARE(window->isWindowModified(), removed);
    if (removed) {
        QVERIFY(!editorOf(id));
        QVERIFY(!window->hostModel()->indexById(id).isValid());
        // The selection moves to the section that held the item, and the editor area goes back to
        // its page 0, since the item's editor is gone.
        QCOMPARE(tree->currentIndex(), parent->index());
        QCOMPARE(editorStack(window)->currentIndex(), 0);
    } else {
        QCOMPARE(status(), QStringLiteral("Этот элемент дерева нельзя удалить"));
    }
}

// With the focus in a diagram the same key removes the current element, as it did before the menu.
void tst_desktop::deleteKeyInDiagramRemovesElement()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QVERIFY(pressAdd(window, sectionOf(FUNCTIONS)));
    cAlgEditor* editor = currentAlgEditor(window);
    QStandardItem* action = appendAction(editor, 0, "шаг", "x = 1;");
    QVERIFY(action);
    vpl::cAlgView* diagram = nullptr;
    // The editor holds more than one diagram view, so the right one is told by its model, the
    // algorithm's.
    for (vpl::cAlgView* v : editor->findChildren<vpl::cAlgView*>())
        if (v->model() == editor->algorithmModel())
            diagram = v;
    QVERIFY(diagram);
    diagram->setFocus();
    diagram->setCurrentIndex(action->index());
    press(QKeySequence(Qt::Key_Delete), diagram);
    bool found = false;
    // A std::function, because the lambda has to call itself. Both rows and columns are walked, as
    // elements can lie beside each other as well as below. The search goes by name: `action` may
    // no longer be valid after the key press.
    std::function<void(QStandardItem*)> look = [&](QStandardItem* parent) {
        for (int r = 0; r < parent->rowCount(); ++r)
            for (int c = 0; c < parent->columnCount(); ++c)
                if (QStandardItem* child = parent->child(r, c)) {
                    found = found || child->data(vpl::NameRole).toString() == QLatin1String("шаг");
                    look(child);
                }
    };
    look(editor->algorithmModel()->invisibleRootItem());
    QVERIFY(!found);
    // The tree item is still there.
    QVERIFY(window->hostModel()->indexById(editor->id()).isValid());
}

// Ctrl+F searches names, texts and code of every document; a result opens its item with the
// element current; F3 and Shift+F3 walk the results round the ends.
void tst_desktop::findAndStep()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QStandardItem* first = pressAdd(window, sectionOf(FUNCTIONS));
    rename(currentAlgEditor(window), "Нагрев");
    // Both functions have "heater" in their code and neither has it in a name, so exactly two
    // results are expected. The search word is typed in capitals to show that case does not
    // matter.
    QStandardItem* heat = appendAction(currentAlgEditor(window), 0, "включить", "heater = 1;");
    QStandardItem* second = pressAdd(window, sectionOf(FUNCTIONS));
    QStandardItem* cool = appendAction(currentAlgEditor(window), 0, "остыть", "heater = 0;");
    QVERIFY(first && second && heat && cool);

    press(QKeySequence::Find, window);
    auto* dock = window->findChild<QDockWidget*>("findDockWidget");
    QVERIFY(dock->isVisible());
    auto* field = window->findChild<QLineEdit*>("findField");
    // The command must put the focus into the field, so that typing can begin at once.
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, "HEATER");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("Найдено: 2"));

    // The current element in the diagram of the editor shown now, or an invalid index without an
    // editor. It is looked up anew each time, because stepping through the results changes the
    // editor.
    auto shownElement = [this]() -> QModelIndex {
        cAlgEditor* editor = currentAlgEditor(window);
        if (!editor)
            return QModelIndex();
        for (vpl::cAlgView* v : editor->findChildren<vpl::cAlgView*>())
            if (v->model() == editor->algorithmModel())
                return v->currentIndex();
        return QModelIndex();
    };
    // The first result is shown at once.
    QCOMPARE(view(window)->currentIndex(), first->index());
    QCOMPARE(shownElement(), heat->index());
    press(QKeySequence(Qt::Key_F3), window);
    QCOMPARE(view(window)->currentIndex(), second->index());
    QCOMPARE(shownElement(), cool->index());
    // From the second and last result F3 goes round to the first, and Shift+F3 from the first goes
    // round to the last.
    press(QKeySequence(Qt::Key_F3), window);
    QCOMPARE(shownElement(), heat->index());
    press(QKeySequence(Qt::SHIFT + Qt::Key_F3), window);
    QCOMPARE(shownElement(), cool->index());

    // Item names are searched too (here also the diagram's title), and nothing found says so.
    field->setText("нагр");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("Найдено: 2"));
    QCOMPARE(view(window)->currentIndex(), first->index());
    field->setText("нет такого");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("Найдено: 0"));

    // A variable is called one, and its panel slides open to show it.
    view(window)->setCurrentIndex(first->index());
    cAlgEditor* heating = currentAlgEditor(window);
    QVERIFY(addVariable(heating, 1, "limit_max", "ЦЕЛ(16)"));
    // The panel is closed and the other function made current, so the search has to do both: bring
    // this editor back and open its panel.
    heating->setPropertyContainerCollapsed(true);
    view(window)->setCurrentIndex(second->index());
    field->setText("limit_max");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("Найдено: 1"));
    auto* results = window->findChild<QTreeWidget*>("findResults");
    QCOMPARE(results->topLevelItem(0)->text(1), QStringLiteral("Переменная"));
    QCOMPARE(currentAlgEditor(window), heating);
    QVERIFY(!heating->isPropertyContainerCollapsed());
}

void tst_desktop::recentProjects()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    // Twelve saves against a list of ten: r11 down to r2 remain, r1 and r0 drop out. Entries left
    // by earlier tests are pushed out the same way, so the list needs no clearing first.
    for (int i = 0; i < 12; ++i) {
        const QString file = path(QStringLiteral("r%1.xml").arg(i));
        // Made anew in each round, so that it answers with this round's file and `handled` counts
        // this round's dialog alone.
        ModalHandler handler([&](QWidget* m) { return acceptFileDialog(m, file); });
        window->saveProjectAs();
        QCOMPARE(handler.handled, 1);
    }
    QMenu* recent = nullptr;
    for (QAction* action : window->menuFor("Файл")->actions())
        if (action->menu() && action->text() == QStringLiteral("Недавние проекты"))
            recent = action->menu();
    QVERIFY(recent);
    QStringList shown = entries(recent);
    QCOMPARE(shown.size(), 12); // ten files, a separator, the clear entry
    // The newest file comes first and has its number as a mnemonic. The tenth entry, at index 9,
    // is r2 and has only its path.
    QCOMPARE(shown.first(), QStringLiteral("&1 %1").arg(QDir::toNativeSeparators(path("r11.xml"))));
    QCOMPARE(shown.at(9), QDir::toNativeSeparators(path("r2.xml")));
    QCOMPARE(shown.last(), QStringLiteral("Очистить список"));

    // Choosing one opens it (saved again first, so it differs from what is loaded).
    window->setupProject(cProjectModel::ProjectType::Library, "Другое", {});
    // Marked unchanged, so that the project in the window is given up for the chosen one without a
    // dialog; there is no handler here to answer one.
    window->noChangesDetectedSlot();
    // Index 3 counts from the newest: r11, r10, r9, r8. The name "П" below shows that the file was
    // loaded, as the window held "Другое" before.
    recent->actions().at(3)->trigger();
    QCOMPARE(window->currentProjectFile(), path("r8.xml"));
    QCOMPARE(window->project()->name(), QStringLiteral("П"));
    QCOMPARE(status(), QStringLiteral("Открыт: %1").arg(QDir::toNativeSeparators(path("r8.xml"))));

    recent->actions().last()->trigger();
    QCOMPARE(entries(recent), QStringList({"Очистить список"}));
    // The clear entry stays in an empty list but has nothing to do, so it is disabled.
    QVERIFY(!recent->actions().last()->isEnabled());
    QVERIFY(RecentProjects().files().isEmpty());
}

// A long name is elided inside a dock of at most half the window, with the [+] buttons in
// sight; the next, short-named project gets a narrow dock again.
void tst_desktop::dockStaysNarrow()
{
    auto* dock = window->findChild<QDockWidget*>("projectDockWidget");
    cProjectView* tree = view(window);
    // Wide letters, eight "W" and twenty of U+0429, make the name far wider than half of the 860
    // pixel window.
    window->setupProject(cProjectModel::ProjectType::Project, QString(8, QLatin1Char('W')) + QString(20, QChar(0x0429)) + " очень длинное имя проекта",
                         {platformA});
    QTRY_VERIFY(dock->width() <= window->width() / 2);
    QVERIFY(editorStack(window)->width() >= window->width() / 2);
    // The [+] button sits in column 1 of the section's row, and indexWidget() gives the widget set
    // for that cell.
    const QModelIndex add = sectionOf(FUNCTIONS)->index().sibling(sectionOf(FUNCTIONS)->row(), 1);
    QWidget* button = tree->indexWidget(add);
    QVERIFY(button);
    // The button's geometry is relative to the viewport, so the two rectangles can be compared
    // directly. A button pushed partly past the edge fails here.
    QVERIFY(tree->viewport()->rect().contains(button->geometry()));
    QVERIFY(!tree->horizontalScrollBar()->isVisible());

    // Where the window leaves room, the dock follows each project's names.
    window->resize(1400, 650);
    window->setupProject(cProjectModel::ProjectType::Project, QString(60, QLatin1Char('W')), {platformA});
    // The window is now 1400 wide, so the limit is 700. The long name must take the dock beyond
    // 500 but not past that half.
    QTRY_VERIFY(dock->width() > 500);
    QVERIFY(dock->width() <= 1400 / 2);
    const int wide = dock->width();
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QTRY_VERIFY(dock->width() < wide - 100);
}

// The template's names show whole at the default size; the dock shrinks with a small window and
// takes what the names need again when the window grows; a width the user drags is remembered.
void tst_desktop::dockFollowsTheWindow()
{
    auto* dock = window->findChild<QDockWidget*>("projectDockWidget");
    cProjectView* tree = view(window);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Проект"), {platformA});
    // Captures `tree` by reference, so it may be called only while the first window lives; that
    // window is deleted further down.
    const auto namesFit = [&] { return tree->viewport()->width() >= tree->contentWidth(); };
    QTRY_VERIFY2(namesFit(), qPrintable(QStringLiteral("%1 < %2").arg(tree->viewport()->width()).arg(tree->contentWidth())));
    // The width at which the names just fit, kept as the measure for the later growing and
    // dragging.
    const int fitting = dock->width();
    QVERIFY(editorStack(window)->width() >= window->width() / 2);

    // A dock coming below takes height only: the tree still follows the window afterwards.
    auto* problems = window->findChild<QDockWidget*>("problemsDockWidget");
    QVERIFY(problems);
    problems->show();
    QTest::qWait(50);
    window->resize(480, 360);
    // 240 is half of the 480 pixels. At this size the limit must win over the names, which is why
    // they are expected not to fit.
    QTRY_VERIFY(dock->width() <= 240);
    QVERIFY(!namesFit());
    window->resize(1500, 950);
    QTRY_VERIFY(namesFit());
    // Growing again must not overshoot: the dock may be wider than at first by no more than a
    // vertical scroll bar.
    QVERIFY(dock->width() <= fitting + tree->verticalScrollBar()->sizeHint().width());
    // Shown rows that need more room widen it.
    tree->expandAll();
    QTRY_VERIFY(namesFit());

    // Dragged by the user: kept through the window's changes, within half of it, for the next
    // project, and after the window is made again.
    // The separator between the dock and the editors, dragged as the mouse does it (QTest's own
    // move of a widget only moves the cursor).
    const QPoint separator((dock->geometry().right() + editorStack(window)->geometry().left()) / 2 + 1,
                           dock->geometry().center().y());
    QTest::mousePress(window, Qt::LeftButton, {}, separator);
    for (int step = 20; step <= 120; step += 20) {
        // Built by hand with the left button given as held, as a move without it would not count
        // as dragging. Six steps of 20 pixels lead to 120.
        QMouseEvent move(QEvent::MouseMove, separator + QPoint(step, 0), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &move);
        QTest::qWait(10); // the window moves its separator on a timer
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, separator + QPoint(120, 0));
    // The pull was 120 pixels, but only more than 60 is asked for; the exact width reached is then
    // read into `dragged` and used from there on.
    QTRY_VERIFY(dock->width() > fitting + 60);
    const int dragged = dock->width();
    window->resize(1400, 900);
    QTest::qWait(50);
    QCOMPARE(dock->width(), dragged);
    window->resize(600, 500);
    // In the narrow window the half, 300, wins for the moment. The user's width must not be
    // replaced by it, since the next step expects that width back.
    QTRY_VERIFY(dock->width() <= 300);
    window->resize(1500, 950);
    QTRY_COMPARE(dock->width(), dragged);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Другой"), {platformA});
    QTest::qWait(50);
    QCOMPARE(dock->width(), dragged);
    // Deleted inside the test, so init() does not run in between and the stored settings survive
    // for the new window. The old `dock` and `tree` are no longer valid, so the dock is looked up
    // again.
    delete window;
    window = shownWindow(1500, 950);
    QVERIFY(window);
    dock = window->findChild<QDockWidget*>("projectDockWidget");
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Третий"), {platformA});
    QTRY_COMPARE(dock->width(), dragged);
}

// At the default size the viewer's commands, "Закрыть" included, sit on its bar, not in the overflow.
void tst_desktop::codeViewerCloseInSight()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    window->generateItem(window->hostModel()->deviceItem(platformA)->index());
    auto* bar = window->findChild<QToolBar*>("codeViewerToolBar");
    QVERIFY(bar && bar->isVisible());
    for (const char* name : {"copyAllAction", "saveCodeAction", "closeCodeAction"}) {
        QAction* action = bar->findChild<QAction*>(name);
        QVERIFY(action);
        // The widget the bar made for the action. A command moved to the overflow has its button
        // hidden or outside the bar, and the two checks below cover both.
        QWidget* button = bar->widgetForAction(action);
        QVERIFY2(button && button->isVisible(), name);
        QVERIFY2(bar->rect().contains(button->geometry()), name);
    }
}

void tst_desktop::popupsFitAndCancel_data()
{
    QTest::addColumn<QString>("popupClass");
    // True closes the popup with Escape, false with its "Отмена" button.
    QTest::addColumn<bool>("escape");
    QTest::newRow("variable, Escape") << "cVarEditor" << true;
    QTest::newRow("category, Отмена") << "cTypeEditor" << false;
    QTest::newRow("category, Escape") << "cTypeEditor" << true;
    QTest::newRow("expression, Отмена") << "cExpEditor" << false;
    QTest::newRow("expression, Escape") << "cExpEditor" << true;
}

// At the default size every popup lies inside the editor page with each field at least as wide
// as it needs; "Отмена" and Escape close it and leave the element as it was.
void tst_desktop::popupsFitAndCancel()
{
    QFETCH(QString, popupClass);
    QFETCH(bool, escape);
    // Unpacked by position, in the order in which PopupSetup declares its fields.
    const auto [editor, variable, action, element] = popupSetup(popupClass);
    QVERIFY(element);
    // A snapshot of what the diagram stores for the action, taken before the popup opens, so that
    // any change left after cancelling shows in the comparison.
    const QMap<int, QVariant> before = editor->algorithmModel()->itemData(action->index());
    const QString category = variable->parent()->text();
    // The algorithm and the property panel open their popups through different calls; a variable
    // or a category belongs to the second.
    if (popupClass == QLatin1String("cExpEditor"))
        editor->algItemActivated(element);
    else
        editor->algItemActivatedProp(element);
    QWidget* popup = popupOf(editor, popupClass);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());

    // The page in the editor's own coordinates. Popup and fields are nested at different depths,
    // so each is mapped to the editor before it is compared.
    const QRect page = editor->rect();
    // Only when this variable is set, a picture of the window is saved in the folder it names. The
    // checks do not depend on it.
    if (qEnvironmentVariableIsSet("TARVIK_SHOTS"))
        window->grab().save(QDir(qEnvironmentVariable("TARVIK_SHOTS")).filePath(popupClass + ".png"));
    QVERIFY2(page.contains(QRect(popup->mapTo(editor, QPoint()), popup->size())), qPrintable(popupClass));
    for (QWidget* field : popup->findChildren<QWidget*>()) {
        // Hidden widgets and those that ask for no width are left out, as they have nothing to
        // show. The needed width is checked for text fields and labels only; the others just have
        // to lie inside the page.
        if (!field->isVisible() || field->minimumSizeHint().width() <= 0 || !field->parentWidget()->isVisible())
            continue;
        const QRect shown(field->mapTo(editor, QPoint()), field->size());
        QVERIFY2(page.contains(shown), field->metaObject()->className());
        if (qobject_cast<QLineEdit*>(field) || qobject_cast<QLabel*>(field))
            QVERIFY2(field->width() >= field->minimumSizeHint().width(), field->metaObject()->className());
    }

    // Typed into at once, as when opened with Enter, then given up; the keys go back to the diagram.
    auto* name = popup->findChild<QLineEdit*>();
    QVERIFY(name);
    // The test does not set the focus: opening the popup must put it into the first field by
    // itself.
    QTRY_COMPARE(QApplication::focusWidget(), name);
    QTest::keyClicks(name, "xyz");
    // Only the end is compared, so it does not matter whether the old text was kept before the
    // typed letters or replaced. What counts is that the field did change before it is given up.
    QVERIFY(name->text().endsWith(QLatin1String("xyz")));
    if (escape)
        press(QKeySequence(Qt::Key_Escape));
    else
        popup->findChild<QPushButton*>("popupCancelButton")->click();
    QVERIFY(!popup->isVisible());
    auto* diagram = qobject_cast<vpl::cAlgView*>(QApplication::focusWidget());
    QVERIFY(diagram);
    // Both sides are booleans: for an expression the focus must be in the algorithm's view, and
    // for the other popups in a different diagram view of the editor.
    QCOMPARE(diagram == editor->algorithmView(), popupClass == QLatin1String("cExpEditor"));
    QCOMPARE(editor->algorithmModel()->itemData(action->index()), before);
    QCOMPARE(variable->data(vpl::NameRole).toString(), QStringLiteral("скорость"));
    QCOMPARE(variable->parent()->text(), category);
}

void tst_desktop::popupsAcceptFromTheKeyboard_data()
{
    QTest::addColumn<QString>("popupClass");
    // "name", "code" or "comment" chooses the branch of the test: which field is typed into, which
    // key accepts and which value is read back.
    QTest::addColumn<QString>("field");
    QTest::newRow("expression, Return in the name") << "cExpEditor" << "name";
    QTest::newRow("expression, Ctrl+Return in the code") << "cExpEditor" << "code";
    QTest::newRow("variable, Return in the name") << "cVarEditor" << "name";
    QTest::newRow("variable, Return in the comment") << "cVarEditor" << "comment";
    QTest::newRow("category, Return in the name") << "cTypeEditor" << "name";
}

// Enter on an element opens its popup ready for typing; Return (Ctrl+Return in the code, where
// Return starts a new line) accepts it as "OK" does, and the diagram has the keys again.
void tst_desktop::popupsAcceptFromTheKeyboard()
{
    QFETCH(QString, popupClass);
    QFETCH(QString, field);
    const auto [editor, variable, action, element] = popupSetup(popupClass);
    QVERIFY(element);
    vpl::cAlgView* view = editor->algorithmView();
    // A variable or a category lies in another model than the algorithm, so the view that shows
    // the element's own model is looked for. This view gets the key and must have the focus again
    // at the end.
    if (element->model() != editor->algorithmModel()) {
        for (auto* other : editor->findChildren<vpl::cAlgView*>())
            if (other->model() == element->model())
                view = other;
    }
    QTRY_VERIFY(window->isActiveWindow());
    view->setFocus();
    view->setCurrentIndex(element->index());
    // The popup is opened by the key alone here, where popupsFitAndCancel() calls the editor
    // directly. Hence the view needs the focus and the element must be its current one.
    QTest::keyClick(view, Qt::Key_Return);
    QWidget* popup = popupOf(editor, popupClass);
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QList<QLineEdit*> lines = popup->findChildren<QLineEdit*>();
    QVERIFY(!lines.isEmpty());
    // Waited for before any key is sent, as the next ones are meant for this field and not for the
    // diagram behind the popup.
    QTRY_COMPARE(QApplication::focusWidget(), lines.first());
    // Keys the field leaves alone stay in the popup: the element behind it stays current.
    QTest::keyClick(lines.first(), Qt::Key_Up);
    QTest::keyClick(lines.first(), Qt::Key_Insert);
    QCOMPARE(view->currentIndex(), element->index());
    QVERIFY(popup->isVisible());

    if (field == QLatin1String("code")) {
        auto* code = popup->findChild<QPlainTextEdit*>();
        QVERIFY(code);
        code->setFocus();
        // With the cursor at the end, Return adds a line break after "x = 1;" and the typed text
        // follows it. The popup must stay open through this; only Return with Ctrl closes it.
        code->moveCursor(QTextCursor::End);
        QTest::keyClick(code, Qt::Key_Return);
        QTest::keyClicks(code, "y = 2;");
        QVERIFY(popup->isVisible());
        QTest::keyClick(code, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!popup->isVisible());
        QCOMPARE(action->data(vpl::CodeRole).toString(), QStringLiteral("x = 1;\ny = 2;"));
    } else {
        QLineEdit* typed = lines.first();
        if (field == QLatin1String("comment")) {
            typed = nullptr;
            // The comment field has no name to ask for, so it is found as the visible empty line
            // edit other than the first. This works because popupSetup() gives the variable no
            // comment.
            for (QLineEdit* line : lines)
                if (line->text().isEmpty() && line != lines.first() && line->isVisible())
                    typed = line;
            QVERIFY(typed);
        }
        typed->setFocus();
        // Selected first, so that "abc" replaces the old text and is not added to it.
        typed->selectAll();
        QTest::keyClicks(typed, "abc");
        QTest::keyClick(typed, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        if (field == QLatin1String("comment"))
            QCOMPARE(variable->data(vpl::VarNoteRole).toString(), QStringLiteral("abc"));
        else if (popupClass == QLatin1String("cExpEditor"))
            QCOMPARE(action->data(vpl::NameRole).toString(), QStringLiteral("abc"));
        else if (popupClass == QLatin1String("cVarEditor"))
            QCOMPARE(variable->data(vpl::NameRole).toString(), QStringLiteral("abc"));
        else
            QVERIFY2(variable->parent()->text().startsWith(QStringLiteral("abc")), qPrintable(variable->parent()->text()));
    }
    // Shared by all the branches: after accepting, the keys belong to the view the popup was
    // opened from.
    QCOMPARE(QApplication::focusWidget(), view);
}

// A named case shows its value as well; a group named after its category follows a new category,
// a group with a name of its own keeps it.
void tst_desktop::caseAndGroupLabels()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    QVERIFY(pressAdd(window, sectionOf(FUNCTIONS)));
    cAlgEditor* editor = currentAlgEditor(window);
    vpl::cAlgModel* diagram = editor->algorithmModel();
    // The switch goes into the first gap of the new function's empty diagram and brings its cases
    // with it; the first of them is used below.
    QVERIFY(diagram->insertSwitch(diagram->itemsOfKind(vpl::GAP).first()));
    QStandardItem* option = diagram->itemsOfKind(vpl::CASE).first();
    // The blanks round the value are dropped in the label only: the case shows "Красный (1)" but
    // stores " 1 " as typed. Without a name the value alone is the label.
    setExpression(editor, option, "Красный", " 1 ");
    QCOMPARE(option->text(), QStringLiteral("Красный (1)"));
    QCOMPARE(option->data(vpl::CodeRole).toString(), QStringLiteral(" 1 "));
    setExpression(editor, option, "", "2");
    QCOMPARE(option->text(), QStringLiteral("2"));

    QStandardItem* variable = addVariable(editor, 4, "n", "ЦЕЛ(16)");
    QStandardItem* group = variable->parent();
    // A new group starts with the label of its category as its name, which is the condition for
    // the change below.
    QCOMPARE(group->text(), vpl::categoryLabel(4));
    auto* popup = editor->findChild<cTypeEditor*>();
    // Activating the group comes first, so that the popup works on it, and only then are the
    // values set. The popup counts categories from 0 and the model from 1, hence category - 1:
    // category 4 is position 3.
    auto retype = [&](const QString& name, int category) {
        editor->algItemActivatedProp(group);
        popup->setValue(name, category - 1);
        popup->okBtnPressed();
    };
    // The name is passed on unchanged and only the category goes from 4 to 1. As the name was just
    // the old category's label, the new label must replace it.
    retype(group->text(), 1);
    QCOMPARE(group->text(), vpl::categoryLabel(1));
    QCOMPARE(group->data(vpl::CategoryRole).toInt(), 1);
    retype("Датчики", 2);
    // The name is the group's own now, so the change from 2 to 3 must alter the stored category
    // and leave "Датчики" alone.
    retype("Датчики", 3);
    QCOMPARE(group->text(), QStringLiteral("Датчики"));
    QCOMPARE(group->data(vpl::CategoryRole).toInt(), 3);
}

// Rows with a [+] button are as tall as the others: the button does not eat the rows' spacing.
void tst_desktop::rowSpacing()
{
    window->setupProject(cProjectModel::ProjectType::Project, "П", {platformA});
    cProjectView* tree = view(window);
    // The scheduler's row serves as the measure for a row without a button, and the functions'
    // section for one with it.
    const int plain = tree->visualRect(descendantOfKind(window->hostModel()->root(), SCHEDULER)->index()).height();
    const int withButton = tree->visualRect(sectionOf(FUNCTIONS)->index()).height();
    QCOMPARE(withButton, plain);
}

// Supplies main() with a QApplication and runs the tests in the order of their declaration. The
// .moc file follows the class because Q_OBJECT is used in this source file.
QTEST_MAIN(tst_desktop)
#include "tst_desktop.moc"

