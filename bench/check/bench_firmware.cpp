// bench_firmware [diagrams] [elements]: "tarvik_gen --build" of one AVR-class device against the
// bare compiler and linker run on the same unit, interleaved; medians of 5. Run from the source
// tree (it reads etc/platforms.xml there).
#include "check/deviceChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/projectTree.h"
#include "projectfile/projectFileWriter.h"
#include "benchDiagrams.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Diagrams of actions on the chip's registers, with a fork and a loop every eighth element.
void fill(cProject& project, int diagrams, int elements)
{
    QStandardItem* section = childOfKind(deviceItems(project.model()).first(), FUNCTIONS);
    for (int f = 0; f < diagrams; ++f) {
        project.addItem(FUNCTION, QPersistentModelIndex(section->index()));
        QStandardItem* item = section->child(section->rowCount() - 1);
        item->setText(QStringLiteral("Функция %1").arg(f));
        auto* document = qobject_cast<cAlgDocument*>(project.documentFor(cProjectModel::itemId(item)));
        document->setName(item->text());
        // All elements go below the first branch, each at its lowest gap, so they follow one
        // another in the order of e.
        QStandardItem* branch = document->algorithmModel()->item(0, 0)->child(0, 0);
        vpl::cAlgModel* model = document->algorithmModel();
        for (int e = 0; e < elements; ++e) {
            QStandardItem* gap = lowestGap(branch);
            // Forks and loops fall on remainders 3 and 6 as e counts up, and the constants wrap at
            // 200 so that they fit an unsigned 8-bit value. Element 203 has remainder 3 and
            // becomes a fork on "PIN_B > 3".
            if (e % 8 == 3)
                setCode(model->insertFork(gap), QStringLiteral("PIN_B > %1").arg(e % 200));
            else if (e % 8 == 6)
                setCode(model->insertLoop(gap), QStringLiteral("TMR0_COUNT < %1").arg(e % 3));
            else
                setCode(model->insertAction(gap), QStringLiteral("PORT_B = PORT_B + %1;").arg(e % 200));
        }
    }
    // Committed before main writes the project file and takes the unit from the live project, so
    // that both start from finished edits.
    for (cItemDocument* document : project.documents())
        document->commitPendingEdit();
}

