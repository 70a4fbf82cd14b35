#pragma once

#include "checkProblem.h"
#include "checkSnapshot.h"
#include "checkUnit.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

class QDir;
class cContainedProcess;

#include <memory>

class QTemporaryDir;
class QThread;
class QTimer;

// What "Собрать" made for one device: the files in its folder and the sizes the size tool gave.
struct FirmwareImage
{
    QString device;
    QString folder;
    QStringList files; // file names in the folder, the ELF first
    qint64 text = -1;
    qint64 data = -1;
    qint64 bss = -1;
};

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
    // Builds each device's firmware instead (ELF, and the image its toolchain names) into
    // "<folder>/<device>/"; an entry point calls the device's programs in tree order.
    void startBuild(const QList<CheckUnit>& units, const QString& folder,
                    const QList<CheckProblem>& earlier = QList<CheckProblem>());
    // The same from snapshots: the units and the static checks are made in a thread of their own
    // first, so that the caller's thread is not held up by them; the static problems come first.
    void start(const QList<DeviceSnapshot>& devices);
    void startBuild(const QList<DeviceSnapshot>& devices, const QString& folder);
    QList<FirmwareImage> images() const { return m_images; }
    // The units checked or built last: what a built firmware's line table speaks of.
    QList<CheckUnit> units() const { return m_units; }
    // A device name made fit to be one folder name.
    static QString folderName(const QString& device);
    // One folder per device, in order: a name another device's folder already has gets "_2",
    // "_3", ... ("." and ".." both make "device").
    static QStringList folderNames(const QStringList& devices);
    void cancel();
    bool isRunning() const { return m_running; }

    // The compiler's arguments for a unit written to sourceName in the working folder.
    static QStringList compilerArguments(const PlatformToolchain& toolchain, const QString& sourceName);
    static int timeLimitMs();

    QList<CheckProblem> problems() const { return m_problems; }

signals:
    void progress(int done, int total, const QString& device);
    void commandStarted(const QString& program, const QStringList& arguments);
    void finished(bool cancelled);

private:
    struct Command
    {
        QString tool;    // as the catalogue names it
        QStringList arguments;
    };
    void begin(const QList<CheckUnit>& units, const QList<CheckProblem>& earlier, const QString& buildFolder);
    void prepare(const QList<DeviceSnapshot>& devices, const QString& buildFolder);
    void next();
    void runCommand();
    bool prepareBuild(const CheckUnit& unit, const QDir& work);
    // The chip's runtime sources written into the work folder; their names, or false when said why.
    bool writeRuntime(const QString& runtime, const QDir& work, QStringList* files);
    void finishBuild();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processFailed(QProcess::ProcessError error);
    void unitDone();
    void addDeviceProblem(const QString& message);
    void noteFolderClashes();

    QList<CheckUnit> m_units;
    QString m_buildFolder; // empty for a check
    QList<Command> m_commands; // of the current unit
    int m_command = 0;
    bool m_timedOut = false;
    QString m_work;
    QList<FirmwareImage> m_images;
    QStringList m_folders; // of each unit, for a build
    int m_current = -1;
    bool m_running = false;
    QList<CheckProblem> m_problems;
    cContainedProcess* m_process = nullptr; // inside the compiler limits, its whole tree stopped at the end
    QThread* m_preparation = nullptr; // the one whose units are awaited; a cancelled one just ends
    QTimer* m_timer;
    std::unique_ptr<QTemporaryDir> m_folder;
};
