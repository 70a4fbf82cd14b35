#pragma once

#include "codegen/unitText.h"

class cProject;
class QStandardItem;

// What the generator needs of a device, gathered from the project tree, the platform catalogue
// and the documents: items without a document give no code, as ever.
DeviceSource deviceSource(const cProject& host, QStandardItem* device);

// A class with the methods that have documents; false when the class itself has none.
bool classSource(const cProject& host, QStandardItem* classItem, ClassSource* source);

// The names the device text settles at file scope, in its order: variables, classes, functions,
// programs. IdentifierScope gives each its identifier from this list.
QStringList fileScopeNames(const DeviceSource& source);

