#pragma once

#include "check/checkProblem.h"
#include "check/checkUnit.h"

#include <QList>
#include <QString>

class cAlgDocument;
class cProject;
class QStandardItem;

// A project of devices for the check tests, built through the project's own operations.
namespace checkFixture {

// A project with one device per platform name.
void setUp(cProject& project, const QStringList& platforms);
// A new function (or program) in the device's section, named; its first branch goes on to the
// second, so that a fresh diagram has no endless branch.
cAlgDocument* addFunction(cProject& project, int device, const QString& name, int kind = 0);

// Runs the static checks and every device's compiler and waits for the end.
QList<CheckProblem> checkAll(const cProject& project, QList<QStringList>* commands = nullptr);
// The path of a diagram element, as problems name it.
QVector<QPair<int, int>> pathOf(const QStandardItem* item);
bool hasErrors(const QList<CheckProblem>& problems);
// The problems as text, for failure messages.
QString describe(const QList<CheckProblem>& problems);

} // namespace checkFixture
