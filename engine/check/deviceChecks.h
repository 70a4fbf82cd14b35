#pragma once

#include "checkProblem.h"
#include "checkSnapshot.h"
#include "checkUnit.h"

#include <QList>

class cProject;

// The check unit of every device in tree order (or of the one device named), with the static
// problems of their diagrams.
QList<CheckUnit> deviceCheckUnits(const cProject& host, QList<CheckProblem>* staticProblems,
                                  const QString& onlyDevice = QString());
// What the same units are built from, taken after committing what is being typed: cheap enough
// for the GUI thread, and the units are then built elsewhere.
QList<DeviceSnapshot> deviceCheckSnapshots(cProject& host, const QString& onlyDevice = QString());
