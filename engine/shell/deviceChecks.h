#pragma once

#include "check/checkProblem.h"
#include "check/checkUnit.h"

#include <QList>

class cProject;

// The check unit of every device in tree order (or of the one device named), with the static
// problems of their diagrams.
QList<CheckUnit> deviceCheckUnits(const cProject& host, QList<CheckProblem>* staticProblems,
                                  const QString& onlyDevice = QString());
