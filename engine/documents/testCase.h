#pragma once

#include <QPair>
#include <QString>
#include <QVector>

class QDomDocument;
class QDomElement;

// A case kept with a function or method: the inputs by parameter and what the call must give
// back. Values are as the user types them for a run (RunUnit::argumentError judges them).
struct TestCase
{
    using Values = QVector<QPair<QString, QString>>; // shown name -> value

    QString name;
    Values inputs;
    Values outputs;            // expected output parameters; those not named are not compared
    bool checksResult = false; // the returned value is compared
    QString result;
    double tolerance = 0;      // for reals: |actual - expected| <= tolerance
    bool checksOutput = false; // the standard output is compared, byte for byte
    QString output;

    bool operator==(const TestCase& other) const;
    bool operator!=(const TestCase& other) const { return !(*this == other); }

    // Bounds on reading; what lies beyond them is not read.
    static constexpr int maxCases = 10000;
    static constexpr int maxValues = 256;     // per list of a case
    static constexpr int maxText = 4096;      // a name or a value
    static constexpr int maxOutput = 1 << 20; // expected standard output

    // A "tests" element appended to the item's element, only when there are cases.
    static void writeList(QDomDocument& doc, QDomElement& item, const QVector<TestCase>& cases);
    // The cases of the item's element; none when it has no "tests" element.
    static QVector<TestCase> readList(const QDomElement& item);
};
