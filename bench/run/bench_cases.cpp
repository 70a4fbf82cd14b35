// bench_cases [cases] [passes]: the test cases of one small function (a fork and a loop), from
// the start of the run to its last verdict: one build, one child for every case. Without and
// with coverage, interleaved; medians. Run from the source tree (it reads etc/platforms.xml).
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/checkFixture.h"
#include "support/generatorFixture.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "run/cCaseRun.h"
#include "run/runUnit.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardItem>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes the list by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: 4 values give the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// r = n > 0 ? 1 + 2 + ... + n : -1
cAlgDocument* addFunction(cProject& project)
{
    checkFixture::setUp(project, {QStringLiteral("МК 32 бит (Cortex-M)")});
    cAlgDocument* f = checkFixture::addFunction(project, 0, QStringLiteral("Сумма"));
    f->createParameters();
    vpl::cAlgModel& panel = *f->parametersModel();
    appendVariable(panel, appendGroup(panel, 1), QStringLiteral("n"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("i"), QStringLiteral("ЦЕЛ(32)"), 1);
    vpl::cAlgModel& d = *f->algorithmModel();
    // The fork's branch 0 holds the zeroing and then the loop, and branch 1 only the -1. The order
    // in branch 0 matters, as the loop adds to *r: for n = 3 it goes from 0 up to 6.
    vpl::cAlgItem* fork = appendElement(d, branchAt(d, 0), 0, vpl::FORK);
    setExpression(fork, QStringLiteral("Есть что складывать?"), QStringLiteral("n > 0"));
    appendAction(d, fork, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
    vpl::cAlgItem* loop = appendElement(d, fork, 0, vpl::LOOP);
    setExpression(loop, QStringLiteral("Пока i не больше n"), QStringLiteral("i <= n"));
    appendAction(d, loop, 0, QStringLiteral("Прибавить"), QStringLiteral("*r = *r + i;\ni = i + 1;"));
    appendAction(d, fork, 1, QStringLiteral("Нет"), QStringLiteral("*r = -1;"));
    return f;
}

// Seconds from before the run object exists until its finished signal. The count of failed cases
// goes out through `failed`, or -1 when the run ended in any other state, so 0 alone means that
// every verdict was good.
double runOnce(const RunUnit& unit, const QVector<TestCase>& cases, bool coverage, int* failed)
{
    QElapsedTimer clock;
    clock.start();
    cCaseRun run;
    run.setCoverage(coverage);
    QEventLoop loop;
    QObject::connect(&run, &cCaseRun::finished, &loop, [&](const cCaseRun::Result& result) {
        *failed = result.status == cCaseRun::Result::Status::Finished ? result.failed() : -1;
        loop.quit();
    });
    run.start(unit, cases);
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1; the default holds only when the
    // argument is absent.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int passes = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    cProject project;
    cAlgDocument* f = addFunction(project);
    RunUnit unit;
    QList<CheckProblem> problems;
    if (!f || !RunUnit::make(project, f->id(), &unit, &problems)) {
        std::fprintf(stderr, "the function does not build\n");
        return 1;
    }
    QVector<TestCase> cases;
    for (int i = 0; i < count; ++i) {
        // Cycles n through -5 to 44, so 6 cases of every 50 take the fork's -1 branch and the
        // other 44 go through the loop.
        const int n = i % 50 - 5;
        TestCase c;
        c.name = QString::number(i);
        c.inputs = {qMakePair(QStringLiteral("n"), QString::number(n))};
        // The expected value comes from the closed formula, not from a loop like the diagram's:
        // case 8 has n = 3 and expects 3 * 4 / 2 = 6.
        c.outputs = {qMakePair(QStringLiteral("r"), QString::number(n > 0 ? n * (n + 1) / 2 : -1))};
        cases << c;
    }
    std::vector<double> plain;
    std::vector<double> covered;
    for (int pass = 0; pass < passes; ++pass) {
        int failed = 0;
        plain.push_back(runOnce(unit, cases, false, &failed));
        if (failed != 0) {
            std::fprintf(stderr, "%d cases failed\n", failed);
            return 1;
        }
        covered.push_back(runOnce(unit, cases, true, &failed));
    }
    const double a = median(plain);
    const double b = median(covered);
    // The overhead is relative to the plain median: 0.50 s against 0.60 s prints +20 %.
    std::printf("%d cases, build and run, median of %d: %.3f s; with coverage %.3f s (+%.0f %%)\n", count, passes, a,
                b, (b / a - 1) * 100);
    // The build alone: the same unit with no case at all.
    std::vector<double> build;
    // Taken from the plain median, this figure leaves what the cases themselves cost.
    for (int pass = 0; pass < passes; ++pass) {
        int failed = 0;
        build.push_back(runOnce(unit, {}, false, &failed));
    }
    std::printf("the build with no case: %.3f s\n", median(build));
    return 0;
}
