// tarvik_gen --test on programs' cases, as CI runs them: the firmware built once, each case on
// the simulated chip, a line per case, the JUnit report the function cases go into, and the exit
// codes that say how it went.
#include "sim/simProjects.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "support/toolProcess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Pins = QVector<DeviceTestCase::PinLevel>;

DeviceTestCase makeCase(const QString& name, double seconds, const QStringList& lines, const Pins& pins)
{
    DeviceTestCase c;
    c.name = name;
    c.seconds = seconds;
    c.expectedLines = lines;
    c.expectedPins = pins;
    return c;
}

cAlgDocument* programOf(cProject& project)
{
    for (cItemDocument* document : project.documents())
        if (auto* alg = qobject_cast<cAlgDocument*>(document); alg && alg->isProgram())
            return alg;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(QVector<DeviceTestCase>)

class tst_GenDeviceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The project with its program's cases set, saved; empty on failure.
    QString saved(const QString& project, const QVector<DeviceTestCase>& cases)
    {
        cProject p;
        if (project == QLatin1String("light")) {
            ProjectFileReader reader(p);
            if (!reader.read(QStringLiteral("examples/traffic_light.xml")))
                return QString();
        } else if (project == QLatin1String("echo")) {
            simProjects::echo(p);
        } else {
            simProjects::crash(p);
        }
        cAlgDocument* program = programOf(p);
        if (!program)
            return QString();
        program->setDeviceTestCases(cases, QStringLiteral("Тесты"));
        const QString path = m_dir.filePath(QStringLiteral("%1-%2.xml").arg(project).arg(QTest::currentDataTag()));
        QString reason;
        if (!ProjectFileWriter(p).write(path, &reason))
            qWarning("%s", qPrintable(reason));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty())
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QVector<DeviceTestCase>>("cases");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");

        // When a UART text reaches the chip against its own pins' doings is not fixed (see the
        // runner), so no case here orders its lines against the pins' lines.
        DeviceTestCase echo = makeCase(QStringLiteral("эхо"), 1, {"got H", "got i"}, {{"B0", 0, 0.01}, {"B0", 1, 0.05}});
        echo.uartInputs = {{0, QStringLiteral("Hi")}};
        echo.pinInputs = {{"B0", 1, 0.02}};
        QTest::newRow("passes") << "echo" << QVector<DeviceTestCase>{echo} << 0
                                << QStringList{"PASS PROGRAM__1 \"эхо\"", "1 cases: 1 passed, 0 failed"};

        DeviceTestCase order = echo;
        order.name = QStringLiteral("порядок");
        order.expectedLines = QStringList{"level 0", "level 1", "level 0"};
        DeviceTestCase missing = echo;
        missing.name = QStringLiteral("нет строки");
        missing.expectedLines = QStringList{"got X"};
        QTest::newRow("fails on UART") << "echo" << QVector<DeviceTestCase>{missing, order, echo} << 1
                                       << QStringList{"FAIL PROGRAM__1 \"нет строки\": в выводе UART нет строки «got X»",
                                                      "FAIL PROGRAM__1 \"порядок\": в выводе UART нет строки «level 0» "
                                                      "после «level 1»",
                                                      "PASS PROGRAM__1 \"эхо\"", "3 cases: 1 passed, 2 failed"};

        // A later text goes in once the chip is heard at or past its time: never before it. The
        // case runs long enough for the text to reach the chip on a loaded machine too.
        DeviceTestCase later = makeCase(QStringLiteral("позже"), 10, {"level 1", "got Z"}, {});
        later.pinInputs = {{"B0", 1, 0.02}, {"B0", 0, 0.08}};
        later.uartInputs = {{0.05, QStringLiteral("Z")}};
        QTest::newRow("later UART text") << "echo" << QVector<DeviceTestCase>{later} << 0
                                         << QStringList{"PASS PROGRAM__1 \"позже\""};

        // The lamps: red on B0 for 3 s, then green on B2 for 2.5 s, then yellow on B1.
        const DeviceTestCase red = makeCase(QStringLiteral("красный"), 2, {}, {{"B0", 1, 1}, {"B2", 0, 1}});
        const DeviceTestCase late = makeCase(QStringLiteral("зелёный рано"), 2, {}, {{"B0", 1, 1}, {"B2", 1, 1.5}});
        QTest::newRow("fails on a pin level") << "light" << QVector<DeviceTestCase>{red, late} << 1
                                              << QStringList{"PASS PROGRAM__1 \"красный\"",
                                                             "FAIL PROGRAM__1 \"зелёный рано\": B2 в 1.5 с: ожидался 1, был 0"};

        QTest::newRow("crash") << "crash" << QVector<DeviceTestCase>{makeCase(QStringLiteral("сбой"), 1, {}, {})} << 4
                               << QStringList{"CRASH PROGRAM__1 \"сбой\": Микросхема ATmega328P в симуляторе остановилась с ошибкой"};
    }

    void verdicts()
    {
        QFETCH(QString, project);
        QFETCH(QVector<DeviceTestCase>, cases);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const QString file = saved(project, cases);
        QVERIFY(!file.isEmpty());
        const QString junit = m_dir.filePath(QStringLiteral("junit.xml"));
        const ToolRun gen = runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH),
                                              {QStringLiteral("--test"), QStringLiteral("--item"), QStringLiteral("PROGRAM__1"),
                                               QStringLiteral("--junit"), junit, file});
        const QString out = QString::fromUtf8(gen.out);
        QVERIFY2(gen.exitCode == exitCode, qPrintable(out + QString::fromUtf8(gen.err)));
        for (const QString& line : lines)
            QVERIFY2(out.contains(line), qPrintable(out));

        QProcess lint;
        lint.start(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(TARVIK_SCHEMAS "/junit.xsd"), junit});
        QVERIFY2(lint.waitForFinished(30000), "xmllint did not run (Debian libxml2-utils)");
        QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0, lint.readAllStandardError().constData());
        QFile report(junit);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray xml = report.readAll();
        QCOMPARE(xml.count("<testcase "), cases.size());
        const int passed = out.count(QStringLiteral("PASS "));
        QCOMPARE(xml.count("<failure ") + xml.count("<error "), cases.size() - passed);
        QCOMPARE(xml.count("<error type=\"crash\""), exitCode == 4 ? 1 : 0);
    }

    // The example's own case: its lamps at the times the cycle gives them, with the function cases.
    void exampleLightPasses()
    {
        const ToolRun gen = runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH),
                                              {QStringLiteral("--test"), QStringLiteral("examples/traffic_light.xml")});
        QVERIFY2(gen.exitCode == 0, QByteArray(gen.out + gen.err).constData());
        QVERIFY2(gen.out.contains("PASS PROGRAM__1 \"Фазы светофора\""), gen.out.constData());
        QVERIFY2(gen.out.contains("4 cases: 4 passed, 0 failed"), gen.out.constData());
    }

    // A case that takes longer than its limit is stopped and fails alone.
    void outOfTime()
    {
        const QString file = saved(QStringLiteral("light"), {makeCase(QStringLiteral("час"), 3600, {}, {{"B0", 1, 1}})});
        const ToolRun gen = runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH),
                                              {QStringLiteral("--test"), QStringLiteral("--item"), QStringLiteral("PROGRAM__1"),
                                               QStringLiteral("--timeout"), QStringLiteral("1"), file});
        QVERIFY2(gen.exitCode == 4, QByteArray(gen.out + gen.err).constData());
        QVERIFY2(gen.out.contains("TIMEOUT PROGRAM__1 \"час\": не уложился в 1 с"), gen.out.constData());
    }

    // Without the simulator (a copy of the tool away from the build tree, nothing in PATH) the
    // program's cases fail with the packages to install, and the exit code is 3.
    void missingSimulator()
    {
        const QString file = saved(QStringLiteral("echo"), {makeCase(QStringLiteral("эхо"), 1, {"level 0"}, {})});
        const QString alone = m_dir.filePath(QStringLiteral("alone"));
        QVERIFY(QDir().mkpath(alone));
        QVERIFY(QFile::copy(QStringLiteral(TARVIK_GEN_PATH), alone + QStringLiteral("/tarvik_gen")));
        QProcess gen;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), alone);
        gen.setProcessEnvironment(environment);
        const QString junit = m_dir.filePath(QStringLiteral("alone.xml"));
        gen.start(alone + QStringLiteral("/tarvik_gen"),
                  {"--test", "--junit", junit, "--platforms", QFileInfo(QStringLiteral("etc/platforms.xml")).absoluteFilePath(), file});
        QVERIFY(gen.waitForFinished(60000));
        const QByteArray err = gen.readAllStandardError();
        QVERIFY2(gen.exitCode() == 3, err.constData());
        QVERIFY2(err.contains("simavr libsimavr-dev libelf-dev"), err.constData());
        QVERIFY(gen.readAllStandardOutput().contains("1 cases: 0 passed, 1 failed"));
        QFile report(junit);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("<error type=\"build\""));
    }
};

QTEST_MAIN(tst_GenDeviceTest)
#include "tst_gendevicetest.moc"
