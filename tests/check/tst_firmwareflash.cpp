// Writing firmware to a board: the command lines the catalogue gives, the port choice, and each
// failure a user meets, through the real programs (there is no board here, so they fail fast).
#include "check/cFirmwareFlash.h"
#include "project/platformCatalogue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

// Outcome travels inside a QVariant in three places: the outcome column of failures_data(),
// QFETCH, and the argument that QSignalSpy records. addColumn and value() need the type known to
// Qt's meta-type system and would not compile without this.
Q_DECLARE_METATYPE(cFirmwareFlash::Outcome)

namespace {

// Apart from -x attempts=1 this repeats the line that catalogueCommandLine() expects from the
// catalogue, so the failures are met with nearly the arguments a user's run gets.
PlatformFlasher avrdude()
{
    // One attempt: a silent board is said in seconds instead of a minute.
    return PlatformFlasher{QStringLiteral("avrdude"),
                           {"-p", "atmega328p", "-c", "arduino", "-b", "115200", "-x", "attempts=1", "-P", "{port}", "-D",
                            "-U", "flash:w:{image}:i"},
                           QStringLiteral("firmware.hex"),
                           {QStringLiteral("avrdude")}};
}

PlatformFlasher openocd()
{
    // No argument holds {port}, so needsPort() is false and an empty port is no error here. The
    // program command is one argument, spaces included.
    return PlatformFlasher{QStringLiteral("openocd"),
                           {"-f", "board/ek-lm3s6965.cfg", "-c", "program {image} verify reset exit"},
                           QStringLiteral("firmware.bin"),
                           {QStringLiteral("openocd")}};
}

} // namespace

class tst_FirmwareFlash : public QObject
{
    Q_OBJECT

private slots:
    // The shipped catalogue's line for the AVR-class board, with the image and port put inside
    // their arguments and nothing split at spaces.
    void catalogueCommandLine()
    {
        QString error;
        // The catalogue is read from the source tree, so TARVIK_SOURCE_DIR must be set for the
        // run. Unset, it gives an empty string and the path becomes /etc/platforms.xml.
        QVERIFY(loadPlatformCatalogue(qEnvironmentVariable("TARVIK_SOURCE_DIR") + "/etc/platforms.xml", &error));
        const PlatformFlasher flasher = platformToolchain(QStringLiteral("МК 8 бит (AVR-класс)")).flasher;
        QCOMPARE(flasher.program, QString("avrdude"));
        QCOMPARE(flasher.image, QString("firmware.hex"));
        QVERIFY(flasher.needsPort());
        QCOMPARE(cFirmwareFlash::arguments(flasher, "/tmp/a b/firmware.hex", "/dev/ttyACM0"),
                 (QStringList{"-p", "atmega328p", "-c", "arduino", "-b", "115200", "-P", "/dev/ttyACM0", "-D", "-U",
                              "flash:w:/tmp/a b/firmware.hex:i"}));
        const PlatformFlasher probe = platformToolchain(QStringLiteral("МК 32 бит (Cortex-M)")).flasher;
        QCOMPARE(probe.program, QString("openocd"));
        QCOMPARE(probe.image, QString("firmware.bin"));
        QVERIFY(!probe.needsPort());
        QCOMPARE(cFirmwareFlash::arguments(probe, "/tmp/x y/firmware.bin", QString()),
                 (QStringList{"-f", "board/ek-lm3s6965.cfg", "-c", "program /tmp/x y/firmware.bin 0x00000000 verify reset exit"}));
        QVERIFY(!openocd().needsPort());
    }

    void portChoice_data()
    {
        // An empty chosen means that no port may be picked, and an empty reason means that nothing
        // may be said. With several ports the message has to name them all, since the user must
        // pick one.
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("reason");
        QTest::newRow("none") << QStringList() << QString() << "Плата не найдена";
        QTest::newRow("one") << QStringList{"/dev/ttyACM0"} << "/dev/ttyACM0" << QString();
        QTest::newRow("several") << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0"} << QString()
                                 << "/dev/ttyACM0, /dev/ttyUSB0: выберите порт";
    }

    void portChoice()
    {
        QFETCH(QStringList, ports);
        QFETCH(QString, chosen);
        QFETCH(QString, reason);
        QString said;
        QCOMPARE(cFirmwareFlash::choosePort(ports, &said), chosen);
        QVERIFY2(reason.isEmpty() ? said.isEmpty() : said.contains(reason), qPrintable(said));
    }

