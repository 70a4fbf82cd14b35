// One project file, one editor: a second editor is told the file is open, a crashed editor's
// hold goes with it, and writes by anyone else are asked about before they are overwritten.
#include "projectDriver.h"
#include "shellFixture.h"

#include "documents/cProject.h"
#include "project/cProjectModel.h"
#include "projectfile/cOpenProjectFile.h"
#include "shell/cMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace driver;
using namespace fixture;

namespace {

// The test program starts itself with this option to play the second editor; main() looks for it
// before any test runs.
const QString holdOption = QStringLiteral("--hold");

// The other editor: holds the file, says "ready", and "shown" each time it is asked to come forward.
int runHolder(const QString& fileName)
{
    cOpenProjectFile held;
    // Exit code 3 means the claim was refused; crashedHolderLeavesNoHold() relies on that number.
    if (held.claim(fileName) != cOpenProjectFile::Claim::Held)
        return 3;
    QObject::connect(&held, &cOpenProjectFile::showRequested, [] {
        std::printf("shown\n");
        // Output to a pipe is buffered in blocks, so without the flush the waiting test would not
        // see the word in time.
        std::fflush(stdout);
    });
    // Printed only after the claim succeeded, so a parent that has read "ready" knows the file is
    // held.
    std::printf("ready\n");
    std::fflush(stdout);
    // The event loop keeps the process and its hold alive, and lets showRequested be delivered.
    return QApplication::exec();
}

// Clicks the button of that text on the first message box, recording every box's text.
bool clickButton(QWidget* modal, const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box)
        return false;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            // Queued, so the click happens once this function has returned and events are
            // processed again, not in the middle of the handler's own work.
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

} // namespace

// The cases play two editors on one file: this process owns the window under test, and a child
// process started from the same executable holds the file through cOpenProjectFile. A case usually
// saves a project with savedProject(), lets someone else hold or change the file, then opens or
// saves in the window and counts the message boxes that ModalHandler met. The child talks back
// through words on its standard output.
class tst_openfile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondEditorIsTold_data();
    void secondEditorIsTold();
    void crashedHolderLeavesNoHold();
    void changeOnDiskIsAsked_data();
    void changeOnDiskIsAsked();
    void ownSavesAskNothing();

private:
    bool startHolder(QProcess& holder, const QString& fileName);
    QString savedProject(const QString& name, const QString& projectName);

    cMainWindow* window = nullptr;
    // Lives as long as the test object, so files outlast a single case; the cases use different
    // file names, and savedProject() writes the file anew for each data row.
    QTemporaryDir dir;
};

// Runs before each data row, so no row inherits a project or a title from the one before.
void tst_openfile::init()
{
    QVERIFY(dir.isValid());
    window = shownWindow(1000, 700);
    QVERIFY(window);
}

// Runs after a failed row too; the null keeps the pointer from dangling until init() sets it
// again.
void tst_openfile::cleanup()
{
    delete window;
    window = nullptr;
}

// Returns true once the child has said that it holds the file. False covers a failed start, a
// refused claim and ten seconds of silence.
bool tst_openfile::startHolder(QProcess& holder, const QString& fileName)
{
    // Errors of the child show up in the test's own output, while standard output stays free for
    // the words the test waits for.
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {holdOption, fileName});
    if (!holder.waitForStarted())
        return false;
    QByteArray said;
    // Output may come in pieces, such as "rea" and then "dy", so it is gathered until the word is
    // whole. The wait also ends when the child exits.
    while (!said.contains("ready") && holder.waitForReadyRead(10000))
        said += holder.readAllStandardOutput();
    return said.contains("ready");
}

// Writes a project of the given name to the file, then puts another project, "Другой", into the
// window. A later openProjectFile() can thus be told by the project's name, and markSaved() leaves
// no unsaved changes behind to ask about.
QString tst_openfile::savedProject(const QString& name, const QString& projectName)
{
    const QString file = dir.filePath(name);
    window->setupProject(cProjectModel::ProjectType::Project, projectName, {platformA});
    window->writeProject(file);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Другой"), {platformA});
    window->project()->markSaved();
    return file;
}

