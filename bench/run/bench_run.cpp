// bench_run [passes] [engine passes]: run from the source tree (it reads etc/platforms.xml).
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/checkFixture.h"
#include "documents/deviceCode.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "support/generatorFixture.h"
#include "projectfile/projectFileWriter.h"
#include "project/projectTree.h"
#include "run/cItemRun.h"
#include "run/runHarness.h"
#include "run/runUnit.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's samples keep their order. An odd count gives the true middle
// (index 2 of 5, 3 of 7), an even one the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A loop of n passes over an LCG: two events a pass (the loop's test and its body); with `print`
// the body also writes a 20-byte line.
cAlgDocument* addNoise(cProject& project, const QString& name, bool print)
{
    cAlgDocument* f = checkFixture::addFunction(project, 0, name);
    f->createParameters();
    vpl::cAlgModel& panel = *f->parametersModel();
    appendVariable(panel, appendGroup(panel, 1), QStringLiteral("n"), QStringLiteral("НАТ(32)"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("r"), QStringLiteral("НАТ(32)"));
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("i"), QStringLiteral("НАТ(32)"), 0);
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("x"), QStringLiteral("НАТ(32)"), 1);
    vpl::cAlgModel& d = *f->algorithmModel();
    QStandardItem* first = branchAt(d, 0);
    vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
    setExpression(loop, QStringLiteral("Пока i < n"), QStringLiteral("i < n"));
    // The \\n stays an escape in the diagram's text, for the C compiler to turn into a newline. A
    // 32-bit number has at most 10 digits, so the width of 19 pads every line to the same 20 bytes
    // with its newline, and the volume of output follows from n alone.
    appendAction(d, loop, 0, QStringLiteral("Шаг"),
                 print ? QStringLiteral("x = x * 1103515245u + 12345u; i = i + 1; printf(\"%019u\\n\", x);")
                       : QStringLiteral("x = x * 1103515245u + 12345u; i = i + 1;"));
    // Appended to the main branch after the loop, so it runs once at the end. It gives the loop's
    // work a use, without which an optimising compiler could drop the loop.
    appendAction(d, first, 0, QStringLiteral("Итог"), QStringLiteral("*r = x;"));
    return f;
}

// Wall time from the start of the process to its exit, with no time limit. The redirection has to
// be set before start(), and it truncates the file, so each run leaves only its own output there.
double runSeconds(const QString& program, const QStringList& arguments, const QString& outputFile = QString(),
                  QByteArray* out = nullptr)
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (out)
        *out = process.readAllStandardOutput();
    return seconds;
}

// Reads in pieces of 1 MiB, so that a trace of millions of lines is never held whole. It counts
// newline characters: a last line without one is not counted, and a file that cannot be opened
// gives 0.
qint64 lineCount(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 lines = 0;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        lines += chunk.count('\n');
    }
    return lines;
}

