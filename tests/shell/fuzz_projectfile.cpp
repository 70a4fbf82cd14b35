// Reads arbitrary bytes as a project file into a window-less project, then saves and
// generates from whatever came in. Nothing may crash, leak or hang.
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "deviceCode.h"
#include "projectFileReader.h"
#include "projectFileWriter.h"
#include "documents/cProject.h"

#include <QApplication>
#include <QByteArray>

#include <cstdint>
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
        return new QApplication(argc, argv);
    }();
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    cProject project;
    ProjectFileReader reader(project);
    reader.readData(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    ProjectFileWriter(project).document().toByteArray(2);
    for (const QString& platform : project.platforms())
        deviceCodeText(project, platform);
    return 0;
}
