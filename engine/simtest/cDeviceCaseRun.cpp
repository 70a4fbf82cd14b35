/*
 * Builds the firmware once and then runs the cases one by one, driven by signals and zero timers.
 * start goes through begin to the build, whose finished signal leads to built and on to runCase; a
 * case ends in caseEnded, which queues the next runCase, until end reports the result. In Private,
 * the build, the firmware's folder and the result serve the whole run, while the simulation, store
 * and recorder serve one case. stopAsked and timedOut tell caseEnded why a simulation stopped.
 */
#include "cDeviceCaseRun.h"

#include "check/cProjectCheck.h"
#include "project/platformCatalogue.h"
#include "sim/cDeviceSimulation.h"
#include "sim/cSignalRecorder.h"
#include "sim/cSignalStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

struct cDeviceCaseRun::Private
{
    QString device;
    PlatformChip chip;
    QVector<DeviceTestCase> cases;
    Result result;
    cProjectCheck* build = nullptr; // Owned (child).
    std::unique_ptr<QTemporaryDir> folder;
    QString firmware;
    int current = -1;
    // The case running now.
    std::unique_ptr<cDeviceSimulation> simulation;
    std::unique_ptr<cSignalStore> store;
    std::unique_ptr<cSignalRecorder> recorder;
    QByteArray uart;
    QVector<DeviceTestCase::UartText> laterUart; // by time, sent once the chip is heard past it
    QTimer* limit = nullptr; // Owned (child).
    bool timedOut = false;
    bool stopAsked = false;
};

cDeviceCaseRun::cDeviceCaseRun(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->limit = new QTimer(this);
    d->limit->setSingleShot(true);
    connect(d->limit, &QTimer::timeout, this, [this] {
        // Set before stop(), so that caseEnded reads the end as a time-out and not as a simulator
        // that stopped by itself.
        d->timedOut = true;
        if (d->simulation)
            d->simulation->stop();
    });
}

cDeviceCaseRun::~cDeviceCaseRun()
{
    if (d->simulation) {
        // Cut off first, so that an end signalled by stop() can't reach caseEnded while this
        // object is being destroyed.
        d->simulation->disconnect(this);
        d->simulation->stop();
    }
}

// The simulator is asked for before the build, so that a missing one is said at once.
bool cDeviceCaseRun::begin(const QString& device, const QVector<DeviceTestCase>& cases)
{
    if (m_running)
        return false;
    d->device = device;
    d->cases = cases;
    d->result = Result();
    // One outcome per case from the beginning: cases that are never reached stay in the result
    // with ran false.
    d->result.cases.resize(cases.size());
    d->current = -1;
    d->stopAsked = false;
    d->chip = platformToolchain(device).chip;
    m_running = true;
    QString error;
    // Said from the event loop, as every other end is, never from inside start().
    const auto refuse = [this](Result::Status status, const QString& why) {
        // m_running stays true until the queued end() runs, so a second start can't slip in
        // between.
        QTimer::singleShot(0, this, [this, status, why] { end(status, why); });
        return false;
    };
    if (!cDeviceSimulation::create(d->chip, &error))
        return refuse(Result::Status::NoSimulator, error);
    d->folder = std::make_unique<QTemporaryDir>();
    if (!d->folder->isValid())
        return refuse(Result::Status::BuildFailed, tr("Не удалось создать временную папку для сборки прошивки"));
    delete d->build;
    d->build = new cProjectCheck(this);
    connect(d->build, &cProjectCheck::finished, this, &cDeviceCaseRun::built);
    return true;
}

void cDeviceCaseRun::start(const QString& device, const QList<CheckUnit>& units, const QVector<DeviceTestCase>& cases,
                           const QList<CheckProblem>& earlier)
{
    if (begin(device, cases))
        d->build->startBuild(units, d->folder->path(), earlier);
}

void cDeviceCaseRun::start(const QString& device, const QList<DeviceSnapshot>& devices, const QVector<DeviceTestCase>& cases)
{
    if (begin(device, cases))
        d->build->startBuild(devices, d->folder->path());
}

void cDeviceCaseRun::stop()
{
    if (!m_running)
        return;
    // The flag covers the moments when there is neither a build nor a simulation to stop, such as
    // between two cases: built and runCase look at it before going on.
    d->stopAsked = true;
    if (d->build && d->build->isRunning())
        d->build->cancel();
    else if (d->simulation)
        d->simulation->stop();
}

void cDeviceCaseRun::built(bool cancelled)
{
    if (!m_running)
        return;
    d->result.problems = d->build->problems();
    if (cancelled || d->stopAsked) {
        end(Result::Status::Stopped, tr("Тесты остановлены"));
        return;
    }
    bool errors = false;
    bool missing = false;
    for (const CheckProblem& problem : d->result.problems) {
        errors = errors || problem.severity == CheckProblem::Error;
        missing = missing || problem.toolchainMissing;
    }
    for (const FirmwareImage& image : d->build->images())
        if (image.device == d->device && !image.files.isEmpty())
            d->firmware = QDir(image.folder).filePath(image.files.first());
    // A missing toolchain takes the status even when there are errors too; warnings alone don't
    // fail the build.
    if (missing || errors || d->firmware.isEmpty()) {
        QString first;
        for (const CheckProblem& problem : d->result.problems)
            if (problem.severity == CheckProblem::Error) {
                first = problem.message;
                break;
            }
        end(missing ? Result::Status::NoToolchain : Result::Status::BuildFailed,
            first.isEmpty() ? tr("Прошивка «%1» не собрана").arg(d->device) : first);
        return;
    }
    runCase();
}

