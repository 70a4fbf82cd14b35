#pragma once

#include "runUnit.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The C around the device's text. In "unit.c": a prelude with the instrumentation's macros
// before the text, and after it the tables of the variables the trace reports and the call of
// the item. In "harness.c", a file of its own so that no name the user chose can clash with the
// headers it needs: the reporting, the pauses, the fault handler and main.
//
// Built with TV_TRACE=1 the child reports each element and the variables that changed, and
// pauses when told; with TV_LINES=1 it prints a line per element on its standard output; with
// neither the markers compile to nothing. TV_CASES=1 runs every case of a list, one after the
// other in the same child, each with its own time limit; TV_COVER=1 also counts, for coverage,
// how often each element ran and which way each decision went.
class RunHarness
{
public:
    QVector<RunVariable> variables; // the frame's first, then the globals
    int frameCount = 0;
    QStringList globalAddresses; // "(void*)&id" of each global, in order
    int elementCount = 0;
    QVector<QVector<int>> ways; // of each element (index = number - 1), see RunElement::ways
    QString functionIdentifier;
    QString classIdentifier; // of a method's class
    QString resultType;      // C type of what a function returns, empty for none
    QString platformDefinitions;

    static QString prelude();
    // What follows the device's text in unit.c.
    QString unitTail() const;
    // The whole of harness.c, the same for every unit: engine/run/harness.c, built in as a resource.
    static QString runtime();

private:
    QString variableTables() const;
    QString wayTables() const;
    QString callFunction() const;
    QString callVariables(QStringList* callArguments, QStringList* outputAddresses) const;
    QString callAndReport(const QStringList& callArguments, QStringList outputAddresses) const;
};
