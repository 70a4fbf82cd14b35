// The LM3S6965 runtime: firmware built with the build's commands from a unit that looks like a
// device text, linked to the catalogue's register addresses, run on QEMU's lm3s6965evb.
#include "support/qemuMachine.h"
#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"

#include <QDir>
#include <QSignalSpy>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString cortexPlatform = QStringLiteral("МК 32 бит (Cortex-M)");

struct ChipVariable
{
    QString name;
    QString cType;
    QString address; // empty: the runtime defines it
};

struct ChipPlatform
{
    QStringList flags;
    QStringList linkFlags;
    QString clock;
    QString runtime;
    QVector<ChipVariable> variables;
};

QString sourcePath(const QString& relative)
{
    return QDir(qEnvironmentVariable("TARVIK_SOURCE_DIR", QDir::currentPath())).filePath(relative);
}

// The catalogue's view of the chip, read here until the engine's reader carries the addresses.
ChipPlatform readChipPlatform()
{
    static const QHash<QString, QString> cTypes{{"НАТ(8)", "unsigned char"}, {"НАТ(16)", "unsigned short"},
        {"НАТ(32)", "unsigned int"}, {"ЦЕЛ(8)", "signed char"}, {"ЛОГ(2)", "bool"}, {"ВЕЩ(32)", "float"}};
    ChipPlatform chip;
    QFile file(sourcePath("etc/platforms.xml"));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return chip;
    for (QDomElement p = doc.documentElement().firstChildElement("platform"); !p.isNull(); p = p.nextSiblingElement("platform")) {
        if (p.attribute("name") != cortexPlatform)
            continue;
        const QDomElement toolchain = p.firstChildElement("toolchain");
        chip.flags = toolchain.attribute("flags").split(' ', Qt::SkipEmptyParts);
        chip.linkFlags = toolchain.attribute("linkflags").split(' ', Qt::SkipEmptyParts);
        chip.clock = p.firstChildElement("chip").attribute("clock");
        chip.runtime = p.firstChildElement("chip").attribute("runtime");
        const QDomNodeList vars = p.elementsByTagName("var");
        for (int i = 0; i < vars.size(); ++i) {
            const QDomElement v = vars.at(i).toElement();
            chip.variables.append({v.attribute("name"), cTypes.value(v.attribute("type")), v.attribute("address")});
        }
    }
    return chip;
}

// The device text's declarations of every platform variable, as the generator writes them.
QString declarations(const ChipPlatform& chip)
{
    QString text = "#include <stdio.h>\n#include <stdbool.h>\n";
    for (const ChipVariable& v : chip.variables)
        text += QStringLiteral("extern volatile %1 %2;\n").arg(v.cType, v.name);
    return text;
}

QString run(const QString& program, const QStringList& arguments, const QString& folder, QString* output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return program + ": не завершился";
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = text;
    return process.exitCode() == 0 ? QString() : QStringLiteral("%1 %2:\n%3").arg(program, arguments.join(' '), text);
}

