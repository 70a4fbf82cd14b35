/*
 * Drives the new-project dialog through its child widgets, found by type and caption, and compares
 * them with what the dialog's own accessors return. The tests share one platform catalogue, loaded
 * from a fixture before the first of them, and address platforms by their row in it. The last test
 * replaces that catalogue and sets an environment variable for the rest of the process, so a test
 * that needs the fixture must be declared before it.
 */
#include "browser/cNewProjectDialog.h"
#include "project/platformCatalogue.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Pointers into one dialog, which owns the widgets: they are valid only while it lives. A widget
// that was not found stays null.
struct DialogParts
{
    QRadioButton* project = nullptr;
    QRadioButton* library = nullptr;
    QLineEdit* name = nullptr;
    QListWidget* list = nullptr;
    QPushButton* ok = nullptr;
};

DialogParts partsOf(cNewProjectDialog& dialog)
{
    DialogParts parts;
    // Any caption other than "Проект" counts as the library's, so a third radio button would
    // overwrite one of the two.
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        (radio->text() == "Проект" ? parts.project : parts.library) = radio;
    // Found by type alone, which relies on the dialog having one line edit and one list.
    parts.name = dialog.findChild<QLineEdit*>();
    parts.list = dialog.findChild<QListWidget*>();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "OK")
            parts.ok = button;
    }
    return parts;
}

} // namespace

class tst_NewProjectDialog : public QObject
{
    Q_OBJECT

    QString startDir;

private slots:
    void initTestCase()
    {
        startDir = QDir::currentPath();
        QString error;
        // A failure here keeps Qt Test from running any of the tests. The fixture's path is built
        // from TARVIK_SOURCE_DIR, so the variable must be set to the source tree.
        QVERIFY(loadPlatformCatalogue(qEnvironmentVariable("TARVIK_SOURCE_DIR")
                                          + "/tests/project/fixtures/rules.xml", &error));
    }

    // The working folder belongs to the whole process; this restores it even when
    // missingCatalogue() stops at a failed check before its own last line.
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    void startState()
    {
        cNewProjectDialog dialog(nullptr);
        const DialogParts parts = partsOf(dialog);
        // Checked first, since the lines below dereference these pointers.
        QVERIFY(parts.project && parts.library && parts.name && parts.list && parts.ok);
        QCOMPARE(dialog.objectName(), QString("newProjectDialog"));
        QCOMPARE(dialog.windowTitle(), QString("Новый проект"));
        QCOMPARE(dialog.windowType(), Qt::Dialog);
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(parts.project->isChecked());
        QCOMPARE(parts.name->text(), QString("Новый проект"));
        // The name is filled in already; what a project still lacks is a ticked platform.
        QVERIFY(!parts.ok->isEnabled());
        // The catalogue lists "Twice" and "Kept" twice each; the dialog offers every name once.
        QStringList offered;
        for (int row = 0; row < parts.list->count(); ++row)
            offered << parts.list->item(row)->text();
        // The order counts too: these are the rows 0 to 5 that the steps of okState() refer to, so
        // "t1" ticks "NoVars". The empty name is offered like any other.
        QCOMPARE(offered, (QStringList{"Order", "NoVars", "EmptyGlobal", "", "Twice", "Kept"}));
        for (int row = 0; row < parts.list->count(); ++row)
            QCOMPARE(parts.list->item(row)->checkState(), Qt::Unchecked);
        QCOMPARE(dialog.projectType(), cProjectModel::ProjectType::Project);
        QCOMPARE(dialog.name(), QString("Новый проект"));
        QVERIFY(dialog.platforms().isEmpty());

        auto* main = qobject_cast<QVBoxLayout*>(dialog.layout());
        QVERIFY(main);
        QCOMPARE(main->spacing(), 40);
        QCOMPARE(main->contentsMargins(), QMargins(20, 20, 20, 20));
    }

    // Steps: "t<row>" ticks, "u<row>" unticks, "L"/"P" choose library/project, "k<text>" types.
    void okState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("listEnabled");
        // The project type as a number: 1 in the project rows, 2 in the library rows.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("platforms");

