// Unsaved work survives a killed editor: the real window copies it aside, a new window offers it.
#include "projectDriver.h"
#include "shellFixture.h"

#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "projectfile/cRecoveryStore.h"
#include "documents/cProject.h"
#include "projectfile/projectFileWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace driver;
using namespace fixture;

namespace {

// The option that makes this executable play the editor to be killed. killedEditorComesBack()
// starts it with this option and two paths, and main() sends that call to runChild(). A second
// process is needed because the kill must not end the test itself.
const QString childOption = QStringLiteral("--edit-and-wait");

QStandardItem* section(cMainWindow* window, int kind)
{
    return descendantOfKind(window->hostModel()->deviceItem(platformA), kind);
}

// The editor that will be killed: a few edits, then it waits (printing "ready") once its
// recovery copy holds exactly what it has.
int runChild(const QString& expectedFile, const QString& originalFile)
{
    // A one-second interval, stored before the window is built, so that the copy appears soon
    // after the edits.
    QSettings().setValue(QStringLiteral("Editor/AutosaveSeconds"), 1);
    cMainWindow window;
    window.resize(900, 650);
    window.show();
    window.setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Авария"), {platformA});
    // Nothing here saves to this path. The parent test expects the recovered project to carry it.
    window.project()->setFileName(originalFile);
    pressAdd(&window, section(&window, FUNCTIONS));
    appendAction(currentAlgEditor(&window), 0, QStringLiteral("a"), QStringLiteral("a = 1;"));
    appendLoop(currentAlgEditor(&window), 0, QStringLiteral("пока"), QStringLiteral("a < 3"));
    // Taken after the last edit, because the poll below waits for a copy with exactly these bytes;
    // a later edit would keep them from matching.
    const QByteArray expected = ProjectFileWriter(*window.project(), true).bytes();
    QFile out(expectedFile);
    // On failure the child exits before printing "ready", which ends the parent's wait early and
    // fails its check.
    if (!out.open(QIODevice::WriteOnly) || out.write(expected) != expected.size())
        return 3;
    out.close();

    QTimer poll;
    // The lambda holds references to locals, which stay alive because exec() runs inside this
    // function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFile copy(window.recoveryStore()->copyPath());
        // Whole contents are compared, since a copy that merely exists may hold an earlier state.
        // A mismatch just waits for the next tick.
        if (copy.open(QIODevice::ReadOnly) && copy.readAll() == expected) {
            poll.stop();
            std::printf("ready\n");
            // Standard output is a pipe here and so is buffered; without the flush "ready" could
            // stay in this process while the parent waits.
            std::fflush(stdout);
        }
    });
    poll.start(50);
    return QApplication::exec();
}

// Answers the recovery offer with the button of that text; warnings get "OK".
struct OfferAnswer
{
    // Compared with the button's whole text; if no button matches, none is pressed.
    QString button;
    QStringList offers;
    QStringList warnings;
};

// The caller owns the handler. It keeps a reference to the answer, so the answer must be declared
// first and outlive it.
ModalHandler* answerOffers(OfferAnswer& answer)
{
    return new ModalHandler([&answer](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        if (!box)
            return false;
        // Tested before the offer is recorded, because the damaged copy brings up both boxes under
        // one handler and a warning must not count as an offer.
        if (box->icon() == QMessageBox::Warning) {
            answer.warnings << box->text();
            answerMessageBox(m, QMessageBox::Ok);
            return false;
        }
        answer.offers << box->text();
        for (QAbstractButton* b : box->buttons()) {
            // The click is queued, so it happens after this handler has returned and not in the
            // middle of it.
            if (b->text() == answer.button)
                QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        }
        return false;
    });
}

QStringList copiesLeft()
{
    // The pattern leaves out the .json notes and also copies set aside as "left.xml.damaged",
    // whose names do not end in ".xml".
    return QDir(cRecoveryStore::directory()).entryList({QStringLiteral("*.xml")}, QDir::Files);
}

} // namespace

class tst_recovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void killedEditorComesBack();
    void offerAnswers_data();
    void offerAnswers();
    void cleanCloseLeavesNothing();

private:
    QTemporaryDir dir;
};

void tst_recovery::init()
{
    QVERIFY(dir.isValid());
    // Runs before every test function and data row, so a copy left by one is not offered in the
    // next.
    QDir(cRecoveryStore::directory()).removeRecursively();
}

