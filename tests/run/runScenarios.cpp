#include "runScenarios.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "support/checkFixture.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "support/generatorFixture.h"
#include "project/projectTree.h"

#include <QStandardItem>

namespace runScenarios {

namespace {

// Inputs a (or n) and b as asked, output r, locals as given; every one ЦЕЛ(32).
void panelOf(cAlgDocument* document, const QStringList& inputs, const QStringList& locals = QStringList(),
             const QVariant& localValue = QVariant())
{
    document->createParameters();
    vpl::cAlgModel& panel = *document->parametersModel();
    // Group 1 takes the inputs and group 2 the single output, while locals go straight under the
    // panel's branch 0. The actions write the output as *r because the generated function receives
    // it by pointer.
    QStandardItem* in = appendGroup(panel, 1);
    for (const QString& name : inputs)
        appendVariable(panel, in, name, QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
    for (const QString& name : locals)
        appendVariable(panel, branchAt(panel, 0), name, QStringLiteral("ЦЕЛ(32)"), localValue);
}

} // namespace

// A function in the library's own section, its first branch going on to the second as in a device.
cAlgDocument* addLibraryFunction(cProject& project)
{
    project.setup(cProject::Library, QStringLiteral("Библиотека"), {});
    QStandardItem* section = childOfKind(project.model()->root(), FUNCTIONS);
    if (!section)
        return nullptr;
    project.addItem(FUNCTION, QPersistentModelIndex(section->index()));
    // The new item is taken to be the last child, which relies on addItem appending. In a section
    // left empty the row is -1, child() gives null and the next check catches it.
    QStandardItem* item = section->child(section->rowCount() - 1);
    if (!item)
        return nullptr;
    // The name is set on the tree item here and on the document below; the two are separate calls
    // and must agree.
    item->setText(QStringLiteral("Проба"));
    auto* document = qobject_cast<cAlgDocument*>(project.documentFor(cProjectModel::itemId(item)));
    if (!document)
        return nullptr;
    document->setName(QStringLiteral("Проба"));
    vpl::cAlgModel* diagram = document->algorithmModel();
    // A branch end names its target by text, so copying the title of branch 1 into the end of
    // branch 0 makes the jump.
    branchEnd(branchAt(*diagram, 0))->setText(branchAt(*diagram, 1)->text());
    return document;
}

cAlgDocument* build(cProject& project, Kind kind, bool library)
{
    cAlgDocument* f = nullptr;
    if (library) {
        f = addLibraryFunction(project);
    } else {
        checkFixture::setUp(project, {QStringLiteral("МК 32 бит (Cortex-M)")});
        f = checkFixture::addFunction(project, 0, QStringLiteral("Проба"),
                                      kind == Kind::Endless || kind == Kind::Flood || kind == Kind::Doubler
                                                  || kind == Kind::ForkTree || kind == Kind::Daemon
                                                  || kind == Kind::ForkBomb
                                              ? PROGRAM
                                              : 0);
    }
    if (!f)
        return nullptr;
    vpl::cAlgModel& d = *f->algorithmModel();
    QStandardItem* first = branchAt(d, 0);
    switch (kind) {
    case Kind::LoopSum: {
        panelOf(f, {QStringLiteral("n")}, {QStringLiteral("i")}, 1);
        appendAction(d, first, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
        vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QStringLiteral("Пока i не больше n"), QStringLiteral("i <= n"));
        appendAction(d, loop, 0, QStringLiteral("Прибавить"), QStringLiteral("*r = *r + i;\ni = i + 1;"));
        break;
    }
    case Kind::Fork: {
        panelOf(f, {QStringLiteral("a")});
        vpl::cAlgItem* fork = appendElement(d, first, 0, vpl::FORK);
        setExpression(fork, QStringLiteral("Положительное?"), QStringLiteral("a > 0"));
        appendAction(d, fork, 0, QStringLiteral("Да"), QStringLiteral("*r = 1;"));
        appendAction(d, fork, 1, QStringLiteral("Нет"), QStringLiteral("*r = -1;"));
        break;
    }
    case Kind::Switch: {
        panelOf(f, {QStringLiteral("a")});
        appendAction(d, first, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
        vpl::cAlgItem* choice = appendElement(d, first, 0, vpl::SWITCH);
        setExpression(choice, QStringLiteral("По значению"), QStringLiteral("a"));
        d.insertCase(choice->child(0, 1));
        const QStringList names{QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")};
        for (int i = 0; i < 3; ++i) {
            QStandardItem* c = caseAt(choice, i);
            setExpression(c, QString(), QString::number(i + 1));
            appendAction(d, c, 0, names.at(i), QStringLiteral("*r = %1;").arg((i + 1) * 10));
        }
        break;
    }
    case Kind::BranchJump:
        panelOf(f, {QStringLiteral("a")});
        appendAction(d, first, 0, QStringLiteral("Начало"), QStringLiteral("*r = 1;"));
        appendAction(d, branchAt(d, 1), 0, QStringLiteral("Продолжение"), QStringLiteral("*r = *r * 10 + 2;"));
        break;
    case Kind::GroundedFork: {
        panelOf(f, {QStringLiteral("a")});
        d.newAlgorithm(3);
        first = branchAt(d, 0);
        appendAction(d, first, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
        vpl::cAlgItem* fork = appendElement(d, first, 0, vpl::FORK);
        setExpression(fork, QStringLiteral("Положительное?"), QStringLiteral("a > 0"));
        appendAction(d, fork, 0, QStringLiteral("Плюс один"), QStringLiteral("*r = *r + 1;"));
        appendAction(d, fork, 1, QStringLiteral("Плюс пять"), QStringLiteral("*r = *r + 5;"));
        appendAction(d, first, 0, QStringLiteral("Остаток ветви"), QStringLiteral("*r = *r + 100;"));
        branchEnd(first)->setData(QStringLiteral("Ветвь 2"), Qt::DisplayRole);
        branchEnd(branchAt(d, 1))->setData(QStringLiteral("Ветвь 3"), Qt::DisplayRole);
        appendAction(d, branchAt(d, 1), 0, QStringLiteral("Удвоить"), QStringLiteral("*r = *r * 2;"));
        appendAction(d, branchAt(d, 2), 0, QStringLiteral("Плюс тысяча"), QStringLiteral("*r = *r + 1000;"));
        if (!d.canGround(fork))
            return nullptr;
        d.setGrounded(fork, true);
        break;
    }
    case Kind::Divide:
        panelOf(f, {QStringLiteral("a"), QStringLiteral("b")});
        appendAction(d, first, 0, QStringLiteral("Разделить"), QStringLiteral("*r = a / b;"));
        break;
    case Kind::NullWrite:
        panelOf(f, {QStringLiteral("a"), QStringLiteral("b")});
        appendAction(d, first, 0, QStringLiteral("Записать в никуда"),
                     QStringLiteral("if (b == 0) *(volatile int*)0 = a; *r = a;"));
        break;
    case Kind::Recursion:
        panelOf(f, {QStringLiteral("a"), QStringLiteral("b")});
        appendAction(d, first, 0, QStringLiteral("Вглубь"), QStringLiteral("if (b == 0) Proba(a + 1, b, r); *r = a;"));
        break;
    case Kind::Endless: {
        vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QStringLiteral("Всегда"), QStringLiteral("1"));
        appendAction(d, loop, 0, QStringLiteral("Печать"), QStringLiteral("printf(\"tick\\n\"); fflush(stdout);"));
        break;
    }
    case Kind::Flood: {
        vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QStringLiteral("Всегда"), QStringLiteral("1"));
        appendAction(d, loop, 0, QStringLiteral("Блок"),
                     QStringLiteral("static int k; static char block[65536]; if (k == 200) return; k = k + 1; "
                                    "for (int j = 0; j < 65536; ++j) block[j] = 'x'; fwrite(block, 1, sizeof block, stdout);"));
        break;
    }
    case Kind::Doubler: {
        vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QStringLiteral("Всегда"), QStringLiteral("1"));
        appendAction(d, loop, 0, QStringLiteral("Удвоить"),
                     QStringLiteral("int v; if (scanf(\"%d\", &v) != 1) return; printf(\"%d\\n\", 2 * v); fflush(stdout);"));
        break;
    }
    case Kind::Platform:
        panelOf(f, {});
        appendAction(d, first, 0, QStringLiteral("Записать"), QStringLiteral("GPIOA_OUT = 7u;"));
        appendAction(d, first, 0, QStringLiteral("Прочитать"), QStringLiteral("*r = (int)GPIOA_OUT + 1;"));
        break;
    case Kind::Spin: {
        panelOf(f, {QStringLiteral("a")});
        appendAction(d, first, 0, QStringLiteral("Сказать"), QStringLiteral("printf(\"a=%d\\n\", a); *r = 0;"));
        vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QStringLiteral("Пока a > 0"), QStringLiteral("a > 0"));
        appendAction(d, loop, 0, QStringLiteral("Ждать"), QStringLiteral("*r = 0;"));
        break;
    }
    case Kind::Third: {
        f->createParameters();
        vpl::cAlgModel& panel = *f->parametersModel();
        appendVariable(panel, appendGroup(panel, 1), QStringLiteral("x"), QStringLiteral("ВЕЩ(64)"));
        appendVariable(panel, appendGroup(panel, 2), QStringLiteral("r"), QStringLiteral("ВЕЩ(64)"));
        appendAction(d, first, 0, QStringLiteral("Поделить"), QStringLiteral("*r = x / 3;"));
        break;
    }
    case Kind::Broken:
        panelOf(f, {QStringLiteral("a")});
        appendAction(d, first, 0, QStringLiteral("Сломано"), QStringLiteral("int x = ;"));
        break;
    case Kind::ForkTree: {
        appendAction(d, first, 0, QStringLiteral("Размножиться"),
                     QStringLiteral("extern int fork(void); extern unsigned alarm(unsigned);\n"
                                    "for (int i = 0; i < 6; ++i) fork();\n"
                                    "alarm(30); printf(\"ready\\n\"); fflush(stdout);"));
        vpl::cAlgItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QStringLiteral("Всегда"), QStringLiteral("1"));
        appendAction(d, loop, 0, QStringLiteral("Ждать"), QStringLiteral("extern int pause(void); pause();"));
        break;
    }
    case Kind::ForkBomb:
        appendAction(d, first, 0, QStringLiteral("Размножиться"),
                     QStringLiteral("extern int fork(void); extern unsigned alarm(unsigned); extern int pause(void);\n"
                                    "for (int i = 0; i < 200; ++i) if (fork() == 0) { alarm(30); for (;;) pause(); }\n"
                                    "alarm(30); for (;;) pause();"));
        break;
    case Kind::Daemon:
        appendAction(d, first, 0, QStringLiteral("Отделиться"),
                     QStringLiteral("extern int fork(void); extern int setsid(void); extern int wait(int*);\n"
                                    "extern unsigned alarm(unsigned); extern int pause(void); extern void _exit(int);\n"
                                    "if (fork() == 0) { setsid(); if (fork() == 0) { alarm(30); for (;;) pause(); } _exit(0); }\n"
                                    "wait(0);"));
        break;
    case Kind::IncludeInput:
        panelOf(f, {});
        appendAction(d, first, 0, QStringLiteral("Прочитать"), QStringLiteral("*r = 1;\n#include \"/dev/stdin\"\n"));
        break;
    case Kind::ForgedCrash:
        panelOf(f, {});
        appendAction(d, first, 0, QStringLiteral("Подделать"),
                     QStringLiteral("extern char* getenv(const char*); FILE* pipe = fopen(getenv(\"TARVIK_RUN_TRACE\"), \"w\");\n"
                                    "unsigned char record[85] = {'C'}; int sig = 1978031309;\n"
                                    "for (int i = 0; i < 4; ++i) record[1 + i] = (unsigned char)(sig >> (8 * i));\n"
                                    "if (pipe) { fwrite(record, 1, sizeof record, pipe); fclose(pipe); }\n"
                                    "*r = 5;"));
        break;
    case Kind::IncludeZero:
        panelOf(f, {});
        appendAction(d, first, 0, QStringLiteral("Прочитать"), QStringLiteral("*r = 1;\n#include \"/dev/zero\"\n"));
        break;
    }
    return f;
}

} // namespace runScenarios
