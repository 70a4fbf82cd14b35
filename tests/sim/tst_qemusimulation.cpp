// Firmware built from diagrams run through cDeviceSimulation on the real qemu-system-arm (the
// LM3S6965): outputs at their simulated times, a button and UART bytes given while it runs,
// memory, pacing, the ends and their reasons, and no process left behind.
#include "simProjects.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cQemuSimulation.h"
#include "sim/firmwareElf.h"

#include "documents/cProject.h"
#include "project/platformCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {

const qint64 ms = 1000000;

// Everything one run said.
struct Recorder
{
    QStringList pins; // "B0=1@250" (ms)
    QByteArray uart;
    QMap<QString, int> directions;
    QList<int> bauds;
    bool ready = false;
    cDeviceSimulation::End end = cDeviceSimulation::End::Failed;
    QString message;
    bool finished = false;

    void listen(cDeviceSimulation* sim)
    {
        QObject::connect(sim, &cDeviceSimulation::ready, [this] { ready = true; });
        QObject::connect(sim, &cDeviceSimulation::pinChanged, [this](qint64 ns, const QString& pin, int level) {
            pins << QStringLiteral("%1=%2@%3").arg(pin).arg(level).arg(ns / ms);
        });
        QObject::connect(sim, &cDeviceSimulation::uartReceived, [this](qint64, const QByteArray& bytes) { uart += bytes; });
        QObject::connect(sim, &cDeviceSimulation::uartBaudChanged, [this](int baud) { bauds << baud; });
        QObject::connect(sim, &cDeviceSimulation::directionChanged,
                         [this](qint64, const QString& port, int mask) { directions[port] = mask; });
        QObject::connect(sim, &cDeviceSimulation::finished, [this](cDeviceSimulation::End e, qint64, const QString& text) {
            end = e;
            message = text;
            finished = true;
        });
    }
};

QStringList childProcesses()
{
    QStringList all;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return all;
}

PlatformChip lm3sChip()
{
    return platformToolchain(QStringLiteral("МК 32 бит (Cortex-M)")).chip;
}

} // namespace

