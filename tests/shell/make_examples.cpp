// Builds the example projects under examples/ through the real window, model and editors,
// and saves them with the editor's own writer. Run: make_examples <output folder>.
#include "projectDriver.h"

#include "editors/cAlgEditor.h"
#include "shell/cMainWindow.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "browser/cProjectView.h"
#include "codegen/transliteration.h"
#include "documents/cAlgDocument.h"
#include "shell/cDeviceTestsPanel.h"
#include "shell/cTestsPanel.h"
#include "shell/testTools.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtDebug>

#include <cstdio>

using namespace driver;

namespace {

// Action code is plain text, so a function with a Russian title has to be called there by its C
// identifier. Deriving that identifier from the same string that names the item keeps the call and
// the function in step when a title changes.
QString cName(const QString& name)
{
    return toIdentifier(name, true);
}

// Searches below the platform's own device item, so a section of the same kind under another
// platform cannot be picked. The result comes from descendantOfKind and is null when nothing of
// that kind is there.
QStandardItem* section(cMainWindow* window, const QString& platform, int kind)
{
    return descendantOfKind(model(window)->deviceItem(platform), kind);
}

// A case typed into the "Тесты" dock of the current item, as a user types it: "Добавить", then
// the cells.
bool addCase(cMainWindow* window, const QString& name, const QString& inputs, const QString& expected,
             const QString& tolerance = QString())
{
    // The dock belongs to the window and shows the current item, so a case must be added right
    // after its algorithm, before another "[+]" press moves the current item on.
    cTestsPanel* panel = window->testTools()->panel();
    if (!panel->document())
        return false;
    panel->addCaseAction()->trigger();
    QTableWidget* table = panel->table();
    // The new case is taken to be the last row. Its index also tells how many cases the document
    // must hold afterwards: with row 1, two cases.
    const int row = table->rowCount() - 1;
    const auto type = [&](int column, const QString& text) {
        // A missing cell is skipped here without a message; the check of the document at the end
        // decides whether the case arrived.
        if (QTableWidgetItem* cell = table->item(row, column))
            cell->setText(text);
    };
    type(cTestsPanel::NameColumn, name);
    type(cTestsPanel::InputsColumn, inputs);
    type(cTestsPanel::ExpectedColumn, expected);
    // Without a tolerance the cell keeps whatever the new row came with; typing an empty text
    // would be an edit of its own.
    if (!tolerance.isEmpty())
        type(cTestsPanel::ToleranceColumn, tolerance);
    // The document is asked, not the table, because only what reached the document is saved. The
    // size is compared first, so last() is never called on an empty list.
    return panel->document()->testCases().size() == row + 1 && panel->document()->testCases().last().name == name;
}

// A program's case on the simulated chip, typed into the dock as a user types it.
bool addDeviceCase(cMainWindow* window, const QString& name, const QString& seconds, const QString& inputs,
                   const QString& uart, const QString& pins)
{
    cDeviceTestsPanel* panel = window->testTools()->devicePanel();
    if (!panel->document())
        return false;
    panel->addCaseAction()->trigger();
    QTableWidget* table = panel->table();
    const int row = table->rowCount() - 1;
    const auto type = [&](int column, const QString& text) {
        if (QTableWidgetItem* cell = table->item(row, column))
            cell->setText(text);
    };
    type(cDeviceTestsPanel::NameColumn, name);
    type(cDeviceTestsPanel::TimeColumn, seconds);
    type(cDeviceTestsPanel::InputsColumn, inputs);
    type(cDeviceTestsPanel::UartColumn, uart);
    type(cDeviceTestsPanel::PinsColumn, pins);
    const QVector<DeviceTestCase> cases = panel->document()->deviceTestCases();
    // Beyond count and name, pin text has to have produced parsed expectations: text given with an
    // empty expectedPins fails, and so does the reverse. Both empty is a valid case without pin
    // checks.
    return cases.size() == row + 1 && cases.last().name == name && !pins.isEmpty() == !cases.last().expectedPins.isEmpty();
}

// A new algorithm item through its "[+]" button, renamed in its editor.
cAlgEditor* addAlgorithm(cMainWindow* window, QStandardItem* parentSection, const QString& name)
{
    // The press makes the new item current, which brings its editor to the front; that is why
    // currentAlgEditor can be asked straight afterwards. Null comes back if the press fails or the
    // front page is no algorithm editor.
    if (!pressAdd(window, parentSection))
        return nullptr;
    cAlgEditor* editor = currentAlgEditor(window);
    if (editor)
        rename(editor, name);
    return editor;
}

// Builds two functions and the program that calls them, each with its cases, and returns false at
// the first failed step, before anything is written. The chip debugger test opens the resulting
// file and looks up its diagrams by id (PROGRAM__1, FUNCTION__2) and its elements by the texts
// typed here, so a change of order or wording has to be carried over there.
bool trafficLight(cMainWindow* window, const QString& file)
{
    const QString platform = QStringLiteral("МК 8 бит (AVR-класс)");
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Светофор"), {platform});
    QStandardItem* functions = section(window, platform, FUNCTIONS);

    const QString delayName = QStringLiteral("Задержка");
    cAlgEditor* delay = addAlgorithm(window, functions, delayName);
    if (!delay)
        return false;
    setReturnType(delay, QStringLiteral("ЛОГ(2)"));
    // Category 1 makes an argument passed by value, as the program's call with a plain 3000 shows;
    // category 4 makes a local variable, here starting at 0.
    addVariable(delay, 1, QStringLiteral("ms"), QStringLiteral("НАТ(16)"));
    addVariable(delay, 4, QStringLiteral("start"), QStringLiteral("НАТ(32)"), 0);
    // Real milliseconds: the chip's tick, not a counted loop.
    appendAction(delay, 0, QStringLiteral("Засечь время"), QStringLiteral("start = SYS_TICK_MS;"));
    // The unsigned difference stays right when the tick passes the end of its range. With a 16-bit
    // unsigned int, a start of 65530 and a tick of 65546 give 16 elapsed. For ms = 0 the condition
    // 0 < 0 is false at once, so the body never runs and the function returns true.
    QStandardItem* loop = appendLoop(delay, 0, QStringLiteral("Отсчёт"),
                                     QStringLiteral("(unsigned int)(SYS_TICK_MS - start) < ms"));
    appendActionIn(delay, loop, 0, QStringLiteral("Шаг"), QStringLiteral(";"));
    // Branches are counted from 0 but titled from 1: index 0 is pointed at "Ветвь 2", which is
    // index 1, where the return is placed next.
    setBranchTarget(delay, 0, QStringLiteral("Ветвь 2"));
    appendAction(delay, 1, QStringLiteral("Готово"), QStringLiteral("return true;"));
    // Cases run on this computer, where nothing advances the chip's tick: only no wait ends.
    if (!addCase(window, QStringLiteral("Без ожидания"), QStringLiteral("ms = 0"), QStringLiteral("Результат = true")))
        return false;

    const QString lightsName = QStringLiteral("Включить огни");
    cAlgEditor* lights = addAlgorithm(window, functions, lightsName);
    if (!lights)
        return false;
    setReturnType(lights, QStringLiteral("НАТ(8)"));
    addVariable(lights, 1, QStringLiteral("red"), QStringLiteral("ЛОГ(2)"));
    addVariable(lights, 1, QStringLiteral("yellow"), QStringLiteral("ЛОГ(2)"));
    addVariable(lights, 1, QStringLiteral("green"), QStringLiteral("ЛОГ(2)"));
    // Category 2 is an output: the function gets an address, which is why the code below writes
    // *port and the program passes &lamps.
    addVariable(lights, 2, QStringLiteral("port"), QStringLiteral("НАТ(8)"));
    // Column 0 of the fork is the side taken when the condition holds, column 1 the other, so the
    // write through port is reached only with a non-null address.
    QStandardItem* fork = appendFork(lights, 0, QStringLiteral("Порт задан?"), QStringLiteral("port != 0"));
    // The lamps are pins D8, D9 and D10 of the board: PB0, PB1 and PB2.
    appendActionIn(lights, fork, 0, QStringLiteral("Записать порт"),
                   QStringLiteral("DIR_B |= 0x07u; PORT_B = (unsigned char)((PORT_B & ~0x07u) | (red ? 1u : 0u) | "
                                  "(yellow ? 2u : 0u) | (green ? 4u : 0u)); *port = PORT_B & 0x07u;"));
    appendActionIn(lights, fork, 1, QStringLiteral("Нет порта"), QStringLiteral("return 0u;"));
    setBranchTarget(lights, 0, QStringLiteral("Ветвь 2"));
    appendAction(lights, 1, QStringLiteral("Вернуть порт"), QStringLiteral("return *port;"));
    // A run always gives the output an address: "Нет порта" is what no case can reach.
    if (!addCase(window, QStringLiteral("Красный"), QStringLiteral("red = true; yellow = false; green = false"),
                 QStringLiteral("port = 1; Результат = 1"))
        || !addCase(window, QStringLiteral("Все огни"), QStringLiteral("red = true; yellow = true; green = true"),
                    QStringLiteral("port = 7; Результат = 7")))
        return false;

    cAlgEditor* program = addAlgorithm(window, section(window, platform, PROGRAMS), QStringLiteral("Цикл светофора"));
    if (!program)
        return false;
    // The functions above fill branches 0 and 1 without adding any; three phases need one branch
    // more.
    addBranch(program);
    // The four-argument form of arg() fills all places in one pass, so inserted text is not
    // searched for markers again. For red it gives a call of the lights function with (true,
    // false, false, &lamps), followed by the delay function with (3000).
    const QString call = QStringLiteral("%1(%2, &lamps); %3(%4);");
    const QString lightsFn = cName(lightsName);
    const QString delayFn = cName(delayName);
    // Each phase opens its own block, so lamps can be declared three times in one program without
    // the names clashing.
    appendAction(program, 0, QStringLiteral("Красный"),
                 QStringLiteral("{ unsigned char lamps = 0; ")
                     + call.arg(lightsFn, QStringLiteral("true, false, false"), delayFn, QStringLiteral("3000")) + " }");
    setBranchTarget(program, 0, QStringLiteral("Ветвь 2"));
    appendAction(program, 1, QStringLiteral("Зелёный"),
                 QStringLiteral("{ unsigned char lamps = 0; ")
                     + call.arg(lightsFn, QStringLiteral("false, false, true"), delayFn, QStringLiteral("2500")) + " }");
    setBranchTarget(program, 1, QStringLiteral("Ветвь 3"));
    appendAction(program, 2, QStringLiteral("Жёлтый"),
                 QStringLiteral("{ unsigned char lamps = 0; ")
                     + call.arg(lightsFn, QStringLiteral("false, true, false"), delayFn, QStringLiteral("500")) + " }");
    // The lamps on D8, D9, D10 of the board are B0, B1, B2 of the chip: red, yellow, green.
    if (!addDeviceCase(window, QStringLiteral("Фазы светофора"), QStringLiteral("6.5"), QString(), QString(),
                       QStringLiteral("B0 = 1 @ 1; B1 = 0 @ 1; B2 = 0 @ 1; B0 = 0 @ 4; B2 = 1 @ 4; "
                                      "B2 = 0 @ 5.8; B1 = 1 @ 5.8; B0 = 1 @ 6.3; B1 = 0 @ 6.3")))
        return false;

    // A user global variable, kept in the file beside the sections.
    QStandardItem* rom = section(window, platform, GLOBAL_VARS_ROM);
    // The added variable is the section's last child. It is renamed through the model by its id,
    // with no editor involved.
    if (pressAdd(window, rom))
        model(window)->nameChanged(cProjectModel::itemId(rom->child(rom->rowCount() - 1)), QStringLiteral("Режим ночной"));
    return window->writeProject(file);
}

// Builds two functions, a class with two methods and the program that prints the filtered reading.
// As in the other example, the functions come first and their titles are kept, because the
// program's text is put together from them.
bool sensorFilter(cMainWindow* window, const QString& file)
{
    const QString platform = QStringLiteral("МК 32 бит (Cortex-M)");
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Фильтр датчика"), {platform});

    const QString averageName = QStringLiteral("Среднее трёх");
    cAlgEditor* average = addAlgorithm(window, section(window, platform, FUNCTIONS), averageName);
    if (!average)
        return false;
    setReturnType(average, QStringLiteral("ВЕЩ(32)"));
    addVariable(average, 1, QStringLiteral("a"), QStringLiteral("ВЕЩ(32)"));
    addVariable(average, 1, QStringLiteral("b"), QStringLiteral("ВЕЩ(32)"));
    addVariable(average, 1, QStringLiteral("c"), QStringLiteral("ВЕЩ(32)"));
    addVariable(average, 4, QStringLiteral("sum"), QStringLiteral("ВЕЩ(32)"), 0);
    appendAction(average, 0, QStringLiteral("Сложить"), QStringLiteral("sum = a + b + c;"));
    setBranchTarget(average, 0, QStringLiteral("Ветвь 2"));
    appendAction(average, 1, QStringLiteral("Разделить"), QStringLiteral("return sum / 3.0f;"));
    // (1 + 2 + 4) / 3 is 2.33333..., which differs from the typed 2.3333 by about 0.00003, inside
    // the tolerance of 0.0001.
    if (!addCase(window, QStringLiteral("Один, два, четыре"), QStringLiteral("a = 1; b = 2; c = 4"),
                 QStringLiteral("Результат = 2.3333"), QStringLiteral("0.0001")))
        return false;

    const QString clampName = QStringLiteral("Ограничить");
    cAlgEditor* clamp = addAlgorithm(window, section(window, platform, FUNCTIONS), clampName);
    if (!clamp)
        return false;
    setReturnType(clamp, QStringLiteral("ВЕЩ(32)"));
    addVariable(clamp, 1, QStringLiteral("value"), QStringLiteral("ВЕЩ(32)"));
    addVariable(clamp, 1, QStringLiteral("limit"), QStringLiteral("ВЕЩ(32)"));
    QStandardItem* fork = appendFork(clamp, 0, QStringLiteral("Выше предела?"), QStringLiteral("value > limit"));
    // The argument is a copy, so cutting it changes nothing for the caller; the second branch
    // returns it either way. The cases take both sides: 5 is above 2.5 and becomes 2.5, 1 is not
    // and stays 1.
    appendActionIn(clamp, fork, 0, QStringLiteral("Срезать"), QStringLiteral("value = limit;"));
    appendActionIn(clamp, fork, 1, QStringLiteral("Оставить"), QStringLiteral("(void)limit;"));
    setBranchTarget(clamp, 0, QStringLiteral("Ветвь 2"));
    appendAction(clamp, 1, QStringLiteral("Вернуть"), QStringLiteral("return value;"));
    if (!addCase(window, QStringLiteral("Выше предела"), QStringLiteral("value = 5; limit = 2.5"),
                 QStringLiteral("Результат = 2.5"))
        || !addCase(window, QStringLiteral("В пределах"), QStringLiteral("value = 1; limit = 2.5"),
                    QStringLiteral("Результат = 1")))
        return false;

    // The filter class with its variables and two methods.
    if (!pressAdd(window, section(window, platform, CLASSES)))
        return false;
    cAlgEditor* filter = currentAlgEditor(window);
    // Taken while the class is still the current item. Adding the methods moves the current index
    // to them, and the methods and insertions sections are searched for below this item.
    QStandardItem* classItem = model(window)->itemFromIndex(view(window)->currentIndex());
    rename(filter, QStringLiteral("Фильтр"));
    // Category 6 puts the variable into the class itself rather than into one method.
    addVariable(filter, 6, QStringLiteral("window_sum"), QStringLiteral("ВЕЩ(32)"), 0);
    addVariable(filter, 6, QStringLiteral("count"), QStringLiteral("НАТ(16)"), 0);
    QStandardItem* methods = descendantOfKind(classItem, CLASS_METHODS);
    cAlgEditor* reset = addAlgorithm(window, methods, QStringLiteral("Сбросить"));
    setReturnType(reset, QStringLiteral("ЛОГ(2)"));
    appendAction(reset, 0, QStringLiteral("Обнулить"), QStringLiteral("return true;"));
    if (!addCase(window, QStringLiteral("Сброс"), QString(), QStringLiteral("Результат = true")))
        return false;
    cAlgEditor* push = addAlgorithm(window, methods, QStringLiteral("Добавить отсчёт"));
    setReturnType(push, QStringLiteral("ВЕЩ(32)"));
    addVariable(push, 1, QStringLiteral("sample"), QStringLiteral("ВЕЩ(32)"));
    appendAction(push, 0, QStringLiteral("Вернуть отсчёт"), QStringLiteral("return sample;"));
    if (!addCase(window, QStringLiteral("Отсчёт 1,5"), QStringLiteral("sample = 1.5"), QStringLiteral("Результат = 1.5")))
        return false;
    QStandardItem* insertions = descendantOfKind(classItem, CLASS_INSERTIONS);
    if (pressAdd(window, insertions))
        model(window)->nameChanged(cProjectModel::itemId(insertions->child(0)), QStringLiteral("Журнал"));

    const QString averageFn = cName(averageName);
    const QString clampFn = cName(clampName);
    cAlgEditor* poll = addAlgorithm(window, section(window, platform, PROGRAMS), QStringLiteral("Опрос датчика"));
    if (!poll)
        return false;
    // The chip's temperature (its ADC's own sensor), filtered, reported over the UART twice a second.
    appendAction(poll, 0, QStringLiteral("Отфильтровать"),
                 QStringLiteral("{ float v = %1(%2(CPU_TEMP_C, CPU_TEMP_C, CPU_TEMP_C), 85.0f); printf(\"T=%.1f\\n\", v); }")
                     .arg(clampFn, averageFn));
    addVariable(poll, 4, QStringLiteral("t"), QStringLiteral("НАТ(32)"), 0);
    appendAction(poll, 0, QStringLiteral("Засечь время"), QStringLiteral("t = SYS_TICK_MS;"));
    // The tick is stored after the report, so the half second is counted from the end of the
    // printing: with t = 1200 the loop is left once the tick reads 1700.
    QStandardItem* wait = appendLoop(poll, 0, QStringLiteral("Полсекунды"), QStringLiteral("(unsigned int)(SYS_TICK_MS - t) < 500u"));
    appendActionIn(poll, wait, 0, QStringLiteral("Ждать"), QStringLiteral(";"));
    return window->writeProject(file);
}

} // namespace

// Exit code 0 means both files were saved, 1 that an example failed, 2 a wrong command line.
int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come before it.
    // A value already set wins, which lets the run be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The examples carry the source tree's platforms, whatever folder this runs from.
    if (qEnvironmentVariableIsEmpty("TARVIK_PLATFORMS"))
        qputenv("TARVIK_PLATFORMS", TARVIK_PLATFORMS_FILE);
    QApplication app(argc, argv);
    // The window's settings go to a throw-away place, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Checked after QApplication is made, because that removes Qt's own options from argc and
    // argv: "-platform offscreen out" is down to the program name and one argument here.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    cMainWindow window;
    window.resize(1200, 800);
    window.show();
    bool ok = trafficLight(&window, out.filePath(QStringLiteral("traffic_light.xml")));
    // The call stands left of &&, so the second example is built even when the first failed, while
    // the failure is still kept in ok.
    ok = sensorFilter(&window, out.filePath(QStringLiteral("sensor_filter.xml"))) && ok;
    if (!ok)
        std::fprintf(stderr, "make_examples: an example could not be built or saved\n");
    return ok ? 0 : 1;
}
