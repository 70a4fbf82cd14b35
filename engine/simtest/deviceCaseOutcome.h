#pragma once

#include "documents/deviceTestCase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class cSignalStore;

// How a program's case went on the simulated chip: what the chip sent and the levels its pins
// had at the times the case names, and what of it differs from the case.
struct DeviceCaseOutcome
{
    enum class Verdict { Passed, Failed, Crashed, TimedOut };

    bool ran = false; // false while the case has not been run
    Verdict verdict = Verdict::Failed;
    QString message;        // Russian, why it did not pass; empty when it passed
    QStringList mismatches; // one per expectation not met
    QByteArray uart;        // what the chip sent, at most maxUart bytes
    QVector<int> pinLevels; // per expected pin level, what the pin had (0 or 1)

    static constexpr int maxUart = 1 << 20;

    bool passed() const { return ran && verdict == Verdict::Passed; }

    // Compares a run that went for the case's time with the case. A pin's level at a time is its
    // last change at or before it; a pin that never changed is at its reset level, 0.
    void judge(const DeviceTestCase& testCase, const QByteArray& sent, const cSignalStore& pins);
    // A run that ended otherwise; the chip's output is kept for the report.
    void fail(Verdict how, const QString& why, const QByteArray& sent);

    // The lines of what the chip sent, without line endings ("\r\n" or "\n").
    static QStringList uartLines(const QByteArray& sent);
    // "2.5 с"
    static QString secondsText(double seconds);
};
