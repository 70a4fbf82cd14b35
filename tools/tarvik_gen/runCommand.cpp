/*
 * Builds one function, method or program for the host, runs it and waits in a local event loop
 * until it ends. The item is looked up and checked first, then made into a run unit, and cItemRun
 * does the rest, sending output as it arrives and one final result. The program's bytes are
 * forwarded unchanged, while names and messages of the tool itself are escaped. The status of the
 * result decides the exit code and the stream it is reported on.
 */
#include "runCommand.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "checkCommand.h"
#include "documents/cProject.h"
#include "projectListing.h"
#include "run/cItemRun.h"
#include "run/runUnit.h"

#include <QEventLoop>
#include <QStandardItem>

#include <cstdio>

namespace {

void print(FILE* stream, const QString& text)
{
    // The byte count is passed on, so a zero byte in the text does not cut it short. The flush
    // puts the text out before anything written to the other stream later.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// One line per line of the message.
int fail(const QString& message, int code = 2)
{
    // The message is split before it is escaped; the other way round its line breaks would become
    // \n escapes and all of it would land on one line.
    QString out;
    for (const QString& line : message.split(QLatin1Char('\n')))
        out += QStringLiteral("tarvik_gen: %1\n").arg(escapedForTerminal(line));
    print(stderr, out);
    return code;
}

} // namespace

int runItem(const cProject& project, const QString& itemId, const QHash<QString, QString>& arguments, bool trace,
            int timeLimitMs)
{
    const cProjectModel& model = *project.model();
    const QStandardItem* item = model.itemFromIndex(model.indexById(itemId));
    if (!item)
        return fail(QStringLiteral("no item with the ID \"%1\" (see --list).").arg(itemId));
    // Only these three kinds can be run; a device or a class has an ID too, but ends here with
    // code 2.
    if (item->type() != FUNCTION && item->type() != PROGRAM && item->type() != CLASS_METHOD)
        return fail(QStringLiteral("\"%1\" is not a function, method or program.").arg(itemId));
    RunUnit unit;
    QList<CheckProblem> problems;
    // Problems found while the unit is made are build errors: they go to standard output like
    // those of the compiler below, with exit code 1.
    if (!RunUnit::make(project, itemId, &unit, &problems)) {
        print(stdout, problemLines(problems));
        return 1;
    }

    cItemRun run;
    run.setTimeLimitMs(timeLimitMs);
    run.setForwardedChannels(true);
    run.setTrace(trace ? cItemRun::Trace::Lines : cItemRun::Trace::None);
    if (trace) {
        // One line per element, in the order of unit.elements, prepared before the start. An
        // element numbered 3 of item f1 gives: f1 3 "text".
        QVector<QByteArray> lines;
        for (const RunElement& element : unit.elements)
            lines << (escapedForTerminal(element.itemId) + QLatin1Char(' ') + QString::number(element.number)
                      + QLatin1Char(' ') + quotedForTerminal(element.text))
                         .toUtf8();
        run.setTraceLines(lines);
    }
    // As the program writes it, up to the editor's cap (its note on standard error).
    QObject::connect(&run, &cItemRun::output, [](const QByteArray& bytes, bool isStandardError) {
        // The program's two streams stay apart, and each piece is flushed at once so that a long
        // run shows its output while it goes on.
        FILE* stream = isStandardError ? stderr : stdout;
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    });
    RunResult result;
    QEventLoop loop;
    QObject::connect(&run, &cItemRun::finished, &loop, [&](const RunResult& finished) {
        // The result is copied, because it is read after the loop has ended and the signal's
        // argument is gone.
        result = finished;
        loop.quit();
    });
    run.start(unit, arguments, cItemRun::Mode::Run);
    loop.exec();

    switch (result.status) {
    case RunResult::Status::Finished: {
        QString out;
        for (const auto& output : result.outputs)
            out += escapedForTerminal(output.first) + QStringLiteral(" = ") + output.second + QLatin1Char('\n');
        // As the window says it, after the outputs.
        if (!result.returnValue.isEmpty())
            out += QStringLiteral("Результат = ") + result.returnValue + QLatin1Char('\n');
        // Puts out what the program wrote before the list of its output parameters.
        std::fflush(stdout);
        print(stdout, out);
        return 0;
    }
    case RunResult::Status::BuildFailed:
        print(stdout, problemLines(result.problems));
        return 1;
    case RunResult::Status::BadArguments:
        // The same failure helper serves three codes: 2 for arguments, 3 when nothing could be
        // started, 4 for a run that began and did not reach its end.
        return fail(result.message, 2);
    case RunResult::Status::FailedToStart:
        return fail(result.message, 3);
    case RunResult::Status::TimedOut:
    case RunResult::Status::Crashed:
    case RunResult::Status::Stopped:
        break;
    }
    return fail(result.message, 4);
}