        QTest::newRow("project, none ticked") << QStringList{} << false << true << 1 << "Новый проект"
                                              << QStringList{};
        QTest::newRow("project, one ticked") << QStringList{"t1"} << true << true << 1 << "Новый проект"
                                             << QStringList{"NoVars"};
        QTest::newRow("ticked then unticked") << QStringList{"t1", "u1"} << false << true << 1 << "Новый проект"
                                              << QStringList{};
        // The platforms come back in the order of the list, not of the ticking: rows 4, 0, 2 are
        // reported as 0, 2, 4.
        QTest::newRow("ticked in reverse order") << QStringList{"t4", "t0", "t2"} << true << true << 1
                                                 << "Новый проект" << QStringList{"Order", "EmptyGlobal", "Twice"};
        QTest::newRow("library, none ticked") << QStringList{"L"} << true << false << 2 << "Новая библиотека"
                                              << QStringList{};
        // Choosing a library disables the list but clears nothing: the tick is still reported.
        QTest::newRow("library keeps ticks") << QStringList{"t2", "L"} << true << false << 2 << "Новая библиотека"
                                             << QStringList{"EmptyGlobal"};
        QTest::newRow("back to project re-checks") << QStringList{"L", "P"} << false << true << 1 << "Новый проект"
                                                   << QStringList{};
        QTest::newRow("back to project with tick") << QStringList{"t0", "L", "P"} << true << true << 1
                                                   << "Новый проект" << QStringList{"Order"};
        // Each type keeps its own text: "1" is added to the project's name and "2" to the
        // library's, and "P" brings the project's back.
        QTest::newRow("typed names remembered per type")
            << QStringList{"k1", "L", "k2", "P"} << false << true << 1 << "Новый проект1" << QStringList{};
        QTest::newRow("typed library name") << QStringList{"k1", "L", "k2", "P", "L"} << true << false << 2
                                            << "Новая библиотека2" << QStringList{};
        QTest::newRow("empty name accepted") << QStringList{"L", "clear"} << true << false << 2 << ""
                                             << QStringList{};
    }

    void okState()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, ok);
        QFETCH(bool, listEnabled);
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QStringList, platforms);

        cNewProjectDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const DialogParts parts = partsOf(dialog);
        for (const QString& step : steps) {
            if (step == "L") {
                parts.library->click();
            } else if (step == "P") {
                // "clear" has to be matched before the last branch, which would take it for
                // unticking row 0, as "lear" converts to 0.
                parts.project->click();
            } else if (step == "clear") {
                parts.name->selectAll();
                QTest::keyClick(parts.name, Qt::Key_Backspace);
            } else if (step.startsWith('k')) {
                // The cursor goes to the end with nothing selected, so the typed text is added to
                // the name instead of replacing it. Key clicks make the line edit emit textEdited,
                // which setText() does not.
                parts.name->end(false);
                QTest::keyClicks(parts.name, step.mid(1));
            } else {
                parts.list->item(step.mid(1).toInt())->setCheckState(step.startsWith('t') ? Qt::Checked
                                                                                           : Qt::Unchecked);
            }
        }
        QCOMPARE(parts.ok->isEnabled(), ok);
        QCOMPARE(parts.list->isEnabled(), listEnabled);
        QCOMPARE(int(dialog.projectType()), type);
        QCOMPARE(dialog.name(), name);
        QCOMPARE(parts.name->text(), name);
        QCOMPARE(dialog.platforms(), platforms);
    }

    void programmaticTextNotRemembered()
    {
        cNewProjectDialog dialog(nullptr);
        const DialogParts parts = partsOf(dialog);
        // setText() emits textChanged but not textEdited. The dialog must keep the name it had,
        // and switching the type there and back must put that name into the field again.
        parts.name->setText("Набрано программой");
        QCOMPARE(dialog.name(), QString("Новый проект"));
        parts.library->click();
        parts.project->click();
        QCOMPARE(parts.name->text(), QString("Новый проект"));
    }

    void okAcceptsCancelRejects_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "OK" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "Отмена" << int(QDialog::Rejected);
    }

    void okAcceptsCancelRejects()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        cNewProjectDialog dialog(nullptr);
        // A library needs no platform, so OK is enabled; click() on a disabled button would do
        // nothing.
        partsOf(dialog).library->click();
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == button)
                b->click();
        }
        QCOMPARE(dialog.result(), result);
    }

    // Without a catalogue a project cannot be confirmed, a library still can.
    void missingCatalogue()
    {
        QTemporaryDir empty;
        QVERIFY(QDir::setCurrent(empty.path()));
        qputenv("TARVIK_PLATFORMS", "/nonexistent/platforms.xml");
        QString error;
        // The result is not looked at: the load has nothing to read, and the empty list below
        // shows that the fixture's platforms are gone.
        loadPlatformCatalogue(QStringLiteral("/nonexistent/platforms.xml"), &error);
        cNewProjectDialog dialog(nullptr);
        const DialogParts parts = partsOf(dialog);
        QCOMPARE(parts.list->count(), 0);
        QVERIFY(!parts.ok->isEnabled());
        parts.project->click();
        QVERIFY(!parts.ok->isEnabled());
        parts.library->click();
        QVERIFY(parts.ok->isEnabled());
        // Left before the temporary folder is removed at the end of the scope, as some systems
        // refuse to remove a current folder.
        QDir::setCurrent(startDir);
    }
};

QTEST_MAIN(tst_NewProjectDialog)
#include "tst_newprojectdialog.moc"
