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
};

// Contents of one catalogue file. loaded is false when the data had no "platforms" element.
struct PlatformCatalogueData
{
    bool loaded = false;
    QStringList names;
    QHash<QString, QVector<PlatformVariable>> variables;
    QHash<QString, PlatformToolchain> toolchains; // only platforms that have the element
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
// "etc/platforms.xml" of the current folder, then beside the program, then
// "<prefix>/share/tarvik/platforms.xml" and "tarvik/platforms.xml" in the system data folders.
QStringList platformCatalogueCandidates();

// Same as above but from the given file; used to load other catalogues (tests, tools).
bool loadPlatformCatalogue(const QString& path, QString* errorMessage);

// Pure reader of catalogue bytes; touches no global state.
PlatformCatalogueData readPlatformCatalogue(const QByteArray& data, QString* errorMessage);
