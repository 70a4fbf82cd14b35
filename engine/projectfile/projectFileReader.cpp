/*
 * Rebuilds a project from XML in two stages. read() loads a file within a size limit and hands the
 * bytes to readData(), which filters, checks and parses them before it touches the host. Only then
 * does host.setup() replace the tree, after which the sections are walked and their items appended
 * one by one. A failure before setup() leaves the host's tree as it was; a later one leaves it
 * partly filled, and the rebuilt flag tells the caller which case it is. Damage found in single
 * items is collected and does not stop the read.
 */
#include "projectFileReader.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "fileErrorText.h"
#include "project/itemNames.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "project/projectTree.h"
#include "projectXmlGuard.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

#include <cerrno>

namespace {

using Kind = cProjectItem::Kind;

// Direct children with the tag, in document order.
QList<QDomElement> childElements(const QDomElement& parent, const QString& tag)
{
    QList<QDomElement> list;
    // A null parent yields an empty list, and elements with the same tag deeper down are not
    // picked up.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list.append(e);
    return list;
}

// Names pass through the same cleaning as in the writer. A missing attribute gives an empty name
// here, not an error.
QString nameOf(const QDomElement& e)
{
    return cleanItemName(e.attribute(QStringLiteral("name")));
}

QString idOf(const QDomElement& e)
{
    return e.attribute(QStringLiteral("id"));
}

} // namespace

ProjectFileReader::ProjectFileReader(cProject& host)
    : host(host)
{
}

// Returns false so that a caller can store the reason and leave in one statement.
bool ProjectFileReader::fail(const QString& reason)
{
    error = reason;
    return false;
}

bool ProjectFileReader::read(const QString& fileName)
{
    // State from an earlier read is cleared before the first possible failure, so the accessors
    // never mix two reads.
    error.clear();
    rebuilt = false;
    damaged.clear();
    if (fileName.isEmpty())
        return fail(tr("Не указано имя файла."));
    // A pipe or a device would block or never end; only plain files hold projects.
    const QFileInfo info(fileName);
    // A missing file passes this test on purpose of the order: open() below then fails and
    // supplies the system's reason.
    if (info.exists() && !info.isFile())
        return fail(tr("Это не обычный файл."));
    QFile file(fileName);
    // Cleared first, so that a number left by some earlier call is not reported as the cause of
    // this failure.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(tr("Файл не открывается: %1.").arg(fileErrorText(file, errno)));
    // The early test refuses a large file by its reported size before any of it is read.
    if (file.size() > projectXmlLimits::maxFileSize)
        return fail(projectFileTooLarge(file.size()));
    errno = 0;
    // Never more than the limit into memory, whatever size the file claims.
    const QByteArray data = readProjectBytes(file);
    if (file.error() != QFileDevice::NoError)
        return fail(tr("Файл не читается: %1.").arg(fileErrorText(file, errno)));
    file.close();
    return readData(data);
}

