/*
 * Collects what the generator needs from the tree, the platform catalogue and the documents,
 * without writing any code text itself. The tree decides which items exist and in what order,
 * while documents supply the code of functions, programs, classes and methods. Variables need no
 * document: user ones carry their type and value in the item, and platform ones are typed by the
 * catalogue.
 */
#include "deviceSources.h"

#include "cAlgDocument.h"
#include "cProject.h"
#include "codegen/typeCatalogue.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "project/projectTree.h"


namespace {

using Kind = cProjectItem::Kind;

bool functionSourceOf(const cProject& host, const QStandardItem* item, FunctionSource* source)
{
    // The cast of a null document is null too, so one check covers both a missing document and one
    // that holds no algorithm.
    auto* document = qobject_cast<cAlgDocument*>(host.document(cProjectModel::itemId(item)));
    if (!document)
        return false;
    *source = document->functionSource();
    return true;
}

// Items without a source are skipped, so the result can be shorter than the input but keeps its
// order.
QList<FunctionSource> functionSources(const cProject& host, const QList<cProjectItem*>& items)
{
    QList<FunctionSource> sources;
    for (const cProjectItem* item : items) {
        FunctionSource source;
        if (functionSourceOf(host, item, &source))
            sources << source;
    }
    return sources;
}

// The platform variables the device's tree shows, typed by the catalogue.
QList<GlobalVariable> platformVariablesOf(QStandardItem* device, const QString& deviceName)
{
    QList<GlobalVariable> variables;
    QStandardItem* section = devicePlatformVariables(device);
    if (!section)
        return variables;
    // Keyed by name for lookup; if the catalogue repeats a name, the later entry replaces the
    // earlier.
    QHash<QString, PlatformVariable> catalogued;
    for (const PlatformVariable& variable : platformVariables(deviceName))
        catalogued.insert(variable.varName, variable);
    const auto add = [&](const QStandardItem* item, const QString& group) {
        // A name the catalogue lacks yields a default-constructed entry, so the variable is still
        // listed, but without a catalogued type.
        const PlatformVariable variable = catalogued.value(item->text());
        variables << GlobalVariable{ item->text(), variable.varType, QString(), group, variable.address };
    };
    // A variable with members is a group of the catalogue.
    for (const cProjectItem* child : childItems(section)) {
        if (child->kind() != Kind::VARIABLE)
            continue;
        if (!child->hasChildren()) {
            add(child, QString());
            continue;
        }
        // Groups are flattened one level deep: the members are listed, each with the group's name,
        // and the group itself is not.
        for (const cProjectItem* member : childItems(child))
            if (member->kind() == Kind::VARIABLE)
                add(member, child->text());
    }
    return variables;
}

QList<GlobalVariable> userVariablesOf(QStandardItem* device)
{
    QList<GlobalVariable> variables;
    for (const cProjectItem* item : childItems(deviceUserVariables(device)))
        if (item->kind() == Kind::VARIABLE)
            variables << GlobalVariable{ item->text(), item->data(VariableTypeRole).toString(),
                                         item->data(VariableValueRole).toString(), QString() };
    return variables;
}

} // namespace

bool classSource(const cProject& host, QStandardItem* classItem, ClassSource* source)
{
    // Without its own document a class gives nothing, even when some of its methods have
    // documents.
    if (!functionSourceOf(host, classItem, &source->own))
        return false;
    source->methods = functionSources(host, host.model()->classMethodItems(classItem));
    return true;
}

DeviceSource deviceSource(const cProject& host, QStandardItem* deviceItem)
{
    DeviceSource device;
    if (!deviceItem)
        return device;
    // The item, not its name: a platform named twice is two devices.
    const QString deviceName = deviceItem->text();
    device.platformVariables = platformVariablesOf(deviceItem, deviceName);
    device.userVariables = userVariablesOf(deviceItem);
    // A class that fails here is left out whole, and the remaining ones are still gathered.
    for (cProjectItem* item : sectionItems(deviceItem, Kind::CLASSES)) {
        ClassSource source;
        if (classSource(host, item, &source))
            device.classes << source;
    }
    device.functions = functionSources(host, sectionItems(deviceItem, Kind::FUNCTIONS));
    device.programs = functionSources(host, sectionItems(deviceItem, Kind::PROGRAMS));
    const QHash<QString, QString> widths = platformToolchain(deviceName).cTypes;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        // The toolchain's type names are translated to the catalogue's spelling before filing.
        // Names with no declarable form come back empty and are skipped.
        const QString catalogueType = declarableCType(it.key());
        if (!catalogueType.isEmpty())
            device.cTypes.insert(catalogueType, it.value());
    }
    return device;
}

// Repeated names are kept, since each entry stands for one declaration. Methods are not listed,
// only the name of their class.
QStringList fileScopeNames(const DeviceSource& source)
{
    QStringList names;
    for (const GlobalVariable& variable : source.platformVariables + source.userVariables)
        names << variable.name;
    for (const ClassSource& classSource : source.classes)
        names << classSource.own.name;
    for (const FunctionSource& function : source.functions + source.programs)
        names << function.name;
    return names;
}
