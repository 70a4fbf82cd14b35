// Reads arbitrary bytes as a project file for comparing: its text, its difference with itself and
// its merge with itself. Nothing may crash, leak or hang; a version compared with itself has no
// differences, and merged with itself it is itself.
#include "compare/projectDiff.h"
#include "compare/projectMerge.h"
#include "compare/projectSnapshot.h"
#include "compare/projectText.h"

#include <QApplication>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

QApplication* application()
{
    static int argc = 1;
    static char name[] = "fuzz_projectcompare";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(dropMessages);
        return new QApplication(argc, argv);
    }();
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    ProjectSnapshot snapshot;
    QString reason;
    if (!ProjectSnapshot::fromData(bytes, &snapshot, &reason))
        return 0;
    const QString text = projectText::text(snapshot);
    const ProjectDiff same(snapshot, snapshot);
    if (!same.isEmpty() || !same.report().isEmpty()) {
        std::fprintf(stderr, "a version differs from itself:\n%s\n", qPrintable(same.report()));
        std::abort();
    }
    ProjectMerge merge;
    if (!merge.merge(bytes, bytes, bytes) || !merge.conflicts().isEmpty()) {
        std::fprintf(stderr, "a version does not merge with itself\n");
        std::abort();
    }
    ProjectSnapshot merged;
    ProjectSnapshot::fromDocument(merge.result(), &merged, &reason);
    if (projectText::text(merged) != text) {
        std::fprintf(stderr, "merged with itself, a version changed\n");
        std::abort();
    }
    return 0;
}
