/*
 * Collects from the project tree, the platform catalogue and the registered editors what code
 * generation needs for a device. deviceSource() joins the variables, classes, functions and
 * programs; classSource() does the same for one class and its methods. Code comes from the
 * editors, found by item id, whereas variables are read straight from the tree items and their
 * data roles.
 */
#include "deviceSources.h"

#include "cAlgEditor.h"
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "platformCatalogue.h"
#include "projectHost.h"
#include "projectTree.h"

namespace {

// Leaves the source untouched and returns false when no cAlgEditor is registered under the item's
// id; the callers then drop the item.
bool functionSourceOf(const ProjectHost& host, const QStandardItem* item, FunctionSource* source)
{
    auto* editor = qobject_cast<cAlgEditor*>(host.registeredEditor(cProjectModel::itemId(item)));
    if (!editor)
        return false;
    *source = editor->functionSource();
    return true;
}

QList<FunctionSource> functionSources(const ProjectHost& host, const QList<cProjectItem*>& items)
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
    QStandardItem* section = childOfKind(childOfKind(device, GLOBAL_VARS), GLOBAL_VARS_PLATFORM);
    if (!section)
        return variables;
    // The tree holds the names and the catalogue the types, so they are joined by name; a name the
    // catalogue does not list gets an empty type.
    QHash<QString, QString> types;
    for (const PlatformVariable& variable : platformVariables(deviceName))
        types.insert(variable.varName, variable.varType);
    const auto add = [&](const QStandardItem* item, const QString& group) {
        variables << GlobalVariable{ item->text(), types.value(item->text()), QString(), group };
    };
    for (int r = 0; r < section->rowCount(); ++r) {
        const QStandardItem* child = section->child(r, 0);
        if (!child || child->type() != VARIABLE)
            continue;
        // A row without children is a variable of its own. A row with children is a group: with
        // members A and B under G, A and B are added with the group G, and G itself is not added.
        if (!child->hasChildren()) {
            add(child, QString());
            continue;
        }
        for (int g = 0; g < child->rowCount(); ++g)
            if (const QStandardItem* member = child->child(g, 0); member && member->type() == VARIABLE)
                add(member, child->text());
    }
    return variables;
}

QList<GlobalVariable> userVariablesOf(QStandardItem* device)
{
    QList<GlobalVariable> variables;
    QStandardItem* section = deviceUserVariables(device);
    // The section is tested in the loop condition, so a device without user variables gives an
    // empty list.
    for (int r = 0; section && r < section->rowCount(); ++r) {
        const QStandardItem* item = section->child(r, 0);
        if (item && item->type() == VARIABLE)
            variables << GlobalVariable{ item->text(), item->data(VariableTypeRole).toString(),
                                         item->data(VariableValueRole).toString(), QString() };
    }
    return variables;
}

} // namespace

bool classSource(const ProjectHost& host, QStandardItem* classItem, ClassSource* source)
{
    // The class's own code decides: without it the methods are not gathered and the caller gets
    // false.
    if (!functionSourceOf(host, classItem, &source->own))
        return false;
    source->methods = functionSources(host, host.hostModel()->classMethodItems(classItem));
    return true;
}

DeviceSource deviceSource(const ProjectHost& host, const QString& deviceName)
{
    const cProjectModel* model = host.hostModel();
    DeviceSource device;
    QStandardItem* deviceItem = model->deviceItem(deviceName);
    device.platformVariables = platformVariablesOf(deviceItem, deviceName);
    device.userVariables = userVariablesOf(deviceItem);
    for (cProjectItem* item : model->classItems(deviceName)) {
        ClassSource source;
        // A class without an editor is left out together with its methods, even if those have
        // editors.
        if (classSource(host, item, &source))
            device.classes << source;
    }
    device.functions = functionSources(host, model->functionItems(deviceName));
    device.programs = functionSources(host, model->programItems(deviceName));
    return device;
}
