// Reads arbitrary bytes as a project file into a window-less project, with the shipped platform
// catalogue, then saves and generates from whatever came in. Nothing may crash, leak or hang, and
// what was saved must read back whole (but for elements of a later version's kinds, which are
// kept) and save to the same bytes.
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "documents/deviceCode.h"
#include "project/platformCatalogue.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "project/projectTree.h"
#include "documents/cProject.h"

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
    static char name[] = "fuzz_projectfile";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(dropMessages);
        auto* a = new QApplication(argc, argv);
        // Devices get the catalogue's variables, as in the editor.
        QString error;
        if (!loadPlatformCatalogue(QStringLiteral(TARVIK_PLATFORMS_FILE), &error)) {
            std::fprintf(stderr, "no platform catalogue: %s\n", qPrintable(error));
            std::abort();
        }
        return a;
    }();
    return app;
}

[[noreturn]] void fault(const char* what, const QByteArray& first, const QByteArray& second = QByteArray())
{
    std::fprintf(stderr, "%s\n--- first save:\n%s\n--- second save:\n%s\n", what, first.constData(), second.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    cProject project;
    ProjectFileReader reader(project);
    reader.readData(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    for (QStandardItem* device : deviceItems(project.model()))
        deviceCodeText(project, device);
    const QByteArray saved = ProjectFileWriter(project).bytes();
    if (!reader.treeRebuilt())
        return 0;

    cProject reopened;
    ProjectFileReader again(reopened);
    if (!again.readData(saved))
        fault(qPrintable(QStringLiteral("a saved project does not read back: ") + again.errorString()), saved);
    // Elements of a later version's kinds are kept and reported again; anything else is a fault.
    for (const ReadDamage::Item& item : again.damage().items())
        if (item.report.damaged || !item.report.refusedTypes.isEmpty())
            fault(qPrintable(QStringLiteral("a saved project reads back damaged: ") + again.damage().message()), saved);
    const QByteArray savedAgain = ProjectFileWriter(reopened).bytes();
    if (savedAgain != saved)
        fault("saving what was read gives other bytes", saved, savedAgain);
    return 0;
}
