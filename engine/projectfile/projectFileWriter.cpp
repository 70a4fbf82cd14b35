/*
 * Turns the host's project into XML bytes and puts them in a file. write() calls bytes(), which
 * fixes the hash seed and serialises the tree that document() builds. document() walks the
 * platforms, or the library root, and lets each item's document add its own data to the item's
 * element. The layout has to stay in step with what ProjectFileReader requires: the same tags, the
 * same nesting, and platforms in the order of the devices.
 */
#include "projectFileWriter.h"

#include "atomicFile.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/itemNames.h"
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "project/projectTree.h"

#include <QHash>
#include <QtDebug>

namespace {

using Kind = cProjectItem::Kind;

// The project type as the file names it.
QString typeWord(cProject::Type type)
{
    switch (type) {
    case cProject::Type::Project: return QStringLiteral("project");
    case cProject::Type::Library: return QStringLiteral("library");
    // The reader accepts only the two words above and refuses this one.
    default: return QStringLiteral("unknown");
    }
}

// QDom keeps attributes in a hash; with the per-process random seed every save would list them
// in another order and a project under version control would show changes nobody made.
class StableAttributeOrder
{
public:
    // The seed is global to the process and takes effect for hashes created afterwards, so the
    // object must exist before the first element is made. The destructor's -1 asks Qt for a random
    // seed again.
    StableAttributeOrder() { qSetGlobalQHashSeed(0); }
    ~StableAttributeOrder() { qSetGlobalQHashSeed(-1); }
    // A copy would reset the seed in its own destructor while the first object still relies on it.
    StableAttributeOrder(const StableAttributeOrder&) = delete;
    StableAttributeOrder& operator=(const StableAttributeOrder&) = delete;
};

} // namespace

// The recoveryCopy flag changes nothing in the layout written here; it is handed to each
// document's save() to choose the mode.
ProjectFileWriter::ProjectFileWriter(const cProject& host, bool recoveryCopy)
    : host(host)
    , recoveryCopy(recoveryCopy)
{
}

QDomDocument ProjectFileWriter::document() const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("project"));
    const cProject::Type type = host.projectType();
    root.setAttribute(QStringLiteral("type"), typeWord(type));
    root.setAttribute(QStringLiteral("name"), cleanItemName(host.name()));
    doc.appendChild(root);

    if (type == cProject::Type::Project) {
        QDomElement platformsElement = doc.createElement(QStringLiteral("platforms"));
        root.appendChild(platformsElement);
        // Entry i is device i, also when a platform is listed twice.
        const QStringList platforms = host.platforms();
        const QList<QStandardItem*> devices = deviceItems(host.model());
        for (int i = 0; i < platforms.size(); ++i) {
            QStandardItem* device = devices.value(i);
            QDomElement platformElement = doc.createElement(QStringLiteral("platform"));
            platformElement.setAttribute(QStringLiteral("name"), cleanItemName(platforms.at(i)));
            platformsElement.appendChild(platformElement);
            writeSections(doc, platformElement, device);
            // The user's global variables: a reader that knows only the sections skips them.
            writeNames(doc, platformElement, deviceUserVariables(device), QStringLiteral("variables"),
                       QStringLiteral("variable"));
        }
    } else if (type == cProject::Type::Library) {
        // A library has no platform level, so its sections sit directly under the root element,
        // where readLibrary() looks for them.
        writeSections(doc, root, host.model()->root());
    }
    return doc;
}

void ProjectFileWriter::writeSections(QDomDocument& doc, QDomElement& parent, QStandardItem* owner) const
{
    // The three section elements are written even when they hold no items. The reader treats a
    // missing "functions" or "classes" as an error, so leaving an empty one out would make the
    // file unreadable.
    QDomElement functions = doc.createElement(QStringLiteral("functions"));
    parent.appendChild(functions);
    for (cProjectItem* item : sectionItems(owner, Kind::FUNCTIONS))
        writeItemElement(doc, functions, item, QStringLiteral("function"));

    QDomElement classes = doc.createElement(QStringLiteral("classes"));
    parent.appendChild(classes);
    for (cProjectItem* item : sectionItems(owner, Kind::CLASSES))
        writeClass(doc, classes, item);

    QDomElement programs = doc.createElement(QStringLiteral("programs"));
    parent.appendChild(programs);
    for (cProjectItem* item : sectionItems(owner, Kind::PROGRAMS))
        writeItemElement(doc, programs, item, QStringLiteral("program"));
}

