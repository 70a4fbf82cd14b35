// The command-line generator: output equal to the editor's export, options, and clean failures.
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "deviceCode.h"
#include "projectFileReader.h"
#include "standaloneProject.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runGen(const QStringList& arguments, bool withoutPlatform = true)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool picks the offscreen platform itself when none is set.
    if (withoutPlatform) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVIK_GEN_PATH), arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString example(const QString& name)
{
    return qEnvironmentVariable("TARVIK_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/examples/") + name;
}

bool compiles(const QByteArray& code, QString* errors)
{
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("gen.c"));
    QFile file(source);
    if (cc.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(code);
    file.close();
    QProcess compiler;
    compiler.start(cc, {QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-c"), source,
                        QStringLiteral("-o"), dir.filePath(QStringLiteral("gen.o"))});
    compiler.waitForFinished(60000);
    *errors = QString::fromLocal8Bit(compiler.readAllStandardError());
    return compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
}

} // namespace

class tst_tarvik_gen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase();
    void sameAsExport();
    void oneDevice();
    void oneItem();
    void listing();
    void outputFile();
    void failures_data();
    void failures();
};

void tst_tarvik_gen::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(TARVIK_GEN_PATH)));
}

void tst_tarvik_gen::sameAsExport()
{
    const QString file = example(QStringLiteral("sensor_filter.xml"));
    StandaloneProject project;
    ProjectFileReader reader(project);
    QVERIFY(reader.read(file));
    const Run run = runGen({file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(QString::fromUtf8(run.out), deviceCodeText(project, project.hostPlatforms().first()));
    QString errors;
    QVERIFY2(compiles(run.out, &errors), qPrintable(errors));
}

void tst_tarvik_gen::oneDevice()
{
    const QString file = example(QStringLiteral("traffic_light.xml"));
    const Run all = runGen({file});
    const Run one = runGen({QStringLiteral("--device"), QStringLiteral("МК 8 бит (AVR-класс)"), file});
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(one.out, all.out);
    QString errors;
    QVERIFY2(compiles(one.out, &errors), qPrintable(errors));
}

void tst_tarvik_gen::oneItem()
{
    const QString file = example(QStringLiteral("traffic_light.xml"));
    const Run run = runGen({QStringLiteral("--item"), QStringLiteral("FUNCTION__2"), file});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("unsigned char "));
    QVERIFY(!run.out.contains("#include"));
    QVERIFY(runGen({file}).out.contains(run.out));
}

void tst_tarvik_gen::listing()
{
    const Run run = runGen({QStringLiteral("--list"), example(QStringLiteral("sensor_filter.xml"))});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("PROJECT_ROOT__1\tФильтр датчика"));
    QVERIFY(lines.contains(QStringLiteral("  DEVICE__1\tМК 32 бит (Cortex-M)")));
    QVERIFY(lines.contains(QStringLiteral("    CLASS__1\tФильтр")));
    QVERIFY(lines.contains(QStringLiteral("      CLASS_METHOD__1\tСбросить")));
    QVERIFY(lines.contains(QStringLiteral("    PROGRAM__1\tОпрос датчика")));
}

void tst_tarvik_gen::outputFile()
{
    const QString out = dir.filePath(QStringLiteral("out.c"));
    QVERIFY(QFile(out).open(QIODevice::WriteOnly));
    const QString file = example(QStringLiteral("traffic_light.xml"));
    const Run run = runGen({file, QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), runGen({file}).out);
    // A failed run leaves an existing output file alone.
    const Run bad = runGen({QStringLiteral("--device"), QStringLiteral("нет"), file, QStringLiteral("-o"), out});
    QVERIFY(bad.exitCode != 0);
    QVERIFY(written.seek(0));
    QCOMPARE(written.readAll(), runGen({file}).out);
}

void tst_tarvik_gen::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString tl = example(QStringLiteral("traffic_light.xml"));
    const QString given = QStringLiteral("@"); // replaced by a file with the content
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/x.xml")} << QByteArray() << 1
                                  << QStringLiteral("cannot read project");
    QTest::newRow("a folder") << QStringList{QStringLiteral("/tmp")} << QByteArray() << 1
                              << QStringLiteral("cannot read project");
    QTest::newRow("a device file") << QStringList{QStringLiteral("/dev/zero")} << QByteArray() << 1
                                   << QStringLiteral("cannot read project");
    QTest::newRow("not XML") << QStringList{given} << QByteArray("<project") << 1 << QStringLiteral("XML");
    QTest::newRow("read fails late")
        << QStringList{given}
        << QByteArray("<project type=\"project\" name=\"x\"><platforms><platform name=\"P\"/></platforms></project>") << 1
        << QStringLiteral("functions");
    QTest::newRow("library has no devices")
        << QStringList{given} << QByteArray("<project type=\"library\" name=\"L\"><functions/><classes/></project>") << 1
        << QStringLiteral("no devices");
    QTest::newRow("unknown device") << QStringList{QStringLiteral("--device"), QStringLiteral("Z80"), tl} << QByteArray()
                                    << 1 << QStringLiteral("no device \"Z80\"");
    QTest::newRow("unknown ID") << QStringList{QStringLiteral("--item"), QStringLiteral("FUNCTION__77"), tl}
                                << QByteArray() << 1 << QStringLiteral("FUNCTION__77");
    QTest::newRow("ID of a device") << QStringList{QStringLiteral("--item"), QStringLiteral("DEVICE__1"), tl}
                                    << QByteArray() << 1 << QStringLiteral("not a function, program or class");
    QTest::newRow("no file") << QStringList{} << QByteArray() << 2 << QStringLiteral("one project file");
    QTest::newRow("two modes") << QStringList{QStringLiteral("--list"), QStringLiteral("--item"), QStringLiteral("X"), tl}
                               << QByteArray() << 2 << QStringLiteral("exclude");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), tl} << QByteArray() << 2
                                    << QStringLiteral("frobnicate");
}

void tst_tarvik_gen::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString file = dir.filePath(QStringLiteral("given.xml"));
    for (QString& argument : arguments) {
        if (argument == QLatin1String("@")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            argument = file;
        }
    }
    const Run run = runGen(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
}

QTEST_MAIN(tst_tarvik_gen)
#include "tst_tarvik_gen.moc"