void tst_recovery::killedEditorComesBack()
{
    const QString expectedFile = dir.filePath(QStringLiteral("expected.xml"));
    const QString original = dir.filePath(QStringLiteral("авария.xml"));
    QProcess child;
    // The child's errors go straight to the test's own error stream, leaving standard output for
    // "ready".
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {childOption, expectedFile, original});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // Output is gathered over several reads, as the word may arrive in pieces. The loop ends on
    // the word, after 60 seconds, or when the child stops running.
    while (!said.contains("ready") && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("ready"), said.constData());
    child.kill(); // SIGKILL: no close event, nothing cleaned up
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(copiesLeft().size(), 1);

    // Answer, handler, window: the handler must be in place before the window can ask, and
    // destruction runs in the reverse order.
    OfferAnswer answer{QStringLiteral("Восстановить"), {}, {}};
    QScopedPointer<ModalHandler> handler(answerOffers(answer));
    QScopedPointer<cMainWindow> window(new cMainWindow);
    window->show();
    QTRY_COMPARE(answer.offers.size(), 1);
    QVERIFY2(answer.offers.first().contains(QStringLiteral("«Авария»")), qPrintable(answer.offers.first()));
    // The name is waited for, because the offer is recorded before the queued click restores
    // anything.
    QTRY_COMPARE(window->project()->name(), QStringLiteral("Авария"));
    QVERIFY(answer.warnings.isEmpty());

    QCOMPARE(ProjectFileWriter(*window->project(), true).bytes(), readFile(expectedFile));
    // The restored work is not in the user's file yet, so it must count as unsaved.
    QVERIFY(window->isWindowModified());
    QCOMPARE(window->project()->fileName(), original);
    // The old copy went once this editor's own copy held the work.
    QCOMPARE(copiesLeft(), QStringList{QFileInfo(window->recoveryStore()->copyPath()).fileName()});
}

void tst_recovery::offerAnswers_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("leftAfter");
    QTest::newRow("later keeps it") << false << QStringLiteral("Позже") << QStringList{QStringLiteral("left.xml")};
    QTest::newRow("delete removes it") << false << QStringLiteral("Удалить") << QStringList{};
    QTest::newRow("damaged is set aside")
        << true << QStringLiteral("Восстановить") << QStringList{QStringLiteral("left.xml.damaged")};
}

void tst_recovery::offerAnswers()
{
    QFETCH(bool, damaged);
    QFETCH(QString, button);
    QFETCH(QStringList, leftAfter);
    // init() has removed the folder, so it is made again before the files are written.
    QVERIFY(QDir().mkpath(cRecoveryStore::directory()));
    const QDir recovery(cRecoveryStore::directory());
    {
        // The block closes both files, and so flushes them, before the window looks for copies.
        QFile data(recovery.filePath(QStringLiteral("left.xml")));
        QVERIFY(data.open(QIODevice::WriteOnly));
        // The damaged text breaks off inside a tag, so it cannot be parsed as XML; the other is a
        // small complete project.
        data.write(damaged ? QByteArray("<project type=\"project\" name=\"Обрыв\"><platfo")
                           : QByteArray("<project type=\"library\" name=\"Целый\"><functions/><classes/></project>"));
        QFile note(recovery.filePath(QStringLiteral("left.json")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(R"({"file": "", "name": "Левый"})");
    }

    OfferAnswer answer{button, {}, {}};
    QScopedPointer<ModalHandler> handler(answerOffers(answer));
    QScopedPointer<cMainWindow> window(new cMainWindow);
    window->show();
    QTRY_COMPARE(answer.offers.size(), 1);
    // Written in Russian whatever the system's locale: "05.01.2027 1:48", not "1/5/27 1:48 AM".
    const QDateTime written = QFileInfo(recovery.filePath(QStringLiteral("left.xml"))).lastModified();
    QVERIFY2(answer.offers.first().contains(QLocale(QLocale::Russian).toString(written, QLocale::ShortFormat)),
             qPrintable(answer.offers.first()));
    if (damaged) {
        QTRY_COMPARE(answer.warnings.size(), 1);
        QVERIFY2(answer.warnings.first().contains(QStringLiteral("повреждён")), qPrintable(answer.warnings.first()));
        QVERIFY(answer.warnings.first().contains(QStringLiteral("left.xml.damaged")));
    }
    const auto dataLeft = [&] {
        QStringList names;
        // "left.*" catches both "left.xml" and "left.xml.damaged"; the notes are dropped because
        // the rows list data files only.
        for (const QString& name : recovery.entryList({QStringLiteral("left.*")}, QDir::Files)) {
            if (!name.endsWith(QLatin1String(".json")))
                names << name;
        }
        return names;
    };
    QTRY_COMPARE(dataLeft(), leftAfter);
}

void tst_recovery::cleanCloseLeavesNothing()
{
    QSettings().setValue(QStringLiteral("Editor/AutosaveSeconds"), 1);
    QScopedPointer<cMainWindow> window(new cMainWindow);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Чисто"), {platformA});
    QTRY_VERIFY_WITH_TIMEOUT(window->recoveryStore()->hasCopy(), 5000);
    // Never over the user's file: the copy lives in its own folder.
    QVERIFY(window->recoveryStore()->copyPath().startsWith(cRecoveryStore::directory()));

    // Installed before close(), since the question about unsaved changes is modal and would
    // otherwise hold the test up.
    ModalHandler handler([](QWidget* m) { return answerMessageBox(m, QMessageBox::Discard); });
    QVERIFY(window->close());
    QVERIFY(copiesLeft().isEmpty());
    QSettings().remove(QStringLiteral("Editor/AutosaveSeconds"));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Decided before QTest::qExec(), which would take the option for one of its own. The
    // QApplication already exists, as runChild() opens a window.
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == childOption)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_recovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
