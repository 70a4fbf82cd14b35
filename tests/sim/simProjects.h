#pragma once

#include <QString>

class cProject;

// Small AVR projects whose firmware shows one thing each on the simulated chip, built from
// diagrams through the project's own operations.
namespace simProjects {

// Prints "level N" each time PB0 (an input) changes, and "got C" for each byte received.
void echo(cProject& project);
// Prints "a:i b:2i" every 20 ms, i counting: numbers for a plotter.
void counter(cProject& project);
// "Пауза 1" and "Пауза 2", each waiting 5 ms on the tick: the chip's time is split between them.
void twoWaits(cProject& project);
// Jumps past the end of the flash.
void crash(cProject& project);
// An action the compiler refuses.
void broken(cProject& project);

// Builds the only device as "Собрать" does into folder; the ELF's path, or empty with the
// problems in *problems.
QString buildFirmware(const cProject& project, const QString& folder, QString* problems);

} // namespace simProjects
