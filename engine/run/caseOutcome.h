#pragma once

#include "runUnit.h"

#include "documents/testCase.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// How one test case went: what the call gave back, and what of it differs from the case.
struct CaseOutcome
{
    enum class Verdict { Passed, Failed, Crashed, TimedOut };

    Verdict verdict = Verdict::Failed;
    QString message;        // Russian, why it did not pass; empty when it passed
    QStringList mismatches; // one per value that differs: "r: ожидалось 5, получено 6"
    bool returned = false;  // the call came back (rather than a fault, the limit or exit)
    QList<QPair<QString, QString>> outputs; // shown name -> value, when it returned
    QString returnValue;                    // when it returned with a value
    QString output;                         // what it wrote on standard output
    int element = 0; // number of the element executing at a fault or the time limit

    bool passed() const { return verdict == Verdict::Passed; }

    // Compares what came back with the case; sets verdict, message and mismatches.
    void judge(const RunUnit& unit, const TestCase& testCase);
    // The case's inputs as the child reads them, in the unit's order; else the reasons it cannot run.
    static QStringList arguments(const RunUnit& unit, const TestCase& testCase, QStringList* errors);
    // Whether a value the run gave is the expected one (reals within the tolerance).
    static bool sameValue(const RunVariable& variable, const QString& expected, const QString& actual, double tolerance);
};
