#pragma once

#include <QString>

class cProject;

// Small projects whose firmware shows one thing each on the simulated chip, built from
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

// The same on the LM3S6965 (Cortex-M), whose board's buttons are the inputs QEMU can drive.
// Toggles PB0 every 250 ms from the start and prints "PB0 N" each time.
void lm3sBlink(cProject& project);
// Prints "level N" each time PE0 (the board's "up" button, low while pressed) changes from 50 ms
// on (QEMU takes the buttons' idle level a moment after the start, later on a loaded machine),
// and "got C" for each byte received from 60 ms on.
void lm3sEcho(cProject& project);
// Executes an undefined instruction.
void lm3sCrash(cProject& project);
// Turns the SysTick off, prints "off" and runs on; with sleep, then waits for an interrupt that
// nothing will raise.
void lm3sNoTick(cProject& project, bool sleep);

// Builds the only device as "Собрать" does into folder; the ELF's path, or empty with the
// problems in *problems.
QString buildFirmware(const cProject& project, const QString& folder, QString* problems);

} // namespace simProjects
