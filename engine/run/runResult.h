#pragma once

#include "check/checkProblem.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// How a run ended.
struct RunResult
{
    enum class Status { Finished, BuildFailed, BadArguments, TimedOut, Crashed, Stopped, FailedToStart };

    Status status = Status::Finished;
    QString message;    // Russian, for the user
    QString signalName; // "SIGSEGV", "SIGFPE", ... when Crashed
    int element = 0;    // number of the element executing at a crash / stop, 0 when none
    QList<QPair<QString, QString>> outputs; // shown name -> value, for a function that returned
    QString returnValue;                    // what a function that returned a value gave, else empty
    QList<CheckProblem> problems;           // when BuildFailed
    int exitCode = 0;
    bool returned = false; // the item ran to its end (rather than the program calling exit)
};

Q_DECLARE_METATYPE(RunResult)