// Runs one program to its end and returns the wall time in milliseconds, its start included. A
// nonzero exit is reported but the time is still returned, so a line with "!!" means that the
// medians contain a failed run.
double timed(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // The program's errors appear on the benchmark's own error stream, while its normal output is
    // collected and dropped by readAll below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    process.readAll();
    if (process.exitCode() != 0)
        std::printf("!! %s exited with %d\n", qPrintable(program), process.exitCode());
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int diagrams = argc > 1 ? atoi(argv[1]) : 100;
    const int elements = argc > 2 ? atoi(argv[2]) : 200;
    // The path is made absolute because the tool runs in the temporary folder, from where a
    // relative etc/platforms.xml would not be found. Child processes inherit the variable.
    qputenv("TARVIK_PLATFORMS", QDir::current().filePath(QStringLiteral("etc/platforms.xml")).toUtf8());
    cProject project;
    project.setup(cProject::DeviceProject, QStringLiteral("Большой"), {QStringLiteral("МК 8 бит (AVR-класс)")});
    fill(project, diagrams, elements);
    QTemporaryDir work;
    // BENCH_KEEP=1 leaves the project and the builds behind, for a profiler.
    work.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    if (!work.autoRemove())
        std::printf("project: %s\n", qPrintable(work.filePath(QStringLiteral("big.xml"))));
    const QString file = work.filePath(QStringLiteral("big.xml"));
    QString reason;
    // Every tarvik_gen run reads this file, so nothing can be measured without it.
    if (!ProjectFileWriter(project).write(file, &reason)) {
        std::printf("cannot write the project: %s\n", qPrintable(reason));
        return 1;
    }

    // The floor: the unit the build compiles, compiled and linked with the runtime by hand.
    const CheckUnit unit = deviceCheckUnits(project, nullptr).first();
    const QDir floor(work.filePath(QStringLiteral("floor")));
    // A QDir only names a folder; this call creates it. The hand-made build has its own folder,
    // apart from the tool's output.
    floor.mkpath(QStringLiteral("."));
    // The file is closed when out goes out of scope, so each source is complete on disk before a
    // compiler reads it.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile out(floor.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    };
    write(QStringLiteral("unit.c"), unit.text.toUtf8());
    // This entry point starts the runtime and then loops for ever. It provides the only main of
    // the firmware, as the one in the unit is renamed when it is compiled.
    write(QStringLiteral("entry.c"), "void tarvik_runtime_init(void);\nint main(void) { tarvik_runtime_init(); for (;;) {} }\n");
    // A relative path, read from the current folder: this is why the run has to start in the
    // source tree.
    QFile runtime(QStringLiteral("engine/check/firmware/atmega328p/runtime.c"));
    runtime.open(QIODevice::ReadOnly);
    write(QStringLiteral("runtime.c"), runtime.readAll());
    QStringList symbols;
    // Each entry becomes a linker definition, passed through the compiler driver by -Wl, so that
    // register names the unit leaves undefined get their values at link time.
    for (const QString& symbol : unit.registerSymbols)
        symbols << QStringLiteral("-Wl,--defsym=") + symbol;
    const QString cc = QStandardPaths::findExecutable(unit.toolchain.compiler);
    const QStringList flags = unit.toolchain.flags + QStringList{QStringLiteral("-gdwarf-4")};
    // Found relative to the benchmark's own executable, not the current folder, so the two
    // programs must keep their places in the build tree.
    const QString gen = QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/tarvik_gen/tarvik_gen");

    std::vector<double> buildMs, bareMs, listMs, checkMs;
    for (int run = 0; run < 5; ++run) {
        // Each mode is a new process that reads the project again. The list figure is therefore
        // the share of reading contained in the two that follow.
        listMs.push_back(timed(gen, {QStringLiteral("--list"), QStringLiteral("-o"), work.filePath(QStringLiteral("list.txt")), file},
                               work.path()));
        checkMs.push_back(timed(gen, {QStringLiteral("--check"), file}, work.path()));
        buildMs.push_back(timed(gen, {QStringLiteral("--build"), QStringLiteral("-o"), work.filePath(QStringLiteral("out")), file},
                                work.path()));
        // The define renames main in unit.c, which would otherwise clash with the one in entry.c
        // at the link. The three commands are added up into one sample: 400, 50 and 80 ms count as
        // 530.
        double bare = timed(cc, flags + QStringList{"-Dmain=tarvik_device_text_main", "-c", "unit.c", "-o", "unit.o"}, floor.path());
        bare += timed(cc, flags + QStringList{"-c", "runtime.c", "-o", "runtime.o"}, floor.path());
        // Compiles entry.c and links it with both objects in one command, so this step needs
        // unit.o and runtime.o from the two before it.
        bare += timed(cc, flags + QStringList{"entry.c", "unit.o", "runtime.o"} + symbols + QStringList{"-o", "firmware.elf"},
                      floor.path());
        bareMs.push_back(bare);
    }
    std::printf("%d diagrams x %d elements, one AVR-class device, medians of 5:\n", diagrams, elements);
    std::printf("  tarvik_gen --list           %8.1f ms (reading the project)\n", median(listMs));
    std::printf("  tarvik_gen --check          %8.1f ms (reading, static checks, compiling)\n", median(checkMs));
    std::printf("  tarvik_gen --build          %8.1f ms\n", median(buildMs));
    std::printf("  bare compile + link         %8.1f ms\n", median(bareMs));
    // How many times longer the tool's build takes than the bare commands; 1.00 would mean that
    // reading, checking and generating cost nothing on top.
    std::printf("  ratio                       %8.2f\n", median(buildMs) / median(bareMs));
    return 0;
}
