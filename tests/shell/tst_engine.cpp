// The engine seen from the launcher's side: only the two exported functions and QMainWindow.
#include "tarvik_engine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

namespace {

// Shared by the window title cases, where a mark and a space come before it, and by the about
// dialog case, where it is the whole first line. Both expect the same wording.
const QString productTitle = QStringLiteral("Среда разработки \"Тарвик\" 1.0");

// Answers the first message box that appears with the given button; records what it asked.
// Stops looking when it goes out of scope, so no answer leaks into the next case.
struct MessageBoxAnswerer
{
    // Filled in only when a box gets answered: with no box, both texts stay empty and asked stays
    // 0.
    QString title;
    QString text;
    bool defaultIsSave = false;
    int asked = 0;
    QTimer timer;

    // Call this before the action that may open a box. A modal box holds that call in a nested
    // event loop, and the timer goes on firing inside it, looking for a visible box every 10 ms.
    void answerWith(QMessageBox::StandardButton button)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                QMessageBox* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                ++asked;
                title = box->windowTitle();
                text = box->text();
                defaultIsSave = box->defaultButton() == qobject_cast<QPushButton*>(box->button(QMessageBox::Save));
                // Stopped before the click, so one call answers at most one box and asked cannot
                // pass 1. The box is read before the click too, as the click may end its life.
                timer.stop();
                box->button(button)->click();
                return;
            }
        });
        timer.start();
    }
};

// The native window's title has the "[*]" placeholder already replaced, while windowTitle()
// returns it raw. The handle exists only once the native window is created, so show the window
// first; before that the result is empty.
QString shownTitle(QMainWindow* window)
{
    return window->windowHandle() ? window->windowHandle()->title() : QString();
}

}

// Each case takes the window from getMainWindow() and reaches the rest through Qt base classes,
// object names and slots invoked by name. Renaming such an object or slot in the engine therefore
// still compiles and fails only when the cases run. init() and cleanup() surround each data row as
// well as each plain case, so a row starts with cleared settings and no window.
class tst_engine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneWindowUntilReleased();
    void releaseWithoutWindowDoesNothing();
    void firstStartDefaults();
    void settingsSurviveRestart_data();
    void settingsSurviveRestart();
    void closeQuestion_data();
    void closeQuestion();
    void titleShowsModifiedMark_data();
    void titleShowsModifiedMark();
    void toolBar();
    void dockStackAndCodeViewer();
    void styleSheetInstalled();
    void aboutDialogContent();
    void aboutDialogCloses_data();
    void aboutDialogCloses();
};

// Runs once, before the first init(). The names must be set before any default QSettings is made,
// as they choose its storage, and before the recovery folder is looked up, as AppDataLocation is
// built from them.
void tst_engine::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Brastel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik Editor"));
    // A copy left by an earlier run that was killed would be offered at the first show.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery"))
        .removeRecursively();
}

void tst_engine::init()
{
    // Releasing the engine stores the window's settings, so without this a case would start from
    // the geometry left by the previous one.
    QSettings().clear();
}

void tst_engine::cleanup()
{
    // Also reached when a QVERIFY or QCOMPARE fails and returns early from a case. A case that has
    // already released the engine loses nothing by the second call.
    tarvik_engine::releaseEngine();
}

void tst_engine::oneWindowUntilReleased()
{
    QMainWindow* first = tarvik_engine::getMainWindow();
    QVERIFY(first);
    QCOMPARE(tarvik_engine::getMainWindow(), first);
    // The guard turns null only when the window is destroyed, so this tells deletion from mere
    // hiding. No event loop runs in between, so a deferred deletion would fail here.
    QPointer<QMainWindow> guard(first);
    tarvik_engine::releaseEngine();
    QVERIFY(guard.isNull());
    // Only existence is checked: a new window may well get the address of the old one, so
    // comparing pointers would prove nothing.
    QVERIFY(tarvik_engine::getMainWindow());
}

void tst_engine::releaseWithoutWindowDoesNothing()
{
    tarvik_engine::releaseEngine();
    tarvik_engine::releaseEngine();
    // init() cleared the settings and no window was made, so a geometry key here could come only
    // from a release that stores without a window.
    QSettings settings;
    QVERIFY(!settings.contains(QStringLiteral("MainWindow/Geometry")));
}

