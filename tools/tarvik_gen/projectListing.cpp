#include "projectListing.h"

#include "cProjectItem.h"
#include "cProjectModel.h"

namespace {

void listItem(QString& out, const QStandardItem* item, int depth)
{
    out += QString(depth * 2, QLatin1Char(' ')) + cProjectModel::itemId(item) + QLatin1Char('\t') + item->text()
           + QLatin1Char('\n');
}

void listSections(QString& out, const cProjectModel& model, const QString& deviceName, int depth)
{
    for (const cProjectItem* item : model.functionItems(deviceName))
        listItem(out, item, depth);
    for (cProjectItem* item : model.classItems(deviceName)) {
        listItem(out, item, depth);
        for (const cProjectItem* method : model.classMethodItems(item))
            listItem(out, method, depth + 1);
    }
    for (const cProjectItem* item : model.programItems(deviceName))
        listItem(out, item, depth);
}

} // namespace

QString projectListing(const cProjectModel& model)
{
    QString out;
    const cProjectItem* root = model.root();
    if (!root)
        return out;
    listItem(out, root, 0);
    if (model.currentProjectType() == 2) {
        listSections(out, model, QString(), 1);
        return out;
    }
    for (int row = 0; row < root->rowCount(); ++row) {
        const QStandardItem* device = root->child(row, 0);
        if (!device || device->type() != DEVICE)
            continue;
        listItem(out, device, 1);
        listSections(out, model, device->text(), 2);
    }
    return out;
}