// The column "opened" is the expected result of openProjectFile(): only the read-only answer loads
// the project here.
void tst_openfile::secondEditorIsTold_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opened");
    QTest::newRow("read-only") << QStringLiteral("Открыть только для чтения") << true;
    QTest::newRow("switch") << QStringLiteral("Перейти к тому окну") << false;
    QTest::newRow("cancel") << QStringLiteral("Отмена") << false;
}

void tst_openfile::secondEditorIsTold()
{
    QFETCH(QString, button);
    QFETCH(bool, opened);
    const QString file = savedProject(QStringLiteral("общий.xml"), QStringLiteral("Общий"));
    // Kept to show later that saving from the read-only window left the held file alone.
    const QByteArray before = readFile(file);
    QProcess holder;
    QVERIFY(startHolder(holder, file));

    {
        // The handler must exist before the call, because openProjectFile() does not return until
        // the box is answered. The block ends it before the next handler, for the file dialog, is
        // made.
        ModalHandler handler([&](QWidget* m) { return clickButton(m, button); });
        QCOMPARE(window->openProjectFile(file), opened);
        QCOMPARE(handler.messages.size(), 1);
        QVERIFY2(handler.messages.first().contains(QStringLiteral("уже открыт в другом окне")),
                 qPrintable(handler.messages.first()));
    }
    QCOMPARE(window->project()->name(), opened ? QStringLiteral("Общий") : QStringLiteral("Другой"));
    if (button == QStringLiteral("Перейти к тому окну")) {
        QByteArray said;
        // The child prints "shown" when the request to come forward has reached it, which shows
        // that it crossed the process boundary.
        while (!said.contains("shown") && holder.waitForReadyRead(5000))
            said += holder.readAllStandardOutput();
        QVERIFY2(said.contains("shown"), said.constData());
    }
    if (opened) {
        QVERIFY(window->windowTitle().contains(QStringLiteral("только чтение")));
        // Saving a file held elsewhere would drop the other editor's saves: another name is asked.
        window->project()->markChanged();
        // With a new name the window has a file of its own, so the title loses its read-only mark
        // after the save.
        const QString other = dir.filePath(QStringLiteral("копия.xml"));
        ModalHandler handler([&](QWidget* m) { return acceptFileDialog(m, other); });
        window->saveProject();
        QCOMPARE(handler.handled, 1);
        QCOMPARE(readFile(file), before);
        QVERIFY(readFile(other).contains("Общий"));
        QVERIFY(!window->windowTitle().contains(QStringLiteral("только чтение")));
    }
    // The child's event loop has no end of its own. Should a check above return early, the
    // QProcess destructor kills the child instead.
    holder.kill();
    holder.waitForFinished();
}

void tst_openfile::crashedHolderLeavesNoHold()
{
    const QString file = savedProject(QStringLiteral("брошенный.xml"), QStringLiteral("Брошенный"));
    QProcess holder;
    QVERIFY(startHolder(holder, file));
    // Makes sure the hold was seen while the child lived; otherwise an opening without questions
    // would prove nothing.
    QVERIFY(cOpenProjectFile::isHeldElsewhere(file));
    holder.kill(); // no clean-up: the lock file stays, naming a dead process
    // Waiting also collects the dead child; on Unix a killed process that nobody has waited for
    // still counts as existing under its id.
    QVERIFY(holder.waitForFinished());

    ModalHandler handler([](QWidget*) { return false; });
    QVERIFY(window->openProjectFile(file));
    QCOMPARE(handler.handled, 0);
    QVERIFY(!window->windowTitle().contains(QStringLiteral("только чтение")));
    // And this editor holds it now.
    QProcess second;
    // Started directly rather than through startHolder(), because here the claim must fail: the
    // child leaves with 3 and never says "ready". Had it got the file, it would stay in its event
    // loop and waitForFinished() would time out.
    second.start(QCoreApplication::applicationFilePath(), {holdOption, file});
    QVERIFY(second.waitForFinished());
    QCOMPARE(second.exitCode(), 3);
}