void tst_engine::firstStartDefaults()
{
    QMainWindow* window = tarvik_engine::getMainWindow();
    QCOMPARE(window->geometry(), QRect(40, 40, 860, 650));
    QVERIFY(!window->isMaximized());
    // The engine hands the window over hidden; showing it is left to the caller.
    QVERIFY(!window->isVisible());
    tarvik_engine::releaseEngine();

    // Read after the release. As init() emptied the settings, every value found here was written
    // during this case.
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    QCOMPARE(settings.value(QStringLiteral("Geometry")).toRect(), QRect(40, 40, 860, 650));
    QCOMPARE(settings.value(QStringLiteral("IsMaximized")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("LastProjectDir")).toString(),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The state is Qt's opaque layout data, so only its presence is checked.
    QVERIFY(!settings.value(QStringLiteral("State")).toByteArray().isEmpty());
}

void tst_engine::settingsSurviveRestart_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void tst_engine::settingsSurviveRestart()
{
    QFETCH(bool, maximized);
    const QString dir = QDir::tempPath() + QStringLiteral("/tarvik projects");
    // Stored before the first window is made, so that the engine finds it at start. Nothing here
    // creates the folder.
    QSettings().setValue(QStringLiteral("MainWindow/LastProjectDir"), dir);

    QMainWindow* first = tarvik_engine::getMainWindow();
    first->setGeometry(120, 90, 700, 480);
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    if (maximized) {
        first->showMaximized();
        // The window system may apply the state later than the call, hence the wait instead of a
        // plain check.
        QTRY_VERIFY(first->isMaximized());
    }
    // Copied now because the release destroys the window. Only the normal row compares it.
    const QRect written = first->geometry();
    tarvik_engine::releaseEngine();

    QMainWindow* second = tarvik_engine::getMainWindow();
    QCOMPARE(second->isMaximized(), maximized);
    // A window stored as maximized comes back already shown, though nothing here calls show() on
    // it; a normal one comes back hidden.
    QCOMPARE(second->isVisible(), maximized);
    if (!maximized)
        QCOMPARE(second->geometry(), written);
    tarvik_engine::releaseEngine();
    // The folder offered by the file dialogs is kept as it was read.
    QCOMPARE(QSettings().value(QStringLiteral("MainWindow/LastProjectDir")).toString(), dir);
}

void tst_engine::closeQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    // Cancel makes this row strict: if a box did appear, it would be answered with Cancel, the
    // window would stay open and the expected close would fail.
    QTest::newRow("no changes: no question") << false << int(QMessageBox::Cancel) << true;
    QTest::newRow("changes, don't save") << true << int(QMessageBox::Discard) << true;
    QTest::newRow("changes, cancel") << true << int(QMessageBox::Cancel) << false;
}

void tst_engine::closeQuestion()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    QMainWindow* window = tarvik_engine::getMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Invoked by name because only QMainWindow is known here; the call returns false if there is
    // no such slot.
    if (modified)
        QVERIFY(QMetaObject::invokeMethod(window, "changesDetectedSlot"));

    // Armed before close(), which does not return until the question is answered.
    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::StandardButton(answer));
    QCOMPARE(window->close(), closes);
    QCOMPARE(window->isVisible(), !closes);
    QCOMPARE(answerer.asked, modified ? 1 : 0);
    if (modified) {
        QCOMPARE(answerer.title, QStringLiteral("Выход"));
        QVERIFY2(answerer.text.startsWith(QStringLiteral("Сохранить изменения в проекте «")), qPrintable(answerer.text));
        // Enter keeps the work.
        QVERIFY(answerer.defaultIsSave);
    }
    // Lets events left over from closing run while the answerer is still alive. In the cancel row
    // the window is still open here, and cleanup() releases it.
    QTest::qWait(50);
}

void tst_engine::titleShowsModifiedMark_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("shown");
    const QString file = QDir::tempPath() + QStringLiteral("/p.xml");
    // The raw title starts with "[*] ". Qt turns the placeholder into "*" or into nothing, so a
    // clean title keeps the leading space and a modified one starts with "* ".
    const QString base = QStringLiteral(" ") + productTitle;
    QTest::newRow("clean") << QString() << false << base;
    QTest::newRow("modified") << QString() << true << QStringLiteral("*") + base;
    QTest::newRow("file, clean") << file << false << base + QStringLiteral(" - ") + QDir::toNativeSeparators(file);
    QTest::newRow("file, modified") << file << true
                                    << QStringLiteral("*") + base + QStringLiteral(" - ") + QDir::toNativeSeparators(file);
}

void tst_engine::titleShowsModifiedMark()
{
    QFETCH(QString, fileName);
    QFETCH(bool, modified);
    QFETCH(QString, shown);

    QMainWindow* window = tarvik_engine::getMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(QMetaObject::invokeMethod(window, "projectFileNameChanged", Q_ARG(QString, fileName)));
    // Raised in the clean rows too, so there the mark has to be taken away again rather than never
    // set.
    QVERIFY(QMetaObject::invokeMethod(window, "changesDetectedSlot"));
    if (!modified)
        QVERIFY(QMetaObject::invokeMethod(window, "noChangesDetectedSlot"));
    QCOMPARE(shownTitle(window), shown);

    // An empty name brings the bare title back.
    QVERIFY(QMetaObject::invokeMethod(window, "projectFileNameChanged", Q_ARG(QString, QString())));
    // windowTitle() keeps the placeholder whether or not the project is modified, so this holds
    // for all rows.
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("[*] ") + productTitle));
    QVERIFY(!window->windowTitle().contains(QStringLiteral(" - ")));
    QVERIFY(QMetaObject::invokeMethod(window, "noChangesDetectedSlot"));
}