bool ProjectFileReader::readData(const QByteArray& data)
{
    // Reset here as well, because readData() can be called directly with bytes that did not come
    // through read().
    error.clear();
    rebuilt = false;
    damaged.clear();
    QString reason;
    // The check and the parser get the same filtered bytes, so what was checked is exactly what is
    // parsed. The line and column in the message below count in this text, too.
    const QByteArray text = withoutControlCharacters(data);
    if (!checkProjectXml(text, &reason))
        return fail(reason);
    QDomDocument doc;
    QString parseError;
    int line = 0;
    int column = 0;
    if (!doc.setContent(text, &parseError, &line, &column))
        return fail(tr("Файл не является правильным документом XML (строка %1, столбец %2).")
                        .arg(line)
                        .arg(column));

    const QDomElement root = doc.firstChildElement(QStringLiteral("project"));
    if (root.isNull())
        return fail(tr("В файле нет корневого элемента \"project\"."));
    const QString type = root.attribute(QStringLiteral("type"));
    const QString name = nameOf(root);

    // The type must match exactly. A missing attribute reads as an empty string and ends at the
    // unknown type message, with the host still untouched.
    if (type == QLatin1String("project")) {
        const QDomElement platformsElement = root.firstChildElement(QStringLiteral("platforms"));
        if (platformsElement.isNull())
            return fail(tr("В проекте нет элемента \"platforms\"."));
        const QList<QDomElement> platformElements = childElements(platformsElement, QStringLiteral("platform"));
        QStringList names;
        for (const QDomElement& platform : platformElements)
            names.append(nameOf(platform));
        host.setup(cProject::Type::Project, name, names);
        // Set straight after setup() and before anything else can fail, since from here on the old
        // tree is gone.
        rebuilt = true;
        // Entry i is device i: a platform named twice is two devices, each with its own items.
        const QList<QStandardItem*> devices = deviceItems(host.model());
        for (int i = 0; i < platformElements.size(); ++i) {
            // value(i) gives null past the end of the list: with three platform elements and two
            // devices, i = 2 passes null and readPlatform() reports the missing device. Platforms
            // read before that stay in the tree.
            if (!readPlatform(platformElements.at(i), devices.value(i)))
                return false;
        }
        return true;
    }
    if (type == QLatin1String("library")) {
        host.setup(cProject::Type::Library, name, QStringList());
        rebuilt = true;
        return readLibrary(root);
    }
    return fail(tr("Неизвестный тип проекта \"%1\".").arg(type));
}

// Functions and classes are required, programs and variables are optional. The sections are
// restored as they are met, so a platform without "classes" fails when its functions are already
// in the tree.
bool ProjectFileReader::readPlatform(const QDomElement& platform, QStandardItem* device)
{
    const QString platformName = nameOf(platform);
    qDebug() << "Restoring platform:" << platformName;
    cProjectModel* model = host.model();
    if (!device)
        return fail(tr("Устройство \"%1\" не найдено в дереве проекта.").arg(platformName));
    const QString deviceText = device->text();

    const QDomElement functions = platform.firstChildElement(QStringLiteral("functions"));
    if (functions.isNull()) {
        qCritical() << "functions section es empty";
        return fail(tr("У платформы \"%1\" нет элемента \"functions\".").arg(platformName));
    }
    restoreFunctions(functions, model->findItemByKind(Kind::FUNCTIONS, device), deviceText);

    const QDomElement classes = platform.firstChildElement(QStringLiteral("classes"));
    if (classes.isNull()) {
        qCritical() << "classes section es empty";
        return fail(tr("У платформы \"%1\" нет элемента \"classes\".").arg(platformName));
    }
    restoreClasses(classes, model->findItemByKind(Kind::CLASSES, device), deviceText);

    QStandardItem* programsSection = model->findItemByKind(Kind::PROGRAMS, device);
    const QDomElement programs = platform.firstChildElement(QStringLiteral("programs"));
    if (programs.isNull())
        qWarning() << "programs section es empty";
    else
        restorePrograms(programs, programsSection, deviceText);

    // A file without "variables" gives a null element here, which restoreNames() ignores.
    restoreNames(platform.firstChildElement(QStringLiteral("variables")), QStringLiteral("variable"),
                 deviceUserVariables(device), Kind::VARIABLE);
    return true;
}

bool ProjectFileReader::readLibrary(const QDomElement& root)
{
    const QDomElement functions = root.firstChildElement(QStringLiteral("functions"));
    const QDomElement classes = root.firstChildElement(QStringLiteral("classes"));
    // Both required sections are tested before either is restored, so a library lacking one of
    // them gets no items at all.
    if (functions.isNull())
        return fail(tr("В библиотеке нет элемента \"functions\"."));
    if (classes.isNull())
        return fail(tr("В библиотеке нет элемента \"classes\"."));
    cProjectModel* model = host.model();
    // No device is given for the search, as a library has its sections without a platform above
    // them. The null QString turns off the trace lines.
    restoreFunctions(functions, model->findItemByKind(Kind::FUNCTIONS), QString());
    restoreClasses(classes, model->findItemByKind(Kind::CLASSES), QString());
    // The writer keeps a library's programs; without this they would be lost on the next save.
    const QDomElement programs = root.firstChildElement(QStringLiteral("programs"));
    if (!programs.isNull())
        restorePrograms(programs, model->findItemByKind(Kind::PROGRAMS), QString());
    return true;
}

