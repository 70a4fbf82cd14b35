#include "cProjectCheck.h"

#include "compilerDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString sourceName = QStringLiteral("unit.c");

} // namespace

cProjectCheck::cProjectCheck(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        addDeviceProblem(tr("Компилятор не закончил работу за %1 с и остановлен").arg(timeLimitMs() / 1000));
        if (m_process)
            m_process->kill();
    });
}

cProjectCheck::~cProjectCheck()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QStringList cProjectCheck::compilerArguments(const PlatformToolchain& toolchain, const QString& source)
{
    // The object is made (not syntax only) so that what the back end refuses is found too.
    return toolchain.flags
           + QStringList{QStringLiteral("-fdiagnostics-color=never"), QStringLiteral("-fno-diagnostics-show-caret"),
                         QStringLiteral("-c"), source, QStringLiteral("-o"), QStringLiteral("unit.o")};
}

void cProjectCheck::start(const QList<CheckUnit>& units, const QList<CheckProblem>& earlier)
{
    cancel();
    m_units = units;
    m_problems = earlier;
    m_current = -1;
    m_running = true;
    m_folder = std::make_unique<QTemporaryDir>();
    // Started from the event loop, so that a caller's connections made after start() see everything.
    QTimer::singleShot(0, this, &cProjectCheck::next);
}

void cProjectCheck::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    m_timer->stop();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_folder.reset();
    emit finished(true);
}

void cProjectCheck::addDeviceProblem(const QString& message)
{
    CheckProblem problem;
    problem.device = m_units.at(m_current).device;
    problem.message = message;
    m_problems << problem;
}

void cProjectCheck::next()
{
    if (!m_running)
        return;
    ++m_current;
    if (m_current >= m_units.size()) {
        m_running = false;
        m_folder.reset();
        emit finished(false);
        return;
    }
    const CheckUnit& unit = m_units.at(m_current);
    emit progress(m_current, m_units.size(), unit.device);

    if (!unit.toolchain.note.isEmpty()) {
        CheckProblem note;
        note.severity = CheckProblem::Warning;
        note.device = unit.device;
        note.message = unit.toolchain.note;
        m_problems << note;
    }
    const QString program = QStandardPaths::findExecutable(unit.toolchain.compiler);
    if (program.isEmpty()) {
        const QString packages = unit.toolchain.packages.join(QLatin1Char(' '));
        addDeviceProblem(packages.isEmpty()
                             ? tr("Не найден компилятор %1").arg(unit.toolchain.compiler)
                             : tr("Не найден компилятор %1: установите пакет %2").arg(unit.toolchain.compiler, packages));
        m_problems.last().toolchainMissing = true;
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    if (!m_folder || !m_folder->isValid()) {
        addDeviceProblem(tr("Не удалось создать временную папку для проверки"));
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    // A fresh folder per unit: nothing of one device's run is seen by the next.
    const QDir folder(m_folder->path());
    const QString work = QStringLiteral("unit%1").arg(m_current);
    QFile source(folder.filePath(work + QLatin1Char('/') + sourceName));
    if (!folder.mkpath(work) || !source.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || source.write(unit.text.toUtf8()) < 0 || !source.flush()) {
        addDeviceProblem(tr("Не удалось записать код устройства во временную папку: %1").arg(source.errorString()));
        QTimer::singleShot(0, this, &cProjectCheck::next);
        return;
    }
    source.close();

    m_process = new QProcess(this);
    m_process->setWorkingDirectory(folder.filePath(work));
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The messages are parsed: they must be GCC's own English ones.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    m_process->setProcessEnvironment(environment);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &cProjectCheck::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &cProjectCheck::processFailed);
    const QStringList arguments = compilerArguments(unit.toolchain, sourceName);
    emit commandStarted(program, arguments);
    m_timer->start(timeLimitMs());
    m_process->start(program, arguments);
}

void cProjectCheck::processFinished(int exitCode, QProcess::ExitStatus status)
{
    m_timer->stop();
    const QString output = QString::fromLocal8Bit(m_process->readAll());
    const CheckUnit& unit = m_units.at(m_current);
    const QList<CheckProblem> found = compilerDiagnostics(output, unit, sourceName);
    m_problems << found;
    const bool anyError = std::any_of(found.begin(), found.end(),
                                      [](const CheckProblem& p) { return p.severity == CheckProblem::Error; });
    if (status == QProcess::NormalExit && exitCode != 0 && !anyError)
        addDeviceProblem(tr("Компилятор %1 завершился с кодом %2: %3")
                             .arg(unit.toolchain.compiler)
                             .arg(exitCode)
                             .arg(output.trimmed().right(500)));
    else if (status == QProcess::CrashExit && m_timer->isActive() == false && !anyError && found.isEmpty())
        addDeviceProblem(tr("Компилятор %1 завершился аварийно").arg(unit.toolchain.compiler));
    unitDone();
}

void cProjectCheck::processFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // finished() follows and tells the rest
    m_timer->stop();
    addDeviceProblem(tr("Не удалось запустить компилятор %1: %2")
                         .arg(m_units.at(m_current).toolchain.compiler, m_process->errorString()));
    unitDone();
}

void cProjectCheck::unitDone()
{
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    QTimer::singleShot(0, this, &cProjectCheck::next);
}
