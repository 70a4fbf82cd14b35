#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QStandardItem;
class cMethodGen;

namespace vpl {
class cAlgModel;
class cAlgItem;
}

// Diagram building for the generator tests, through the model's own operations and the
// roles the algorithm editor writes.

// The branch (or variable group) at the given position among the ENTRY's branches.
QStandardItem* branchAt(const vpl::cAlgModel& model, int position);
// The case at the given position among the switch's cases.
QStandardItem* caseAt(QStandardItem* switchItem, int position);

// Appends an element of the kind at the end of the column (below its lowest gap).
vpl::cAlgItem* appendElement(vpl::cAlgModel& model, QStandardItem* owner, int column, int kind);
// appendElement for an ACTION, with its statement set.
vpl::cAlgItem* appendAction(vpl::cAlgModel& model, QStandardItem* owner, int column,
                            const QString& name, const QString& code);

// What the algorithm editor writes when the expression editor commits.
void setExpression(QStandardItem* item, const QString& name, const QString& code);

// Variable panels: a group of a category appended at the right, and a variable in a group.
QStandardItem* appendGroup(vpl::cAlgModel& panel, int category);
vpl::cAlgItem* appendVariable(vpl::cAlgModel& panel, QStandardItem* group, const QString& name,
                              const QString& type, const QVariant& initialValue = QVariant());

// The address that ends a branch's column.
QStandardItem* branchEnd(QStandardItem* branch);

// The whole C function as the algorithm editor assembles it for a void function.
QString voidFunction(cMethodGen& generator, const vpl::cAlgModel& diagram, const vpl::cAlgModel& panel,
                     const QString& name);

// The system C compiler (cc, gcc or clang), or empty when there is none.
QString findCCompiler();
// Compiles the source (written to a file in `directory`) with -std=c99 -Wall and the extra
// arguments; false on failure, with the compiler's messages either way.
bool compileC(const QString& compiler, const QString& directory, const QString& source,
              const QStringList& arguments, QString* messages);
