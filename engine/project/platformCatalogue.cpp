/*
 * Reads an XML catalogue of platforms into one process-wide PlatformCatalogueData and answers
 * lookups by platform name from it. The reader builds a fresh result from bytes alone; the loaders
 * put that result into the shared state, which the lookups then read. A lookup made while nothing
 * is loaded first runs the search over the candidate paths, so callers need no start-up call. A
 * platform without a compiler of its own gets the host toolchain. The shared state has no lock, so
 * loads and lookups must not run in parallel threads.
 */
#include "platformCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtDebug>

namespace {

PlatformCatalogueData& catalogue()
{
    // Built on the first call, so its construction does not depend on the order of static objects
    // in other units. Callers get a reference, and assigning to it replaces the catalogue for the
    // whole process.
    static PlatformCatalogueData data;
    return data;
}

void appendVariable(QVector<PlatformVariable>& list, const QDomElement& var, const QString& group)
{
    // The values follow the field order of PlatformVariable: name, type, group, address, register,
    // meaning. All are QStrings, so reordering the struct would mix them up here without a compile
    // error.
    list.append(PlatformVariable{var.attribute(QStringLiteral("name")), var.attribute(QStringLiteral("type")), group,
                                 var.attribute(QStringLiteral("address")).trimmed(),
                                 var.attribute(QStringLiteral("register")).trimmed(),
                                 var.attribute(QStringLiteral("meaning")).trimmed()});
}

QVector<PlatformVariable> readVariables(const QDomElement& platform)
{
    QVector<PlatformVariable> list;
    // A platform without "vars" or "global" gives null elements, whose children are null too, so
    // the loop is skipped and the list stays empty.
    const QDomElement global = platform.firstChildElement(QStringLiteral("vars"))
                                   .firstChildElement(QStringLiteral("global"));
    // Groups and loose variables are taken in document order, and groups go one level deep: a
    // "group" inside a "group" is not read. Other tags are passed over.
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
    // Tabs and line breaks in an attribute separate words like spaces do, and an empty text gives
    // an empty list. Quotes have no meaning, so one word can never hold a space.
    return text.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

quint64 number(const QString& text)
{
    bool ok = false;
    // Base 0 takes the base from the prefix: "0x25" gives 37, "16000000" is decimal, and a leading
    // zero as in "010" means octal, giving 8. Text with anything after the digits, such as "16
    // MHz", fails and gives 0, the same as a missing attribute.
    const quint64 value = text.trimmed().toULongLong(&ok, 0);
    return ok ? value : 0;
}

PlatformChip readChip(const QDomElement& element)
{
    PlatformChip chip;
    chip.name = element.attribute(QStringLiteral("name")).trimmed();
    chip.clockHz = qint64(number(element.attribute(QStringLiteral("clock"))));
    chip.runtime = element.attribute(QStringLiteral("runtime")).trimmed();
    chip.dataOffset = number(element.attribute(QStringLiteral("dataoffset")));
    chip.simulator = element.attribute(QStringLiteral("simulator")).trimmed();
    chip.machine = element.attribute(QStringLiteral("machine")).trimmed();
    chip.packages = words(element.attribute(QStringLiteral("packages")));
    chip.board = element.attribute(QStringLiteral("board")).trimmed();
    return chip;
}

PlatformFlasher readFlasher(const QDomElement& element)
{
    // Each "arg" element becomes exactly one argument, untrimmed and unsplit, so unlike the word
    // lists it may contain spaces, for instance in a path.
    PlatformFlasher flasher;
    flasher.program = element.attribute(QStringLiteral("program")).trimmed();
    flasher.image = element.attribute(QStringLiteral("image")).trimmed();
    flasher.packages = words(element.attribute(QStringLiteral("packages")));
    for (QDomElement arg = element.firstChildElement(QStringLiteral("arg")); !arg.isNull();
         arg = arg.nextSiblingElement(QStringLiteral("arg")))
        flasher.arguments << arg.text();
    return flasher;
}

PlatformToolchain readToolchain(const QDomElement& element)
{
    PlatformToolchain toolchain;
    toolchain.compiler = element.attribute(QStringLiteral("compiler")).trimmed();
    toolchain.flags = words(element.attribute(QStringLiteral("flags")));
    toolchain.linkFlags = words(element.attribute(QStringLiteral("linkflags")));
    toolchain.objcopy = element.attribute(QStringLiteral("objcopy")).trimmed();
    toolchain.image = element.attribute(QStringLiteral("image")).trimmed();
    toolchain.size = element.attribute(QStringLiteral("size")).trimmed();
    toolchain.packages = words(element.attribute(QStringLiteral("packages")));
    toolchain.note = element.attribute(QStringLiteral("note"));
    // Set from the catalogue's own compiler before any fallback, so a "toolchain" element that
    // only carries a note stays unnamed.
    toolchain.named = !toolchain.compiler.isEmpty();
    // The C type is written into generated code: only words of letters are taken.
    static const QRegularExpression cType(QStringLiteral("^[a-z_]+( [a-z_]+){0,3}$"));
    for (QDomElement type = element.firstChildElement(QStringLiteral("type")); !type.isNull();
         type = type.nextSiblingElement(QStringLiteral("type"))) {
        // simplified() first reduces inner whitespace to single spaces, which the pattern
        // requires. One to four lower-case words pass, such as "unsigned long"; "uint32_t" is
        // dropped for its digits. A repeated label keeps the last accepted type.
        const QString label = type.attribute(QStringLiteral("name")).trimmed();
        const QString c = type.attribute(QStringLiteral("c")).simplified();
        if (!label.isEmpty() && cType.match(c).hasMatch())
            toolchain.cTypes.insert(label, c);
    }
    return toolchain;
}

} // namespace

PlatformCatalogueData readPlatformCatalogue(const QByteArray& data, QString* errorMessage)
{
    // loaded turns true as soon as the "platforms" element is found, even if it lists no platform.
    // Until then the result is empty, which is how callers recognise unusable data.
    PlatformCatalogueData result;
    QDomDocument doc;
    if (!doc.setContent(data, false, errorMessage))
        doc = QDomDocument(); // nothing of a broken document is used

    const QDomElement platforms = doc.firstChildElement(QStringLiteral("platforms"));
    if (platforms.isNull())
        return result;
    result.loaded = true;

    for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("platform"))) {
        const QString name = p.attribute(QStringLiteral("name"));
        // Names keep document order and repeats, while the hashes hold one entry per name: for a
        // platform listed twice, the later non-empty variable list and the later toolchain win.
        result.names.append(name);
        const QVector<PlatformVariable> list = readVariables(p);
        if (!list.isEmpty())
            result.variables.insert(name, list);
        const QDomElement toolchain = p.firstChildElement(QStringLiteral("toolchain"));
        if (!toolchain.isNull()) {
            // Chip and flasher are stored inside the toolchain, so "chip" and "flash" are read
            // only for a platform that also has a "toolchain" element.
            PlatformToolchain read = readToolchain(toolchain);
            const QDomElement chip = p.firstChildElement(QStringLiteral("chip"));
            if (!chip.isNull())
                read.chip = readChip(chip);
            const QDomElement flash = p.firstChildElement(QStringLiteral("flash"));
            if (!flash.isNull())
                read.flasher = readFlasher(flash);
            result.toolchains.insert(name, read);
        }
    }
    return result;
}

