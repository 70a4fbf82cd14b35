// The launcher's contract with the engine: the event loop ends with the window, settings land
// under Brastel / Tarvik Editor, and the real program starts.
#include "tarvik_engine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

class tst_launcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loopEndsWithWindow_data();
    void loopEndsWithWindow();
    void programStarts();
};

void tst_launcher::initTestCase()
{
    // No test mode: the point is where the real settings file goes.
    QCoreApplication::setOrganizationName(QStringLiteral("Brastel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik Editor"));
    // Run by ctest with its own HOME; never delete the settings of a real user.
    QVERIFY2(QDir::homePath().contains(QLatin1String("testhome")), "run through ctest");
    QFile::remove(QDir::homePath() + QStringLiteral("/.config/Brastel/Tarvik Editor.conf"));
    // A copy left by an earlier run that was killed would be offered at the first show.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery"))
        .removeRecursively();
}

void tst_launcher::loopEndsWithWindow_data()
{
    QTest::addColumn<bool>("refuseFirst");
    QTest::newRow("plain close") << false;
    QTest::newRow("first close refused") << true;
}

void tst_launcher::loopEndsWithWindow()
{
    QFETCH(bool, refuseFirst);
    const QString conf = QDir::homePath() + QStringLiteral("/.config/Brastel/Tarvik Editor.conf");
    QFile::remove(conf);

    QMainWindow* window = tarvik_engine::getMainWindow();
    QVERIFY(window);
    window->show();
    if (refuseFirst)
        QVERIFY(QMetaObject::invokeMethod(window, "changesDetectedSlot"));

    int closeRequests = 0;
    bool closePending = false;
    bool stillRunningAfterRefusal = false;
    QTimer driver;
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (QMessageBox* box = qobject_cast<QMessageBox*>(w)) {
                if (box->isVisible()) {
                    // Refuse once, then agree.
                    box->button(closeRequests == 1 ? QMessageBox::Cancel : QMessageBox::Discard)->click();
                    return;
                }
            }
        }
        if (closeRequests == 1 && refuseFirst && window->isVisible())
            stillRunningAfterRefusal = true;
        // A loaded machine can run the next tick before the close asked for, or after the
        // window hid but before the loop ended; neither is a new request.
        if (closeRequests < 2 && !closePending && window->isVisible()) {
            ++closeRequests;
            closePending = true;
            QTimer::singleShot(0, window, [&] {
                closePending = false;
                window->close();
            });
        }
    });
    driver.start();
    // Ends the loop should closing never end it.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });

    const int result = QApplication::exec();
    driver.stop();
    QCOMPARE(result, 0);
    QCOMPARE(closeRequests, refuseFirst ? 2 : 1);
    QCOMPARE(stillRunningAfterRefusal, refuseFirst);
    QVERIFY(!QFile::exists(conf));
    tarvik_engine::releaseEngine();
    QVERIFY(QFile::exists(conf));
    QSettings settings(conf, QSettings::IniFormat);
    QVERIFY(settings.contains(QStringLiteral("MainWindow/Geometry")));
}

void tst_launcher::programStarts()
{
    QProcess editor;
    editor.setProgram(QStringLiteral(TARVIK_EDITOR_PATH));
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start();
    QVERIFY(editor.waitForStarted());
    // Still running after building its window: it did not crash and waits in its loop.
    QVERIFY(!editor.waitForFinished(2000));
    QCOMPARE(editor.state(), QProcess::Running);
    editor.kill();
    editor.waitForFinished();
}

QTEST_MAIN(tst_launcher)
#include "tst_launcher.moc"
