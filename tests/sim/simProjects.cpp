#include "simProjects.h"

#include "check/cProjectCheck.h"
#include "support/checkFixture.h"
#include "check/deviceChecks.h"
#include "support/generatorFixture.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "vpl/cAlgModel.h"

#include <QDir>
#include <QSignalSpy>

using namespace checkFixture;

namespace simProjects {

namespace {

const QString avr = QStringLiteral("МК 8 бит (AVR-класс)");

void program(cProject& project, const QString& name, const QStringList& actions)
{
    setUp(project, {avr});
    cAlgDocument* document = addFunction(project, 0, name, PROGRAM);
    vpl::cAlgModel& d = *document->algorithmModel();
    for (const QString& code : actions)
        appendAction(d, branchAt(d, 0), 0, QString(), code);
}

} // namespace

void echo(cProject& project)
{
    program(project, QStringLiteral("Эхо"),
            {QStringLiteral("static int last = -1; int now = (PIN_B & 0x01) != 0;"
                            " if (now != last) { last = now; printf(\"level %d\\n\", now); }"),
             QStringLiteral("if (UART_RX_READY) { unsigned char c = UART_DATA; UART_RX_READY = false;"
                            " printf(\"got %c\\n\", c); }")});
}

void counter(cProject& project)
{
    program(project, QStringLiteral("Счёт"),
            {QStringLiteral("static unsigned int next, i; if ((unsigned int)(SYS_TICK_MS - next) < 0x8000u) {"
                            " next += 20; printf(\"a:%u b:%u\\n\", i, 2 * i); ++i; }")});
}

void crash(cProject& project)
{
    program(project, QStringLiteral("Сбой"), {QStringLiteral("__asm__ volatile(\"jmp 0x8000\");")});
}

void broken(cProject& project)
{
    program(project, QStringLiteral("Ошибка"), {QStringLiteral("no_such_function_here(1);")});
}

QString buildFirmware(const cProject& project, const QString& folder, QString* problems)
{
    const QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
    cProjectCheck build;
    QSignalSpy finished(&build, &cProjectCheck::finished);
    build.startBuild(units, folder);
    if (!finished.wait(120000) || build.images().size() != 1) {
        *problems = describe(build.problems());
        return QString();
    }
    return QDir(build.images().first().folder).filePath(QStringLiteral("firmware.elf"));
}

} // namespace simProjects
