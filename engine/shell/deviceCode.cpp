/*
 * Produces the C text of a device or of a single project item from the open project.
 */
#include "deviceCode.h"

#include "cEditor.h"
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "deviceSources.h"
#include "projectHost.h"

QString deviceCodeText(const ProjectHost& host, const QString& deviceName)
{
    return deviceUnitText(deviceSource(host, deviceName));
}

// On false, *text is untouched: the item is of another type or has no registered editor. A class
// whose source cannot be collected falls back to the editor's own text.
bool itemCodeText(const ProjectHost& host, const QStandardItem* item, QString* text)
{
    if (!item || (item->type() != FUNCTION && item->type() != PROGRAM && item->type() != CLASS))
        return false;
    cEditor* editor = host.registeredEditor(cProjectModel::itemId(item));
    if (!editor)
        return false;
    ClassSource source;
    if (item->type() == CLASS && classSource(host, const_cast<QStandardItem*>(item), &source))
        *text = classUnitText(source);
    else
        *text = editor->generate();
    return true;
}