bool loadPlatformCatalogue(const QString& path, QString* errorMessage)
{
    // The shared state is emptied before the file is opened, so after a failed load no names or
    // toolchains of the previous catalogue remain.
    PlatformCatalogueData& state = catalogue();
    state = PlatformCatalogueData();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    state = readPlatformCatalogue(file.readAll(), errorMessage);
    // The path is recorded only for a usable catalogue, and as an absolute one, so a later change
    // of the current folder does not alter its meaning.
    if (state.loaded)
        state.file = QFileInfo(path).absoluteFilePath();
    return state.loaded;
}

QStringList platformCatalogueCandidates()
{
    // The catalogue names the programs a check runs: a file in the current folder or beside a
    // downloaded project could run anything, so only places the user or the installation chose.
    const QString chosen = qEnvironmentVariable("TARVIK_PLATFORMS");
    // A chosen file stands alone: if it does not exist, the search fails rather than falling back
    // to another catalogue.
    if (!chosen.isEmpty())
        return {QFileInfo(chosen).absoluteFilePath()};
    QStringList paths;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        paths << QDir(config).filePath(QStringLiteral("tarvik/platforms.xml"));
    // applicationDirPath() needs an application object, so without one the two places relative to
    // the program are left out.
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        paths << program.filePath(QStringLiteral("etc/platforms.xml"))
              << QDir::cleanPath(program.filePath(QStringLiteral("../share/tarvik/platforms.xml")));
    }
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths << QDir(dir).filePath(QStringLiteral("tarvik/platforms.xml"));
    // Keeps the first of equal paths, so the order of preference is unchanged.
    paths.removeDuplicates();
    return paths;
}

