#pragma once

#include "checkProblem.h"

#include <QList>
#include <QString>

#include "codegen/unitText.h"

class cAlgDocument;
class cProject;

// Faults found in the diagrams alone, before any compiler: addresses naming no branch, empty
// conditions, branches that only ever jump to themselves, and names that clash once made C
// identifiers.
QList<CheckProblem> diagramProblems(const cAlgDocument& document);
// Every diagram of the device and the names of its file scope.
QList<CheckProblem> deviceStaticProblems(const cProject& project, const QString& device, const DeviceSource& source);
