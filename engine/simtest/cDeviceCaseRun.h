#pragma once

#include "deviceCaseOutcome.h"

#include "check/checkProblem.h"
#include "check/checkSnapshot.h"
#include "check/checkUnit.h"
#include "documents/deviceTestCase.h"

#include <QList>
#include <QObject>
#include <QVector>

#include <memory>

// Runs a program's cases on its device's simulated chip: the firmware is built once, then each
// case runs on a simulator of its own, one after the other, through the chip's simulation
// interface (any chip that has one). Nothing here waits: the caller's event loop keeps running.
class cDeviceCaseRun : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        enum class Status {
            Finished,    // every case ran (each has its outcome)
            BuildFailed, // the firmware did not build: problems say why
            NoToolchain, // the device's compiler is not installed
            NoSimulator, // the chip has no simulator, or its program is not installed
            Stopped      // stop() before the end
        };
        Status status = Status::Finished;
        QString message; // Russian, for every status but Finished
        QList<CheckProblem> problems;
        QVector<DeviceCaseOutcome> cases;
    };

    explicit cDeviceCaseRun(QObject* parent = nullptr);
    ~cDeviceCaseRun() override;

    // The wall-clock time a case may take before it is stopped and fails (60 s by default).
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }
    // The device (its platform name) and what its firmware is built from.
    void start(const QString& device, const QList<CheckUnit>& units, const QVector<DeviceTestCase>& cases,
               const QList<CheckProblem>& earlier = {});
    void start(const QString& device, const QList<DeviceSnapshot>& devices, const QVector<DeviceTestCase>& cases);
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void caseFinished(int index, const DeviceCaseOutcome& outcome);
    void finished(const cDeviceCaseRun::Result& result);

private:
    struct Private;
    bool begin(const QString& device, const QVector<DeviceTestCase>& cases);
    void built(bool cancelled);
    void runCase();
    void caseEnded(int end, const QString& message);
    void end(Result::Status status, const QString& message = QString());

    std::unique_ptr<Private> d;
    int m_timeLimitMs = 60000;
    bool m_running = false;
};
