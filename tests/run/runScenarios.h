#pragma once

#include <QString>

class cAlgDocument;
class cProject;
class QStandardItem;

// Small diagrams whose runs are worked out by hand, each the only function of a one-device
// project, built through the project's and the model's own operations.
namespace runScenarios {

enum class Kind {
    LoopSum,      // r = 1 + 2 + ... + n, the body "Прибавить"
    Fork,         // r = 1 when a > 0 ("Да"), else -1 ("Нет")
    Switch,       // r = 10, 20, 30 for a = 1, 2, 3 ("Один", "Два", "Три"), else 0
    BranchJump,   // r = 1 in Ветвь 1, then Ветвь 2 makes it r * 10 + 2
    GroundedFork, // a > 0: r = 1202 through all three branches; else 1005, Ветвь 2 skipped
    Divide,       // r = a / b in "Разделить"
    NullWrite,    // a written through a null pointer in "Записать в никуда"
    Recursion,    // "Вглубь" calls the function itself, without end
    Endless,      // a program printing "tick" for ever
    Flood,        // a program writing 200 blocks of 64 KiB of 'x' ("Блок"), then ending
    Doubler,      // a program printing twice each number it reads, until its input ends
    Platform,     // "Записать" sets GPIOA_OUT = 7, "Прочитать" gives r = GPIOA_OUT + 1
    Broken,       // a function whose action "Сломано" is not C
    Spin,         // prints "a=A" ("Сказать"), then loops while a > 0 ("Ждать"); r = 0
    Third,        // real x, real r = x / 3 ("Поделить")
    // Hostile ones; each process they make ends itself after 30 s, whatever holds it.
    ForkTree,     // a program forking six times in a row (64 processes), each printing "ready", then waiting
    Daemon,       // a program leaving a grandchild in a session of its own, then ending with 0
    ForkBomb,     // a program forking 200 children that wait, then waiting itself
    IncludeInput, // a function whose action includes "/dev/stdin"
    IncludeZero,  // a function whose action includes "/dev/zero"
    ForgedCrash   // r = 5, after "Подделать" wrote a fault record of signal 1978031309 into the trace pipe
};

// The project's one function (or program) of that kind; its ID is the document's. In a library
// rather than a device when asked.
cAlgDocument* build(cProject& project, Kind kind, bool library = false);

} // namespace runScenarios
