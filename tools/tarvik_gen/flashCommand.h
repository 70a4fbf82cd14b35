#pragma once

#include <QString>

class cProject;

// --flash: builds the device as --build does, then writes its image to the board with the
// catalogue's flasher; 0 written, 1 build errors or a failure said on standard error, 3 a missing
// compiler or flasher.
int flashDevice(const cProject& project, const QString& device, const QString& port, const QString& buildFolder,
                bool verbose);