// The build's commands: the unit with its main renamed away, each runtime source, then the link
// with the runtime's script and the register symbols; an empty answer means firmware.elf is there.
QString buildFirmware(const ChipPlatform& chip, const QString& unit, const QString& folder)
{
    const QString compiler = QStringLiteral("arm-none-eabi-gcc");
    const QString clock = "-DTARVIK_CLOCK_HZ=" + chip.clock;
    const QString entry = "void tarvik_runtime_init(void);\nvoid program(void);\n"
                          "int main(void) { tarvik_runtime_init(); for (;;) { program(); } return 0; }\n";
    QFile unitFile(folder + "/unit.c"), entryFile(folder + "/entry.c");
    if (!unitFile.open(QIODevice::WriteOnly) || !entryFile.open(QIODevice::WriteOnly))
        return "cannot write the sources";
    unitFile.write((declarations(chip) + unit + "\nint main() { return 0; }\n").toUtf8());
    entryFile.write(entry.toUtf8());
    unitFile.close();
    entryFile.close();
    if (QString e = run(compiler, QStringList{"-Dmain=tarvik_device_text_main"} + chip.flags + QStringList{"-g", clock,
            "-fdiagnostics-color=never", "-fno-diagnostics-show-caret", "-c", "unit.c", "-o", "unit.o"}, folder); !e.isEmpty())
        return e;
    const QDir runtime(sourcePath("engine/check/firmware/" + chip.runtime));
    QStringList objects;
    for (const QString& source : runtime.entryList({"*.c", "*.S"}, QDir::Files, QDir::Name)) {
        QFile::copy(runtime.filePath(source), folder + "/" + source);
        if (QString e = run(compiler, chip.flags + QStringList{"-g", clock, "-c", source, "-o", source + ".o"}, folder); !e.isEmpty())
            return e;
        objects << source + ".o";
    }
    QFile::copy(runtime.filePath("link.ld"), folder + "/link.ld");
    QStringList link = chip.flags + chip.linkFlags + QStringList{"-g", "entry.c", "unit.o"} + objects + QStringList{"-T", "link.ld"};
    for (const ChipVariable& v : chip.variables)
        if (!v.address.isEmpty())
            link << QStringLiteral("-Wl,--defsym=%1=%2").arg(v.name, v.address);
    return run(compiler, link + QStringList{"-o", "firmware.elf"}, folder);
}

