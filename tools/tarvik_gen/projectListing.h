#ifndef PROJECTLISTING_H
#define PROJECTLISTING_H

#include <QString>

class cProjectModel;

// Devices, functions, classes with their methods, and programs, one per line: ID, a tab, the name;
// items are indented under their device (or the library) by two spaces per level.
QString projectListing(const cProjectModel& model);

#endif
