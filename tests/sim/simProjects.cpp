/*
 * Makes small one-device projects whose diagrams carry ready C code, and compiles them into
 * firmware for a simulator. Most go through program(), which adds one PROGRAM function and puts
 * each code string into its first branch as a separate action. The code is run over and over, so
 * static variables hold what must last from one pass to the next. buildFirmware() then builds a
 * finished project and waits for the result.
 */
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
const QString cortex = QStringLiteral("МК 32 бит (Cortex-M)");

void program(cProject& project, const QString& name, const QStringList& actions, const QString& platform = avr)
{
    setUp(project, {platform});
    cAlgDocument* document = addFunction(project, 0, name, PROGRAM);
    vpl::cAlgModel& d = *document->algorithmModel();
    for (const QString& code : actions)
        appendAction(d, branchAt(d, 0), 0, QString(), code);
}

} // namespace

void echo(cProject& project)
{
    // last starts at -1, which is no possible level, so the first pass prints the level the pin
    // has at the start.
    program(project, QStringLiteral("Эхо"),
            {QStringLiteral("static int last = -1; int now = (PIN_B & 0x01) != 0;"
                            " if (now != last) { last = now; printf(\"level %d\\n\", now); }"),
             QStringLiteral("if (UART_RX_READY) { unsigned char c = UART_DATA; UART_RX_READY = false;"
                            " printf(\"got %c\\n\", c); }")});
}

void counter(cProject& project)
{
    // The unsigned difference survives the tick's wrap: with next at 20, tick 10 gives 65526 in 16
    // bits and waits, while tick 20 gives 0 and prints. Adding 20 to next and not to the tick
    // keeps the period from drifting.
    program(project, QStringLiteral("Счёт"),
            {QStringLiteral("static unsigned int next, i; if ((unsigned int)(SYS_TICK_MS - next) < 0x8000u) {"
                            " next += 20; printf(\"a:%u b:%u\\n\", i, 2 * i); ++i; }")});
}

void twoWaits(cProject& project)
{
    // The braces keep t local to its action, so the same text can be used twice.
    const QString wait = QStringLiteral("{ unsigned int t = SYS_TICK_MS; while ((unsigned int)(SYS_TICK_MS - t) < 5u) ; }");
    setUp(project, {avr});
    vpl::cAlgModel& d = *addFunction(project, 0, QStringLiteral("Две паузы"), PROGRAM)->algorithmModel();
    appendAction(d, branchAt(d, 0), 0, QStringLiteral("Пауза 1"), wait);
    appendAction(d, branchAt(d, 0), 0, QStringLiteral("Пауза 2"), wait);
}

void crash(cProject& project)
{
    program(project, QStringLiteral("Сбой"), {QStringLiteral("__asm__ volatile(\"jmp 0x8000\");")});
}

void broken(cProject& project)
{
    program(project, QStringLiteral("Ошибка"), {QStringLiteral("no_such_function_here(1);")});
}

void lm3sBlink(cProject& project)
{
    program(project, QStringLiteral("Мигание"),
            {QStringLiteral("static unsigned int next; if (!next) GPIOB_MODE = 1u; if ((int)(SYS_TICK_MS - next) >= 0) {"
                            " next += 250u; GPIOB_OUT = GPIOB_OUT ^ 1u; printf(\"PB0 %u\\n\", GPIOB_OUT & 1u); }")},
            cortex);
}

void lm3sEcho(cProject& project)
{
    program(project, QStringLiteral("Эхо"),
            {QStringLiteral("static int last = -1; int now = (*(volatile unsigned int*)0x400243FCu & 1u) != 0;"
                            " if (SYS_TICK_MS >= 50u && now != last) { last = now; printf(\"level %d\\n\", now); }"),
             QStringLiteral("if (SYS_TICK_MS >= 60u && !(UART1_STATUS & 0x10u)) { unsigned char c = UART1_DATA; printf(\"got %c\\n\", c); }")},
            cortex);
}

void lm3sCrash(cProject& project)
{
    program(project, QStringLiteral("Сбой"), {QStringLiteral("__asm__ volatile(\"udf #0\");")}, cortex);
}

void lm3sNoTick(cProject& project, bool sleep)
{
    program(project, QStringLiteral("Без тика"),
            {QStringLiteral("static int done; if (!done) { done = 1; *(volatile unsigned int*)0xE000E010u = 0u;"
                            " printf(\"off\\n\"); }") + (sleep ? QStringLiteral(" __asm__ volatile(\"wfi\");") : QString())},
            cortex);
}

QString buildFirmware(const cProject& project, const QString& folder, QString* problems)
{
    const QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
    cProjectCheck build;
    QSignalSpy finished(&build, &cProjectCheck::finished);
    build.startBuild(units, folder);
    // One device must give exactly one image. A timeout after two minutes, a failed build or
    // another number of images fills *problems, which therefore must not be null, and returns an
    // empty path.
    if (!finished.wait(120000) || build.images().size() != 1) {
        *problems = describe(build.problems());
        return QString();
    }
    return QDir(build.images().first().folder).filePath(QStringLiteral("firmware.elf"));
}

} // namespace simProjects