void ProjectFileWriter::writeClass(QDomDocument& doc, QDomElement& classes, QStandardItem* classItem) const
{
    // The returned element is a handle to the node already placed under "classes", so the methods
    // and insertions added below end up in the document.
    QDomElement classElement = writeItemElement(doc, classes, classItem, QStringLiteral("class"));
    const QList<cProjectItem*> methods = host.model()->classMethodItems(classItem);
    // Unlike the sections, this list is optional for the reader and is left out when empty.
    if (!methods.isEmpty()) {
        QDomElement methodsElement = doc.createElement(QStringLiteral("methods"));
        classElement.appendChild(methodsElement);
        for (cProjectItem* method : methods)
            writeItemElement(doc, methodsElement, method, QStringLiteral("method"));
    }
    writeNames(doc, classElement, childOfKind(classItem, Kind::CLASS_INSERTIONS), QStringLiteral("insertions"),
               QStringLiteral("insertion"));
}

QDomElement ProjectFileWriter::writeItemElement(QDomDocument& doc, QDomElement& parent, QStandardItem* item,
                                                const QString& tag) const
{
    QDomElement element = doc.createElement(tag);
    const QString id = cProjectModel::itemId(item);
    element.setAttribute(QStringLiteral("name"), cleanItemName(item->text()));
    element.setAttribute(QStringLiteral("id"), cleanItemName(id));
    // The lookup uses the ID as the item holds it, not the cleaned text written to the attribute.
    // An item with no document still gets its element, with a name and an ID alone.
    if (cItemDocument* document = host.document(id)) {
        qDebug() << "saving editor data for:" << document->id();
        document->save(doc, element, recoveryCopy ? cItemDocument::RecoveryCopy : cItemDocument::UserSave);
    }
    parent.appendChild(element);
    return element;
}

// Items that are nothing but a name and an ID; the list element is left out when empty.
void ProjectFileWriter::writeNames(QDomDocument& doc, QDomElement& parent, QStandardItem* section,
                                   const QString& listTag, const QString& tag) const
{
    // Null is accepted, so callers can pass the result of a section lookup directly.
    if (!section || section->rowCount() == 0)
        return;
    QDomElement list = doc.createElement(listTag);
    for (const cProjectItem* item : childItems(section)) {
        QDomElement element = doc.createElement(tag);
        element.setAttribute(QStringLiteral("name"), cleanItemName(item->text()));
        element.setAttribute(QStringLiteral("id"), cleanItemName(cProjectModel::itemId(item)));
        // A user variable's type and initial value, only once the user has set them.
        for (const auto& attribute : { qMakePair(QStringLiteral("type"), int(VariableTypeRole)),
                                       qMakePair(QStringLiteral("value"), int(VariableValueRole)) }) {
            const QString text = cleanItemName(item->data(attribute.second).toString());
            if (!text.isEmpty())
                element.setAttribute(attribute.first, text);
        }
        list.appendChild(element);
    }
    parent.appendChild(list);
}

QByteArray ProjectFileWriter::bytes() const
{
    // Must be a named object declared before document() is called: it has to outlive both the
    // building of the elements and their conversion to text. Calling document() by itself does not
    // fix the attribute order.
    const StableAttributeOrder stableOrder;
    return document().toByteArray(2);
}

bool ProjectFileWriter::write(const QString& fileName, QString* errorMessage) const
{
    if (fileName.isEmpty()) {
        if (errorMessage)
            *errorMessage = tr("Не указано имя файла.");
        return false;
    }
    // The bytes are complete before writeFileAtomically() is entered, so the target is not touched
    // while the project is still being put together.
    return writeFileAtomically(fileName, bytes(), errorMessage);
}