// A unit of the test's own, in the style of a device text's functions.
QString unitText(const QString& name)
{
    QFile file(sourcePath("tests/check/lm3s6965/" + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString missingTools()
{
    for (const QString& tool : {QStringLiteral("arm-none-eabi-gcc"), QStringLiteral("arm-none-eabi-nm"), QemuMachine::program()})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + " is not installed";
    return QString();
}

// One firmware, run for a bounded simulated time.
struct Fixture
{
    QTemporaryDir folder;
    ChipPlatform chip = readChipPlatform();
    QString error;
    QString elf() const { return folder.filePath("firmware.elf"); }
    QByteArray uartInput;
    int wallTimeoutMs = 60000;
    QemuRun start(const QString& unit, int simulatedMs, int shift = 4, const QVector<QemuKeyPress>& presses = {})
    {
        error = buildFirmware(chip, unit, folder.path());
        if (!error.isEmpty())
            return {};
        QemuMachine machine(elf());
        machine.setCoreClockHz(chip.clock.toUInt());
        machine.setIcountShift(shift);
        machine.setKeyPresses(presses);
        machine.setUartInput(uartInput);
        QemuRun result = machine.run(simulatedMs, wallTimeoutMs);
        error = result.error;
        return result;
    }
};

} // namespace

class FirmwareLm3s6965Test : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (const QString missing = missingTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // Every variable of the platform links: the register-bound ones are absolute symbols at the
    // catalogue's addresses, the others come from the runtime, none wider than one 32-bit word
    // (a single load of it is atomic on the Cortex-M3, so the tick is never read torn).
    void everyVariableLinks()
    {
        Fixture f;
        QVERIFY(!f.chip.variables.isEmpty());
        QString touch = "void program(void) {\n";
        for (const ChipVariable& v : f.chip.variables)
            touch += QStringLiteral("    (void)%1;\n").arg(v.name);
        QVERIFY2(buildFirmware(f.chip, touch + "}\n", f.folder.path()).isEmpty(), "the firmware did not link");
        QString symbols;
        QVERIFY(run("arm-none-eabi-nm", {"-S", f.elf()}, f.folder.path(), &symbols).isEmpty());
        for (const ChipVariable& v : f.chip.variables) {
            const QRegularExpression line(QStringLiteral("^([0-9a-f]{8}) (?:([0-9a-f]{8}) )?([A-Za-z]) %1$").arg(v.name),
                                          QRegularExpression::MultilineOption);
            const auto m = line.match(symbols);
            QVERIFY2(m.hasMatch(), qPrintable(v.name + " is not in the firmware"));
            if (!v.address.isEmpty()) {
                QCOMPARE(m.captured(3), QStringLiteral("A"));
                QCOMPARE(m.captured(1).toUInt(nullptr, 16), v.address.toUInt(nullptr, 16));
            } else {
                QVERIFY2(QStringLiteral("BbDd").contains(m.captured(3)), qPrintable(v.name + " is not the runtime's data"));
                QVERIFY(m.captured(1).toUInt(nullptr, 16) >= 0x20000000u);
                QCOMPARE(m.captured(1).toUInt(nullptr, 16) % 4, 0u);
                QVERIFY2(m.captured(2).toUInt(nullptr, 16) <= 4, qPrintable(v.name + " is wider than a word"));
            }
        }
    }

    // The tick against QEMU's virtual clock: with -icount each instruction is 2^shift ns, so a
    // loop of four instructions counted between two ticks measures the tick in instructions.
    void tickIsOneMillisecond_data()
    {
        QTest::addColumn<int>("shift");
        QTest::newRow("8 ns an instruction") << 3;
        QTest::newRow("16 ns an instruction") << 4;
        QTest::newRow("32 ns an instruction") << 5;
    }

    void tickIsOneMillisecond()
    {
        QFETCH(int, shift);
        Fixture f;
        const QemuRun result = f.start(unitText("tick.c"), 40, shift);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        const auto m = QRegularExpression("loops (\\d+) clock (\\d+)").match(QString::fromLatin1(result.uart));
        QVERIFY2(m.hasMatch(), result.uart.constData());
        QCOMPARE(m.captured(2), f.chip.clock);
        QCOMPARE(result.sysTickReload, f.chip.clock.toUInt() / 1000 - 1);
        const double measuredNs = m.captured(1).toDouble() * 4 * (1 << shift);
        // The tick handler's own instructions are the only ones the loop does not count.
        QVERIFY2(measuredNs > 20e6 * 0.99 && measuredNs <= 20e6, qPrintable(QString::number(measuredNs)));
        QVERIFY(result.virtualNs >= 40 * 1000000LL);
    }

    // A pin written on every tenth tick changes at the simulated times SYS_TICK_MS names; the
    // writes are taken from QEMU's port, at the port's address.
    void pinToggles_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<quint32>("base");
        QTest::addColumn<quint32>("pin");
        QTest::newRow("PA2") << "GPIOA" << 0x40004000u << 0x04u;
        QTest::newRow("PB0") << "GPIOB" << 0x40005000u << 0x01u;
        QTest::newRow("PB7") << "GPIOB" << 0x40005000u << 0x80u;
    }

    void pinToggles()
    {
        QFETCH(QString, port);
        QFETCH(quint32, base);
        QFETCH(quint32, pin);
        Fixture f;
        const QemuRun result = f.start(unitText("toggle.c").replace("PORT_", port + "_").replace("PIN_MASK", QString::number(pin) + "u"), 100);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QVector<QemuPinWrite> writes;
        for (const QemuPinWrite& w : result.pinWrites)
            if (w.port == base)
                writes.append(w);
        QVERIFY2(!result.pinWrites.isEmpty(), "QEMU traced no port write");
        QVERIFY2(!result.pinWrites.isEmpty(), "QEMU traced no port write");
        QCOMPARE(writes.size(), 9); // ticks 10 .. 90 within the first 100 ms
        for (int i = 0; i < writes.size(); ++i) {
            QCOMPARE(writes[i].offset, 0x3FCu);
            QCOMPARE(writes[i].value, (i % 2 == 0) ? pin : 0u);
            QCOMPARE(writes[i].tick, (i + 1) * 10);
            QCOMPARE(writes[i].timeNs, qint64(i + 1) * 10 * 1000000);
        }
    }

    // printf reaches the serial port through the runtime, and so do bytes put into UART1_DATA
    // while UART1_STATUS says the transmitter has room; a new UART1_BAUD reprograms the divisor.
    void uartText()
    {
        Fixture f;
        const QemuRun result = f.start(unitText("uart.c"), 60);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        // 50 MHz / (16 * 9600) = 325 + 33/64
        QCOMPARE(QString::fromUtf8(result.uart), QStringLiteral("привет 42 1.25\nпрямо\nделитель 325/33\n"));
    }

    // What the serial port receives is read from UART1_DATA while UART1_STATUS has it.
    void uartReceives()
    {
        Fixture f;
        f.uartInput = "abc xyz";
        const QemuRun result = f.start(unitText("echo.c"), 50);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(result.uart, QByteArray("ABC XYZ"));
    }

    // A firmware that stops the tick is reported when the wall-clock bound ends the run.
    void stoppedTickIsReported()
    {
        Fixture f;
        f.wallTimeoutMs = 1500;
        const QemuRun result = f.start("void program(void) { *(volatile unsigned int*)0xE000E010 = 0; }\n", 20);
        QVERIFY2(f.error.startsWith(QStringLiteral("SysTick ни разу не сработал")), qPrintable(f.error));
        QCOMPARE(result.ticks, 0);
    }

    // A firmware QEMU cannot load is reported with QEMU's own words, not waited for.
    void unloadableFirmwareIsReported()
    {
        QTemporaryDir folder;
        const QemuRun result = QemuMachine(folder.filePath("нет.elf")).run(10, 20000);
        QVERIFY2(result.error.contains(QStringLiteral("QEMU: ")), qPrintable(result.error));
        QVERIFY2(result.error.contains(QStringLiteral("Could not load kernel '%1'").arg(folder.filePath("нет.elf"))),
                 qPrintable(result.error));
    }

    // Outside input: QEMU 7.2 drives no line of ports A and B from outside (their pull-ups are
    // fixed when the board is made), but it presses the board's navigation buttons, PE0..PE3,
    // through its keyboard. The program copies PE0..PE3 to PB0..PB3; PB's input reads back too.
    void buttonIsRead()
    {
        Fixture f;
        const QemuRun result = f.start(unitText("buttons.c"), 60, 4, {{20, "up"}, {40, "right"}});
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        const QStringList seen = QString::fromLatin1(result.uart).split(' ', Qt::SkipEmptyParts);
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen[0].endsWith(":0"));
        QVERIFY(seen[1].endsWith(":1"));
        QVERIFY(seen[2].endsWith(":9"));
        QVERIFY(seen[1].section(':', 0, 0).toInt() >= 20);
        QVERIFY(seen[2].section(':', 0, 0).toInt() >= 40);
    }

    // QEMU 7.2's ADC does not start a conversion on the processor's request ("sample initiate
    // unimplemented"), so CPU_TEMP_C keeps the runtime's starting 25 °C there; on the chip the
    // sensor's reading replaces it within 100 ms.
    void sensorExampleReports();
    void temperatureStartsAtRoomValue()
    {
        Fixture f;
        const QemuRun result = f.start(unitText("temperature.c"), 300);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(result.uart, QByteArray("25.0\n"));
    }
};