void tst_engine::toolBar()
{
    QMainWindow* window = tarvik_engine::getMainWindow();
    QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    QVERIFY(bar);
    QCOMPARE(window->toolBarArea(bar), Qt::TopToolBarArea);
    QCOMPARE(bar->iconSize(), QSize(32, 32));
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);

    struct Entry { const char* text; bool enabled; };
    // An empty text marks a separator or the spacer.
    const Entry expected[] = {
        {"Новый проект", true}, {"", true}, {"Открыть проект", true}, {"Сохранить проект", false},
        {"Сохранить проект как...", false}, {"", true}, {"Отменить", false}, {"Повторить", false},
        {"", true}, {"Проверить", false}, {"", true}, {"Запустить", false},
        {"Пошагово", false}, {"Стоп", false}, {"Точка останова", false}, {"", true},
        {"Запустить на устройстве", false}, {"Стоп", false}, {"Отладить на устройстве", false}, {"Пауза", false},
        {"", true}, {"О программе", true},
    };
    const QList<QAction*> actions = bar->actions();
    // Checked before the loop, since the loop indexes expected by the position of the action.
    QCOMPARE(actions.size(), int(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->text(), QString::fromUtf8(expected[i].text));
        QCOMPARE(actions[i]->isEnabled(), expected[i].enabled);
        // An icon whose picture could not be loaded reports no sizes, so this catches a missing
        // resource.
        if (!actions[i]->text().isEmpty())
            QVERIFY2(!actions[i]->icon().availableSizes().isEmpty(), expected[i].text);
    }
    // Separators and the spacer both have an empty text, so the loop cannot tell them apart; these
    // checks by position do.
    QVERIFY(actions[1]->isSeparator());
    QVERIFY(actions[5]->isSeparator());
    QVERIFY(actions[8]->isSeparator());
    QVERIFY(actions[10]->isSeparator());
    QVERIFY(actions[15]->isSeparator());
    QVERIFY(!actions[20]->isSeparator()); // the spacer

    // The buttons get their final places only when the bar is laid out, so the window must be
    // shown before measuring.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget* about = bar->widgetForAction(actions.last());
    QWidget* check = bar->widgetForAction(actions[9]);
    // The spacer pushes the about button to the far end.
    QVERIFY(bar->width() - about->geometry().right() < 16);
    QVERIFY(about->geometry().left() - check->geometry().right() > bar->width() / 2);
}

void tst_engine::dockStackAndCodeViewer()
{
    QMainWindow* window = tarvik_engine::getMainWindow();
    QDockWidget* dock = window->findChild<QDockWidget*>(QStringLiteral("projectDockWidget"));
    QVERIFY(dock);
    // Floatable alone means that the dock can be neither closed nor moved to another area.
    QCOMPARE(dock->features(), QDockWidget::DockWidgetFloatable);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea);
    QCOMPARE(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QVERIFY(dock->windowTitle().isEmpty());
    QVERIFY(dock->widget());
    // Compared by class name, as the engine's own types are not included here.
    QCOMPARE(dock->widget()->metaObject()->className(), "cProjectView");

    QStackedWidget* stack = qobject_cast<QStackedWidget*>(window->centralWidget());
    QVERIFY(stack);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->currentIndex(), 0);

    QMainWindow* viewer = stack->findChild<QMainWindow*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->metaObject()->className(), "cCodeViewer");
    // The viewer is a child of the stack but not its page: the single page is current and would be
    // visible with the window, while the viewer stays hidden below.
    QCOMPARE(viewer->parentWidget(), stack);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Исходный код"));
    QPlainTextEdit* code = qobject_cast<QPlainTextEdit*>(viewer->centralWidget());
    QVERIFY(code);
    QVERIFY(code->isReadOnly());
    QCOMPARE(code->styleSheet().simplified(), QStringLiteral("font-family: monospace;"));

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!viewer->isVisible());
    QVERIFY(dock->isVisible());
}

// Kept outside the class because a Qt message handler is a plain function and cannot capture
// anything.
QStringList styleWarnings;

void keepStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && message.contains(QLatin1String("style"), Qt::CaseInsensitive))
        styleWarnings << message;
}

