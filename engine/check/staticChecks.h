#pragma once

#include "checkProblem.h"

#include <QList>
#include <QString>

#include "codegen/unitText.h"
#include "elementPlace.h"

class cAlgDocument;
class cProject;

// Faults found in the diagrams alone, before any compiler: addresses naming no branch, empty
// conditions, branches that only ever jump to themselves, and names that clash once made C
// identifiers.
QList<CheckProblem> diagramProblems(const cAlgDocument& document);
QList<CheckProblem> diagramProblems(const DiagramOwner& owner);
// Every diagram of the device and the names of its file scope.
QList<CheckProblem> deviceStaticProblems(const cProject& project, const QString& device, const DeviceSource& source);
// The same with the owners given: the diagrams of the source need not be the project's own models.
QList<CheckProblem> deviceStaticProblems(const DiagramOwners& owners, const QString& device, const DeviceSource& source);
