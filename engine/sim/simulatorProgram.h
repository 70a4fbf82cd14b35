#pragma once

#include <QString>
#include <QStringList>

struct PlatformChip;

// A simulator program of ours found beside the running program, in the build tree
// ("<program dir>/../tools/<folder>/", "<program dir>/../<folder>/") or in PATH; empty when none.
// folder is the program's source folder under tools/ (e.g. "avrsim").
QString findSimulatorProgram(const QString& program, const QString& folder);
// What to tell the user when the chip's simulator is missing, with its Debian packages.
QString missingSimulatorMessage(const PlatformChip& chip);
