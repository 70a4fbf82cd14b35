#pragma once

#include "caseOutcome.h"
#include "runCoverage.h"
#include "runUnit.h"

#include "check/checkProblem.h"
#include "documents/testCase.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QVector>

#include <memory>

class QTemporaryDir;
class QTimer;

// Runs every test case of one item: one build with the host cc, one child that calls the item
// once per case (TV_CASES), each case under its own time limit. A case that crashes or runs out
// of time fails alone: a new child goes on with the next one. Driven by the event loop.
class cCaseRun : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        enum class Status { Finished, BuildFailed, NoCompiler, FailedToStart, Stopped };
        Status status = Status::Finished;
        QString message; // Russian, when not Finished
        QList<CheckProblem> problems; // when BuildFailed
        QVector<CaseOutcome> cases;   // one per case, in order
        RunCoverage coverage;         // with coverage on
        int failed() const;
    };

    explicit cCaseRun(QObject* parent = nullptr);
    ~cCaseRun() override;

    void setTimeLimitMs(int milliseconds) { m_timeLimitMs = milliseconds; } // per case, default 5000
    void setCoverage(bool on) { m_coverage = on; }
    void start(const RunUnit& unit, const QVector<TestCase>& cases);
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void caseFinished(int index, const CaseOutcome& outcome);
    void finished(const cCaseRun::Result& result);

private:
    bool writeSources(const QByteArray& casesText);
    void startCompiler();
    void compileFinished(int exitCode, QProcess::ExitStatus status);
    void launch();
    void poll();
    bool parse();
    int takeRecord(const char* data, int left);
    void takeMark(bool begins, int line, qint64 offset);
    int takeReturn(const char* data, int left);
    int takeCoverage(const char* data, int left);
    void childFinished(int exitCode, QProcess::ExitStatus status);
    void endCase(CaseOutcome outcome, const QString& fault);
    void finishWith(Result::Status status, const QString& message);
    QString stoppedAt(int element) const;
    QByteArray outputBetween(qint64 from, qint64 to) const;

    RunUnit m_unit;
    QVector<TestCase> m_cases;
    QVector<int> m_runnable; // case index of each line of the cases file
    int m_timeLimitMs = 5000;
    bool m_coverage = false;
    bool m_running = false;
    Result m_result;

    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess* m_compiler = nullptr;
    QProcess* m_child = nullptr;
    QTimer* m_poll = nullptr;
    int m_launches = 0;
    int m_next = 0;       // first line of the cases file the next child starts with
    int m_current = -1;   // line of the case running, -1 between cases
    bool m_started = false; // the child began a case
    qint64 m_caseOutputAt = 0;
    qint64 m_traceRead = 0;
    QByteArray m_pending;
    CaseOutcome m_outcome; // of the case running
    QString m_fault;       // what ended the child during it, from its trace
    QElapsedTimer m_caseClock;
};

Q_DECLARE_METATYPE(CaseOutcome)
