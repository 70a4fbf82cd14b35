#pragma once

#include "checkProblem.h"
#include "checkUnit.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>

class QTemporaryDir;
class QTimer;

// Runs each unit's compiler in turn, in the background, in a temporary folder of its own: the
// program and an argument list from the catalogue, never a shell, and nothing of the project in
// the command line (the unit is always "unit.c"). The event loop keeps running meanwhile.
class cProjectCheck : public QObject
{
    Q_OBJECT

public:
    explicit cProjectCheck(QObject* parent = nullptr);
    ~cProjectCheck() override;

    // Problems found before (the static checks) come first in what finished() gives.
    void start(const QList<CheckUnit>& units, const QList<CheckProblem>& earlier = QList<CheckProblem>());
    void cancel();
    bool isRunning() const { return m_running; }

    // The compiler's arguments for a unit written to sourceName in the working folder.
    static QStringList compilerArguments(const PlatformToolchain& toolchain, const QString& sourceName);
    static int timeLimitMs() { return 60000; }

    QList<CheckProblem> problems() const { return m_problems; }

signals:
    void progress(int done, int total, const QString& device);
    void commandStarted(const QString& program, const QStringList& arguments);
    void finished(bool cancelled);

private:
    void next();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processFailed(QProcess::ProcessError error);
    void unitDone();
    void addDeviceProblem(const QString& message);

    QList<CheckUnit> m_units;
    int m_current = -1;
    bool m_running = false;
    QList<CheckProblem> m_problems;
    QProcess* m_process = nullptr;
    QTimer* m_timer;
    std::unique_ptr<QTemporaryDir> m_folder;
};
