#ifndef DEVICESOURCES_H
#define DEVICESOURCES_H

#include "codegen/unitText.h"

class ProjectHost;
class QStandardItem;

// What the generator needs of a device, gathered from the project tree, the platform catalogue
// and the editors: items without an editor give no code, as ever.
DeviceSource deviceSource(const ProjectHost& host, const QString& deviceName);

// A class with the methods that have editors; false when the class itself has none.
bool classSource(const ProjectHost& host, QStandardItem* classItem, ClassSource* source);

#endif