void tst_engine::styleSheetInstalled()
{
    styleWarnings.clear();
    // Installed before the window is made, to catch warnings from setting the sheet as well as
    // from the first show. The old handler is put back before any check, since a failing check
    // returns at once and would leave this one installed.
    const QtMessageHandler previous = qInstallMessageHandler(keepStyleWarnings);
    QMainWindow* window = tarvik_engine::getMainWindow();
    window->show();
    const bool exposed = QTest::qWaitForWindowExposed(window);
    qInstallMessageHandler(previous);
    QVERIFY(exposed);
    // Qt drops a sheet it cannot parse with a warning and styles nothing.
    QVERIFY2(styleWarnings.isEmpty(), qPrintable(styleWarnings.join(QLatin1Char('\n'))));
    const QString sheet = qApp->styleSheet();
    // One rule from each of the seven sheets.
    for (const char* rule : {"QTreeView::item", "cAboutDialog QPushButton", "QMenu", "QWidget#expEditor",
                             "QWidget#typeEditor", "cTypeSelector QComboBox", "QWidget#varEditor"})
        QVERIFY2(sheet.contains(QLatin1String(rule)), rule);
}

void tst_engine::aboutDialogContent()
{
    QMainWindow* window = tarvik_engine::getMainWindow();
    QDialog* dialog = window->findChild<QDialog*>(QStringLiteral("cAboutDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("О программе"));
    QLabel* image = dialog->findChild<QLabel*>(QStringLiteral("imageLabel"));
    QLabel* description = dialog->findChild<QLabel*>(QStringLiteral("descriptionLabel"));
    QVERIFY(image && description);
    QVERIFY(description->openExternalLinks());

    // The label holds HTML; the document turns it into plain lines that can be compared by
    // position.
    QTextDocument doc;
    doc.setHtml(description->text());
    const QStringList lines = doc.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards the fixed indexes below.
    QVERIFY2(lines.size() >= 6, qPrintable(doc.toPlainText()));
    QCOMPARE(lines[0], productTitle);

    const QString stampPrefix = QStringLiteral("Дата сборки: ");
    QVERIFY(lines[1].startsWith(stampPrefix));
    // simplified() folds the double space before a one-digit day: "Mar  7 2021 09:05:00" gives
    // "Mar", "7", "2021" and "09:05:00", four parts.
    const QStringList stamp = lines[1].mid(stampPrefix.size()).simplified().split(QLatin1Char(' '));
    QCOMPARE(stamp.size(), 4);
    // The C locale reads English month names whatever the language of the system.
    const QDate built = QLocale::c().toDate(stamp.mid(0, 3).join(QLatin1Char(' ')), QStringLiteral("MMM d yyyy"));
    QVERIFY2(built.isValid() && built <= QDate::currentDate(), qPrintable(lines[1]));
    QVERIFY(QTime::fromString(stamp[3], QStringLiteral("HH:mm:ss")).isValid());
    QCOMPARE(lines[2], QStringLiteral("Контактная информация:"));
    QVERIFY(description->text().contains(QLatin1String("href=\"tel:")));
    QVERIFY(description->text().contains(QLatin1String("href=\"mailto:")));

    QPixmap picture = image->pixmap(Qt::ReturnByValue);
    QVERIFY(!picture.isNull());
    // The picture's own size must differ from 250 by 250, otherwise the label size checked below
    // would not show that it is scaled.
    QVERIFY(picture.size() != QSize(250, 250));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(image->hasScaledContents());
    QCOMPARE(image->size(), QSize(250, 250));
    dialog->hide();
}

void tst_engine::aboutDialogCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << QStringLiteral("ok");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("close button") << QStringLiteral("close");
}

// aboutProgram does not return while the dialog is open, so whatever closes it has to be scheduled
// beforehand and run from the dialog's own event loop.
void tst_engine::aboutDialogCloses()
{
    QFETCH(QString, how);
    QMainWindow* window = tarvik_engine::getMainWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The second round checks that the dialog opens again after being closed in the same way.
    for (int round = 0; round < 2; ++round) {
        QString seen;
        bool forced = false;
        QTimer act;
        act.setSingleShot(true);
        connect(&act, &QTimer::timeout, [&] {
            QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // With no dialog after 50 ms, seen stays empty and the comparison below fails.
            if (!dialog)
                return;
            seen = dialog->objectName();
            if (how == QLatin1String("ok"))
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        // Unblocks the test should the dialog stay open.
        QTimer guard;
        guard.setSingleShot(true);
        // If the dialog closes as it should, the call below returns early and this timer is
        // destroyed before its 1500 ms are up, so forced stays false.
        connect(&guard, &QTimer::timeout, [&] {
            if (QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                forced = true;
                dialog->reject();
            }
        });
        act.start(50);
        guard.start(1500);
        QVERIFY(QMetaObject::invokeMethod(window, "aboutProgram"));
        QCOMPARE(seen, QStringLiteral("cAboutDialog"));
        QVERIFY(!forced);
    }
}

QTEST_MAIN(tst_engine)
#include "tst_engine.moc"
