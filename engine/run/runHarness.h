#pragma once

#include "runUnit.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The C around the device's text: a prelude with the instrumentation's macros before it, and
// after it the reporting functions and a main that limits itself, reads the inputs, calls the
// item and reports its outputs.
//
// Built with TV_TRACE=1 the child reports each element and the variables that changed, and
// pauses when told; with TV_LINES=1 it prints a line per element on its standard output; with
// neither the markers compile to nothing.
class RunHarness
{
public:
    QVector<RunVariable> variables; // the frame's first, then the globals
    int frameCount = 0;
    QStringList globalAddresses; // "(void*)&id" of each global, in order
    int elementCount = 0;
    QString functionIdentifier;
    QString classIdentifier; // of a method's class
    bool isFunction = true;
    QString platformDefinitions;

    static QString prelude();
    QString text() const;

    // Record tags of the trace channel.
    enum Tag : char { Event = 'E', Pause = 'P', Returned = 'R', Crash = 'C' };
};
