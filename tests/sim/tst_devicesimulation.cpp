// Firmware built from diagrams run through cDeviceSimulation on the real tarvik_avrsim: pins,
// UART both ways, inputs, the ends and their reasons, and no process left behind.
#include "simProjects.h"
#include "sim/cAvrSimulation.h"
#include "sim/cDeviceSimulation.h"

#include "documents/cProject.h"
#include "project/platformCatalogue.h"
#include "projectfile/projectFileReader.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Simulated time is counted in nanoseconds. 64 bits are needed: 6600 * ms is 6,600,000,000, past
// the range of a 32-bit int.
const qint64 ms = 1000000;

struct PinChange
{
    qint64 ns;
    QString pin;
    int level;
};

// Everything one run said.
struct Recorder
{
    QList<PinChange> pins;
    QByteArray uart;
    QList<qint64> uartTimes;
    QMap<QString, int> directions;
    cDeviceSimulation::End end = cDeviceSimulation::End::Failed;
    QString message;
    bool finished = false;

    // The slots write into this Recorder and are tied to sim alone, so it has to live as long as
    // sim can emit. Tests that use simulation() declare the Recorder first, which makes it the
    // last of the two to be destroyed.
    void listen(cDeviceSimulation* sim)
    {
        QObject::connect(sim, &cDeviceSimulation::pinChanged,
                         [this](qint64 ns, const QString& pin, int level) { pins << PinChange{ns, pin, level}; });
        QObject::connect(sim, &cDeviceSimulation::uartReceived, [this](qint64 ns, const QByteArray& bytes) {
            // The bytes are joined, as a line may arrive in several pieces; uartTimes gets one
            // time for each piece, not for each byte.
            uart += bytes;
            uartTimes << ns;
        });
        QObject::connect(sim, &cDeviceSimulation::directionChanged,
                         [this](qint64, const QString& port, int mask) { directions[port] = mask; });
        QObject::connect(sim, &cDeviceSimulation::finished, [this](cDeviceSimulation::End e, qint64, const QString& text) {
            end = e;
            message = text;
            finished = true;
        });
    }
    // With B0 going to 1 at 0 ms, to 0 at 3000 ms and to 1 at 6000 ms, timesOf("B0", 1) gives 0
    // and 6000 ms, in nanoseconds and in the order reported.
    QList<qint64> timesOf(const QString& pin, int level) const
    {
        QList<qint64> times;
        for (const PinChange& change : pins)
            if (change.pin == pin && change.level == level)
                times << change.ns;
        return times;
    }
};

// The child processes of this one, from /proc.
QStringList childProcesses()
{
    QStringList all;
    // Linux lists children under the thread that started them, so the threads are gone through one
    // by one. A thread whose file cannot be opened adds nothing.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return all;
}

PlatformChip avrChip()
{
    return platformToolchain(QStringLiteral("МК 8 бит (AVR-класс)")).chip;
}

} // namespace

class tst_DeviceSimulation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // ELF paths by short name, filled once in initTestCase(). A name that is not there gives an
    // empty path, which badEndsAreSaid() uses to tell that it must write the file itself.
    QHash<QString, QString> m_firmware;

    // Null if no simulation could be made, with the reason in the test's output. The recorder is
    // connected before start() is called, so the first signals are not missed.
    std::unique_ptr<cDeviceSimulation> simulation(Recorder* recorder)
    {
        QString error;
        std::unique_ptr<cDeviceSimulation> sim = cDeviceSimulation::create(avrChip(), &error);
        if (sim)
            recorder->listen(sim.get());
        else
            qWarning("%s", qPrintable(error));
        return sim;
    }

