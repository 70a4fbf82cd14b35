/*
 * Turns a device, or one function, program or class, into C text by gathering its sources from the
 * tree and documents and handing them to the text generator.
 */
#include "deviceCode.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "deviceSources.h"
#include "cItemDocument.h"
#include "cProject.h"
#include "project/projectTree.h"

QString deviceCodeText(const cProject& host, const QString& deviceName)
{
    return deviceCodeText(host, host.model()->deviceItem(deviceName));
}

QString deviceCodeText(const cProject& host, QStandardItem* device)
{
    return deviceUnitText(deviceSource(host, device));
}

bool itemCodeText(const cProject& host, const QStandardItem* item, QString* text)
{
    using Kind = cProjectItem::Kind;
    const Kind kind = cProjectItem::kindOf(item);
    if (kind != Kind::FUNCTION && kind != Kind::PROGRAM && kind != Kind::CLASS)
        return false;
    // Only looks the document up; asking for code does not create one.
    cItemDocument* document = host.document(cProjectModel::itemId(item));
    if (!document)
        return false;
    ClassSource source;
    // A class is written with its methods, so it takes the route through classSource() and not its
    // document's own generate().
    if (kind == Kind::CLASS && classSource(host, const_cast<QStandardItem*>(item), &source))
        *text = classUnitText(source);
    else
        *text = document->generate();
    return true;
}
