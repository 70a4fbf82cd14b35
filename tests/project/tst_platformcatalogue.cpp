/*
 * Checks the platform catalogue reader, both on bytes handed to it and through the lookups that
 * load a file on first use and keep the result. The tests run in a temporary folder, where
 * installCatalogue puts a fixture at etc/platforms.xml and TARVIK_PLATFORMS names that file. What
 * is loaded is shared by the whole process, so init drops it before each test and data row;
 * otherwise a row would be answered with the platforms of an earlier one. The toolchain and chip
 * tests load the shipped catalogue by its path instead, and two tests build a project to see what
 * reaches the tree.
 */
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "projectTreeDump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One string per variable, "name|type|group", in the order given. A missing part leaves its field
// empty: "g1b||G1" is a variable of group G1 without a type.
QStringList describe(const QVector<PlatformVariable>& vars)
{
    QStringList out;
    for (const PlatformVariable& v : vars)
        out << v.varName + '|' + v.varType + '|' + v.varGroup;
    return out;
}

// Loading a path that does not exist fails, and the tests rely on such a failure dropping what was
// loaded before, so that the next lookup reads a file again.
void forgetCatalogue()
{
    QString error;
    loadPlatformCatalogue(QStringLiteral("/nonexistent/etc/platforms.xml"), &error);
}

} // namespace

class tst_PlatformCatalogue : public QObject
{
    Q_OBJECT

    QString startDir;
    QTemporaryDir work;

    // Makes "etc/platforms.xml" of the working directory a copy of the fixture
    // (no file for an empty name, a directory for "<dir>").
    void installCatalogue(const QString& fixture)
    {
        // The old folder goes first: QFile::copy does not overwrite an existing file, and the
        // target may be a directory left by the "<dir>" case.
        QDir etc(work.filePath("etc"));
        etc.removeRecursively();
        QVERIFY(QDir().mkpath(etc.path()));
        const QString target = etc.filePath("platforms.xml");
        // A directory under the file's name exists but cannot be read as a file, which is another
        // failure than a missing one.
        if (fixture == "<dir>")
            QVERIFY(QDir().mkpath(target));
        else if (!fixture.isEmpty())
            QVERIFY(QFile::copy(testSourcePath("tests/project/fixtures/" + fixture), target));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        startDir = QDir::currentPath();
        // From here on relative paths start in the temporary folder. testSourcePath therefore
        // finds the fixtures only when TARVIK_SOURCE_DIR is an absolute path.
        QVERIFY(QDir::setCurrent(work.path()));
        // The file a user names is the one read; the fixtures are installed there.
        qputenv("TARVIK_PLATFORMS", QDir(work.path()).filePath("etc/platforms.xml").toUtf8());
    }

    // Leaves the temporary folder before the destructor of work deletes it.
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    // Qt Test calls this before each test function and each of its data rows.
    void init() { forgetCatalogue(); }

    void reading_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("variables");

