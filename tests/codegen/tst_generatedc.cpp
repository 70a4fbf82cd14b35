/*
 * Builds small diagrams and variable panels in memory, generates C from them, and compares both
 * the text and the behaviour of the compiled program with results worked out by hand. A single
 * function goes through run(), which wraps it in a main, and on to runSource(), which compiles and
 * runs it; whole devices and classes go to runSource() directly. Failures to build or finish come
 * back as text in place of the output, so the comparison in the test fails and shows them. The
 * compiler path and the collected warnings are shared by the tests, set up in initTestCase() and
 * reported in cleanupTestCase().
 */
#include "codegen/cMethodGen.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/generatorFixture.h"
#include "codegen/unitText.h"

#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "codegen/codeNames.h"

#include <QtTest>

namespace {

// Panel of the functions under test: one input a and one output r, both ЦЕЛ(32).
void standardPanel(vpl::cAlgModel& panel)
{
    // This also makes a first group, reached as branchAt(panel, 0), where other tests put their
    // locals. Here it stays empty.
    panel.newAlgorithm(1);
    QStandardItem* inputs = appendGroup(panel, 1);
    // A variable of group 2 becomes a pointer parameter. That is why the diagrams write *r and the
    // calls pass &r, while the input a is passed by value.
    QStandardItem* outputs = appendGroup(panel, 2);
    appendVariable(panel, inputs, QStringLiteral("a"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, outputs, QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
}

} // namespace

// Generated functions compiled by the system C compiler and run. The expected outputs are
// what the diagrams mean, worked out by hand.
class tst_GeneratedC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loopSum();
    void forkBothWays();
    void switchCases();
    void jumpToNextBranch();
    void groundedForkLeavesEarly();
    void textsOverTwoLines();
    void localsByShownName();
    void variablesWithoutCType();
    void badNamesInOneUnit();
    void whatIsDrawnIsWhatRuns_data();
    void whatIsDrawnIsWhatRuns();
    void classWithTwoMethods();
    void deviceDeclarations();
    void missingBranchEndsTheAlgorithm();
    void castledGroundedForkKeepsItsJump();

private:
    // Compiles the function (named "Проверка", so its identifier is Proverka) with a main made
    // of `calls`, runs it and returns what it printed.
    QString run(const QString& function, const QString& calls);
    // Compiles a whole source; runs it and returns what it printed, or "<compiled>" for an object.
    enum class Build { Program, Object };
    // Object is for units that cannot be linked alone, such as one with extern variables that
    // nothing defines.
    QString runSource(const QString& source, Build build = Build::Program);

    // Empty when no compiler was found; REQUIRE_COMPILER then skips the test.
    QString compiler;
    // What the compiler said about sources it accepted, each entry headed by the name of the test
    // that built it.
    QStringList warnings;
};

void tst_GeneratedC::initTestCase()
{
    compiler = findCCompiler();
}

void tst_GeneratedC::cleanupTestCase()
{
    // Warnings are shown and fail no test. qAsConst keeps the loop from detaching the list, and
    // noquote() keeps the line breaks of the compiler's messages.
    for (const QString& warning : qAsConst(warnings))
        qInfo().noquote() << "compiler warning on generated code:" << warning;
}

QString tst_GeneratedC::run(const QString& function, const QString& calls)
{
    // The function stands before main, so it needs no prototype. r starts at 0 and is shared by
    // the calls in one program: what one call leaves in it, the next one finds.
    return runSource(QStringLiteral("#include <stdbool.h>\n#include <stdio.h>\n\n") + function
                     + QStringLiteral("\nint main(void)\n{\n    signed int r = 0;\n") + calls
                     + QStringLiteral("    return 0;\n}\n"));
}

QString tst_GeneratedC::runSource(const QString& source, Build build)
{
    // The directory and the program in it are removed on return, so the program has to be finished
    // or killed before then.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("<no temporary directory>");
    const QString program = dir.filePath(QStringLiteral("generated"));
    QStringList arguments;
    if (build == Build::Object)
        arguments << QStringLiteral("-c");
    arguments << QStringLiteral("-o") << program;
    QString messages;
    // The messages and the source are returned with the mark, so a failed comparison shows what
    // was compiled and why it was refused.
    if (!compileC(compiler, dir.path(), source, arguments, &messages))
        return QStringLiteral("<compile failed>\n") + messages + QStringLiteral("\n") + source;
    // The build succeeded, so whatever the compiler printed is kept as a warning.
    if (!messages.trimmed().isEmpty())
        warnings << QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(": ") + messages;
    if (build == Build::Object)
        return QStringLiteral("<compiled>");

    QProcess run;
    run.start(program, QStringList());
    // A wrong jump or loop condition in generated code could run forever, so it gets ten seconds.
    // waitForFinished() is also false when the program did not start at all, which gives the same
    // answer.
    if (!run.waitForFinished(10000)) {
        run.kill();
        // The second wait lets the killed process end before its QProcess object is destroyed.
        run.waitForFinished();
        return QStringLiteral("<program did not finish>\n") + source;
    }
    // Standard output alone is returned, read as UTF-8 because generated functions may print
    // Cyrillic text.
    return QString::fromUtf8(run.readAllStandardOutput());
}

// A macro and not a function because QSKIP returns from the function it stands in: it has to leave
// the test itself. For the same reason it does not belong in run() or another helper that returns
// a value.
#define REQUIRE_COMPILER() \
    if (compiler.isEmpty()) \
        QSKIP("No C compiler (cc, gcc or clang) on this machine; generated code is not compiled.")

// Сумма = 1 + 2 + ... + 10 through a loop, with Cyrillic names: the code typed into the
// elements uses the identifiers the generator makes of them.
void tst_GeneratedC::loopSum()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    // The last argument is the initial value, so the local counter starts at 1 without an action
    // that sets it.
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("Счётчик"), QStringLiteral("ЦЕЛ(32)"),
                   QStringLiteral("1"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("Сумма"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    appendAction(diagram, branch, 0, QStringLiteral("Обнулить"), QStringLiteral("*Summa = 0;"));
    vpl::cAlgItem* loop = appendElement(diagram, branch, 0, vpl::LOOP);
    // The expression is the condition for going on, not for leaving: the body runs for 1 to 10 and
    // the loop ends when the counter is 11.
    setExpression(loop, QStringLiteral("До десяти"), QStringLiteral("Schetchik <= 10"));
    // Adding comes before counting on. The other way round the loop would add 2 to 11 and print 65
    // instead of 55.
    appendAction(diagram, loop, 0, QStringLiteral("Добавить"), QStringLiteral("*Summa = *Summa + Schetchik;"));
    appendAction(diagram, loop, 0, QStringLiteral("Следующее"), QStringLiteral("Schetchik = Schetchik + 1;"));

    cMethodGen generator;
    const QString function = voidFunction(generator, diagram, panel, QStringLiteral("Проверка"));
    // Pins the whole head: the transliterated name, the output as a pointer, no parameter for the
    // local counter, and the name as typed in a comment behind it.
    QVERIFY2(function.startsWith(QStringLiteral("void Proverka( signed int* Summa )  // Проверка\n")),
             qPrintable(function));
    QCOMPARE(run(function, QStringLiteral("    Proverka(&r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("55\n"));
}

// r = 1 when a > 0, else -1; castling the fork must not change what runs.
void tst_GeneratedC::forkBothWays()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    standardPanel(panel);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    vpl::cAlgItem* fork = appendElement(diagram, branchAt(diagram, 0), 0, vpl::FORK);
    setExpression(fork, QStringLiteral("Положительное?"), QStringLiteral("a > 0"));
    // The third argument is the side of the fork: 0 is taken when the condition holds, 1 when it
    // does not.
    appendAction(diagram, fork, 0, QStringLiteral("Да"), QStringLiteral("*r = 1;"));
    appendAction(diagram, fork, 1, QStringLiteral("Нет"), QStringLiteral("*r = -1;"));

    // Both sides run in one program, so a fork that took the same side twice would print the same
    // number twice.
    const QString calls = QStringLiteral("    Proverka(5, &r);\n    printf(\"%d \", r);\n"
                                         "    Proverka(-5, &r);\n    printf(\"%d\\n\", r);\n");
    cMethodGen generator;
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls),
             QStringLiteral("1 -1\n"));
    // The same generator writes the diagram again after the change, so nothing it kept from the
    // first pass may show in the second text.
    diagram.castle(fork);
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls),
             QStringLiteral("1 -1\n"));
}

