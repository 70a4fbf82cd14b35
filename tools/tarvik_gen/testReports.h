#pragma once

#include "run/caseOutcome.h"
#include "run/runCoverage.h"

#include "documents/testCase.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The cases of one item as they went, for the reports.
struct ItemTests
{
    QString id;
    QString name;
    QVector<TestCase> cases;
    QVector<CaseOutcome> outcomes; // one per case
    QString buildError;            // when the item did not build: every case fails with it
    double seconds = 0;
};

// JUnit XML, as CI services read it: a suite per item, a test case per case; a value that
// differs is a failure, a crash or the time limit an error.
QByteArray junitReport(const QString& projectName, const QVector<ItemTests>& items);

// Cobertura XML: each item a class whose file name is its ID, each element a line (its number
// in diagram order), each fork, loop or switch a line with branches.
QByteArray coberturaReport(const QString& projectName, const QString& projectFolder, const RunCoverage& coverage,
                           const QVector<ItemTests>& items);
