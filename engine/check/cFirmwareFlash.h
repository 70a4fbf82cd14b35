#pragma once

#include "project/platformCatalogue.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;
class QTimer;
class cContainedProcess;

// Writes a built image to a board with the program the catalogue names (a bootloader over a
// serial port, or a debug probe), in the background. The image is copied to a temporary folder
// under a fixed name first, so nothing of the project's own names reaches the command line.
class cFirmwareFlash : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Written, Failed, ToolMissing };

    explicit cFirmwareFlash(QObject* parent = nullptr);
    ~cFirmwareFlash() override;

    // The serial ports a board may be on: USB ones first; only those when there are any.
    static QStringList boardPorts();
    // The port to use when none was chosen: the only board port, else empty with the reason.
    static QString choosePort(const QStringList& ports, QString* reason);
    // The flasher's arguments with the image's path and the port put in.
    static QStringList arguments(const PlatformFlasher& flasher, const QString& image, const QString& port);

    // Starts writing the image (a file of the build folder); finished() tells the outcome.
    void start(const PlatformFlasher& flasher, const QString& image, const QString& port);
    bool isRunning() const { return m_process != nullptr; }
    QString message() const { return m_message; }
    QString output() const { return m_output; }
    static int timeLimitMs() { return 120000; }

signals:
    void commandStarted(const QString& program, const QStringList& arguments);
    void finished(cFirmwareFlash::Outcome outcome);

private:
    void finish(Outcome outcome, const QString& message);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    QString failureText() const;

    PlatformFlasher m_flasher;
    QString m_port;
    QString m_message;
    QString m_output;
    cContainedProcess* m_process = nullptr; // a child of this object
    QTimer* m_timer;
    std::unique_ptr<QTemporaryDir> m_folder;
};
