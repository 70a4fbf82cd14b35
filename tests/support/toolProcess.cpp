/*
 * Starts a program without a usable display, feeds it its input and returns its exit code and both
 * output streams, or the untouched defaults when time runs out.
 */
#include "toolProcess.h"

#include <QProcess>
#include <QProcessEnvironment>

ToolRun runWithoutDisplay(const QString& program, const QStringList& arguments, const QByteArray& input,
                          const QString& workingDirectory, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.write(input);
    // Ends the input; a program that reads to the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    ToolRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
