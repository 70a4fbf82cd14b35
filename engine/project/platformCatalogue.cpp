/*
 * Turns the platform XML into names, variables and toolchains and keeps them in one object shared
 * by the whole process. readPlatformCatalogue() does the parsing alone, and the loaders put its
 * result in place of the shared object. The lookups by platform name trigger a load while the
 * loaded flag is false, then answer from that object. A lookup gets no error from a failed load,
 * it just finds an empty catalogue.
 */
#include "platformCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// Handed out by reference so that the loaders can replace the contents in place. It is built on
// the first call, so it does not depend on the order in which other static objects are
// initialised.
PlatformCatalogueData& catalogue()
{
    static PlatformCatalogueData data;
    return data;
}

void appendVariable(QVector<PlatformVariable>& list, const QDomElement& var, const QString& group)
{
    list.append(PlatformVariable{var.attribute(QStringLiteral("name")),
                                 var.attribute(QStringLiteral("type")), group});
}

QVector<PlatformVariable> readVariables(const QDomElement& platform)
{
    QVector<PlatformVariable> list;
    // A missing "vars" or "global" yields a null element, whose own children are null too, so the
    // loop below does not run and the list stays empty.
    const QDomElement global = platform.firstChildElement(QStringLiteral("vars"))
                                   .firstChildElement(QStringLiteral("global"));
    // Variables keep the document order. Groups are read one level deep: inside a "group" only its
    // direct "var" children count, and other tags are skipped.
    for (QDomElement e = global.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("group")) {
            const QString group = e.attribute(QStringLiteral("name"));
            for (QDomElement var = e.firstChildElement(QStringLiteral("var")); !var.isNull();
                 var = var.nextSiblingElement(QStringLiteral("var")))
                appendVariable(list, var, group);
        } else if (e.tagName() == QLatin1String("var")) {
            appendVariable(list, e, QString());
        }
    }
    return list;
}

QStringList words(const QString& text)
{
    // Runs of blanks count as one separator, so "-Os  -Wall" gives two entries and an empty
    // attribute gives none. Quotes have no meaning here: an argument cannot contain a space.
    return text.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

PlatformToolchain readToolchain(const QDomElement& element)
{
    PlatformToolchain toolchain;
    // An absent attribute reads as empty. With the trimming, a compiler made of blanks also counts
    // as none when platformToolchain() tests it.
    toolchain.compiler = element.attribute(QStringLiteral("compiler")).trimmed();
    toolchain.flags = words(element.attribute(QStringLiteral("flags")));
    toolchain.linkFlags = words(element.attribute(QStringLiteral("linkflags")));
    toolchain.objcopy = element.attribute(QStringLiteral("objcopy")).trimmed();
    toolchain.image = element.attribute(QStringLiteral("image")).trimmed();
    toolchain.size = element.attribute(QStringLiteral("size")).trimmed();
    toolchain.packages = words(element.attribute(QStringLiteral("packages")));
    toolchain.note = element.attribute(QStringLiteral("note"));
    return toolchain;
}

} // namespace

PlatformCatalogueData readPlatformCatalogue(const QByteArray& data, QString* errorMessage)
{
    PlatformCatalogueData result;
    QDomDocument doc;
    // A parse error is reported through errorMessage. Well-formed data with another root element
    // also ends with loaded false, but with no message.
    if (!doc.setContent(data, false, errorMessage))
        doc = QDomDocument(); // nothing of a broken document is used

    const QDomElement platforms = doc.firstChildElement(QStringLiteral("platforms"));
    if (platforms.isNull())
        return result;
    // Set as soon as the root element is found, even if it lists no platform, so an empty
    // catalogue is not read again on every lookup.
    result.loaded = true;

    for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("platform"))) {
        const QString name = p.attribute(QStringLiteral("name"));
        // A name listed twice appears twice here, while the two hashes hold one entry per name: a
        // later non-empty variable list or a later toolchain replaces the earlier one.
        result.names.append(name);
        const QVector<PlatformVariable> list = readVariables(p);
        if (!list.isEmpty())
            result.variables.insert(name, list);
        const QDomElement toolchain = p.firstChildElement(QStringLiteral("toolchain"));
        if (!toolchain.isNull())
            result.toolchains.insert(name, readToolchain(toolchain));
    }
    return result;
}