// The example built as "Собрать" builds it: the filtered temperature over the UART every half a
// second (QEMU's ADC does not convert, so the runtime's starting 25 °C is what it reports).
void FirmwareLm3s6965Test::sensorExampleReports()
{
    cProject project;
    ProjectFileReader reader(project);
    QVERIFY(reader.read(QStringLiteral("examples/sensor_filter.xml")));
    QTemporaryDir out;
    cProjectCheck build;
    QSignalSpy finished(&build, &cProjectCheck::finished);
    build.startBuild(deviceCheckUnits(project, nullptr), out.path());
    QVERIFY(finished.wait(120000));
    QCOMPARE(build.images().size(), 1);
    const QString firmware = QDir(build.images().first().folder).filePath(QStringLiteral("firmware.elf"));
    const QemuRun run = QemuMachine(firmware).run(1200);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    // QEMU stops a little after the bound it is told (it runs on while asked to quit): at least the
    // reports of 0, 500 and 1000 ms, each the same.
    const QList<QByteArray> lines = run.uart.split('\n');
    QVERIFY2(lines.size() >= 4 && lines.last().isEmpty(), run.uart.constData());
    for (int i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines.at(i), QByteArray("T=25.0"));
}

QTEST_GUILESS_MAIN(FirmwareLm3s6965Test)
#include "tst_firmware_lm3s6965.moc"
