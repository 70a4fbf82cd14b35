/*
 * Runs one external flashing program at a time and turns its exit code and output into an outcome
 * with a readable message. start() checks the tool, the image and the port, copies the image into
 * a temporary folder and launches the process there under a time limit. Refusal, failed start,
 * normal end and timeout all meet in finish(), which releases the process and the folder before it
 * emits finished(). Callers read message() and output() after that signal.
 */
#include "cFirmwareFlash.h"

#include "process/cContainedProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

cFirmwareFlash::cFirmwareFlash(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->stopTree();
        finish(Outcome::Failed, tr("%1 не закончил работу за %2 с и остановлен").arg(m_flasher.program).arg(timeLimitMs() / 1000));
    });
}

cFirmwareFlash::~cFirmwareFlash()
{
    // The signals are cut first, so that ending the process can no longer call back into this
    // object.
    if (m_process)
        m_process->disconnect(this); // its own destructor stops the tree and waits for it
}

QStringList cFirmwareFlash::boardPorts()
{
    QStringList usb;
    QStringList other;
    // The full device path is collected, such as /dev/ttyACM0 and not ttyACM0, because start()
    // tests the port as a file.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.hasVendorIdentifier())
            usb << info.systemLocation();
        else
            other << info.systemLocation();
    }
    // A board is a USB serial device; a computer's own serial ports only when there is none.
    return usb.isEmpty() ? other : usb;
}

QString cFirmwareFlash::choosePort(const QStringList& ports, QString* reason)
{
    // With exactly one port the reason is left untouched; in the other cases it is written, so the
    // pointer must not be null.
    if (ports.size() == 1)
        return ports.first();
    *reason = ports.isEmpty() ? tr("Плата не найдена: нет ни одного последовательного порта. Подключите плату по USB")
                              : tr("Плата может быть на любом из портов %1: выберите порт").arg(ports.join(QStringLiteral(", ")));
    return QString();
}

QStringList cFirmwareFlash::arguments(const PlatformFlasher& flasher, const QString& image, const QString& port)
{
    QStringList arguments;
    // Each argument is taken by value, so the catalogue entry keeps its placeholders. They may sit
    // inside a longer argument: "-P{port}" with /dev/ttyACM0 becomes "-P/dev/ttyACM0". One entry
    // stays one argument, so a path with spaces is not split.
    for (QString argument : flasher.arguments) {
        argument.replace(QLatin1String("{image}"), image);
        argument.replace(QLatin1String("{port}"), port);
        arguments << argument;
    }
    return arguments;
}

void cFirmwareFlash::start(const PlatformFlasher& flasher, const QString& image, const QString& port)
{
    // Call this while isRunning() is false, since the members of the previous run are overwritten
    // from here on.
    m_flasher = flasher;
    m_port = port;
    m_output.clear();
    m_message.clear();
    const QString program = QStandardPaths::findExecutable(flasher.program);
    // Said from the event loop, as a started run is, so a caller's connections see it.
    const auto refuse = [this](Outcome outcome, const QString& message) {
        QTimer::singleShot(0, this, [this, outcome, message] { finish(outcome, message); });
    };
    // An unnamed program also resolves to an empty path, so this test has to come before the one
    // for a missing tool to give its own message.
    if (flasher.program.isEmpty())
        return refuse(Outcome::Failed, tr("Для платформы не указано, чем загружать прошивку"));
    if (program.isEmpty())
        return refuse(Outcome::ToolMissing, flasher.packages.isEmpty()
                                                ? tr("Не найден %1").arg(flasher.program)
                                                : tr("Не найден %1: установите пакет %2")
                                                      .arg(flasher.program, flasher.packages.join(QLatin1Char(' '))));
    if (!QFileInfo(image).isFile())
        return refuse(Outcome::Failed, tr("Нет образа прошивки %1: соберите устройство").arg(QDir::toNativeSeparators(image)));
    // A debug probe needs no port, so the port argument is not looked at for such flashers.
    if (flasher.needsPort()) {
        if (port.isEmpty())
            return refuse(Outcome::Failed, tr("Не выбран порт платы"));
        if (!QFileInfo::exists(port))
            return refuse(Outcome::Failed, tr("Порт %1 не найден: плата не подключена?").arg(port));
        // Opening a serial device for flashing takes both reading and writing. Testing that here
        // gives the user the group advice at once instead of a failed run.
        if (::access(QFile::encodeName(port).constData(), R_OK | W_OK) != 0)
            return refuse(Outcome::Failed, tr("Нет доступа к порту %1: добавьте себя в группу dialout "
                                              "(sudo usermod -aG dialout $USER) и войдите в систему заново")
                                               .arg(port));
    }
    m_folder = std::make_unique<QTemporaryDir>();
    const QString copy = m_folder->isValid() ? m_folder->filePath(QFileInfo(image).fileName().isEmpty()
                                                                      ? QStringLiteral("firmware")
                                                                      : QStringLiteral("firmware.") + QFileInfo(image).suffix())
                                             : QString();
    // An empty path means that the temporary folder could not be made. The copy goes into a folder
    // created just now, which matters because QFile::copy() does not overwrite.
    if (copy.isEmpty() || !QFile::copy(image, copy))
        return refuse(Outcome::Failed, tr("Не удалось скопировать образ прошивки во временную папку"));

    const QStringList args = arguments(flasher, copy, port);
    auto* process = new cContainedProcess(this);
    // A flasher is a compiler-sized tool: the same limits, and its whole tree ends with it.
    process->setLimits(cContainedProcess::compilerLimits());
    m_process = process;
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_folder->path());
    connect(m_process, &QProcess::readyRead, this, [this] { m_output += QString::fromLocal8Bit(m_process->readAll()); });
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &cFirmwareFlash::processFinished);
    // A program that fails to start never emits finished(), so this is its way to finish(). Other
    // errors, such as a crash, are followed by finished() and handled in processFinished().
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(Outcome::Failed, tr("Не удалось запустить %1: %2").arg(m_flasher.program, m_process->errorString()));
    });
    emit commandStarted(program, args);
    // The timer starts before the process, because a failure reported from inside start() stops it
    // in finish(); started afterwards, it would fire for a run that is already over.
    m_timer->start(timeLimitMs());
    m_process->start(program, args);
}

