#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct PlatformVariable
{
    QString varName;
    QString varType;  // kept as written; the tree does not show it
    QString varGroup; // empty for a variable listed on its own
    // On a platform with a reference chip: the register the variable is, by its address in the
    // chip's data space ("0x25"); empty when the chip's runtime keeps the variable's meaning.
    QString address;
    QString registerName; // the chip's own name for it
    QString meaning;      // what it does on the board, for its tool tip
};

// The chip a platform's firmware is built for and simulated on: the "chip" element.
struct PlatformChip
{
    QString name;          // empty when the platform has none
    qint64 clockHz = 0;
    QString runtime;       // the folder of its runtime among the firmware sources
    quint64 dataOffset = 0; // added to a register's address where the linker places its symbol
    QString simulator;     // program that simulates it
    QString machine;       // the simulator's name for the board
    QStringList packages;  // Debian packages of the simulator
    QString board;         // the board a user knows it from
};

// How a built image is written to a board: the "flash" element. Its arguments may hold "{image}"
// (the image's path) and "{port}" (the board's serial port), replaced inside the argument.
struct PlatformFlasher
{
    QString program;      // looked up in PATH; empty when the platform has none
    QStringList arguments;
    QString image;        // the image file of the build folder, e.g. "firmware.hex"
    QStringList packages;
    bool needsPort() const { return arguments.join(QLatin1Char(' ')).contains(QLatin1String("{port}")); }
};

// How a platform's devices are compiled: the "toolchain" element of a platform. An empty
// compiler means the platform names none and its devices are checked with the host "cc".
struct PlatformToolchain
{
    QString compiler;     // program name, looked up in PATH
    QStringList flags;    // arguments before the source file, in order
    QStringList linkFlags; // added when the firmware is linked
    QString objcopy;      // makes the firmware image; empty when there is none
    QString image;        // objcopy's output format: "ihex" or "binary"; empty for the ELF alone
    QString size;         // reports text, data and bss
    QStringList packages; // Debian packages that provide the programs
    QString note;         // said to the user with every check, e.g. why the host compiler is used
    PlatformChip chip;    // the platform's reference chip, when it has one
    PlatformFlasher flasher;
    // Short type label -> the C type this compiler needs for the label's width, where the
    // catalogue's own is narrower here ("НАТ(32)" is "unsigned long" where int has 16 bits).
    QHash<QString, QString> cTypes;
    // True when the catalogue names this compiler for the platform; false when the host compiler
    // stands in for a platform without one, which may check a device but never build it.
    bool named = false;
};

// Contents of one catalogue file. loaded is false when the data had no "platforms" element.
struct PlatformCatalogueData
{
    bool loaded = false;
    QStringList names;
    QHash<QString, QVector<PlatformVariable>> variables;
    QHash<QString, PlatformToolchain> toolchains; // only platforms that have the element
    QString file; // where it was read from
};

// Process-wide catalogue, read lazily from the first of platformCatalogueCandidates() that
// exists, and re-read on every lookup until a load succeeds.
QStringList platformNames();
QVector<PlatformVariable> platformVariables(const QString& platformName);
bool loadPlatformCatalogue(QString* errorMessage);
// The platform's toolchain; for a platform without one, or a name the catalogue lacks, the host
// compiler in C99 mode.
PlatformToolchain platformToolchain(const QString& platformName);
PlatformToolchain hostToolchain();
// Only trusted places, never the current folder or a project's: the file named by the
// environment variable TARVIK_PLATFORMS (alone, when set), then "tarvik/platforms.xml" in the
// user's configuration folder, "etc/platforms.xml" beside the program,
// "<prefix>/share/tarvik/platforms.xml" and "tarvik/platforms.xml" in the data folders.
QStringList platformCatalogueCandidates();
// The file the catalogue was read from; empty while none is loaded.
QString platformCatalogueFile();
// The tool tip of a platform variable: its name, the register it is and what it does.
QString platformVariableToolTip(const QString& platformName, const QString& variableName);

// Same as above but from the given file; used to load other catalogues (tests, tools).
bool loadPlatformCatalogue(const QString& path, QString* errorMessage);

// Pure reader of catalogue bytes; touches no global state.
PlatformCatalogueData readPlatformCatalogue(const QByteArray& data, QString* errorMessage);
