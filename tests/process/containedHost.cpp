// Starts one contained program and waits to be killed: the parent whose death the test causes.
// Arguments: the temporary folder to hand over, the program, its arguments. Prints the
// supervisor's process ID once the program runs. Threaded as the editor is: when a threaded
// parent dies, its child belongs for a moment to one of the threads still going.
#include "process/cContainedProcess.h"

#include <QCoreApplication>
#include <QTextStream>

#include <thread>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2)
        return 2;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            for (;;)
                ::pause();
        });
    for (std::thread& thread : threads)
        thread.detach();
    cContainedProcess process;
    process.setTemporaryFolder(arguments.takeFirst());
    cContainedProcess::Limits limits;
    limits.processes = 200;
    process.setLimits(limits);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&process, &QProcess::started, [&process] {
        QTextStream(stdout) << process.processId() << Qt::endl;
    });
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &application,
                     &QCoreApplication::quit);
    const QString program = arguments.takeFirst();
    process.start(program, arguments);
    return application.exec();
}
