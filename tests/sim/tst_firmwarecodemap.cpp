// The traffic light's firmware as "Собрать" builds it: its line table and the unit's line map take
// an address in an element's code to that element, and the runtime's code to none; its symbols
// give the platform variables' places; a file that is no such firmware is refused.
#include "simProjects.h"
#include "sim/cChipVariables.h"
#include "sim/cFirmwareCodeMap.h"
#include "sim/firmwareElf.h"

#include "check/deviceChecks.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Builds a real AVR firmware once and checks what the code map, the variable finder and the ELF
// parser make of it. initTestCase fills the shared members, which the later tests only read, so it
// has to succeed first. The map tests work from the ELF's own line rows and symbols and ask the
// map about the addresses found there. The Cortex-M test builds its own project, ELF and map and
// takes only the temporary directory from the shared state.
class tst_FirmwareCodeMap : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CheckUnit m_unit;
    QString m_firmware;
    FirmwareElf m_elf;
    cFirmwareCodeMap m_map;

    // Addresses of the code of every unit line that holds the fragment.
    QList<quint32> addressesOf(const QString& fragment) const
    {
        // Line numbers in the ELF's rows count from 1 and the split text from 0, hence the i + 1.
        QSet<int> lines;
        const QStringList text = m_unit.text.split(QLatin1Char('\n'));
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i).contains(fragment))
                lines.insert(i + 1);
        QList<quint32> addresses;
        // A row's code runs up to the next row's address, so the last row is never taken as a
        // start.
        for (int i = 0; i + 1 < m_elf.rows.size(); ++i) {
            const FirmwareElf::Row& row = m_elf.rows.at(i);
            // Line numbers repeat from file to file, so the row must belong to unit.c. An
            // end-of-sequence row starts no code, and a row at the same address as the next one
            // covers none.
            if (!row.endSequence && m_elf.files.value(row.file) == QLatin1String("unit.c") && lines.contains(row.line)
                && m_elf.rows.at(i + 1).address > row.address)
                addresses << row.address << m_elf.rows.at(i + 1).address - 1;
        }
        return addresses;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, the Cortex-M one included.
        if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty())
            QSKIP("the AVR toolchain is not installed (Debian gcc-avr avr-libc)");
        QVERIFY(m_dir.isValid());
        cProject light;
        // The path is relative, so the test has to run from the directory that holds examples.
        QVERIFY(ProjectFileReader(light).read(QStringLiteral("examples/traffic_light.xml")));
        QString problems;
        m_firmware = simProjects::buildFirmware(light, m_dir.path(), &problems);
        QVERIFY2(!m_firmware.isEmpty(), qPrintable(problems));
        const QList<CheckUnit> units = deviceCheckUnits(light, nullptr);
        // addressesOf searches one unit's text only, so the project must give exactly one.
        QCOMPARE(units.size(), 1);
        m_unit = units.first();
        QString error;
        QVERIFY2(readFirmwareElf(m_firmware, &m_elf, &error), qPrintable(error));
        m_map.build(m_elf, m_unit);
        QVERIFY(!m_map.isEmpty());
    }

    void elementCode_data()
    {
        // The fragment is matched literally against the generated C text. When the generator words
        // a line differently, the row must follow, or elementCode stops at its check for an empty
        // address list.
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("element");
        QTest::newRow("action") << "start = SYS_TICK_MS;" << "Задержка" << "Засечь время";
        QTest::newRow("loop") << "while( (unsigned int)(SYS_TICK_MS - start) < ms )" << "Задержка" << "Отсчёт";
        QTest::newRow("fork's action") << "DIR_B |= 0x07u;" << "Включить огни" << "Записать порт";
        QTest::newRow("program's action") << "Vklyuchit__ogni(false, false, true, &lamps)" << "Цикл светофора" << "Зелёный";
    }

    // Both ends of each span of the line's code, so that a span cut short or run on is caught.
    void elementCode()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, item);
        QFETCH(QString, element);
        const QList<quint32> addresses = addressesOf(fragment);
        // With no addresses the loop below would not run and the test would pass without checking
        // anything.
        QVERIFY2(!addresses.isEmpty(), "the line has code");
        const QVector<QPair<quint32, quint32>> code = m_map.elementCode();
        for (quint32 address : addresses) {
            const UnitPlace place = m_map.placeAt(address);
            QCOMPARE(place.itemName, item);
            QCOMPARE(place.elementText, element);
            // The ranges are half-open: the last byte of a span lies inside, the address after it
            // outside.
            QVERIFY(std::any_of(code.cbegin(), code.cend(),
                                [address](const QPair<quint32, quint32>& r) { return address >= r.first && address < r.second; }));
        }
    }

    // The Cortex-M firmware too: its C library's line tables are DWARF 5, which the reader passes
    // over, and the program's action is found from an address of its code.
    void cortexFirmware()
    {
        // Here the skip leaves out this test alone.
        if (QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty())
            QSKIP("the Cortex-M toolchain is not installed (Debian gcc-arm-none-eabi libnewlib-arm-none-eabi)");
        cProject blink;
        simProjects::lm3sBlink(blink);
        QString problems;
        // A directory of its own keeps this build apart from the AVR firmware, which refusedFiles
        // reads from disk again.
        const QString firmware = simProjects::buildFirmware(blink, m_dir.filePath(QStringLiteral("cortex")), &problems);
        QVERIFY2(!firmware.isEmpty(), qPrintable(problems));
        FirmwareElf elf;
        QString error;
        QVERIFY2(readFirmwareElf(firmware, &elf, &error), qPrintable(error));
        // 40 is the ELF machine number of ARM.
        QCOMPARE(elf.machine, quint16(40));
        const CheckUnit unit = deviceCheckUnits(blink, nullptr).value(0);
        cFirmwareCodeMap map;
        map.build(elf, unit);
        QVERIFY(!map.elementCode().isEmpty());
        int found = 0;
        const QStringList text = unit.text.split(QLatin1Char('\n'));
        for (int i = 0; i + 1 < elf.rows.size(); ++i) {
            const FirmwareElf::Row& row = elf.rows.at(i);
            if (row.endSequence || elf.rows.at(i + 1).address <= row.address || elf.files.value(row.file) != QLatin1String("unit.c")
                || !text.value(row.line - 1).contains(QLatin1String("next += 250u")))
                continue;
            const UnitPlace place = map.placeAt(row.address);
            QCOMPARE(place.itemName, QStringLiteral("Мигание"));
            QVERIFY(!place.elementPath.isEmpty());
            ++found;
        }
        // Guards against a loop that matched no row and so compared nothing.
        QVERIFY(found > 0);
        // A Thumb function's symbol has bit 0 set, which is no part of the address: 0x1235 stands
        // for code at 0x1234.
        QVERIFY(map.placeAt(elf.symbols.value(QStringLiteral("main")).value & ~1u).elementPath.isEmpty());
    }

    void outsideElements_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("runtime's interrupt") << "tarvikTick";
        QTest::newRow("runtime's conversion") << "tarvikConversion";
        QTest::newRow("entry point") << "main";
    }

    void outsideElements()
    {
        QFETCH(QString, symbol);
        // value() would return a default symbol for a missing name, and the loop would then test
        // an unrelated address.
        QVERIFY(m_elf.symbols.contains(symbol));
        const quint32 first = m_elf.symbols.value(symbol).value;
        // A symbol may carry size 0; at least its first address is checked then.
        const quint32 size = qMax<quint32>(1, m_elf.symbols.value(symbol).size);
        // AVR instructions are made of 16-bit words, so a step of 2 visits every possible
        // instruction start.
        for (quint32 address = first; address < first + size; address += 2) {
            QVERIFY(m_map.placeAt(address).elementPath.isEmpty());
            // placeAt and elementCode are two views of one map and must agree that this code
            // belongs to no element.
            for (const auto& range : m_map.elementCode())
                QVERIFY(address < range.first || address >= range.second);
        }
    }

    // Registers by the catalogue's address in the data space, the runtime's variables by their
    // symbols with the AVR's sizes; values as the host run writes them.
    void platformVariables()
    {
        const QList<GlobalVariable> variables{{QStringLiteral("PORT_B"), QStringLiteral("НАТ(8)"), {}, {}, {}},
                                              {QStringLiteral("SYS_TICK_MS"), QStringLiteral("НАТ(32)"), {}, {}, {}},
                                              {QStringLiteral("Нет такой"), QStringLiteral("ЦЕЛ(16)"), {}, {}, {}}};
        const PlatformChip chip = platformToolchain(m_unit.device).chip;
        // The C names stand in the same order as the variables, and the results are read by that
        // order too.
        const QVector<ChipVariable> found = cChipVariables::find(
            variables, {QStringLiteral("PORT_B"), QStringLiteral("SYS_TICK_MS"), QStringLiteral("Net_takoy")}, m_elf, chip);
        QCOMPARE(found.size(), 3);
        QCOMPARE(found.at(0).address, 0x25u);
        QCOMPARE(found.at(0).size, 1);
        QVERIFY(found.at(1).address >= 0x100 && found.at(1).address < 0x900); // in the SRAM
        QCOMPARE(found.at(1).size, 4); // НАТ(32) keeps its 32 bits on the chip
        // A variable found nowhere keeps its entry, with size 0, so the later indexes do not
        // shift.
        QCOMPARE(found.at(2).size, 0);
        QCOMPARE(cChipVariables::valueText(found.at(0), QByteArray("\x05", 1)), QStringLiteral("5"));
        // Low byte first: 0x34 + 0xc2 * 256 + 0x01 * 65536 = 115252. The length is given because
        // the zero byte would otherwise end the literal.
        QCOMPARE(cChipVariables::valueText(found.at(1), QByteArray("\x34\xc2\x01\x00", 4)), QStringLiteral("115252"));
        // Two bytes of a four-byte variable give no text, rather than the number 49716 they would
        // make alone.
        QCOMPARE(cChipVariables::valueText(found.at(1), QByteArray("\x34\xc2", 2)), QString());
        ChipVariable signedOne = found.at(1);
        signedOne.cType = QStringLiteral("signed long");
        // The sign comes from the C type: the same bytes read as unsigned would be 4294967294.
        QCOMPARE(cChipVariables::valueText(signedOne, QByteArray("\xfe\xff\xff\xff", 4)), QStringLiteral("-2"));
        // A register of a 32-bit type has no symbol size: the device's own C type gives it.
        const QVector<ChipVariable> wide = cChipVariables::find(
            {{QStringLiteral("SYS_TICK_MS"), QStringLiteral("НАТ(32)"), {}, {}, {}}}, {QStringLiteral("PORT_B")}, m_elf,
            chip, {{QStringLiteral("unsigned int"), QStringLiteral("unsigned long")}});
        // On the AVR unsigned int has 2 bytes and unsigned long 4, so the size has to follow the
        // replaced type.
        QCOMPARE(wide.value(0).cType, QStringLiteral("unsigned long"));
        QCOMPARE(wide.value(0).size, 4);
        ChipVariable flag{QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("bool"), 0x100, 1};
        QCOMPARE(cChipVariables::valueText(flag, QByteArray("\x01", 1)), QStringLiteral("ИСТИНА"));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<int>("keep"); // bytes of the firmware kept; -1 for other bytes
        QTest::newRow("empty") << 0;
        // 52 bytes are exactly a 32-bit ELF header, whose offsets then point past the end of the
        // data.
        QTest::newRow("header only") << 52;
        // -2 stands for the first half of the file.
        QTest::newRow("section table cut off") << -2;
        QTest::newRow("no ELF") << -1;
    }

    void refusedFiles()
    {
        QFETCH(int, keep);
        QFile file(m_firmware);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // The cut is made on a copy in memory, so the firmware on disk stays whole for the next
        // row.
        const QByteArray bytes = keep == -1 ? QByteArray(200, 'x') : keep == -2 ? whole.left(whole.size() / 2) : whole.left(keep);
        FirmwareElf elf;
        QString error;
        QVERIFY(!parseFirmwareElf(bytes, &elf, &error));
        // A refusal must also give its reason.
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_FirmwareCodeMap)
#include "tst_firmwarecodemap.moc"