    void failures_data()
    {
        // The port column holds a device path or one of the marks <pty> and <locked>, which
        // failures() replaces with something it sets up for that row. With image false no file is
        // written, though its path is still passed on.
        QTest::addColumn<QString>("flasher");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("image");
        QTest::addColumn<cFirmwareFlash::Outcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("flasher missing") << "missing" << QString() << true << cFirmwareFlash::Outcome::ToolMissing
                                         << "Не найден tarvik-no-such-flasher: установите пакет pkg-flash";
        // /dev/null exists, so the port gives no cause for complaint and the absent image is what
        // the message must speak of.
        QTest::newRow("not built") << "avrdude" << "/dev/null" << false << cFirmwareFlash::Outcome::Failed
                                   << "соберите устройство";
        QTest::newRow("no port chosen") << "avrdude" << QString() << true << cFirmwareFlash::Outcome::Failed
                                        << "Не выбран порт платы";
        QTest::newRow("board unplugged") << "avrdude" << "/dev/tarvik-no-such-tty" << true
                                         << cFirmwareFlash::Outcome::Failed << "не найден: плата не подключена?";
        QTest::newRow("no permission") << "avrdude" << "<locked>" << true << cFirmwareFlash::Outcome::Failed
                                       << "группу dialout";
        QTest::newRow("board silent") << "avrdude" << "<pty>" << true << cFirmwareFlash::Outcome::Failed
                                      << "не отвечает";
        QTest::newRow("probe missing") << "openocd" << QString() << true << cFirmwareFlash::Outcome::Failed
                                       << "Отладчик платы не найден";
    }

    void failures()
    {
        QFETCH(QString, flasher);
        QFETCH(QString, port);
        QFETCH(bool, image);
        QFETCH(cFirmwareFlash::Outcome, outcome);
        QFETCH(QString, message);
        PlatformFlasher chosen = flasher == "openocd" ? openocd() : avrdude();
        // The made-up flasher is handled before the check for an installed program. Otherwise its
        // row would be skipped on each machine instead of showing ToolMissing and the package
        // name.
        if (flasher == "missing")
            chosen = PlatformFlasher{"tarvik-no-such-flasher", {"{image}"}, "firmware.hex", {"pkg-flash"}};
        else if (QStandardPaths::findExecutable(chosen.program).isEmpty())
            QSKIP(qPrintable(chosen.program + " is not installed (Debian " + chosen.program + ")"));
        // Declared before flash, so it is destroyed after it: the image and the locked file exist
        // for as long as the flasher may use them.
        QTemporaryDir work;
        const QString file = work.filePath(chosen.image);
        if (image) {
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly));
            // The end-of-file record of Intel HEX alone: a well-formed image without data. The
            // openocd row gets the same text under the name firmware.bin.
            made.write(":00000001FF\n");
        }
        int master = -1;
        int slave = -1;
        if (port == "<pty>") {
            // A serial line nobody answers on, as a board without a bootloader.
            char name[256];
            // openpty() is given no buffer length, so name must have room for any terminal path.
            // Nothing reads or answers on master, which makes the line silent.
            QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
            port = QString::fromLocal8Bit(name);
        } else if (port == "<locked>") {
            // Root passes the permission bits, so the locked file below would open and the
            // expected message could not appear.
            if (::geteuid() == 0)
                QSKIP("root may open any port; the group message needs an ordinary user");
            // An ordinary file stands in for the device: it exists, so it is not reported as
            // unplugged, but without permission bits opening it is refused.
            port = work.filePath("ttyLocked");
            QFile locked(port);
            QVERIFY(locked.open(QIODevice::WriteOnly));
            locked.setPermissions(QFileDevice::Permissions());
        }
        cFirmwareFlash flash;
        QSignalSpy finished(&flash, &cFirmwareFlash::finished);
        flash.start(chosen, file, port);
        // wait() counts signals that arrive while it runs. So finished must come through the event
        // loop after start() has returned, even for a failure known at once; emitted inside
        // start(), it would let this time out.
        QVERIFY(finished.wait(60000));
        // Both ends stay open until the flasher is done, so it meets silence and not a line that
        // hung up.
        if (master >= 0) {
            ::close(master);
            ::close(slave);
        }
        QCOMPARE(finished.first().first().value<cFirmwareFlash::Outcome>(), outcome);
        QVERIFY2(flash.message().contains(message), qPrintable(flash.message() + "\n" + flash.output()));
        QVERIFY(!flash.isRunning());
    }
};

QTEST_MAIN(tst_FirmwareFlash)
#include "tst_firmwareflash.moc"