void tst_openfile::changeOnDiskIsAsked_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("bySave"); // the save finds the change before the watcher tells
    QTest::newRow("reread") << QStringLiteral("Перечитать") << false;
    QTest::newRow("keep mine") << QStringLiteral("Оставить мой вариант") << false;
    QTest::newRow("keep mine, found by the save") << QStringLiteral("Оставить мой вариант") << true;
    QTest::newRow("reread, found by the save") << QStringLiteral("Перечитать") << true;
}

void tst_openfile::changeOnDiskIsAsked()
{
    QFETCH(QString, button);
    QFETCH(bool, bySave);
    const QString file = savedProject(QStringLiteral("изменяемый.xml"), QStringLiteral("Мой"));
    QVERIFY(window->openProjectFile(file));
    // Gives the window unsaved work, so that both answers have something to lose.
    window->project()->markChanged();
    const QByteArray mine = readFile(file);
    QByteArray theirs = mine;
    theirs.replace("Мой", "Чужой");
    // Guards the replacement: if the name did not stand in the file as plain UTF-8, replace()
    // would change nothing and there would be no foreign change to find.
    QVERIFY(theirs != mine);

    ModalHandler handler([&](QWidget* m) { return clickButton(m, button); });
    // Another program replaces the file as editors do: a new file renamed over the old.
    QSaveFile other(file);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(theirs);
    // Until commit() the file keeps its old content; the rename then swaps it in one step.
    QVERIFY(other.commit());
    if (bySave)
        window->saveProject();
    // QTRY_COMPARE keeps processing events while it waits; without a save, that is what lets the
    // notice of the change arrive. With bySave the save follows the commit directly, with no pass
    // through the event loop in between, so the save meets the change first.
    QTRY_COMPARE(handler.handled, 1);
    QVERIFY2(handler.messages.first().contains(QStringLiteral("изменён другой программой")),
             qPrintable(handler.messages.first()));
    if (button == QStringLiteral("Перечитать")) {
        // Rereading drops the window's changes: the name comes from the disk, nothing is left
        // unsaved and the file stays as the other program wrote it.
        QTRY_COMPARE(window->project()->name(), QStringLiteral("Чужой"));
        QVERIFY(!window->isWindowModified());
        QCOMPARE(readFile(file), theirs);
    } else {
        QCOMPARE(window->project()->name(), QStringLiteral("Мой"));
        if (!bySave) {
            // The window holds the only copy of its variant now.
            QTRY_VERIFY(window->isWindowModified());
            // When the watcher asked, the answer only keeps the variant in the window and a save
            // must follow. When the save asked, that same save goes on and writes the file, so no
            // second one is needed.
            window->saveProject();
        }
        QTRY_VERIFY(readFile(file).contains("Мой"));
        QVERIFY(!window->isWindowModified());
    }
    // Asked once per change.
    QTest::qWait(300);
    QCOMPARE(handler.handled, 1);
}

void tst_openfile::ownSavesAskNothing()
{
    const QString file = savedProject(QStringLiteral("свой.xml"), QStringLiteral("Свой"));
    QVERIFY(window->openProjectFile(file));
    ModalHandler handler([](QWidget*) { return false; });
    // Several rounds, each with a pause in the event loop, so a delayed notice about one's own
    // write can come in and would be counted if it led to a question.
    for (int i = 0; i < 3; ++i) {
        window->project()->markChanged();
        window->saveProject();
        QTest::qWait(200);
    }
    QCOMPARE(handler.handled, 0);
    QVERIFY(!window->isWindowModified());
}

// Written out instead of QTEST_MAIN because the holder must branch off before QTest reads the
// arguments and rejects --hold. QApplication comes first, since both ways need an event loop.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Exactly three arguments: the program, --hold and the file name. Both are decoded from the
    // local encoding, as the file names are Cyrillic.
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == holdOption)
        return runHolder(QString::fromLocal8Bit(argv[2]));
    tst_openfile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openfile.moc"