// A null device name means a library, whose items are restored without trace lines.
void ProjectFileReader::restoreFunctions(const QDomElement& functions, QStandardItem* section,
                                         const QString& device)
{
    for (const QDomElement& e : childElements(functions, QStringLiteral("function"))) {
        if (!device.isNull())
            qDebug() << "function" << device << nameOf(e) << idOf(e);
        // The append may return null; restoreEditor() accepts that and the loop goes on with the
        // next function.
        restoreEditor(host.model()->appendFunction(nameOf(e), idOf(e), section), e);
    }
}

void ProjectFileReader::restoreClasses(const QDomElement& classes, QStandardItem* section, const QString& device)
{
    cProjectModel* model = host.model();
    for (const QDomElement& e : childElements(classes, QStringLiteral("class"))) {
        if (!device.isNull())
            qDebug() << "class" << device << nameOf(e) << idOf(e);
        QStandardItem* classItem = model->appendClass(nameOf(e), idOf(e), section);
        // Without a class item there is nothing to hang methods or insertions on, so the whole
        // element is skipped and the next class is read.
        if (!classItem)
            continue;
        restoreEditor(classItem, e);
        const QDomElement methods = e.firstChildElement(QStringLiteral("methods"));
        // The writer leaves "methods" out for a class that has none, so its absence is normal.
        if (!methods.isNull()) {
            QStandardItem* methodsSection = model->findItemByKind(Kind::CLASS_METHODS, classItem);
            for (const QDomElement& m : childElements(methods, QStringLiteral("method")))
                restoreEditor(model->appendClassMethod(nameOf(m), idOf(m), methodsSection), m);
        }
        restoreNames(e.firstChildElement(QStringLiteral("insertions")), QStringLiteral("insertion"),
                     childOfKind(classItem, Kind::CLASS_INSERTIONS), Kind::CLASS_INSERTION);
    }
}

void ProjectFileReader::restorePrograms(const QDomElement& programs, QStandardItem* section,
                                        const QString& device)
{
    for (const QDomElement& e : childElements(programs, QStringLiteral("program"))) {
        if (!device.isNull())
            qDebug() << "program" << device << nameOf(e) << idOf(e);
        restoreEditor(host.model()->appendProgram(nameOf(e), idOf(e), section), e);
    }
}

// Global variables and class insertions: a name and an ID, and a variable's type and value.
void ProjectFileReader::restoreNames(const QDomElement& list, const QString& tag, QStandardItem* section,
                                     cProjectItem::Kind kind)
{
    if (list.isNull() || !section)
        return;
    // Keeps a missing attribute apart from an empty one: value="" gives a valid QVariant holding
    // an empty string, no attribute gives an invalid QVariant.
    const auto attribute = [](const QDomElement& e, const QString& name) {
        return e.hasAttribute(name) ? QVariant(e.attribute(name)) : QVariant();
    };
    for (const QDomElement& e : childElements(list, tag)) {
        // Files written before variables had types carry neither attribute.
        cProjectItem* item = host.model()->appendNamedItem(kind, nameOf(e), idOf(e), section,
                                                            attribute(e, QStringLiteral("type")),
                                                            attribute(e, QStringLiteral("value")));
        // The false keeps restoreEditor() from reading a document out of this element, which holds
        // only what was passed to appendNamedItem() above.
        restoreEditor(item, e, false);
    }
}

// The item may carry a fresh ID instead of the saved one; its document is found by the ID it has.
void ProjectFileReader::restoreEditor(QStandardItem* item, const QDomElement& element, bool withData)
{
    // Callers pass the result of an append unchecked, so null has to be accepted here.
    if (!item)
        return;
    const QString id = cProjectModel::itemId(item);
    cItemDocument* document = host.documentFor(item);
    if (document && withData) {
        document->restore(element);
        // The report belongs to the restore just made, so it is fetched after it. It is filed
        // under the ID the item has now, which need not be the one in the file.
        damaged.add(id, item->text(), document->restoreReport());
    }
}