private slots:
    void initTestCase()
    {
        // Found the way an installed editor finds it when it is not beside the program: in PATH.
        qputenv("PATH", QByteArray(TARVIK_AVRSIM_DIR) + ':' + qgetenv("PATH"));
        // A skip in initTestCase() skips the whole test class, so the tests below can count on the
        // firmware being built.
        if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty())
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        QVERIFY(m_dir.isValid());
        const QList<QPair<QString, void (*)(cProject&)>> projects{
            {QStringLiteral("echo"), simProjects::echo}, {QStringLiteral("crash"), simProjects::crash}};
        for (const auto& made : projects) {
            cProject project;
            made.second(project);
            QString problems;
            m_firmware[made.first] = simProjects::buildFirmware(project, m_dir.filePath(made.first), &problems);
            QVERIFY2(!m_firmware[made.first].isEmpty(), qPrintable(problems));
        }
        cProject light;
        // A relative path: the test has to be run from the folder that holds examples.
        QVERIFY(ProjectFileReader(light).read(QStringLiteral("examples/traffic_light.xml")));
        QString problems;
        m_firmware[QStringLiteral("light")] = simProjects::buildFirmware(light, m_dir.filePath(QStringLiteral("light")), &problems);
        QVERIFY2(!m_firmware[QStringLiteral("light")].isEmpty(), qPrintable(problems));
    }

    // The example's light: PB0 red 3 s, PB2 green 2.5 s, PB1 yellow 0.5 s, then red again; the
    // three pins made outputs; the run ends when the time asked is up.
    void trafficLightCycle()
    {
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        SimulationOptions options;
        // One cycle is 3 + 2.5 + 0.5 = 6 s, so 0.6 s more is enough to see red come back. This is
        // simulated time; the 60 seconds below are a limit in real time.
        options.seconds = 6.6;
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("light")), options));
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 60000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Time));
        QVERIFY(sim->simulatedNs() >= 6600 * ms);
        QCOMPARE(run.directions.value(QStringLiteral("B")) & 0x07, 0x07);
        // The number of changes must match and each may be off by at most 2 ms: 6001 ms passes for
        // an expected 6000, 6003 does not, and neither does an extra change.
        const auto near = [](const QList<qint64>& times, const QList<qint64>& expectedMs) {
            if (times.size() != expectedMs.size())
                return false;
            for (int i = 0; i < times.size(); ++i)
                if (qAbs(times.at(i) - expectedMs.at(i) * ms) > 2 * ms)
                    return false;
            return true;
        };
        QVERIFY(near(run.timesOf(QStringLiteral("B0"), 1), {0, 6000}));
        QVERIFY(near(run.timesOf(QStringLiteral("B2"), 1), {3000}));
        QVERIFY(near(run.timesOf(QStringLiteral("B1"), 1), {5500}));
        // mid() keeps just the last fall of B0, so a low level reported at the start, before red
        // is switched on, does not count against it.
        QVERIFY(near(run.timesOf(QStringLiteral("B0"), 0).mid(run.timesOf(QStringLiteral("B0"), 0).size() - 1), {3000}));
    }

    // Inputs given while it runs reach the firmware: a pin it reads and bytes on its UART, what
    // it prints comes back; scheduled pins and text given at the start too.
    void inputsChangeWhatItPrints()
    {
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        SimulationOptions options;
        options.speed = SimulationOptions::Speed::RealTime;
        // The pin goes high after 0.05 s, so the firmware is expected to print "level 0" first and
        // "level 1" once that time has come.
        options.pins << ScheduledPin{QStringLiteral("B0"), 1, 0.05};
        options.uartIn = "A";
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("echo")), options));
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.contains("level 1\n"), 10000);
        QVERIFY2(run.uart.contains("got A\n"), run.uart.constData());
        sim->setPin(QStringLiteral("B0"), 0);
        // The search begins at "level 1", as the "level 0" printed at the start would otherwise
        // satisfy it before setPin() had any effect.
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.indexOf("level 0\n", run.uart.indexOf("level 1\n")) > 0, 10000);
        sim->sendUart("Z");
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.contains("got Z\n"), 10000);
        QVERIFY(run.uart.startsWith("level 0\n"));
        QVERIFY(!run.uartTimes.isEmpty() && run.uartTimes.last() > 50 * ms);
        // The runtime's 9600 baud at 16 MHz with double speed: UBRR0 = 207 at 0xC4.
        QSignalSpy read(sim.get(), &cDeviceSimulation::memoryRead);
        sim->readMemory(0xc0, 6);
        QVERIFY(read.wait(5000));
        QCOMPARE(read.first().at(0).toUInt(), 0xc0u);
        const QByteArray registers = read.first().at(1).toByteArray();
        QCOMPARE(registers.size(), 6);
        // Bytes 4 and 5 of the block from 0xc0 are 0xc4 and 0xc5, low byte first: 0xcf | 0x00 << 8
        // = 207. The rate gives 16,000,000 / (8 * 9,600) - 1 = 207.3, rounded to 207.
        QCOMPARE(quint8(registers.at(4)) | quint8(registers.at(5)) << 8, 207);
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 10000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Stopped));
        QVERIFY(run.message.isEmpty());
    }

    // Stop ends an unbounded run at once, also at the fastest speed, and leaves no process.
    void stopLeavesNoProcess_data()
    {
        QTest::addColumn<int>("speed");
        QTest::newRow("fastest") << int(SimulationOptions::Speed::Fastest);
        QTest::newRow("a hundredth") << int(SimulationOptions::Speed::Hundredth);
    }

    void stopLeavesNoProcess()
    {
        QFETCH(int, speed);
        const QStringList before = childProcesses();
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        SimulationOptions options;
        options.speed = SimulationOptions::Speed(speed);
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("light")), options));
        // A pin change proves that the firmware is running and not merely that the process was
        // started.
        QTRY_VERIFY_WITH_TIMEOUT(!run.pins.isEmpty(), 10000);
        QVERIFY(sim->isRunning());
        QCOMPARE(childProcesses().size(), before.size() + 1);
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 5000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Stopped));
        QVERIFY(!sim->isRunning());
        // The ended process may take a moment to go from the list, so the comparison is retried.
        QTRY_COMPARE(childProcesses(), before);
    }

    // Each way a run can end badly is said in Russian.
    void badEndsAreSaid_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("said");
        QTest::newRow("jump past the flash") << "crash" << int(cDeviceSimulation::End::Crashed) << "остановилась с ошибкой";
        QTest::newRow("not an ELF") << "not-elf" << int(cDeviceSimulation::End::Failed) << "не смог загрузить прошивку";
    }

    void badEndsAreSaid()
    {
        QFETCH(QString, firmware);
        QFETCH(int, end);
        QFETCH(QString, said);
        QString path = m_firmware.value(firmware);
        if (path.isEmpty()) {
            path = m_dir.filePath(firmware);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an ELF file\n");
        }
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        // start() succeeds even for the file that is not an ELF, since it exists. The failure is
        // reported later through finished, so the reason is looked for in the message.
        QVERIFY(sim->start(path, SimulationOptions()));
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 10000);
        QCOMPARE(int(run.end), end);
        QVERIFY2(run.message.contains(said), qPrintable(run.message));
    }

    // A simulator not installed, a chip without one, a simulator we do not drive: no run, and the
    // reason names what to install.
    void cannotCreate_data()
    {
        QTest::addColumn<QString>("simulator");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << "tarvik_avrsim" << QByteArray("/nonexistent") << "simavr libsimavr-dev libelf-dev";
        QTest::newRow("no simulator") << "" << qgetenv("PATH") << "нет микросхемы";
        QTest::newRow("not ours") << "qemu-system-avr" << qgetenv("PATH") << "не поддерживается";
    }

    void cannotCreate()
    {
        QFETCH(QString, simulator);
        QFETCH(QByteArray, path);
        QFETCH(QString, said);
        const QByteArray saved = qgetenv("PATH");
        qputenv("PATH", path);
        PlatformChip chip = avrChip();
        chip.simulator = simulator;
        QString error;
        const bool made = bool(cDeviceSimulation::create(chip, &error));
        // Restored before the checks: a failing QVERIFY returns at once, and the tests after this
        // one would be left with the changed PATH.
        qputenv("PATH", saved);
        QVERIFY(!made);
        QVERIFY2(error.contains(said), qPrintable(error));
    }

    // A simulator that ignores "stop" is killed after a grace period, and that is said.
    void hungSimulatorIsKilled()
    {
        const QString program = m_dir.filePath(QStringLiteral("hung"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // exec puts sleep in the shell's place, so there is one process to count and to kill.
        // Otherwise killing the shell would leave sleep running.
        script.write("#!/bin/sh\nexec sleep 60\n");
        // Closed before it is run: the text has to be written out, and Linux refuses to execute a
        // file still open for writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        const QStringList before = childProcesses();
        cAvrSimulation sim(avrChip(), program);
        Recorder run;
        run.listen(&sim);
        QVERIFY(sim.start(m_firmware.value(QStringLiteral("light")), SimulationOptions()));
        QTRY_COMPARE(childProcesses().size(), before.size() + 1);
        sim.stop();
        // The script would sleep for 60 s, so an end within 5 s shows that it was killed.
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 5000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Stopped));
        QVERIFY2(run.message.contains(QStringLiteral("завершён принудительно")), qPrintable(run.message));
        QTRY_COMPARE(childProcesses(), before);
    }

    void missingFirmwareIsSaid()
    {
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        // A file that is not there is refused at once: start() returns false and the reason is in
        // errorString(), with no run to wait for.
        QVERIFY(!sim->start(m_dir.filePath(QStringLiteral("nothing.elf")), SimulationOptions()));
        QVERIFY2(sim->errorString().contains(QStringLiteral("соберите устройство")), qPrintable(sim->errorString()));
        QVERIFY(!sim->isRunning());
    }
};

QTEST_MAIN(tst_DeviceSimulation)
#include "tst_devicesimulation.moc"
