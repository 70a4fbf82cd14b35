#include "projectListing.h"

#include "cProjectItem.h"
#include "cProjectModel.h"

QString escapedForTerminal(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

namespace {

void listItem(QString& out, const QStandardItem* item, int depth)
{
    out += QString(depth * 2, QLatin1Char(' ')) + escapedForTerminal(cProjectModel::itemId(item)) + QLatin1Char('\t')
           + escapedForTerminal(item->text()) + QLatin1Char('\n');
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