// Cases 1, 2, 3 give 10, 20, 30; any other value takes the default path and keeps r at 0.
void tst_GeneratedC::switchCases()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    standardPanel(panel);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    // r is shared by the four calls below. Without this reset the call with 7, which matches no
    // case, would print the 30 left by the call with 3.
    appendAction(diagram, branch, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
    vpl::cAlgItem* sw = appendElement(diagram, branch, 0, vpl::SWITCH);
    setExpression(sw, QStringLiteral("По значению"), QStringLiteral("a"));
    // One insertion brings the switch to the three cases that the loop below fills; the check
    // there stops the test if a case is not found.
    diagram.insertCase(sw->child(0, 1));
    for (int i = 0; i < 3; ++i) {
        QStandardItem* c = caseAt(sw, i);
        QVERIFY(c);
        // Case i answers to the value i + 1 and stores ten times that: the last one, i = 2, is
        // taken for a = 3 and gives 30.
        setExpression(c, QString(), QString::number(i + 1));
        appendAction(diagram, c, 0, QString(), QStringLiteral("*r = %1;").arg((i + 1) * 10));
    }

    QString calls;
    // 7 is the value without a case. Each number is printed with a space after it, which is why
    // the expected text has one before the line break.
    for (int value : { 1, 2, 3, 7 })
        calls += QStringLiteral("    Proverka(%1, &r);\n    printf(\"%d \", r);\n").arg(value);
    calls += QStringLiteral("    printf(\"\\n\");\n");
    cMethodGen generator;
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls),
             QStringLiteral("10 20 30 0 \n"));
}

