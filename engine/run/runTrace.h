#pragma once

#include "runUnit.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <deque>
#include <vector>

// What the instrumented child reported, read from its binary records: the steps with the values
// that changed at each (a full picture every so many steps, so any step replays quickly), the
// outputs of a function that returned and the fault that ended it.
class RunTrace
{
public:
    enum class Record { None, Pause, Broken };

    void reset(const QVector<RunVariable>& variables, int recordLimit);

    // Reads the complete records at the front of bytes and removes them. Stops right after a
    // pause, so that its caller can tell of it before anything later is read.
    Record take(QByteArray& bytes);

    int stepCount() const { return int(m_steps.size()); }
    int eventCount() const { return m_eventCount; } // reported, kept or not
    int elementAt(int step) const;
    int lastElement() const { return m_lastElement; }
    QVector<QString> valuesAt(int step) const;
    QVector<bool> changedAt(int step) const;

    bool returned() const { return m_returned; }
    QList<QPair<QString, QString>> outputs() const { return m_outputs; }
    QString returnValue() const { return m_returnValue; }
    bool crashed() const { return m_crashed; }
    int crashSignal() const { return m_crashSignal; }
    int crashCode() const { return m_crashCode; }
    int crashElement() const { return m_crashElement; }
    quint64 crashPc() const { return m_crashPc; }
    QVector<quint64> crashStack() const { return m_crashStack; } // words on top of the stack

private:
    struct Step
    {
        int element;
        int chunk;  // of m_changes
        int offset; // of its changes there: a count, then (index, value) pairs
    };
    int takeEvents(const char* data, int size);
    int takePause(const char* data, int size);
    int takeReturn(const char* data, int size);
    int takeCrash(const char* data, int size);
    void addStep(int element, const char* changes, int length);
    void addStepOfEveryValue(int element);
    QVector<QByteArray> rawValuesAt(int step) const;
    const char* changesOf(const Step& step) const;
    // Calls `visit(index, value)` for each variable the step changed, in the order recorded.
    template <typename Visit>
    void forEachChange(int step, Visit visit) const;

    QVector<RunVariable> m_variables;
    QVector<int> m_sizes;
    int m_recordLimit = 0;
    // In pieces that never move once written: a long trace grows without copying what it holds.
    std::deque<Step> m_steps;
    std::vector<QByteArray> m_changes;
    QVector<QVector<QByteArray>> m_checkpoints; // values before step k * checkpointEvery
    QVector<QByteArray> m_current;              // as of the last event
    int m_eventCount = 0;
    int m_lastElement = 0;
    bool m_returned = false;
    QList<QPair<QString, QString>> m_outputs;
    QString m_returnValue;
    bool m_crashed = false;
    int m_crashSignal = 0;
    int m_crashCode = 0;
    int m_crashElement = 0;
    quint64 m_crashPc = 0;
    QVector<quint64> m_crashStack;
};
