#pragma once

#include <QString>
#include <QStringList>

class cProject;

// What --simulate was asked, as given on the command line.
struct SimulateRequest
{
    QString device;
    QString time; // seconds of simulated time; empty for the default 10
    QString vcd;  // file to write; empty for none
    QString uartIn;
    QStringList pins; // NAME=LEVEL@SECONDS
    bool trace = false; // print each element as the chip comes to it
};

// "--simulate": builds the device (the only one, or the one named) as "Собрать" does, runs its
// firmware on the simulated chip for the time asked, and writes the UART's bytes to standard
// output as they come; problems and the end go to standard error. Exit code: 0 it ran for the
// time, 1 build errors, 2 a wrong --time or --pin, 3 no simulator or compiler, 4 the simulated chip
// crashed or stopped (or the simulator failed).
// With trace, the firmware is built for debugging and stepped element by element through gdb: each
// element is printed as "ITEM_ID N \"text\"" (N its number in the device's text) before it runs;
// the UART's bytes go to standard output too.
int simulateDevice(const cProject& project, const SimulateRequest& request, bool verbose);