bool loadPlatformCatalogue(QString* errorMessage)
{
    const QStringList paths = platformCatalogueCandidates();
    // The first existing path decides. If that file cannot be read or parsed, the load fails and
    // the later candidates are not tried.
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) {
            qDebug() << "Platform catalogue:" << path;
            return loadPlatformCatalogue(path, errorMessage);
        }
    }
    // No candidate exists: drop whatever was loaded before, as a failed load from a file does, and
    // list the searched paths in the message.
    catalogue() = PlatformCatalogueData();
    if (errorMessage)
        *errorMessage = QCoreApplication::translate("platformCatalogue", "Каталог платформ не найден: %1")
                            .arg(paths.join(QStringLiteral(", ")));
    return false;
}

QStringList platformNames()
{
    // The load error is not passed on here; a caller who wants it calls loadPlatformCatalogue
    // itself. After a failed load the list is empty.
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
    // An unknown platform and one without variables both give an empty list.
    return catalogue().variables.value(platformName);
}

QString platformCatalogueFile()
{
    // Does not trigger a load, unlike the lookups, so it is empty before the first successful one.
    return catalogue().loaded ? catalogue().file : QString();
}

QString platformVariableToolTip(const QString& platformName, const QString& variableName)
{
    // The first variable of that name decides. An address selects the register text; otherwise a
    // meaning selects the runtime text; with neither, or with no such variable, the bare name is
    // returned.
    for (const PlatformVariable& variable : platformVariables(platformName)) {
        if (variable.varName != variableName)
            continue;
        // One arg() call with all the strings replaces the markers in a single pass, so a "%1"
        // inside a meaning is not taken for a marker.
        if (!variable.address.isEmpty())
            return QCoreApplication::translate("platformCatalogue", "%1 — регистр %2 (%3): %4")
                .arg(variableName, variable.registerName, variable.address, variable.meaning);
        if (!variable.meaning.isEmpty())
            return QCoreApplication::translate("platformCatalogue", "%1 — среда выполнения: %2")
                .arg(variableName, variable.meaning);
        break;
    }
    return variableName;
}

PlatformToolchain hostToolchain()
{
    // named stays false, and the chip, flasher and C types stay empty: this toolchain has no image
    // format and no board behind it.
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
    // value() gives a default toolchain for an unknown name, so that case and a "toolchain"
    // element without a compiler meet in the same test below.
    const PlatformToolchain toolchain = catalogue().toolchains.value(platformName);
    if (toolchain.compiler.isEmpty()) {
        // Only the note survives the fallback. Flags, chip, flasher and C types of the element are
        // left behind, since they belong to a compiler that was not named.
        PlatformToolchain host = hostToolchain();
        host.note = toolchain.note;
        return host;
    }
    return toolchain;
}