// Runs cc inside the folder, so that the arguments can name sources and outputs without a path.
// The channels are merged so that the one readAll() shows all that the compiler said. An exit code
// means nothing after a crash, hence the check of the exit status as well.
bool compile(const QString& folder, const QStringList& arguments)
{
    QProcess cc;
    cc.setWorkingDirectory(folder);
    cc.setProcessChannelMode(QProcess::MergedChannels);
    cc.start(QStringLiteral("cc"), arguments);
    cc.waitForFinished(-1);
    if (cc.exitCode() != 0)
        std::fprintf(stderr, "%s\n", cc.readAll().constData());
    return cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The project writer draws item icons: a display of no screen serves.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    // The base that the parts scale: the traced run makes 5 times as many passes, the comparison
    // with plain C 300 times.
    const long long passes = argc > 1 ? atoll(argv[1]) : 1000000;
    cProject project;
    checkFixture::setUp(project, {QStringLiteral("Linux (симуляция)")});
    cAlgDocument* noise = addNoise(project, QStringLiteral("Noise"), false);
    cAlgDocument* printer = addNoise(project, QStringLiteral("Printer"), true);
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("bench.xml"));
    QString reason;
    // tarvik_gen is a separate process and sees only the file, so the project has to be written
    // before the first traced run.
    if (!ProjectFileWriter(project).write(file, &reason)) {
        std::fprintf(stderr, "cannot write the project: %s\n", qPrintable(reason));
        return 1;
    }

    // 1. tarvik_gen --run --trace into a file: events a second, the build's own time taken off.
    const QString traceFile = work.filePath(QStringLiteral("trace.txt"));
    // One traced run of the noise function with the given n, in seconds. Every call replaces the
    // trace file.
    const auto gen = [&](long long n) {
        return runSeconds(QStringLiteral(TARVIK_GEN_PATH),
                          {QStringLiteral("--run"), QStringLiteral("--trace"), QStringLiteral("--timeout"),
                           QStringLiteral("600"), QStringLiteral("--item"), noise->id(), QStringLiteral("--arg"),
                           QStringLiteral("n=%1").arg(n), file},
                          traceFile);
    };
    std::vector<double> rates, buildOnly, traced;
    qint64 events = 0;
    for (int run = 0; run < 5; ++run) {
        // With n = 0 the loop's body never runs, which leaves the build and the fixed events
        // around the loop. Its lines have to be counted before the next call overwrites the trace.
        const double empty = gen(0);
        const qint64 emptyLines = lineCount(traceFile);
        const double full = gen(passes * 5);
        // The difference keeps only what the passes added: at two events a pass, the default
        // 5,000,000 passes give 10,000,000.
        events = lineCount(traceFile) - emptyLines;
        buildOnly.push_back(empty);
        traced.push_back(full);
        // Each full run is set against the empty run just before it: 10,000,000 events with 3 s
        // against 1 s make 5 million a second. The lower bound keeps the divisor positive if noise
        // makes the empty run the slower one.
        rates.push_back(events / std::max(1e-9, full - empty));
    }
    std::printf("traced run to a file: %lld events (%lld passes); build+run %.3f s, build alone %.3f s: "
                "%.2f million events/s (median of 5)\n",
                events, passes * 5, median(traced), median(buildOnly), median(rates) / 1e6);

    // 2. The uninstrumented child against the same device text built plainly with its own main.
    RunUnit unit;
    QList<CheckProblem> problems;
    // This unit serves twice: its text is compiled below, and the stepping in part 4 runs it
    // again.
    if (!RunUnit::make(project, noise->id(), &unit, &problems)) {
        std::fprintf(stderr, "no unit: %s\n", qPrintable(checkFixture::describe(problems)));
        return 1;
    }
    QFile unitFile(work.filePath(QStringLiteral("unit.c")));
    QFile harnessFile(work.filePath(QStringLiteral("harness.c")));
    QFile plainFile(work.filePath(QStringLiteral("plain.c")));
    // The device's text is cut at its last "int main()", so the functions before it stay as
    // generated and the main appended below takes its place.
    QString plain = deviceCodeText(project, deviceItems(project.model()).first());
    plain.truncate(plain.lastIndexOf(QLatin1String("int main()")));
    // The call has to match what addNoise built: the name Noise, n by value, then r by address,
    // since the diagram writes through *r. Printing r keeps the result in use.
    plain += QStringLiteral("#include <stdlib.h>\n"
                            "int main(int argc, char** argv)\n{\n"
                            "  unsigned int r = 0;\n"
                            "  (void)argc;\n"
                            "  Noise((unsigned int)strtoull(argv[1], 0, 10), &r);\n"
                            "  printf(\"r = %u\\n\", r);\n"
                            "  return 0;\n}\n");
    if (!unitFile.open(QIODevice::WriteOnly) || !harnessFile.open(QIODevice::WriteOnly)
        || !plainFile.open(QIODevice::WriteOnly))
        return 1;
    unitFile.write(unit.text.toUtf8());
    harnessFile.write(RunHarness::runtime().toUtf8());
    plainFile.write(plain.toUtf8());
    // Closing flushes the buffers; the compiler, another process, reads these files next.
    unitFile.close();
    harnessFile.close();
    plainFile.close();
    // Both programs get the same flags, so the ratio shows what the unit and its harness add, not
    // a difference in options.
    const QStringList flags{QStringLiteral("-std=gnu11"), QStringLiteral("-O2"), QStringLiteral("-g"),
                            QStringLiteral("-no-pie")};
    if (!compile(work.path(), flags + QStringList{QStringLiteral("-o"), QStringLiteral("unit"), QStringLiteral("unit.c"),
                                                  QStringLiteral("harness.c"), QStringLiteral("-lm")})
        || !compile(work.path(), flags + QStringList{QStringLiteral("-o"), QStringLiteral("plain"), QStringLiteral("plain.c"),
                                                     QStringLiteral("-lm")}))
        return 1;
    // The default gives 300,000,000 passes, enough for the loop to outweigh the start of the
    // process. n has 32 bits, so the base may be at most 14,316,557.
    const QString heavy = QString::number(passes * 300);
    std::vector<double> childSeconds, plainSeconds, ratios;
    for (int run = 0; run < 7; ++run) {
        const double child = runSeconds(work.filePath(QStringLiteral("unit")), {heavy});
        const double bare = runSeconds(work.filePath(QStringLiteral("plain")), {heavy});
        childSeconds.push_back(child);
        plainSeconds.push_back(bare);
        // A ratio for each neighbouring pair, so that a slow spell of the machine touches both
        // sides; 1.05 s against 1.00 s gives 1.05. The median of these need not equal the ratio of
        // the two medians.
        ratios.push_back(child / bare);
    }
    std::printf("untraced child vs plain C, %s passes: %.3f s vs %.3f s, ratio %.3f (medians of 7, interleaved)\n",
                qPrintable(heavy), median(childSeconds), median(plainSeconds), median(ratios));

    // 3. The engine in an event loop: a run of 2 events and 20 bytes a pass, with a 1 ms timer
    // noting the longest the loop went without turning.
    RunUnit printUnit;
    if (!RunUnit::make(project, printer->id(), &printUnit, &problems))
        return 1;
    // The default of 500,000 passes makes about 1,000,000 events and 10,000,000 bytes of output.
    const long long printPasses = argc > 2 ? atoll(argv[2]) : 500000;
    std::vector<double> stalls, durations;
    int recorded = 0;
    qint64 kept = 0;
    for (int run = 0; run < 5; ++run) {
        cItemRun itemRun;
        itemRun.setTimeLimitMs(600000);
        QEventLoop loop;
        QElapsedTimer sinceTick;
        double longest = 0;
        bool running = false;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // A timeout can come only when the loop turns, so a handler that blocks for 30 ms
            // shows up as a gap of at least 30 ms. An idle loop still shows about 1 ms, the
            // timer's own interval.
            if (running)
                longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        // Reset for each run, so the printed size belongs to the last run and is not a sum of
        // five.
        kept = 0;
        QObject::connect(&itemRun, &cItemRun::output, [&](const QByteArray& bytes, bool) { kept += bytes.size(); });
        QObject::connect(&itemRun, &cItemRun::finished, &loop, &QEventLoop::quit);
        QElapsedTimer whole;
        whole.start();
        itemRun.start(printUnit, {{QStringLiteral("n"), QString::number(printPasses)}}, cItemRun::Mode::Run);
        // The compiler runs first; the stall is counted from the child's start onward.
        QTimer::singleShot(0, [&] {
            // Runs on the first turn of the loop, so whatever start() does before it returns
            // counts in the whole duration but not as a stall. The clock starts before the timer,
            // so that the first timeout has a point to measure from.
            running = true;
            sinceTick.start();
            tick.start();
        });
        loop.exec();
        tick.stop();
        stalls.push_back(longest);
        durations.push_back(whole.nsecsElapsed() / 1e6);
        recorded = itemRun.stepCount();
    }
    std::printf("engine run of %d events and %lld bytes of output: longest event-loop stall %.1f ms, "
                "whole run %.0f ms (medians of 5)\n",
                recorded, kept, median(stalls), median(durations));

    // 4. Stepping: from step() to the next pause, and a step's values looked up again afterwards.
    std::vector<double> stepMs, lookupUs;
    {
        cItemRun itemRun;
        itemRun.setTimeLimitMs(600000);
        QEventLoop loop;
        QElapsedTimer sinceStep;
        QObject::connect(&itemRun, &cItemRun::paused, [&](int) {
            // The first pause follows no step(), so it only starts the clock. Each later pause
            // closes the interval opened just before the step that led to it.
            if (sinceStep.isValid())
                stepMs.push_back(sinceStep.nsecsElapsed() / 1e6);
            // With 2,000 samples taken, the run is let go on to its end, which fills the history
            // that the lookups below draw on.
            if (stepMs.size() >= 2000) {
                itemRun.resume();
                return;
            }
            sinceStep.restart();
            itemRun.step();
        });
        QObject::connect(&itemRun, &cItemRun::finished, &loop, &QEventLoop::quit);
        itemRun.start(unit, {{QStringLiteral("n"), QString::number(500000)}}, cItemRun::Mode::Step);
        loop.exec();
        const int steps = itemRun.stepCount();
        qint64 shown = 0;
        for (int k = 0; k < 1000; ++k) {
            // Scatters the lookups over 0 to steps - 1, in the same order on each run, so that
            // they do not walk the history step by step: with 1,000,000 steps, k = 1 gives 435761
            // and k = 2 gives 871522. The product needs 64 bits.
            const int step = int((quint64(k) * 2654435761u) % quint64(steps));
            QElapsedTimer timer;
            timer.start();
            const QVector<QString> values = itemRun.valuesAt(step);
            lookupUs.push_back(timer.nsecsElapsed() / 1e3);
            shown += values.size();
        }
        std::printf("stepping: %d steps, step() to the next pause %.3f ms; valuesAt of any of %d steps %.1f us "
                    "(medians; %lld values)\n",
                    int(stepMs.size()), median(stepMs), steps, median(lookupUs), shown);
    }
    return 0;
}
