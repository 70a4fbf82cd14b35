// Run by install.cmake on a tree made by "cmake --install" into a fresh prefix: what a desktop
// and a user find there, and the installed program starting on a project from another folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks an installed tree from the outside, as files and as a running program. The prefix comes
// from the environment and is checked once in initTestCase; the other tests build on that tree.
// The file test walks a table of expected paths, the file type test asks the MIME database about
// small XML files written to a temporary folder, and the last test starts the installed editor as
// a child process in a private home and judges it by its output and its settings file.
class tst_installed : public QObject
{
    Q_OBJECT

private:
    QString prefix;
    QString share(const QString& path) const { return QDir(prefix).filePath(QStringLiteral("share/") + path); }

private slots:
    void initTestCase();
    void files_data();
    void files();
    void projectFileType_data();
    void projectFileType();
    void programOpensProject();
};

void tst_installed::initTestCase()
{
    // An unset variable gives an empty string, for which isDir() is false, so the run stops here:
    // Qt Test runs no test function after initTestCase fails.
    prefix = qEnvironmentVariable("TARVIK_PREFIX");
    QVERIFY2(QFileInfo(prefix).isDir(), "TARVIK_PREFIX names the install prefix");
}

void tst_installed::files_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("editor") << QStringLiteral("bin/tarvik_editor");
    QTest::newRow("generator") << QStringLiteral("bin/tarvik_gen");
    QTest::newRow("catalogue") << QStringLiteral("share/tarvik/platforms.xml");
    QTest::newRow("example") << QStringLiteral("share/tarvik/examples/sensor_filter.xml");
    QTest::newRow("desktop entry") << QStringLiteral("share/applications/tarvik_editor.desktop");
    QTest::newRow("file type") << QStringLiteral("share/mime/packages/tarvik-project.xml");
    QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/tarvik_editor.svg");
    // arg() fills both %1 places from one value: 48 gives
    // share/icons/hicolor/48x48/apps/tarvik_editor.png, and files() takes the size back out of
    // that path.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/tarvik_editor.png").arg(size);
    }
}

void tst_installed::files()
{
    QFETCH(QString, path);
    const QFileInfo info(QDir(prefix).filePath(path));
    QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
    if (path.endsWith(QLatin1String(".png"))) {
        // The file under "NxN" really is N pixels wide.
        const int size = path.section(QLatin1Char('/'), 3, 3).section(QLatin1Char('x'), 0, 0).toInt();
        // Field 3 of the path is, say, "48x48", and the part before the x is 48. An image that
        // cannot be decoded is null with width 0, so it fails here as well.
        QCOMPARE(QImage(info.filePath()).width(), size);
    }
}

void tst_installed::projectFileType_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");
    QTest::newRow("project") << QByteArray("<?xml version=\"1.0\"?>\n<project type=\"project\" name=\"П\"/>")
                             << QStringLiteral("application/x-tarvik-project");
    QTest::newRow("library") << QByteArray("<project type=\"library\" name=\"Л\"></project>")
                             << QStringLiteral("application/x-tarvik-project");
    QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?>\n<catalogue/>")
                               << QStringLiteral("application/xml");
}

// The type is told by the root element: every project file ends in ".xml" like any XML file.
void tst_installed::projectFileType()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("some.xml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    // Closing flushes the buffered bytes; the MIME lookup opens the file by name and has to find
    // the root element on disk.
    out.close();
    QCOMPARE(QMimeDatabase().mimeTypeForFile(file).name(), type);
}

// Started as a desktop launcher does: from another folder, with a relative file name. It finds
// its library through its own RPATH and the installed catalogue, and opens the file (which then
// heads the recent list in its settings).
void tst_installed::programOpensProject()
{
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("projects")));
    const QString project = work.filePath(QStringLiteral("projects/sensor_filter.xml"));
    QVERIFY(QFile::copy(share(QStringLiteral("tarvik/examples/sensor_filter.xml")), project));

    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited path could supply the library and hide a missing RPATH.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("home/.config")));
    // With no system data folder to search, the catalogue has to be found from the program's own
    // location.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/nonexistent"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(work.path());
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QDir(prefix).filePath(QStringLiteral("bin/tarvik_editor")),
                 {QStringLiteral("projects/sensor_filter.xml")});
    QVERIFY(editor.waitForStarted());

    const QString conf = work.filePath(QStringLiteral("home/.config/Brastel/Tarvik Editor.conf"));
    QByteArray output;
    bool opened = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && !opened && editor.state() == QProcess::Running) {
        // No event loop runs here, so this wait is what moves the child's output along; it also
        // paces the polling at up to 100 ms a round.
        editor.waitForReadyRead(100);
        output += editor.readAll();
        QSettings settings(conf, QSettings::IniFormat);
        // A missing or empty list yields an empty string, which never equals the path. The entry
        // is expected as an absolute path although the program was given a relative one.
        opened = settings.value(QStringLiteral("MainWindow/RecentProjects")).toStringList().value(0) == project;
    }
    output += editor.readAll();
    // Taken before kill(), after which the state no longer tells whether the editor survived by
    // itself.
    const bool running = editor.state() == QProcess::Running;
    editor.kill();
    editor.waitForFinished();
    QVERIFY2(running, output.constData());
    QVERIFY2(opened, output.constData());
    // Either spelling is accepted, since a prefix reached through a symbolic link differs from its
    // canonical path.
    const QString catalogue = QFileInfo(share(QStringLiteral("tarvik/platforms.xml"))).canonicalFilePath();
    QVERIFY2(output.contains("Platform catalogue: \"" + QDir::cleanPath(share(QStringLiteral("tarvik/platforms.xml"))).toUtf8())
                 || output.contains("Platform catalogue: \"" + catalogue.toUtf8()),
             output.constData());
}

QTEST_GUILESS_MAIN(tst_installed)
#include "tst_installed.moc"
