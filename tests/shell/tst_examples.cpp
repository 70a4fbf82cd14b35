// The shipped examples open in the editor and their device code compiles as C99.
#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "documents/deviceCode.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "documents/cProject.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Each row loads its example twice: once into the editor window, which must write the file back
// unchanged, and once into a bare cProject, whose device code goes to the system's C compiler. The
// second part shares nothing with the window, so it also shows that the reader works without one.
class tst_examples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void example_data();
    void example();
};

void tst_examples::initTestCase()
{
    // Test mode points the writable QStandardPaths locations at separate test directories, away
    // from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_examples::example_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("functions");
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("programs");
    // Without TARVIK_SOURCE_DIR the path becomes ./examples, which is found only when the test
    // runs from the source root.
    const QDir examples(qEnvironmentVariable("TARVIK_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/examples"));
    QTest::newRow("traffic light") << examples.filePath(QStringLiteral("traffic_light.xml")) << 2 << 0 << 1;
    QTest::newRow("sensor filter") << examples.filePath(QStringLiteral("sensor_filter.xml")) << 2 << 1 << 1;
}

void tst_examples::example()
{
    QFETCH(QString, file);
    QFETCH(int, functions);
    QFETCH(int, classes);
    QFETCH(int, programs);

    QTemporaryDir saved;
    // In the editor window: opens cleanly, and saving gives the very same bytes.
    {
        cMainWindow window;
        QString damage;
        QVERIFY(window.readProject(file, nullptr, nullptr, &damage));
        QVERIFY2(damage.isEmpty(), qPrintable(damage));
        // Opening must not count as an edit.
        QVERIFY(!window.isWindowModified());
        const QString copy = saved.filePath(QStringLiteral("copy.xml"));
        QVERIFY(window.writeProject(copy));
        QFile original(file);
        QFile written(copy);
        QVERIFY(original.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), original.readAll());
        // The expected counts hold for the first device; value(0) gives an empty name when there
        // is none.
        const QString device = window.hostPlatforms().value(0);
        QCOMPARE(window.hostModel()->functionItems(device).size(), functions);
        QCOMPARE(window.hostModel()->classItems(device).size(), classes);
        QCOMPARE(window.hostModel()->programItems(device).size(), programs);
    }

    // The device code, as "Экспортировать" shows it, is C that compiles.
    cProject project;
    ProjectFileReader reader(project);
    QVERIFY2(reader.read(file), qPrintable(reader.errorString()));
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    // QSKIP leaves the function here, after the window half has already been checked.
    if (cc.isEmpty())
        QSKIP("no C compiler");
    QTemporaryDir dir;
    for (const QString& platform : project.platforms()) {
        const QString code = deviceCodeText(project, platform);
        // A rough lower bound that catches empty or cut-off output: the traffic light needs at
        // least 2 + 1 = 3 matches.
        QVERIFY(code.count(QStringLiteral("( ")) >= functions + programs);
        const QString source = dir.filePath(QStringLiteral("device.c"));
        QFile out(source);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(code.toUtf8());
        // Closing flushes the buffer, so the compiler reads the whole text.
        out.close();
        QProcess compiler;
        // -c stops before linking, so undefined externals do no harm; -Wall warnings do not fail
        // the test, since only the exit code is compared.
        compiler.start(cc, {QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-c"), source,
                            QStringLiteral("-o"), dir.filePath(QStringLiteral("device.o"))});
        QVERIFY(compiler.waitForFinished(60000));
        QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
    }
}

QTEST_MAIN(tst_examples)
#include "tst_examples.moc"