void cDeviceCaseRun::runCase()
{
    // Asked before the count, so a stop during the last case still ends the run as Stopped.
    if (d->stopAsked) {
        end(Result::Status::Stopped, tr("Тесты остановлены"));
        return;
    }
    // With no cases, current goes from -1 to 0, which is already past the end: the run finishes
    // right after the build.
    if (++d->current >= d->cases.size()) {
        end(Result::Status::Finished);
        return;
    }
    const DeviceTestCase& c = d->cases.at(d->current);
    QString error;
    d->simulation = cDeviceSimulation::create(d->chip, &error);
    if (!d->simulation) {
        end(Result::Status::NoSimulator, error);
        return;
    }
    d->store = std::make_unique<cSignalStore>();
    // The recorder gets plain pointers to the other two, so caseEnded resets it before them.
    d->recorder = std::make_unique<cSignalRecorder>(d->simulation.get(), d->store.get());
    d->uart.clear();
    d->timedOut = false;
    SimulationOptions options;
    options.seconds = c.seconds;
    options.speed = SimulationOptions::Speed::Fastest;
    for (const DeviceTestCase::PinLevel& pin : c.pinInputs)
        options.pins << ScheduledPin{pin.pin, pin.level, pin.seconds};
    d->recorder->schedule(options.pins);
    d->laterUart.clear();
    for (const DeviceTestCase::UartText& text : c.uartInputs) {
        // Text due at 0 or before goes into the options and is there from the start; the rest
        // waits for heard below.
        if (text.seconds <= 0)
            options.uartIn += text.text.toUtf8();
        else
            d->laterUart << text;
    }
    // heard looks only at the front of the list, so the times must rise; the stable sort keeps
    // texts of equal time in the case's order.
    std::stable_sort(d->laterUart.begin(), d->laterUart.end(),
                     [](const DeviceTestCase::UartText& a, const DeviceTestCase::UartText& b) { return a.seconds < b.seconds; });

    cDeviceSimulation* simulation = d->simulation.get();
    // Through the interface a later text can only go in once the chip has been heard at or past
    // its time: it never arrives early, and in a run as fast as it goes it may come a little late.
    const auto heard = [this, simulation](qint64 ns) {
        // A text for 0.5 s waits for the first event at 500000000 ns or later. takeFirst removes
        // it before sendUart runs, so an event raised by the sending can't send it twice.
        while (!d->laterUart.isEmpty() && qint64(d->laterUart.first().seconds * 1e9) <= ns)
            simulation->sendUart(d->laterUart.takeFirst().text.toUtf8());
    };
    connect(simulation, &cDeviceSimulation::uartReceived, this, [this, heard](qint64 ns, const QByteArray& bytes) {
        if (d->uart.size() < DeviceCaseOutcome::maxUart)
            d->uart += bytes.left(DeviceCaseOutcome::maxUart - d->uart.size());
        heard(ns);
    });
    connect(simulation, &cDeviceSimulation::pinChanged, this, [heard](qint64 ns) { heard(ns); });
    connect(simulation, &cDeviceSimulation::directionChanged, this, [heard](qint64 ns) { heard(ns); });
    connect(simulation, &cDeviceSimulation::finished, this,
            [this](cDeviceSimulation::End how, qint64, const QString& message) { caseEnded(int(how), message); });
    d->limit->start(m_timeLimitMs);
    if (!simulation->start(d->firmware, options))
        caseEnded(int(cDeviceSimulation::End::Failed), simulation->errorString());
}

void cDeviceCaseRun::caseEnded(int how, const QString& message)
{
    d->limit->stop();
    const DeviceTestCase& c = d->cases.at(d->current);
    DeviceCaseOutcome& outcome = d->result.cases[d->current];
    const auto end = cDeviceSimulation::End(how);
    // timedOut is asked first because the timer also works through stop(). A Stopped end that
    // nobody asked for counts as a crash; one that stop() asked for clears the outcome, so ran is
    // false and caseFinished isn't sent.
    if (d->timedOut)
        outcome.fail(DeviceCaseOutcome::Verdict::TimedOut,
                     tr("не уложился в %1 с: симулятор остановлен").arg(m_timeLimitMs / 1000.0), d->uart);
    else if (end == cDeviceSimulation::End::Crashed || end == cDeviceSimulation::End::Failed)
        outcome.fail(DeviceCaseOutcome::Verdict::Crashed, message, d->uart);
    else if (end == cDeviceSimulation::End::Stopped && !d->stopAsked)
        outcome.fail(DeviceCaseOutcome::Verdict::Crashed,
                     message.isEmpty() ? tr("симулятор остановился раньше времени") : message, d->uart);
    else if (end == cDeviceSimulation::End::Stopped)
        outcome = DeviceCaseOutcome();
    else
        outcome.judge(c, d->uart, *d->store); // its time, or asleep: the pins hold their levels
    if (outcome.ran)
        emit caseFinished(d->current, outcome);
    // The simulation that sent this is let go once its signal has returned.
    d->recorder.reset();
    if (d->simulation) {
        // Disconnected so that a late signal can't be taken for one of the next case.
        d->simulation->disconnect(this);
        d->simulation.release()->deleteLater();
    }
    d->store.reset();
    // Queued, so that the next case starts from the event loop and not inside this simulation's
    // signal.
    QTimer::singleShot(0, this, &cDeviceCaseRun::runCase);
}

void cDeviceCaseRun::end(Result::Status status, const QString& message)
{
    // Cleared before finished is emitted, so its receivers see isRunning() false. The temporary
    // folder with the firmware is gone by then too.
    m_running = false;
    d->result.status = status;
    d->result.message = message;
    d->folder.reset();
    emit finished(d->result);
}