        // The names in the failing rows matter: a reader that kept the platforms it met before the
        // error would show them in the names or the variables.
        QTest::newRow("missing") << "" << false << QStringList{} << "Half" << QStringList{};
        QTest::newRow("unreadable") << "<dir>" << false << QStringList{} << "Half" << QStringList{};
        QTest::newRow("empty") << "empty.xml" << false << QStringList{} << "" << QStringList{};
        QTest::newRow("malformed") << "malformed.xml" << false << QStringList{} << "Half" << QStringList{};
        QTest::newRow("binary") << "binary.xml" << false << QStringList{} << "" << QStringList{};
        QTest::newRow("wrong root") << "wrong-root.xml" << false << QStringList{} << "Hidden" << QStringList{};
        // The root element must match in case, while the tags inside it need not, as the row for
        // inner tags shows.
        QTest::newRow("root in other case") << "wrong-case.xml" << false << QStringList{} << "Ignored"
                                            << QStringList{};
        QTest::newRow("namespace prefix") << "namespaced.xml" << false << QStringList{} << "NS"
                                          << QStringList{};
        // A catalogue with the right root and nothing in it counts as loaded, unlike an empty
        // file.
        QTest::newRow("no platforms") << "no-platforms.xml" << true << QStringList{} << "" << QStringList{};
        QTest::newRow("inner tags in other case") << "case-inside.xml" << true << QStringList{"Upper", "Mixed"}
                                                  << "Mixed" << QStringList{"yes|НАТ(8)|"};
        // The list of names keeps the unnamed platform and both entries of a duplicate. How
        // duplicates share their variables is checked by the rows for Twice and Kept.
        const QStringList rules{"Order", "NoVars", "EmptyGlobal", "", "Twice", "Twice", "Kept", "Kept"};
        // The variables of G1 stand between the ungrouped v1 and v2, so the order of the file is
        // kept and groups are not gathered at one end. A variable without a type and one without a
        // name are kept too.
        QTest::newRow("order of vars and groups") << "rules.xml" << true << rules << "Order" << QStringList{"v1|НАТ(8)|", "g1a|НАТ(16)|G1", "g1b||G1", "|ЛОГ(2)|", "v2|ВР|"};
        QTest::newRow("no vars") << "rules.xml" << true << rules << "NoVars" << QStringList{};
        QTest::newRow("empty global") << "rules.xml" << true << rules << "EmptyGlobal" << QStringList{};
        QTest::newRow("unnamed platform") << "rules.xml" << true << rules << ""
                                          << QStringList{"unnamed-platform|НАТ(8)|"};
        QTest::newRow("later duplicate wins") << "rules.xml" << true << rules << "Twice"
                                              << QStringList{"second|НАТ(8)|"};
        // Together with the row above: a later platform of the same name replaces the variables
        // only if it has some of its own.
        QTest::newRow("empty duplicate keeps earlier") << "rules.xml" << true << rules << "Kept"
                                                       << QStringList{"kept|НАТ(8)|"};
        QTest::newRow("unknown platform") << "rules.xml" << true << rules << "Nobody" << QStringList{};
        const QStringList shipped{"МК 8 бит (AVR-класс)", "МК 32 бит (Cortex-M)", "Модуль Wi-Fi (ESP32-класс)",
                                  "Linux (симуляция)"};
        // installCatalogue puts tests/project/fixtures/ in front, so the three steps up lead to
        // etc/platforms.xml in the source folder.
        QTest::newRow("shipped file") << "../../../etc/platforms.xml" << true << shipped << "Linux (симуляция)"
            << QStringList{"SIM_TIME|ВР|", "SIM_STEP_US|НАТ(32)|", "SIM_RUNNING|ЛОГ(2)|",
                           "CONSOLE_INPUT|СТР(2)|Консоль", "CONSOLE_OUTPUT|СТР(2)|Консоль",
                           "VPORT_A|НАТ(8)|Виртуальные порты", "VPORT_B|НАТ(8)|Виртуальные порты",
                           "SENSOR_TEMP|ВЕЩ(64)|Датчики", "SENSOR_PRESSURE|ВЕЩ(64)|Датчики"};
    }

    // Lookups read the chosen file on first use.
    void reading()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, loaded);
        QFETCH(QStringList, names);
        QFETCH(QString, platform);
        QFETCH(QStringList, variables);

        installCatalogue(fixture);
        // Nothing is loaded at this point, so this call has to find and read the file by itself.
        QCOMPARE(platformNames(), names);
        QCOMPARE(describe(platformVariables(platform)), variables);

        QFile file(QDir(work.path()).filePath("etc/platforms.xml"));
        // The same file again, now straight through the reader, whose result has the loaded flag
        // that the lookups do not show. A missing file or a directory becomes empty bytes here,
        // which the reader must refuse as well.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QString error;
        const PlatformCatalogueData data = readPlatformCatalogue(bytes, &error);
        QCOMPARE(data.loaded, loaded);
        QCOMPARE(data.names, names);
        QString again;
        // Must agree after the lookups too: true for a catalogue they have loaded, false when the
        // file is still no good.
        QCOMPARE(loadPlatformCatalogue(&again), loaded);
    }

    // The toolchain element is optional: without it (or for a name the catalogue lacks) a device
    // is checked with the host compiler; the shipped catalogue names the real cross compilers.
    void toolchains_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<bool>("noted");
        QTest::newRow("avr") << "МК 8 бит (AVR-класс)" << "avr-gcc" << QStringList{"-mmcu=atmega328p", "-Os"}
                             << QStringList{"gcc-avr", "avr-libc"} << false;
        QTest::newRow("cortex") << "МК 32 бит (Cortex-M)" << "arm-none-eabi-gcc"
                                << QStringList{"-mcpu=cortex-m3", "-mthumb", "-Os"}
                                << QStringList{"gcc-arm-none-eabi", "libnewlib-arm-none-eabi"} << false;
        QTest::newRow("linux") << "Linux (симуляция)" << "cc" << QStringList() << QStringList{"gcc"} << false;
        // Compiler and flags are the same as for an unknown name; only the note shows that the
        // catalogue says so itself.
        QTest::newRow("esp32 says it is the host's") << "Модуль Wi-Fi (ESP32-класс)" << "cc" << QStringList{"-std=c99"}
                                                     << QStringList() << true;
        QTest::newRow("unknown name") << "Нет такой" << "cc" << QStringList{"-std=c99"} << QStringList() << false;
    }

    void toolchains()
    {
        QFETCH(QString, platform);
        QFETCH(QString, compiler);
        QFETCH(QStringList, flags);
        QFETCH(QStringList, packages);
        QFETCH(bool, noted);
        QString error;
        // Loading by path puts the shipped catalogue in the place that platformToolchain reads
        // from, whatever TARVIK_PLATFORMS names.
        QVERIFY(loadPlatformCatalogue(testSourcePath("etc/platforms.xml"), &error));
        const PlatformToolchain toolchain = platformToolchain(platform);
        QCOMPARE(toolchain.compiler, compiler);
        QCOMPARE(toolchain.flags, flags);
        QCOMPARE(toolchain.packages, packages);
        QCOMPARE(!toolchain.note.isEmpty(), noted);
    }

    // An old catalogue without the element reads as before; extra spaces in the lists do not count.
    void toolchainElementOptional()
    {
        // A has variables and no toolchain, B a toolchain and no variables, so each part is read
        // without the other. The null pointer shows that a caller need not take the error text.
        const PlatformCatalogueData data = readPlatformCatalogue(
            "<platforms><platform name=\"A\"><vars><global><var name=\"x\" type=\"НАТ(8)\"/></global></vars></platform>"
            "<platform name=\"B\"><toolchain compiler=\" xcc \" flags=\"  -O2   -g \" packages=\"p1  p2\"/></platform>"
            "</platforms>",
            nullptr);
        QVERIFY(data.loaded);
        QCOMPARE(data.names, (QStringList{"A", "B"}));
        QCOMPARE(data.variables.value("A").size(), 1);
        // A platform without the element gets no entry at all, not an empty one.
        QVERIFY(!data.toolchains.contains("A"));
        QCOMPARE(data.toolchains.value("B").compiler, QString("xcc"));
        // Runs of spaces must not leave empty strings in the list, since each one would be an
        // argument of its own for the compiler.
        QCOMPARE(data.toolchains.value("B").flags, (QStringList{"-O2", "-g"}));
        QCOMPARE(data.toolchains.value("B").packages, (QStringList{"p1", "p2"}));
    }

    // A compiler's own C type for a type's width is taken when it is a plain C type name: it is
    // written into generated code, so nothing else is.
    void typeWidths()
    {
        // Of the four types only the first may pass, with its spaces reduced to "unsigned long".
        // The second and third hold more than a type name, and the last has no type to belong to.
        const PlatformCatalogueData data = readPlatformCatalogue(
            "<platforms><platform name=\"A\"><toolchain compiler=\"xcc\">"
            "<type name=\"НАТ(32)\" c=\" unsigned   long \"/>"
            "<type name=\"ЦЕЛ(32)\" c=\"long; system(x)\"/>"
            "<type name=\"ЦЕЛ(16)\" c=\"short\n#define x\"/>"
            "<type name=\"\" c=\"int\"/>"
            "</toolchain></platform></platforms>",
            nullptr);
        QVERIFY(data.loaded);
        QHash<QString, QString> expected{{"НАТ(32)", "unsigned long"}};
        // The whole hash is compared, so a refused entry must be absent, not merely empty.
        QCOMPARE(data.toolchains.value("A").cTypes, expected);
        QString error;
        QVERIFY(loadPlatformCatalogue(testSourcePath("etc/platforms.xml"), &error));
        // avr-gcc has an int of 16 bits, so both 32-bit types need a long there. The Cortex-M
        // entry gives no types of its own.
        expected.insert("ЦЕЛ(32)", "signed long");
        QCOMPARE(platformToolchain("МК 8 бит (AVR-класс)").cTypes, expected);
        QVERIFY(platformToolchain("МК 32 бит (Cortex-M)").cTypes.isEmpty());
    }

    void parseErrorIsReported()
    {
        QString error;
        QFile file(testSourcePath("tests/project/fixtures/malformed.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!readPlatformCatalogue(file.readAll(), &error).loaded);
        // Only the presence of a message is checked, so its wording may change.
        QVERIFY(!error.isEmpty());
    }

    // A broken catalogue leaves a working editor: a library, and a project whose devices
    // have empty platform sections.
    void badCatalogueStillBuildsTrees()
    {
        installCatalogue("malformed.xml");
        QVERIFY(platformNames().isEmpty());
        cProjectModel model;
        model.createLibrary("Л");
        QCOMPARE(model.root()->rowCount(), 5);
        model.createProject("П", {"Half"});
        // The section must exist even with nothing to show: a missing row and an empty one are
        // different results here.
        QStandardItem* section = model.findItemByKind(GLOBAL_VARS_PLATFORM);
        QVERIFY(section);
        QCOMPARE(section->rowCount(), 0);
        // The device row carries the name asked for, although no catalogue knows it.
        QCOMPARE(model.findItemByKind(FUNCTIONS)->parent()->text(), QString("Half"));
    }

    void loadedOnceRetriedUntilThen()
    {
        // The wrong root fails and nothing is kept, so the next lookup tries again and gets Upper
        // and Mixed. After that success neither another file nor a missing one changes the answer.
        installCatalogue("wrong-root.xml");
        QVERIFY(platformNames().isEmpty());
        installCatalogue("case-inside.xml");
        QCOMPARE(platformNames(), (QStringList{"Upper", "Mixed"}));
        installCatalogue("rules.xml");
        QCOMPARE(platformNames(), (QStringList{"Upper", "Mixed"}));
        QCOMPARE(describe(platformVariables("Mixed")), QStringList{"yes|НАТ(8)|"});
        installCatalogue("");
        QCOMPARE(platformNames(), (QStringList{"Upper", "Mixed"}));
    }

    // Nobody chose a file: the catalogue comes from the user's configuration folder, beside the
    // program or an installed data folder, never from the current folder, whose file could name
    // any program as its compiler.
    void lookupOrder()
    {
        // Kept to be put back at the end, since the search through the standard places happens
        // only while the variable is unset.
        const QByteArray chosen = qgetenv("TARVIK_PLATFORMS");
        qunsetenv("TARVIK_PLATFORMS");
        QTemporaryDir data;
        QTemporaryDir config;
        QVERIFY(QDir(data.path()).mkpath("tarvik"));
        QVERIFY(QFile::copy(testSourcePath("tests/project/fixtures/case-inside.xml"),
                            QDir(data.path()).filePath("tarvik/platforms.xml")));
        // Both variables point to temporary folders, so that a catalogue of the user or the system
        // cannot decide the result.
        qputenv("XDG_DATA_DIRS", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

        const QDir program(QCoreApplication::applicationDirPath());
        const QStringList candidates = platformCatalogueCandidates();
        // Only the first three places are compared in order. cleanPath folds the step up: a
        // program in /opt/x/bin gives /opt/x/share/tarvik/platforms.xml.
        QCOMPARE(candidates.mid(0, 3),
                 (QStringList{QDir(config.path()).filePath("tarvik/platforms.xml"), program.filePath("etc/platforms.xml"),
                              QDir::cleanPath(program.filePath("../share/tarvik/platforms.xml"))}));
        QVERIFY(candidates.contains(QDir(data.path()).filePath("tarvik/platforms.xml")));
        // work is the current folder, and its etc/platforms.xml must not be among the places
        // searched.
        QVERIFY(!candidates.contains(QDir(work.path()).filePath("etc/platforms.xml")));

        // A hostile catalogue in the current folder is not read.
        installCatalogue("rules.xml");
        forgetCatalogue();
        // These are the names of case-inside.xml in the data folder; rules.xml from the current
        // folder would have brought Order.
        QCOMPARE(platformNames(), (QStringList{"Upper", "Mixed"}));
        QCOMPARE(platformCatalogueFile(), QDir(data.path()).filePath("tarvik/platforms.xml"));
        // The user's own configuration comes before the installed one.
        QVERIFY(QDir(config.path()).mkpath("tarvik"));
        QVERIFY(QFile::copy(testSourcePath("tests/project/fixtures/rules.xml"),
                            QDir(config.path()).filePath("tarvik/platforms.xml")));
        forgetCatalogue();
        // Order comes from rules.xml, now in the configuration folder, while the data folder still
        // holds the other file.
        QVERIFY(platformNames().contains("Order"));
        // A chosen file is the only one looked at, even when it is missing.
        qputenv("TARVIK_PLATFORMS", QDir(work.path()).filePath("nothing.xml").toUtf8());
        forgetCatalogue();
        QString error;
        // Both standard folders hold a good catalogue by now, so a failure proves that there is no
        // falling back, and the message must name the chosen file.
        QVERIFY(!loadPlatformCatalogue(&error));
        QVERIFY2(error.contains("nothing.xml"), qPrintable(error));
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("XDG_CONFIG_HOME");
        // Without this a later installCatalogue would write a file that no lookup reads.
        qputenv("TARVIK_PLATFORMS", chosen);
    }

    // A chip's bindings: a register by its address or a meaning the runtime keeps, in the tool
    // tip; old catalogues read without them.
    void chipAndBindings()
    {
        QString error;
        QVERIFY(loadPlatformCatalogue(testSourcePath("etc/platforms.xml"), &error));
        const PlatformToolchain avr = platformToolchain("МК 8 бит (AVR-класс)");
        QCOMPARE(avr.chip.name, QString("ATmega328P"));
        QCOMPARE(avr.chip.clockHz, qint64(16000000));
        QCOMPARE(avr.chip.dataOffset, quint64(0x800000));
        QVERIFY(avr.named);
        // The ESP32 platform is in the catalogue and still not named, just like an unknown one:
        // the flag does not tell whether a platform was found.
        QVERIFY(!platformToolchain("Модуль Wi-Fi (ESP32-класс)").named);
        QVERIFY(!platformToolchain("Нет такой").named);
        QVERIFY(platformToolchain("Linux (симуляция)").chip.name.isEmpty());

        // Only the beginning is compared, which leaves the rest of the description free to change.
        QVERIFY(platformVariableToolTip("МК 8 бит (AVR-класс)", "PORT_B").startsWith("PORT_B — регистр PORTB (0x25): вых"));
        QVERIFY(platformVariableToolTip("МК 8 бит (AVR-класс)", "SYS_TICK_MS").startsWith("SYS_TICK_MS — среда выполнения: "));
        // A variable without a binding has nothing to add, so its tool tip is the bare name.
        QCOMPARE(platformVariableToolTip("Linux (симуляция)", "VPORT_A"), QString("VPORT_A"));

        // Every variable of a chip's platform is a register or kept by the runtime.
        for (const QString& platform : platformNames()) {
            if (platformToolchain(platform).chip.name.isEmpty())
                continue;
            // Each variable needs a meaning, and one with an address needs a register name too.
            // Without an address it passes as kept by the runtime.
            for (const PlatformVariable& variable : platformVariables(platform))
                QVERIFY2(!variable.meaning.isEmpty() && (variable.address.isEmpty() || !variable.registerName.isEmpty()),
                         qPrintable(platform + ": " + variable.varName));
        }

        cProjectModel model;
        model.createProject("П", {"МК 8 бит (AVR-класс)"});
        // The same text has to arrive through the model, under the role that a view asks for.
        const QModelIndex port = model.indexFromItem(model.findItemByText("PORT_B"));
        QVERIFY(port.isValid());
        QVERIFY(model.data(port, Qt::ToolTipRole).toString().contains("PORTB"));
    }
};

QTEST_MAIN(tst_PlatformCatalogue)
#include "tst_platformcatalogue.moc"