// Ветвь 1 sets r = 1 and continues with Ветвь 2 through its address, which makes it 12.
void tst_GeneratedC::jumpToNextBranch()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    standardPanel(panel);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(2);
    QStandardItem* first = branchAt(diagram, 0);
    appendAction(diagram, first, 0, QStringLiteral("Начало"), QStringLiteral("*r = 1;"));
    // The end element of a branch holds the title of the branch to go on with, so this text must
    // match that title exactly.
    branchEnd(first)->setData(QStringLiteral("Ветвь 2"), Qt::DisplayRole);
    // Multiplying and adding tells the paths apart: 1 * 10 + 2 = 12 when both branches run in
    // order, 1 when the function stops after the first, and 2 when it starts at the second.
    appendAction(diagram, branchAt(diagram, 1), 0, QStringLiteral("Продолжение"),
                 QStringLiteral("*r = *r * 10 + 2;"));

    cMethodGen generator;
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")),
                 QStringLiteral("    Proverka(0, &r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("12\n"));
}

// Three branches: Ветвь 1 holds a grounded fork. Its yes side runs the rest of Ветвь 1
// (+100) and goes on to Ветвь 2 (doubles); its no side leaves Ветвь 1 at once for the last
// branch, Ветвь 3 (+1000), skipping the rest of Ветвь 1 and all of Ветвь 2.
void tst_GeneratedC::groundedForkLeavesEarly()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    standardPanel(panel);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(3);
    QStandardItem* first = branchAt(diagram, 0);
    appendAction(diagram, first, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
    vpl::cAlgItem* fork = appendElement(diagram, first, 0, vpl::FORK);
    setExpression(fork, QString(), QStringLiteral("a > 0"));
    appendAction(diagram, fork, 0, QString(), QStringLiteral("*r = *r + 1;"));
    appendAction(diagram, fork, 1, QString(), QStringLiteral("*r = *r + 5;"));
    appendAction(diagram, first, 0, QStringLiteral("Остаток ветви"), QStringLiteral("*r = *r + 100;"));
    // The ordinary chain from branch to branch is set by hand, so that the yes side passes through
    // all three while the grounded side has something to skip.
    branchEnd(first)->setData(QStringLiteral("Ветвь 2"), Qt::DisplayRole);
    branchEnd(branchAt(diagram, 1))->setData(QStringLiteral("Ветвь 3"), Qt::DisplayRole);
    appendAction(diagram, branchAt(diagram, 1), 0, QString(), QStringLiteral("*r = *r * 2;"));
    appendAction(diagram, branchAt(diagram, 2), 0, QString(), QStringLiteral("*r = *r + 1000;"));
    // The model is checked before and after grounding, so that a wrong number further down points
    // to the generated code and not to a fork that was never grounded.
    QVERIFY(diagram.canGround(fork));
    diagram.setGrounded(fork, true);
    QVERIFY(vpl::isGrounded(fork));

    cMethodGen generator;
    // For a = 1: 0 + 1 + 100 = 101, doubled 202, plus 1000 is 1202. For a = -1: 0 + 5 = 5, plus
    // 1000 is 1005; running the rest of the first branch or the doubling as well would change that
    // number.
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")),
                 QStringLiteral("    Proverka(1, &r);\n    printf(\"%d \", r);\n"
                                "    Proverka(-1, &r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("1202 1005\n"));
}

namespace {

// The result keeps pointers to the diagram and the panel, so both must live until the text has
// been generated. The panel may be null, as for the program in badNamesInOneUnit().
FunctionSource source(const QString& name, const vpl::cAlgModel& diagram, const vpl::cAlgModel* panel,
                      const QString& returnType = QStringLiteral("void"))
{
    FunctionSource result;
    result.name = name;
    result.returnType = returnType;
    result.diagram = &diagram;
    result.panel = panel;
    return result;
}

// Ветвь 1 sets r = 1 and goes on with Ветвь 2 (+10), which goes on with Ветвь 3 (+100).
void threeBranchChain(vpl::cAlgModel& diagram)
{
    diagram.newAlgorithm(3);
    // The sum tells which branches ran: 111 for all three, 1 for the first alone, 11 when the
    // third is left out and 101 when the second is.
    const char* const codes[] = { "*r = 1;", "*r = *r + 10;", "*r = *r + 100;" };
    for (int i = 0; i < 3; ++i)
        appendAction(diagram, branchAt(diagram, i), 0, QString(), QString::fromLatin1(codes[i]));
    branchEnd(branchAt(diagram, 0))->setData(QStringLiteral("Ветвь 2"), Qt::DisplayRole);
    branchEnd(branchAt(diagram, 1))->setData(QStringLiteral("Ветвь 3"), Qt::DisplayRole);
}

} // namespace

// The loop condition, the names of an action, a fork and a branch each span two lines, and the
// second lines look like code and like a preprocessor line: all of it stays comment, and the
// loop still sums 1..10.
void tst_GeneratedC::textsOverTwoLines()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("Счётчик"), QStringLiteral("ЦЕЛ(32)"), 1);
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("Сумма"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    // A line starting with #error stops the compiler, so a second line that slipped out of its
    // comment could not go unnoticed.
    branch->setData(QStringLiteral("Первая\n#error ветвь"), Qt::DisplayRole);
    appendAction(diagram, branch, 0, QStringLiteral("Обнулить\n#error имя"), QStringLiteral("*Сумма = 0;"));
    vpl::cAlgItem* loop = appendElement(diagram, branch, 0, vpl::LOOP);
    // The line break falls inside the condition, where C allows it. The loop must still end after
    // 10.
    setExpression(loop, QString(), QStringLiteral("Счётчик <=\n  10"));
    // Two statements in one action, each on its own line and both with the names as typed, must
    // run as two statements.
    appendAction(diagram, loop, 0, QString(), QStringLiteral("*Сумма = *Сумма + Счётчик;\nСчётчик = Счётчик + 1;"));
    vpl::cAlgItem* fork = appendElement(diagram, branch, 0, vpl::FORK);
    // The fork has no actions on either side, so it leaves the sum alone and is here for its name,
    // whose second line looks like an assignment.
    setExpression(fork, QStringLiteral("Проверка\nr = 0;"), QStringLiteral("*Сумма > 0"));

    const QString function = functionUnitText(source(QStringLiteral("Проверка\n#error функция"), diagram, &panel));
    // The line break is part of the searched text: #error may stand within a comment line but may
    // not begin a line.
    QVERIFY2(!function.contains(QStringLiteral("\n#error")), qPrintable(function));
    // The line break, the # and the space in the function's name each become an underscore, hence
    // the two in a row after Proverka.
    QCOMPARE(run(function, QStringLiteral("    Proverka__error_funktsiya(&r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("55\n"));
}

// Code typed with the names the user gave (Cyrillic, one with a space) reaches the declared
// parameters and locals; a name inside a string literal stays text.
void tst_GeneratedC::localsByShownName()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("порог"), QStringLiteral("ЦЕЛ(16)"), 5);
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("шаг 2"), QStringLiteral("ЦЕЛ(16)"), 2);
    appendVariable(panel, appendGroup(panel, 1), QStringLiteral("а"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("итог"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    // The name with a space has to be found as a whole. Read as a shorter name followed by the
    // number 2, it would not compile. The threshold becomes 5 + 2 = 7.
    appendAction(diagram, branch, 0, QString(), QStringLiteral("порог = порог + шаг 2;"));
    // The name as typed and its identifier porog mean the same variable and may be mixed. The
    // result is 7 * 10 + 3 = 73, and the word inside the string literal is printed as it stands.
    appendAction(diagram, branch, 0, QString(), QStringLiteral("*итог = porog * 10 + а; printf(\"порог \");"));

    const QString function = functionUnitText(source(QStringLiteral("Проверка"), diagram, &panel));
    // A 16-bit local becomes a signed short, and its initial value goes into the declaration.
    QVERIFY2(function.contains(QStringLiteral("  signed short porog = 5;\n")), qPrintable(function));
    QCOMPARE(run(function, QStringLiteral("    Proverka(3, &r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("порог 73\n"));
}

// Texts that the compiler would read otherwise than they are drawn: a backslash and then a control
// character (blank to the compiler) ending an action's name, direction overrides in a branch title,
// and a variable named like a C keyword while the code uses the keyword. Each runs as drawn: r = 7.
void tst_GeneratedC::whatIsDrawnIsWhatRuns_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("branchTitle");
    QTest::addColumn<QString>("local"); // a local's name
    QTest::addColumn<QString>("code");

    // The value that each row must end with. Where it is the whole code of the action, losing that
    // action leaves r at 0.
    const QString seven = QStringLiteral("*r = 7;");
    // A backslash at the end of a // comment joins the next line to it, and a compiler may also
    // accept blanks after the backslash. The action's code would then become part of the comment
    // and the program would print 0.
    QTest::newRow("NUL after a backslash") << QStringLiteral("Присвоить\\") + QChar(0) << QString() << QString() << seven;
    QTest::newRow("escape and bell after a backslash")
        << QStringLiteral("Присвоить\\\x1b\x07") << QString() << QString() << seven;
    // This control character lies above ASCII, so a filter that looks only below 0x20 would let it
    // through.
    QTest::newRow("C1 control after a backslash") << QStringLiteral("Присвоить\\") + QChar(0x9b) << QString() << QString()
                                                  << seven;
    // U+202E makes the text after it show from right to left, so the line would look different
    // from what the compiler reads. The title also carries comment marks, which must not open or
    // close anything in the C text.
    QTest::newRow("direction override in a title")
        << QString() << QStringLiteral("Ветвь ") + QChar(0x202e) + QStringLiteral(" */ *r = 0; /*") << QString() << seven;
    // The variable needs another identifier because int is a keyword, while int in the code must
    // stay the keyword and not be replaced by that identifier.
    QTest::newRow("variable named int, code with the keyword")
        << QString() << QString() << QStringLiteral("int") << QStringLiteral("{ int k = 7; *r = k; }");
    // Here the keyword drives a loop: r is counted up from 0 and the loop stops at 7.
    QTest::newRow("variable named while, code with the keyword")
        << QString() << QString() << QStringLiteral("while") << QStringLiteral("*r = 0; while (*r < 7) *r = *r + 1;");
}

void tst_GeneratedC::whatIsDrawnIsWhatRuns()
{
    QFETCH(QString, actionName);
    QFETCH(QString, branchTitle);
    QFETCH(QString, local);
    QFETCH(QString, code);
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    // Rows with an empty name get no local. The initial value 3 differs from the expected 7, so a
    // mix-up of the two variables would show.
    if (!local.isEmpty())
        appendVariable(panel, branchAt(panel, 0), local, QStringLiteral("ЦЕЛ(32)"), 3);
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    if (!branchTitle.isEmpty())
        branch->setData(branchTitle, Qt::DisplayRole);
    // This runs before the action under test, so r is 7 at the end only if that action's code
    // really ran.
    appendAction(diagram, branch, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
    appendAction(diagram, branch, 0, actionName, code);

    const QString function = functionUnitText(source(QStringLiteral("Проба"), diagram, &panel));
    // Checks the whole text character by character: the line feed is the one control character
    // allowed, so tabs and carriage returns are refused too, as are 0x7f, 0x80 to 0x9f and the
    // direction controls.
    for (const QChar c : function)
        QVERIFY2(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() != 0x7f && !(c.unicode() >= 0x80 && c.unicode() <= 0x9f)
                                              && !isBidiControl(c)),
                 qPrintable(QStringLiteral("U+%1 in the C text").arg(c.unicode(), 4, 16, QLatin1Char('0'))));
    QCOMPARE(run(function, QStringLiteral("    Proba(&r);\n    printf(\"%d\\n\", r);\n")), QStringLiteral("7\n"));
}

// Parameters, locals and temporaries whose types have no C form get a comment, as members and
// globals do: the function still compiles, and runs with the parameters that have a type.
void tst_GeneratedC::variablesWithoutCType()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    // The variables without a C type are spread over the locals, group 5 and the inputs, because
    // each kind is declared in a different place of the function.
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("время"), QStringLiteral("ВР"));
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("текст"), QStringLiteral("СТР(1)"));
    appendVariable(panel, appendGroup(panel, 5), QStringLiteral("отметка"), QStringLiteral("ВР"));
    QStandardItem* inputs = appendGroup(panel, 1);
    appendVariable(panel, inputs, QStringLiteral("а"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, inputs, QStringLiteral("когда"), QStringLiteral("ВР"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("итог"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    appendAction(diagram, branchAt(diagram, 0), 0, QString(), QStringLiteral("*итог = а + 1;"));

    const QString function = functionUnitText(source(QStringLiteral("Проверка"), diagram, &panel));
    // Each comment names both the type and the variable, so the reader of the C text can see what
    // was left out and why.
    for (const QString& comment : { QStringLiteral("  // Нет типа C для \"ВР\": время\n"),
                                    QStringLiteral("  // Нет типа C для \"СТР(1)\": текст\n"),
                                    QStringLiteral("  // Нет типа C для \"ВР\": отметка\n"),
                                    QStringLiteral("  // Нет типа C для \"ВР\": когда\n") })
        QVERIFY2(function.contains(comment), qPrintable(function));
    // No question mark may stand in the text, neither in place of a type nor from a character lost
    // in conversion.
    QVERIFY2(!function.contains(QLatin1Char('?')), qPrintable(function));
    // The input without a type is left out of the parameter list altogether, so the call below
    // passes two arguments and not three.
    QVERIFY2(function.startsWith(QStringLiteral("void Proverka( signed int a, signed int* itog )")), qPrintable(function));
    QCOMPARE(run(function, QStringLiteral("    Proverka(41, &r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("42\n"));
}

// Function, program and variable names that transliterate to no valid or no unique identifier,
// together in one device, which compiles and runs its main.
void tst_GeneratedC::badNamesInOneUnit()
{
    REQUIRE_COMPILER();
    // Each name breaks a rule of its own: a leading digit, a hyphen, a duplicate, a keyword, the
    // entry point, a line break, a library function and nothing at all. The list is used twice,
    // for the locals of each function and for the functions themselves.
    const QStringList names{ QStringLiteral("2 датчика"), QStringLiteral("Опрос-датчиков"), QStringLiteral("Дубль"),
                             QStringLiteral("Дубль"), QStringLiteral("int"), QStringLiteral("main"),
                             QStringLiteral("Имя\nвторая строка"), QStringLiteral("printf"), QString() };
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    for (const QString& name : names)
        appendVariable(panel, branchAt(panel, 0), name, QStringLiteral("ЦЕЛ(32)"), 0);
    // An input with the same name as a local and a function. All three must get along in one unit:
    // the function becomes int_2 and this parameter int_3.
    appendVariable(panel, appendGroup(panel, 1), QStringLiteral("int"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(2);
    // In one expression int is the keyword of a cast and main is the user's variable, so the first
    // must be left alone and the second replaced.
    appendAction(diagram, branchAt(diagram, 0), 0, QStringLiteral("main"), QStringLiteral("Дубль = (int)main + 1;"));
    vpl::cAlgModel programDiagram(vpl::cAlgModel::Mode::Algorithm);
    programDiagram.newAlgorithm(1);

    DeviceSource device;
    for (const QString& name : names)
        device.functions << source(name, diagram, &panel);
    // The program shares its name with a function of the unit and has neither a panel nor
    // parameters.
    device.programs << source(QStringLiteral("main"), programDiagram, nullptr);
    device.programs.last().takesParameters = false;
    const QString unit = deviceUnitText(device);
    // The function main takes main_2 and the program of that name main_3, which leaves main itself
    // to the entry point the unit writes. The soft sign turns into an underscore, so the second
    // duplicate reads Dubl__2, and the empty name becomes a single underscore.
    for (const char* head : { "void _2_datchika( signed int int_3 )", "void Opros_datchikov(", "void Dubl_(",
                              "void Dubl__2(", "void int_2(", "void main_2(", "void Imya_vtoraya_stroka(",
                              "void printf_2(", "void _(", "void main_3(  )" })
        QVERIFY2(unit.contains(QString::fromUtf8(head)), head);
    // The unit brings its own main, so it is not wrapped by run(). Nothing in it prints, so an
    // empty string means that it was compiled, ran and ended; a failure would return a text.
    QCOMPARE(runSource(unit), QString());
}

// A class is a struct of its variables; its methods take a pointer to it and reach its variables
// by the names the user gave them.
void tst_GeneratedC::classWithTwoMethods()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel members(vpl::cAlgModel::Mode::ClassVariables);
    members.newAlgorithm(1);
    appendVariable(members, branchAt(members, 0), QStringLiteral("значение"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(members, branchAt(members, 0), QStringLiteral("число шагов"), QStringLiteral("НАТ(8)"));
    appendVariable(members, branchAt(members, 0), QStringLiteral("время"), QStringLiteral("ВР"));
    vpl::cAlgModel own(vpl::cAlgModel::Mode::Algorithm);
    own.newAlgorithm(1);
    // This diagram becomes the function named after the class. It has to set both members because
    // the struct in the main below is declared without initial values.
    appendAction(own, branchAt(own, 0), 0, QString(), QStringLiteral("значение = 0; число шагов = 0;"));

    vpl::cAlgModel addPanel(vpl::cAlgModel::Mode::Variables);
    addPanel.newAlgorithm(1);
    appendVariable(addPanel, appendGroup(addPanel, 1), QStringLiteral("шаг"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel add(vpl::cAlgModel::Mode::Algorithm);
    add.newAlgorithm(1);
    // A member can be reached by its bare name or through self->, and the name with a space has to
    // be recognised in both forms.
    appendAction(add, branchAt(add, 0), 0, QString(),
                 QStringLiteral("значение = значение + шаг; self->число шагов++;"));
    vpl::cAlgModel twice(vpl::cAlgModel::Mode::Algorithm);
    twice.newAlgorithm(1);
    appendAction(twice, branchAt(twice, 0), 0, QString(), QStringLiteral("значение = значение * 2; число шагов++;"));
    // No newAlgorithm() here: a panel without a single group must do for a method that has no
    // variables.
    vpl::cAlgModel emptyPanel(vpl::cAlgModel::Mode::Variables);

    // The first element holds the class's own function together with the panel of members; the
    // methods follow with panels for their parameters.
    ClassSource counter{ source(QStringLiteral("Счётчик"), own, &members),
                         { source(QStringLiteral("Добавить"), add, &addPanel),
                           source(QStringLiteral("Удвоить"), twice, &emptyPanel) } };
    const QString unit = classUnitText(counter);
    QVERIFY2(unit.contains(QStringLiteral("struct Schetchik\n{\n")), qPrintable(unit));
    // The member without a C type leaves a comment in the unit, and the program below compiles
    // without it.
    QVERIFY2(unit.contains(QStringLiteral("// Нет типа C для \"ВР\": время\n")), qPrintable(unit));
    const QString main = QStringLiteral(
        "\n#include <stdio.h>\nint main(void)\n{\n    struct Schetchik s;\n    Schetchik(&s);\n"
        "    Schetchik_Dobavit_(&s, 4);\n    Schetchik_Udvoit_(&s);\n    Schetchik_Dobavit_(&s, 1);\n"
        "    printf(\"%d %d\\n\", s.znachenie, s.chislo_shagov);\n    return 0;\n}\n");
    // The value goes 0, 0 + 4 = 4, 4 * 2 = 8, 8 + 1 = 9, and each of the three method calls adds
    // one step, which gives 9 and 3.
    QCOMPARE(runSource(QStringLiteral("#include <stdbool.h>\n") + unit + main), QStringLiteral("9 3\n"));
}

// Platform variables are declared extern volatile of their catalogue types, user globals with
// their type and initial value, and functions use both by the names shown in the tree.
void tst_GeneratedC::deviceDeclarations()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(1);
    appendAction(diagram, branchAt(diagram, 0), 0, QString(),
                 QStringLiteral("PORT_A = Уставка + 1; Счёт = Счёт + 1;"));
    vpl::cAlgModel classPanel(vpl::cAlgModel::Mode::ClassVariables);
    vpl::cAlgModel classDiagram(vpl::cAlgModel::Mode::Algorithm);
    classDiagram.newAlgorithm(1);

    DeviceSource device;
    // The fields are name, catalogue type, initial value and group. A group is put before the name
    // in the comment, as in "Порты: PORT_A"; without one the name stands alone.
    device.platformVariables << GlobalVariable{ QStringLiteral("PORT_A"), QStringLiteral("НАТ(8)"), QString(),
                                                QStringLiteral("Порты") }
                             << GlobalVariable{ QStringLiteral("SIM_TIME"), QStringLiteral("ВР"), QString(), QString() };
    // Three cases in one list: an initial value, none, and no type at all. The last yields a
    // comment saying that the type is not set, not a declaration.
    device.userVariables << GlobalVariable{ QStringLiteral("Уставка"), QStringLiteral("ЦЕЛ(16)"), QStringLiteral("40"),
                                            QString() }
                         << GlobalVariable{ QStringLiteral("Счёт"), QStringLiteral("НАТ(32)"), QString(), QString() }
                         << GlobalVariable{ QStringLiteral("Без типа"), QString(), QString(), QString() };
    device.classes << ClassSource{ source(QStringLiteral("Пустой"), classDiagram, &classPanel), {} };
    device.functions << source(QStringLiteral("Шаг"), diagram, &panel);
    const QString unit = deviceUnitText(device);
    QVERIFY2(unit.contains(QStringLiteral("extern volatile unsigned char PORT_A;  // Порты: PORT_A\n"
                                          "// Нет типа C для \"ВР\": SIM_TIME\n")),
             qPrintable(unit));
    QVERIFY2(unit.contains(QStringLiteral("signed short Ustavka = 40;  // Уставка\n"
                                          "unsigned int Schet;  // Счёт\n"
                                          "// Не задан тип: Без типа\n")),
             qPrintable(unit));
    QVERIFY2(unit.contains(QStringLiteral("      PORT_A = Ustavka + 1; Schet = Schet + 1;\n")), qPrintable(unit));
    // Compiled to an object because PORT_A is extern and nothing in the unit defines it, so
    // linking a program would fail.
    QCOMPARE(runSource(unit, Build::Object), QStringLiteral("<compiled>"));

    // What the generator hands back besides the text: where each function stands, where main()
    // begins and the platform variables it declared.
    device.classes.first().methods << source(QStringLiteral("Метод"), diagram, &panel);
    device.programs << source(QStringLiteral("Главная"), diagram, &panel);
    const DeviceUnit made = deviceUnit(device);
    // headLine and closeLine count from 0 and index this list directly.
    const QStringList lines = made.text.split(QLatin1Char('\n'));
    QStringList identifiers;
    for (const DeviceUnit::Function& function : made.functions) {
        identifiers << function.identifier;
        // value() gives an empty string for an index outside the list, so a wrong line number
        // fails the check instead of ending the program.
        QVERIFY2(lines.value(function.headLine).contains(QLatin1Char(' ') + function.identifier + QStringLiteral("( ")),
                 qPrintable(lines.value(function.headLine)));
        QCOMPARE(lines.value(function.closeLine), QStringLiteral("}"));
        QCOMPARE(lines.value(function.headLine + 1), QStringLiteral("{"));
    }
    // The order is that of the text: a class's function, its methods, then the free functions, and
    // the programs last.
    QCOMPARE(identifiers, (QStringList{"Pustoi", "Pustoi_Metod", "SHag", "Glavnaya"}));
    // mainAt is a position in characters, unlike the line numbers kept for the functions.
    QVERIFY(made.text.midRef(made.mainAt).startsWith(QLatin1String("int main()\n{\n")));
    // The declaration comes without extern, and SIM_TIME is not listed because it has no C type.
    QCOMPARE(made.platformDeclarations, QStringList{"volatile unsigned char PORT_A"});
    QCOMPARE(deviceUnitText(device), made.text);

    // Where int has 16 bits the platform gives its own C type for the 32-bit ones: every
    // declaration of the unit takes it, and nothing else changes.
    vpl::cAlgModel wide(vpl::cAlgModel::Mode::Variables);
    // The two variables cover a parameter and, through group 4, a local, so that each place where
    // a type is written gets a 32-bit one.
    wide.newAlgorithm(1);
    appendVariable(wide, appendGroup(wide, 1), QStringLiteral("n"), QStringLiteral("НАТ(32)"));
    appendVariable(wide, appendGroup(wide, 4), QStringLiteral("k"), QStringLiteral("ЦЕЛ(32)"));
    FunctionSource counted = source(QStringLiteral("Счёт шагов"), diagram, &wide);
    // The return type is given as C text and not as a catalogue type, and must be replaced all the
    // same.
    counted.returnType = QStringLiteral("signed int");
    device.functions << counted;
    device.platformVariables << GlobalVariable{QStringLiteral("TICK"), QStringLiteral("НАТ(32)"), QString(), QString()};
    // Generated from the same device just before the types are set, so the replacement is the one
    // difference between the two texts.
    const QString narrow = deviceUnitText(device);
    device.cTypes = {{"unsigned int", "unsigned long"}, {"signed int", "signed long"}};
    const QString widened = deviceUnitText(device);
    for (const char* line : {"unsigned long Schet;  // Счёт\n", "extern volatile unsigned long TICK;  // TICK\n",
                             "signed long Schet_shagov( unsigned long n )", "  signed long k;\n"})
        QVERIFY2(widened.contains(QString::fromUtf8(line)), line);
    // This covers both 32-bit types at once, because "unsigned int" contains "signed int".
    QVERIFY(!widened.contains(QLatin1String("signed int")));
    // Turning the wide types back must give the first text again, character for character. That
    // shows that the 16-bit and 8-bit declarations, the code and the comments were left as they
    // were.
    QString back = widened;
    back.replace(QLatin1String("unsigned long"), QLatin1String("unsigned int"))
        .replace(QLatin1String("signed long"), QLatin1String("signed int"));
    QCOMPARE(back, narrow);
    QCOMPARE(runSource(widened, Build::Object), QStringLiteral("<compiled>"));
}

// Ветвь 1 continues with Ветвь 2, which is then removed: the function ends after Ветвь 1 instead
// of going on with the branch that took Ветвь 2's number (Ветвь 3), even for a generator that
// wrote the diagram before.
void tst_GeneratedC::missingBranchEndsTheAlgorithm()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    standardPanel(panel);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    threeBranchChain(diagram);
    const QString calls = QStringLiteral("    Proverka(0, &r);\n    printf(\"%d\\n\", r);\n");

    cMethodGen generator;
    // First the whole chain, 1 + 10 + 100, so that the generator has already written the diagram
    // with three branches.
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls), QStringLiteral("111\n"));
    diagram.removeElement(branchAt(diagram, 1));
    // The remaining branches keep their titles, so the first one still names a branch that is
    // gone, and the second place now belongs to another.
    QCOMPARE(diagram.branchNames(), QStringList({ "Ветвь 1", "Ветвь 3" }));
    const QString function = voidFunction(generator, diagram, panel, QStringLiteral("Проверка"));
    QVERIFY2(function.contains(QStringLiteral("    // Нет ветви \"Ветвь 2\": алгоритм завершается\n")), qPrintable(function));
    // Going on with the branch now in second place would add 100 and print 101.
    QCOMPARE(run(function, calls), QStringLiteral("1\n"));
}

// A grounded fork castled and ungrounded again leaves its branch ending where it did: Ветвь 1
// still continues with Ветвь 2, not with the last branch its own address named.
void tst_GeneratedC::castledGroundedForkKeepsItsJump()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    standardPanel(panel);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    threeBranchChain(diagram);
    // The fork has no actions, so r does not depend on the side taken, and a change in the output
    // can come only from where the branch goes next.
    vpl::cAlgItem* fork = appendElement(diagram, branchAt(diagram, 0), 0, vpl::FORK);
    setExpression(fork, QString(), QStringLiteral("a > 0"));
    const QString calls = QStringLiteral("    Proverka(1, &r);\n    printf(\"%d\\n\", r);\n");
    cMethodGen generator;
    const QString before = run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls);
    QCOMPARE(before, QStringLiteral("111\n"));

    // The fork ends in the state it began in except for the swapped sides, and both are empty. So
    // the same call has to print the same number again.
    diagram.setGrounded(fork, true);
    diagram.castle(fork);
    diagram.setGrounded(fork, false);
    // Looks at the model first: if this holds and the next comparison fails, the fault lies in the
    // generated text. A jump to the last branch would print 101 instead of 111.
    QCOMPARE(branchEnd(branchAt(diagram, 0))->text(), QStringLiteral("Ветвь 2"));
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls), before);
}

// Runs with a QCoreApplication, so no display is needed: the diagrams are used here as item
// models, without widgets.
QTEST_GUILESS_MAIN(tst_GeneratedC)
#include "tst_generatedc.moc"
