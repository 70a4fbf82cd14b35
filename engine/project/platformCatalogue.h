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

// Contents of one catalogue file. loaded is false when the data had no "platforms" element.
struct PlatformCatalogueData
{
    bool loaded = false;
    QStringList names;
    QHash<QString, QVector<PlatformVariable>> variables;
};

// Process-wide catalogue, read lazily from the first of platformCatalogueCandidates() that
// exists, and re-read on every lookup until a load succeeds.
QStringList platformNames();
QVector<PlatformVariable> platformVariables(const QString& platformName);
bool loadPlatformCatalogue(QString* errorMessage);
// "etc/platforms.xml" of the current folder, then beside the program, then
// "<prefix>/share/tarvik/platforms.xml" and "tarvik/platforms.xml" in the system data folders.
QStringList platformCatalogueCandidates();

// Same as above but from the given file; used to load other catalogues (tests, tools).
bool loadPlatformCatalogue(const QString& path, QString* errorMessage);

// Pure reader of catalogue bytes; touches no global state.
PlatformCatalogueData readPlatformCatalogue(const QByteArray& data, QString* errorMessage);