bool loadPlatformCatalogue(const QString& path, QString* errorMessage)
{
    PlatformCatalogueData& state = catalogue();
    // Emptied before the file is opened, so a failed open leaves no data of the previous catalogue
    // behind.
    state = PlatformCatalogueData();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    state = readPlatformCatalogue(file.readAll(), errorMessage);
    return state.loaded;
}

QStringList platformCatalogueCandidates()
{
    QStringList paths{QDir(QDir::currentPath()).filePath(QStringLiteral("etc/platforms.xml"))};
    // A program started by a desktop launcher runs in the home folder: look beside the program
    // (the build tree) and in the installed data folders too.
    if (QCoreApplication::instance()) {
        // The program's folder is known only once an application object exists; without one these
        // two places are left out.
        const QDir program(QCoreApplication::applicationDirPath());
        paths << program.filePath(QStringLiteral("etc/platforms.xml"))
              << QDir::cleanPath(program.filePath(QStringLiteral("../share/tarvik/platforms.xml")));
    }
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths << QDir(dir).filePath(QStringLiteral("tarvik/platforms.xml"));
    // The same file can be reached twice: for a program in /usr/bin the cleaned path is
    // /usr/share/tarvik/platforms.xml, which the standard data folders may name as well. The first
    // occurrence keeps its place.
    paths.removeDuplicates();
    return paths;
}

bool loadPlatformCatalogue(QString* errorMessage)
{
    const QStringList paths = platformCatalogueCandidates();
    for (const QString& path : paths) {
        // Existence alone ends the search. If the first file found cannot be read or parsed, the
        // later candidates are not tried.
        if (QFileInfo::exists(path)) {
            qDebug() << "Platform catalogue:" << path;
            return loadPlatformCatalogue(path, errorMessage);
        }
    }
    catalogue() = PlatformCatalogueData();
    if (errorMessage)
        *errorMessage = QCoreApplication::translate("platformCatalogue", "Каталог платформ не найден: %1")
                            .arg(paths.join(QStringLiteral(", ")));
    return false;
}

QStringList platformNames()
{
    if (!catalogue().loaded) {
        QString error;
        loadPlatformCatalogue(&error);
    }
    return catalogue().names;
}

QVector<PlatformVariable> platformVariables(const QString& platformName)
{
    if (!catalogue().loaded) {
        QString error;
        loadPlatformCatalogue(&error);
    }
    // An unknown platform and one without variables look the same to the caller: both give an
    // empty list.
    return catalogue().variables.value(platformName);
}

PlatformToolchain hostToolchain()
{
    PlatformToolchain toolchain;
    toolchain.compiler = QStringLiteral("cc");
    toolchain.flags = QStringList{QStringLiteral("-std=c99")};
    toolchain.objcopy = QStringLiteral("objcopy");
    toolchain.size = QStringLiteral("size");
    return toolchain;
}

PlatformToolchain platformToolchain(const QString& platformName)
{
    if (!catalogue().loaded) {
        QString error;
        loadPlatformCatalogue(&error);
    }
    // An unknown name yields a default toolchain, so the test below covers three cases: no such
    // platform, no "toolchain" element, and an element without a compiler. In the last case only
    // the note is carried over to the host toolchain; its flags and other programs are not used.
    const PlatformToolchain toolchain = catalogue().toolchains.value(platformName);
    if (toolchain.compiler.isEmpty()) {
        PlatformToolchain host = hostToolchain();
        host.note = toolchain.note;
        return host;
    }
    return toolchain;
}