class tst_QemuSimulation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QHash<QString, QString> m_firmware;

    std::unique_ptr<cDeviceSimulation> simulation(Recorder* recorder)
    {
        QString error;
        std::unique_ptr<cDeviceSimulation> sim = cDeviceSimulation::create(lm3sChip(), &error);
        if (sim)
            recorder->listen(sim.get());
        else
            qWarning("%s", qPrintable(error));
        return sim;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("qemu-system-arm")).isEmpty())
            QSKIP("the Cortex-M toolchain or QEMU is not installed (Debian gcc-arm-none-eabi qemu-system-arm)");
        QVERIFY(m_dir.isValid());
        const QList<QPair<QString, void (*)(cProject&)>> projects{{QStringLiteral("blink"), simProjects::lm3sBlink},
                                                                  {QStringLiteral("echo"), simProjects::lm3sEcho},
                                                                  {QStringLiteral("crash"), simProjects::lm3sCrash}};
        for (const auto& made : projects) {
            cProject project;
            made.second(project);
            QString problems;
            m_firmware[made.first] = simProjects::buildFirmware(project, m_dir.filePath(made.first), &problems);
            QVERIFY2(!m_firmware[made.first].isEmpty(), qPrintable(problems));
        }
    }

    // PB0 made an output and toggled every 250 ms on QEMU's virtual clock; UART0's rate and text;
    // the run ends when the time asked is up.
    void outputsAtTheirTimes()
    {
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        SimulationOptions options;
        options.seconds = 1.1;
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("blink")), options));
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 30000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Time));
        QVERIFY(run.ready);
        QCOMPARE(sim->simulatedNs(), 1100 * ms);
        QCOMPARE(run.directions.value(QStringLiteral("B")), 0x01);
        QCOMPARE(run.pins, (QStringList{"B0=1@0", "B0=0@250", "B0=1@500", "B0=0@750", "B0=1@1000"}));
        QCOMPARE(run.uart, QByteArray("PB0 1\nPB0 0\nPB0 1\nPB0 0\nPB0 1\n"));
        QCOMPARE(run.bauds, QList<int>{115200});
    }

    // A button held and let go (also while QEMU is paced), bytes sent while it runs, and
    // registers read through the monitor.
    void inputsWhileItRuns()
    {
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        SimulationOptions options;
        options.speed = SimulationOptions::Speed::RealTime;
        options.uartIn = "A";
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("echo")), options));
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.contains("got A\n"), 10000);
        QVERIFY2(run.uart.startsWith("level 1\n"), run.uart.constData());
        // At a hundredth QEMU waits for the wall clock nearly all the time: keys must still land.
        sim->setSpeed(SimulationOptions::Speed::Hundredth);
        sim->setPin(QStringLiteral("E0"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.contains("level 0\n"), 10000);
        sim->setPin(QStringLiteral("E0"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.indexOf("level 1\n", run.uart.indexOf("level 0\n")) > 0, 10000);
        sim->sendUart("Z");
        QTRY_VERIFY_WITH_TIMEOUT(run.uart.contains("got Z\n"), 10000);
        // A pin QEMU cannot drive is refused, not ignored.
        QSignalSpy refused(sim.get(), &cDeviceSimulation::refused);
        sim->setPin(QStringLiteral("B3"), 1);
        QCOMPARE(refused.size(), 1);
        QVERIFY(refused.first().first().toString().contains(QStringLiteral("PE0")));
        // UART0's divisor for 115200 baud at 50 MHz: IBRD 27, FBRD 8.
        QSignalSpy read(sim.get(), &cDeviceSimulation::memoryRead);
        sim->readMemory(0x4000c024, 8);
        QVERIFY(read.wait(5000));
        QCOMPARE(read.first().at(0).toUInt(), 0x4000c024u);
        QCOMPARE(read.first().at(1).toByteArray(), QByteArray::fromHex("1b00000008000000"));
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 10000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Stopped));
        QVERIFY(run.message.isEmpty());
    }

    // Where the core executes, read while it runs: an address inside one of the firmware's
    // functions (the Thumb bit aside), as the element shown at the slow speeds is found from it.
    void programCounterIsRead()
    {
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        QSignalSpy read(sim.get(), &cDeviceSimulation::programCounterRead);
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("blink")), SimulationOptions()));
        QTRY_VERIFY_WITH_TIMEOUT(run.ready, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sim->simulatedNs() > 0, 10000);
        QVERIFY(sim->readProgramCounter());
        QVERIFY(read.wait(5000));
        const quint32 pc = read.first().at(1).toUInt();
        FirmwareElf elf;
        QString error;
        QVERIFY2(readFirmwareElf(m_firmware.value(QStringLiteral("blink")), &elf, &error), qPrintable(error));
        bool inFunction = false;
        for (const FirmwareElf::Symbol& symbol : elf.symbols)
            inFunction = inFunction || (symbol.size > 0 && pc >= (symbol.value & ~1u) && pc < (symbol.value & ~1u) + symbol.size);
        QVERIFY2(inFunction, qPrintable(QString::number(pc, 16)));
        QVERIFY(!read.first().at(2).toBool());
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 10000);
    }

    // Stop ends an unbounded run at once, also while it waits for the wall clock, and leaves
    // no process; a hundredth of real time lets little simulated time pass.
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
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("blink")), options));
        QTRY_VERIFY_WITH_TIMEOUT(!run.pins.isEmpty(), 10000);
        QElapsedTimer wall;
        wall.start();
        const qint64 startNs = sim->simulatedNs();
        QTest::qWait(300);
        QVERIFY(sim->isRunning());
        QCOMPARE(childProcesses().size(), before.size() + 1);
        // Unpaced, 300 ms of wall time is about a simulated second; paced, a few milliseconds and
        // what one late turn of the pacing lets through on a loaded machine.
        const qint64 simulated = sim->simulatedNs() - startNs;
        if (SimulationOptions::Speed(speed) == SimulationOptions::Speed::Hundredth)
            QVERIFY2(simulated < qint64(wall.elapsed()) * ms / 10 + 150 * ms,
                     qPrintable(QStringLiteral("%1 ms simulated").arg(simulated / ms)));
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 5000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Stopped));
        QVERIFY(!sim->isRunning());
        QTRY_COMPARE(childProcesses(), before);
    }

    void badEndsAreSaid_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("said");
        QTest::newRow("undefined instruction") << "crash" << int(cDeviceSimulation::End::Crashed) << "(HardFault)";
        QTest::newRow("an ELF of another chip") << "avr-elf" << int(cDeviceSimulation::End::Failed)
                                                << "не смог запустить прошивку (код 1)";
    }

    void badEndsAreSaid()
    {
        QFETCH(QString, firmware);
        QFETCH(int, end);
        QFETCH(QString, said);
        QString path = m_firmware.value(firmware);
        if (path.isEmpty()) {
            // The blink firmware said to be for the AVR (e_machine 83), which QEMU refuses.
            path = m_dir.filePath(firmware);
            QFile::remove(path);
            QVERIFY(QFile::copy(m_firmware.value(QStringLiteral("blink")), path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(18));
            file.write(QByteArray::fromHex("5300"));
        }
        const QStringList before = childProcesses();
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        QVERIFY(sim->start(path, SimulationOptions()));
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 15000);
        QCOMPARE(int(run.end), end);
        QVERIFY2(run.message.contains(said), qPrintable(run.message));
        QTRY_COMPARE(childProcesses(), before);
    }

    // QEMU killed while it runs is said by its own end, not as a silence of its socket; QEMU that
    // stops answering (here: stopped by a signal) is said and ended, and nothing is left.
    void simulatorGoneOrHung_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("said");
        QTest::newRow("killed") << int(SIGKILL) << "аварийно завершился";
        QTest::newRow("hung") << int(SIGSTOP) << "не отвечает";
    }

    void simulatorGoneOrHung()
    {
        QFETCH(int, signal);
        QFETCH(QString, said);
        const QStringList before = childProcesses();
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        QVERIFY(sim->start(m_firmware.value(QStringLiteral("blink")), SimulationOptions()));
        QTRY_VERIFY_WITH_TIMEOUT(run.ready && !run.pins.isEmpty(), 10000);
        // The supervisor is the child; QEMU is its child.
        qint64 qemu = 0;
        for (const QString& child : childProcesses()) {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(child));
            if (!before.contains(child) && children.open(QIODevice::ReadOnly))
                qemu = children.readAll().trimmed().split(' ').value(0).toLongLong();
        }
        QVERIFY(qemu > 0);
        QVERIFY(::kill(pid_t(qemu), signal) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 15000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Failed));
        QVERIFY2(run.message.contains(said), qPrintable(run.message));
        QVERIFY(!sim->isRunning());
        QTRY_COMPARE(childProcesses(), before);
    }

    // A "QEMU" that never opens its socket is reported and ended, not waited on for ever.
    void hungSimulatorIsReported()
    {
        const QString program = m_dir.filePath(QStringLiteral("hung"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        const QStringList before = childProcesses();
        cQemuSimulation sim(lm3sChip(), program);
        Recorder run;
        run.listen(&sim);
        QVERIFY(sim.start(m_firmware.value(QStringLiteral("blink")), SimulationOptions()));
        QTRY_VERIFY_WITH_TIMEOUT(run.finished, 20000);
        QCOMPARE(int(run.end), int(cDeviceSimulation::End::Failed));
        QVERIFY2(run.message.contains(QStringLiteral("не отвечает")), qPrintable(run.message));
        QTRY_COMPARE(childProcesses(), before);
    }

    // What cannot even begin: no firmware, or a file that is not one.
    void firmwareIsChecked_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << QByteArray() << "соберите устройство";
        QTest::newRow("not an ELF") << QByteArray::fromHex("00000120") + QByteArray(" raw image") << "не прошивка в формате ELF";
    }

    void firmwareIsChecked()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, said);
        const QString path = m_dir.filePath(QStringLiteral("firmware-%1").arg(QTest::currentDataTag()));
        if (!contents.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        const QStringList before = childProcesses();
        Recorder run;
        std::unique_ptr<cDeviceSimulation> sim = simulation(&run);
        QVERIFY(sim);
        QVERIFY(!sim->start(path, SimulationOptions()));
        QVERIFY2(sim->errorString().contains(said), qPrintable(sim->errorString()));
        QVERIFY(!sim->isRunning());
        QCOMPARE(childProcesses(), before);
    }

    void missingQemuIsSaid()
    {
        const QByteArray saved = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        QString error;
        const bool made = bool(cDeviceSimulation::create(lm3sChip(), &error));
        qputenv("PATH", saved);
        QVERIFY(!made);
        QVERIFY2(error.contains(QStringLiteral("Установите пакет Debian: qemu-system-arm")), qPrintable(error));
    }
};

QTEST_MAIN(tst_QemuSimulation)
#include "tst_qemusimulation.moc"