QString cFirmwareFlash::failureText() const
{
    const QString text = m_output.toLower();
    // The first match wins, so order matters: a line like "can't open device: permission denied"
    // fits two tests, and the access advice has to come before the question about an unplugged
    // board. The text is lower-cased, so the patterns must be too.
    if (m_flasher.needsPort()) {
        if (text.contains(QLatin1String("not in sync")) || text.contains(QLatin1String("not responding"))
            || text.contains(QLatin1String("timeout")))
            return tr("Плата на порту %1 не отвечает: это плата Uno-типа с загрузчиком? Нажмите на ней сброс и повторите")
                .arg(m_port);
        if (text.contains(QLatin1String("permission denied")))
            return tr("Нет доступа к порту %1: добавьте себя в группу dialout и войдите в систему заново").arg(m_port);
        if (text.contains(QLatin1String("can't open device")) || text.contains(QLatin1String("no such file")))
            return tr("Порт %1 не открывается: плата отключена?").arg(m_port);
    } else if (text.contains(QLatin1String("open failed")) || text.contains(QLatin1String("unable to open"))
               || text.contains(QLatin1String("no device found")) || text.contains(QLatin1String("can't find"))) {
        return tr("Отладчик платы не найден: подключите плату по USB (нужен доступ к устройству USB)");
    }
    // An unknown failure is shown by its last three lines: of 10 lines, mid(7) keeps the final
    // three, and with 2 lines qMax() turns -1 into 0 and both stay.
    const QStringList lines = m_output.trimmed().split(QLatin1Char('\n'));
    return tr("Прошивка не загружена: %1").arg(lines.mid(qMax(0, lines.size() - 3)).join(QLatin1Char(' ')).trimmed());
}

void cFirmwareFlash::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // Output that arrived since the last readyRead is collected first, because failureText()
    // searches m_output.
    m_output += QString::fromLocal8Bit(m_process->readAll());
    if (status == QProcess::NormalExit && exitCode == 0)
        finish(Outcome::Written, tr("Прошивка загружена в устройство"));
    else
        finish(Outcome::Failed, failureText());
}

void cFirmwareFlash::finish(Outcome outcome, const QString& message)
{
    m_timer->stop();
    if (m_process) {
        // This can run inside one of the process's own signals, so the process is disconnected and
        // deleted later, not at once. Its tree is stopped before the folder it works in is
        // removed.
        m_process->disconnect(this);
        m_process->stopTree();
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_folder.reset();
    // The message is stored and m_process is already null when the signal goes out, so a slot can
    // read message() and start another run straight away.
    m_message = message;
    emit finished(outcome);
}
