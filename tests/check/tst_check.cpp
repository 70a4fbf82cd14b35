// Checking devices: the unit is the device text with a map back to elements, the static checks,
// the compiler's diagnostics placed on the element that caused them, and clean failures.
#include "support/checkFixture.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "check/cProjectCheck.h"
#include "check/compilerDiagnostics.h"
#include "check/deviceChecks.h"
#include "documents/deviceCode.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "support/generatorFixture.h"
#include "projectfile/projectFileReader.h"
#include "project/projectTree.h"

#include <QDir>
#include <QFile>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace checkFixture;

namespace {

// Serves as the platform's name in setUp() and is also what problemsOnElements() expects as the
// device of a problem.
const QString linux = QStringLiteral("Linux (симуляция)");

// One fault each, except SelfJumpThatReturns and Clean, which must give no problem. A new value
// needs a case in build() and a row in problemsOnElements_data().
enum Scenario {
    AddressToNothing,
    EmptyFork,
    EmptyLoop,
    EmptySwitch,
    EndlessBranch,
    SelfJumpThatReturns,
    NamesClash,
    PanelNamesClash,
    KeywordName,
    BadAction,
    BadFork,
    BadLoop,
    BadSwitch,
    Undeclared,
    UndeclaredOnSecondLine,
    CyrillicUndeclared,
    CalledVariable,
    LaterVersionElement,
    Clean
};

// Builds the scenario's fault into a fresh function of the first device; returns the element
// the problem must be on (null for none expected).
QStandardItem* build(cProject& project, Scenario scenario)
{
    // The project owns the document and its model, so the element returned is valid only as long
    // as the project.
    cAlgDocument* f = addFunction(project, 0, QStringLiteral("Проба"));
    vpl::cAlgModel& d = *f->algorithmModel();
    QStandardItem* first = branchAt(d, 0);
    switch (scenario) {
    case AddressToNothing:
        // The text at a branch's end is the address it goes on to. Here no branch has that name;
        // the two self-jump cases below use the branch's own.
        branchEnd(first)->setText(QStringLiteral("Нет такой"));
        return branchEnd(first);
    case EmptyFork: {
        QStandardItem* fork = appendElement(d, first, 0, vpl::FORK);
        // A condition of nothing but spaces must count as empty too.
        setExpression(fork, QStringLiteral("Если"), QStringLiteral("  "));
        return fork;
    }
    case EmptyLoop: {
        QStandardItem* loop = appendElement(d, first, 0, vpl::LOOP);
        setExpression(loop, QString(), QString());
        return loop;
    }
    case EmptySwitch: {
        QStandardItem* choice = appendElement(d, first, 0, vpl::SWITCH);
        setExpression(choice, QString(), QString());
        return choice;
    }
    case EndlessBranch:
        appendAction(d, first, 0, QStringLiteral("Ждать"), QStringLiteral("(void)0;"));
        branchEnd(first)->setText(first->text());
        return first;
    case SelfJumpThatReturns:
        // The same jump to itself as in EndlessBranch, but the action returns before it is
        // reached, so no endless loop may be reported.
        appendAction(d, first, 0, QStringLiteral("Уйти"), QStringLiteral("return 0;"));
        branchEnd(first)->setText(first->text());
        return nullptr;
    case NamesClash:
        // Both names become the identifier Proba. The problem is looked for on the first
        // function's top item, and one on the second function does not disturb the test.
        addFunction(project, 0, QStringLiteral("Проба"));
        return d.item(0, 0);
    case PanelNamesClash: {
        f->createParameters();
        vpl::cAlgModel& panel = *f->parametersModel();
        QStandardItem* group = appendGroup(panel, 4);
        appendVariable(panel, group, QStringLiteral("Счёт"), QStringLiteral("НАТ(8)"));
        // Either of the two would do: a variable's problem is matched by its document and an empty
        // path, not by its place in the panel.
        return appendVariable(panel, group, QStringLiteral("Счёт"), QStringLiteral("НАТ(8)"));
    }
    case KeywordName: {
        f->createParameters();
        vpl::cAlgModel& panel = *f->parametersModel();
        QStandardItem* variable = appendVariable(panel, appendGroup(panel, 4), QStringLiteral("int"), QStringLiteral("НАТ(8)"));
        // Uses the real keyword in the function whose variable bears its name.
        appendAction(d, first, 0, QStringLiteral("Ключевое"), QStringLiteral("{ int k = 2; (void)k; }"));
        return variable;
    }
    case BadAction:
        // A valid action goes in as well, so a diagnostic placed on the wrong action has another
        // path and fails the test.
        appendAction(d, first, 0, QStringLiteral("Ок"), QStringLiteral("int fine = 1; (void)fine;"));
        return appendAction(d, first, 0, QStringLiteral("Сломано"), QStringLiteral("int x = ;"));
    case BadFork: {
        QStandardItem* fork = appendElement(d, first, 0, vpl::FORK);
        setExpression(fork, QString(), QStringLiteral("1 >"));
        return fork;
    }
    case BadLoop: {
        QStandardItem* loop = appendElement(d, first, 0, vpl::LOOP);
        // C reads this as 0 + (*1), so the compiler objects to the operand of the unary * and not
        // to the syntax; the row's expected message follows from that.
        setExpression(loop, QString(), QStringLiteral("0 +* 1"));
        return loop;
    }
    case BadSwitch: {
        QStandardItem* choice = appendElement(d, first, 0, vpl::SWITCH);
        setExpression(choice, QString(), QStringLiteral("no_such_selector"));
        // The cases get the valid values 1, 2 and so on, which leaves the selector as the only
        // fault. The loop ends where caseAt() returns null.
        for (int c = 0; QStandardItem* each = caseAt(choice, c); ++c)
            setExpression(each, QString(), QString::number(c + 1));
        return choice;
    }
    case Undeclared:
        return appendAction(d, first, 0, QString(), QStringLiteral("not_declared_anywhere = 1;"));
    case UndeclaredOnSecondLine:
        // The fault is on the second line of the text, which must lead back to the same element as
        // the first.
        return appendAction(d, first, 0, QStringLiteral("Две строки"),
                            QStringLiteral("int k = 0;\nnot_declared_anywhere = k;"));
    case CyrillicUndeclared:
        // The name is the Cyrillic letter U+0440 twice. A compiler may print it as escapes, but
        // the message must show the letters.
        return appendAction(d, first, 0, QStringLiteral("Опечатка"), QStringLiteral("рр = 1;"));
    case CalledVariable: {
        f->createParameters();
        vpl::cAlgModel& panel = *f->parametersModel();
        // The variable is a number, so calling it is an error whose text holds the generated name;
        // the user must read "Счёт" there.
        appendVariable(panel, appendGroup(panel, 4), QStringLiteral("Счёт"), QStringLiteral("НАТ(8)"));
        return appendAction(d, first, 0, QStringLiteral("Вызов"), QStringLiteral("Счёт();"));
    }
    case LaterVersionElement: {
        // Inside a fork, with code that would not compile: none of it reaches the compiler.
        QStandardItem* fork = appendElement(d, first, 0, vpl::FORK);
        // A valid condition, so that the fork itself adds no problem to the one expected for the
        // element inside it.
        setExpression(fork, QString(), QStringLiteral("1"));
        QStandardItem* later = appendElement(d, fork, 0, 1500);
        setExpression(later, QStringLiteral("Датчик"), QStringLiteral("zz = ;"));
        return later;
    }
    case Clean:
        appendAction(d, first, 0, QStringLiteral("Счёт"), QStringLiteral("int n = 2; n = n * 2; (void)n;"));
        return nullptr;
    }
    // Every case above returns, so only a value outside the enumerators gets here.
    return nullptr;
}

// True when one of the alternatives occurs in the text, compared with case. An alternative cannot
// contain "|" itself.
bool containsAny(const QString& text, const QString& alternatives)
{
    for (const QString& each : alternatives.split(QLatin1Char('|')))
        if (text.contains(each))
            return true;
    return false;
}

// The id of the document the element belongs to, or an empty string. An element knows only its
// model, so that model is compared with both the diagram and the parameters of each algorithm
// document; documents of other kinds are passed over by the cast.
QString idOf(const cProject& project, const QStandardItem* element)
{
    for (const cItemDocument* document : project.documents())
        if (auto* alg = qobject_cast<const cAlgDocument*>(document);
            alg && (alg->algorithmModel() == element->model() || alg->parametersModel() == element->model()))
            return alg->id();
    return QString();
}

// Why a shipped toolchain's test cannot run here, or empty.
QString missingCompiler(const QList<CheckUnit>& units)
{
    // Names the first compiler not found on the PATH and stops there, with the packages that would
    // bring it. The callers skip the test with this text.
    for (const CheckUnit& unit : units)
        if (QStandardPaths::findExecutable(unit.toolchain.compiler).isEmpty())
            return QStringLiteral("%1 is not installed (Debian packages: %2)")
                .arg(unit.toolchain.compiler, unit.toolchain.packages.join(QLatin1Char(' ')));
    return QString();
}

} // namespace

// Lets Scenario be a column of test data and be fetched from it. The macro has to stand at global
// scope, hence after the unnamed namespace, and before addColumn<Scenario>() is used.
Q_DECLARE_METATYPE(Scenario)

class tst_Check : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The example projects are read by relative paths too, so the working folder must be the
        // root of the source tree. A failure here stops all the tests.
        QVERIFY2(QFile::exists(QStringLiteral("etc/platforms.xml")), "tests run in the source tree");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "the host cc is always there");
    }

    // The compiler reads the device text exactly as the viewer shows it, with the platform
    // variables defined, and every element's line leads back to that element.
    void unitIsTheDeviceText()
    {
        cProject project;
        setUp(project, {linux});
        cAlgDocument* f = addFunction(project, 0, QStringLiteral("Сумма"));
        vpl::cAlgModel& d = *f->algorithmModel();
        QStandardItem* action = appendAction(d, branchAt(d, 0), 0, QStringLiteral("Шаг"), QStringLiteral("int k = 3; (void)k;"));
        QStandardItem* fork = appendElement(d, branchAt(d, 0), 0, vpl::FORK);
        // SIM_STEP_US is declared nowhere in the diagrams: it is a platform variable, and the code
        // compiles only if the unit defines it.
        setExpression(fork, QString(), QStringLiteral("SIM_STEP_US > 10"));
        QStandardItem* inner = appendAction(d, fork, 0, QString(), QStringLiteral("SIM_STEP_US = 1;"));
        addFunction(project, 0, QStringLiteral("Работа"), PROGRAM);

        QList<CheckProblem> found;
        const QList<CheckUnit> units = deviceCheckUnits(project, &found);
        QCOMPARE(units.size(), 1);
        const CheckUnit& unit = units.first();
        QCOMPARE(unit.deviceText, deviceCodeText(project, deviceItems(project.model()).first()));
        // What the unit adds may only follow the device text. Anything put before it would shift
        // the line numbers by which placeAt() and the diagnostics find an element.
        QVERIFY(unit.text.startsWith(unit.deviceText));
        QVERIFY(unit.text.contains(QStringLiteral("\nvolatile unsigned int SIM_STEP_US;\n")));

        const QStringList lines = unit.deviceText.split(QLatin1Char('\n'));
        // Counts from 1, as compilers do, and returns the first line that holds the code; 0 means
        // not found. The code asked for should therefore occur once.
        const auto lineOf = [&](const QString& code) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines.at(i).contains(code))
                    return i + 1;
            return 0;
        };
        const int actionLine = lineOf(QStringLiteral("int k = 3;"));
        QCOMPARE(unit.placeAt(actionLine, 7).elementPath, pathOf(action));
        QCOMPARE(unit.placeAt(actionLine, 7).itemId, f->id());
        QCOMPARE(unit.placeAt(actionLine, 7).elementText, QStringLiteral("Шаг"));
        // The nested action must be found as itself and not as the fork around it, so both are
        // asked for by their own lines.
        QCOMPARE(unit.placeAt(lineOf(QStringLiteral("if( SIM_STEP_US > 10 )")), 11).elementPath, pathOf(fork));
        QCOMPARE(unit.placeAt(lineOf(QStringLiteral("SIM_STEP_US = 1;")), 7).elementPath, pathOf(inner));
        // A line of the function without an element's code belongs to the item as a whole.
        const UnitPlace local = unit.placeAt(lineOf(QStringLiteral("int __branch_switcher")), 3);
        QCOMPARE(local.itemId, f->id());
        QVERIFY(local.elementPath.isEmpty());
        // The first line of the text belongs to no function, so it has no item at all.
        QVERIFY(unit.placeAt(1, 1).itemId.isEmpty());

        // Besides having the right text, the unit must compile. Warnings are allowed, errors are
        // not.
        const QList<CheckProblem> problems = checkAll(project);
        QVERIFY2(!hasErrors(problems), qPrintable(describe(problems)));

        // Typed text that looks like the unit's own marks leaves the text as it is.
        for (const QString& typed : QStringList{QString(QChar(0xE000)) + QStringLiteral("0") + QChar(0xE001),
                                     QString(QChar(0xE000)) + QStringLiteral("x")}) {
            // One text is a whole mark, opened and closed, the other is opened only. Both sit in a
            // C comment, so the statement stays valid.
            setExpression(inner, QString(), QStringLiteral("SIM_STEP_US = 1; // ") + typed);
            const CheckUnit again = deviceCheckUnits(project, nullptr).first();
            QCOMPARE(again.deviceText, deviceCodeText(project, deviceItems(project.model()).first()));
        }
    }

    void problemsOnElements_data()
    {
        QTest::addColumn<Scenario>("scenario");
        // A CheckProblem severity, or -1 when the scenario must give no problem.
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("message"); // alternatives split by "|": GCC in English or Russian
        // Static checks, found before any compiler.
        QTest::newRow("address to nothing") << AddressToNothing << int(CheckProblem::Error) << "\"Нет такой\", которой нет";
        QTest::newRow("empty fork") << EmptyFork << int(CheckProblem::Error) << "Пустое условие развилки";
        QTest::newRow("empty loop") << EmptyLoop << int(CheckProblem::Error) << "Пустое условие цикла";
        QTest::newRow("empty switch") << EmptySwitch << int(CheckProblem::Error) << "Пустое выражение переключателя";
        QTest::newRow("endless branch") << EndlessBranch << int(CheckProblem::Warning) << "бесконечный цикл";
        QTest::newRow("self jump that returns") << SelfJumpThatReturns << -1 << QString();
        QTest::newRow("names clash") << NamesClash << int(CheckProblem::Warning) << "получило идентификатор Proba";
        // The two variables become Schet and Schet_2, and the message tells which identifier each
        // of them got.
        QTest::newRow("panel names clash") << PanelNamesClash << int(CheckProblem::Warning)
                                           << "Имя \"Счёт\" в C совпадает с \"Счёт\" (Schet_2): оно получило идентификатор Schet";
        QTest::newRow("variable named like a keyword") << KeywordName << int(CheckProblem::Warning)
                                                     << "Переменная \"int\" названа ключевым словом C";
        // The compiler's diagnostics, placed through the line map.
        QTest::newRow("bad action") << BadAction << int(CheckProblem::Error) << "expected expression";
        QTest::newRow("bad fork") << BadFork << int(CheckProblem::Error) << "expected expression";
        QTest::newRow("bad loop") << BadLoop << int(CheckProblem::Error)
                                  << "invalid type argument|неверный тип аргумента";
        // The compiler quotes the identifier in any language, so the name alone is enough here and
        // no alternatives are needed.
        QTest::newRow("bad switch") << BadSwitch << int(CheckProblem::Error) << "no_such_selector";
        QTest::newRow("undeclared") << Undeclared << int(CheckProblem::Error) << "not_declared_anywhere";
        QTest::newRow("undeclared on the second line") << UndeclaredOnSecondLine << int(CheckProblem::Error)
                                                        << "not_declared_anywhere";
        // Names as the user wrote them: a Cyrillic one as itself, a generated one as shown.
        QTest::newRow("cyrillic undeclared") << CyrillicUndeclared << int(CheckProblem::Error) << "рр";
        QTest::newRow("called variable") << CalledVariable << int(CheckProblem::Error) << "Счёт";
        // Kept from a later version: no code, and the device still compiles.
        QTest::newRow("element of a later version") << LaterVersionElement << int(CheckProblem::Warning)
                                                    << "эта версия Тарвика не знает";
        QTest::newRow("clean") << Clean << -1 << QString();
    }

    void problemsOnElements()
    {
        QFETCH(Scenario, scenario);
        QFETCH(int, severity);
        QFETCH(QString, message);
        cProject project;
        setUp(project, {linux});
        const QStandardItem* element = build(project, scenario);
        const QList<CheckProblem> problems = checkAll(project);
        // No problem at all is allowed here, warnings included.
        if (severity < 0) {
            QVERIFY2(problems.isEmpty(), qPrintable(describe(problems)));
            return;
        }
        // Every other scenario must name its element, and idOf() dereferences it next.
        QVERIFY(element);
        // A variable is named by its text only: it is not on the diagram.
        const bool onDiagram = idOf(project, element).isEmpty()
                               || qobject_cast<cAlgDocument*>(project.document(idOf(project, element)))->algorithmModel()
                                      == element->model();
        const QVector<QPair<int, int>> path = onDiagram ? pathOf(element) : QVector<QPair<int, int>>();
        // One problem that agrees in item, path, severity, message and device is enough: a
        // compiler may report more than one error for a single fault.
        bool found = false;
        for (const CheckProblem& problem : problems)
            found = found
                    || (problem.itemId == idOf(project, element) && problem.elementPath == path
                        && problem.severity == severity && containsAny(problem.message, message)
                        && problem.device == linux);
        QVERIFY2(found, qPrintable(describe(problems)));
        // The element's code "zz = ;" would give an error of its own if it reached the compiler,
        // so exactly the one warning proves that it was left out.
        if (scenario == LaterVersionElement)
            QVERIFY2(problems.size() == 1, qPrintable(describe(problems)));
    }

    // GCC's lines: notes go into the diagnostic before them, context lines are skipped, and a
    // header's diagnostic keeps its file's name.
    void diagnosticLines()
    {
        cProject project;
        setUp(project, {linux});
        // No function was added, so the unit has no element a line could belong to, and the
        // messages give the line's number instead.
        const CheckUnit unit = deviceCheckUnits(project, nullptr).first();
        const QString output = QStringLiteral(
            "unit.c: In function 'Proba':\n"
            "unit.c:3:5: error: 'q' undeclared (first use in this function)\n"
            "unit.c:3:5: note: each undeclared identifier is reported only once\n"
            "/usr/include/stdio.h:10:2: warning: something odd\n"
            "    3 |     q = 1;\n"
            "unit.c:2: error: no column here\n");
        const QList<CheckProblem> problems = compilerDiagnostics(output, unit, QStringLiteral("unit.c"));
        // Six lines make three problems: the "In function" line and the source line are dropped,
        // and the note is joined to the error before it.
        QCOMPARE(problems.size(), 3);
        QCOMPARE(problems.at(0).message, QStringLiteral("строка 3 кода устройства: 'q' undeclared (first use in this "
                                                        "function) (each undeclared identifier is reported only once)"));
        QCOMPARE(problems.at(1).severity, CheckProblem::Warning);
        // Only the file's name and the line are kept of the header's path.
        QCOMPARE(problems.at(1).message, QStringLiteral("stdio.h:10: something odd"));
        // A diagnostic without a column is still accepted and placed by its line.
        QCOMPARE(problems.at(2).message, QStringLiteral("строка 2 кода устройства: no column here"));
    }

    // GCC's Russian lines read as its English ones; escapes and generated names in quotes become
    // the user's names, and a word outside quotes stays as it is.
    void diagnosticLanguages_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("message");
        // The doubled backslashes leave real escapes in the output. The long form and the short
        // one both stand for U+0440, so together they read "рр".
        QTest::newRow("english escapes")
            << "unit.c:3:5: error: '\\U00000440\\u0440' undeclared (first use in this function)\n"
            << int(CheckProblem::Error) << "'рр' undeclared (first use in this function)";
        // The Russian word for a note is recognised like "note", so the second line is appended in
        // parentheses instead of becoming a second problem.
        QTest::newRow("russian error, generated name")
            << "unit.c:3:5: ошибка: «Schet» не описан\nunit.c:3:5: замечание: сообщение выдается один раз\n"
            << int(CheckProblem::Error) << "«Счёт» не описан (сообщение выдается один раз)";
        // The generated name is replaced inside the quoted declaration, while the type beside it
        // and the option at the end stay as the compiler wrote them.
        QTest::newRow("russian warning, name in a longer quote")
            << "unit.c:4:1: предупреждение: неиспользуемая переменная «unsigned char Schet» [-Wunused-variable]\n"
            << int(CheckProblem::Warning) << "неиспользуемая переменная «unsigned char Счёт» [-Wunused-variable]";
        // Schet stands outside quotes here, so it could be an ordinary word and is not translated.
        // A fatal error counts as an error.
        QTest::newRow("russian fatal error") << "unit.c:1:10: фатальная ошибка: нет файла Schet\n"
                                             << int(CheckProblem::Error) << "нет файла Schet";
    }

    void diagnosticLanguages()
    {
        QFETCH(QString, output);
        QFETCH(int, severity);
        QFETCH(QString, message);
        cProject project;
        setUp(project, {linux});
        cAlgDocument* f = addFunction(project, 0, QStringLiteral("Проба"));
        f->createParameters();
        vpl::cAlgModel& panel = *f->parametersModel();
        // The rows need this variable: it is what makes Schet a generated name that can be turned
        // back into "Счёт".
        appendVariable(panel, appendGroup(panel, 4), QStringLiteral("Счёт"), QStringLiteral("НАТ(8)"));
        const CheckUnit unit = deviceCheckUnits(project, nullptr).first();
        // Checked on its own first, so that a wrong name table is not mistaken for wrong parsing
        // of the output.
        QCOMPARE(unit.shownName(QStringLiteral("Schet")), QStringLiteral("Счёт"));
        const QList<CheckProblem> problems = compilerDiagnostics(output, unit, QStringLiteral("unit.c"));
        QCOMPARE(problems.size(), 1);
        QCOMPARE(int(problems.first().severity), severity);
        // Only the end is compared, as the message may begin with the place in the device code.
        QVERIFY2(problems.first().message.endsWith(message), qPrintable(problems.first().message));
    }

    void missingToolchain()
    {
        cProject project;
        setUp(project, {linux});
        QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
        // The toolchain is changed in the finished unit, so the test needs no platform whose
        // compiler is missing. The packages matter only for the message, which joins them with a
        // space.
        units.first().toolchain.compiler = QStringLiteral("tarvik-no-such-compiler");
        units.first().toolchain.packages = QStringList{QStringLiteral("gcc-avr"), QStringLiteral("avr-libc")};
        cProjectCheck check;
        QSignalSpy finished(&check, &cProjectCheck::finished);
        check.start(units);
        // wait() sees only signals that come while it waits. A missing compiler must therefore be
        // reported from the event loop and not from within start().
        QVERIFY(finished.wait(10000));
        QCOMPARE(check.problems().size(), 1);
        const CheckProblem problem = check.problems().first();
        QVERIFY(problem.toolchainMissing);
        QCOMPARE(problem.severity, CheckProblem::Error);
        QCOMPARE(problem.message, QStringLiteral("Не найден компилятор tarvik-no-such-compiler: установите пакет gcc-avr avr-libc"));
    }

    // Names and texts that look like options or shell syntax reach the compiler only inside the
    // file: the command line is the catalogue's, and nothing is written outside the temporary folder.
    void hostileTexts()
    {
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("x"));
        // Joins an option, a command separator, quotes, backticks, a line break and a
        // substitution. The same text names the platform, the function and the action, and the
        // file it mentions is looked for below.
        const QString hostile = QStringLiteral("-o ") + target + QStringLiteral("; \"q\" `touch ") + target + QStringLiteral("`\n$(id)");
        cProject project;
        setUp(project, {hostile});
        cAlgDocument* f = addFunction(project, 0, hostile);
        vpl::cAlgModel& d = *f->algorithmModel();
        // The code is valid C in spite of its contents, a comment and a string, so an error could
        // only come from the text being altered on its way.
        appendAction(d, branchAt(d, 0), 0, hostile, QStringLiteral("/* -o ") + target + QStringLiteral(" */ (void)\"; -o x\";"));
        QList<QStringList> commands;
        const QList<CheckProblem> problems = checkAll(project, &commands);
        QCOMPARE(commands.size(), 1);
        // The first entry of a command is the program, the rest its arguments. They must be
        // exactly those made from the toolchain and the file name, with nothing from the project's
        // texts.
        QCOMPARE(commands.first().mid(1),
                 cProjectCheck::compilerArguments(platformToolchain(hostile), QStringLiteral("unit.c")));
        // The catalogue does not know this platform, so the host compiler is used.
        QCOMPARE(QFileInfo(commands.first().first()).fileName(), QStringLiteral("cc"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        QVERIFY2(!hasErrors(problems), qPrintable(describe(problems)));
    }

    // Each shipped toolchain really runs on the examples of its platform.
    void examplesWithTheirToolchains_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("AVR-class") << "examples/traffic_light.xml";
        QTest::newRow("Cortex-M") << "examples/sensor_filter.xml";
    }

    void examplesWithTheirToolchains()
    {
        QFETCH(QString, file);
        cProject project;
        ProjectFileReader reader(project);
        QVERIFY(reader.read(file));
        const QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
        // Checked before first() is called on the list further down.
        QVERIFY(!units.isEmpty());
        // A toolchain that is not installed skips the test instead of failing it. Reading the
        // project and making the units are tested all the same.
        if (const QString missing = missingCompiler(units); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QList<QStringList> commands;
        const QList<CheckProblem> problems = checkAll(project, &commands);
        QCOMPARE(commands.size(), units.size());
        // The command must use the compiler the unit names, one command for each unit.
        QCOMPARE(QFileInfo(commands.first().first()).fileName(), units.first().toolchain.compiler);
        QVERIFY2(!hasErrors(problems), qPrintable(describe(problems)));
    }

    // "Собрать": each shipped toolchain makes its image from the examples, and the host one an
    // ELF whose entry point calls the programs.
    void firmware_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("image");
        QTest::newRow("AVR-class HEX") << "examples/traffic_light.xml" << "firmware.hex";
        QTest::newRow("Cortex-M binary") << "examples/sensor_filter.xml" << "firmware.bin";
        // No file and no converted image: firmware() puts this project together itself, and only
        // the ELF is expected.
        QTest::newRow("host ELF") << QString() << QString();
    }

    void firmware()
    {
        QFETCH(QString, file);
        QFETCH(QString, image);
        cProject project;
        ProjectFileReader reader(project);
        if (file.isEmpty()) {
            setUp(project, {QStringLiteral("Linux (симуляция)")});
            cAlgDocument* first = addFunction(project, 0, QStringLiteral("Первая"), PROGRAM);
            appendAction(*first->algorithmModel(), branchAt(*first->algorithmModel(), 0), 0, QString(),
                         QStringLiteral("VPORT_A = 1;"));
            addFunction(project, 0, QStringLiteral("Вторая"), PROGRAM);
        } else {
            QVERIFY(reader.read(file));
        }
        const QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
        if (const QString missing = missingCompiler(units); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir out;
        cProjectCheck build;
        QSignalSpy finished(&build, &cProjectCheck::finished);
        build.startBuild(units, out.path());
        // Real compilers and linkers run here, so the wait is far longer than where no compiler
        // starts.
        QVERIFY(finished.wait(120000));
        QVERIFY2(!hasErrors(build.problems()), qPrintable(describe(build.problems())));
        QCOMPARE(build.images().size(), units.size());
        const FirmwareImage made = build.images().first();
        // The image lies in a folder named after the device, below the one passed to startBuild().
        QCOMPARE(made.folder, QDir(out.path()).filePath(cProjectCheck::folderName(units.first().device)));
        // The ELF is made for every platform; the HEX or binary file named in the row comes in
        // addition to it.
        QVERIFY(QFileInfo(QDir(made.folder).filePath("firmware.elf")).size() > 0);
        if (!image.isEmpty())
            QVERIFY(QFileInfo(QDir(made.folder).filePath(image)).size() > 0);
        // There is always some code, but a program may well have no data, so the other two sizes
        // may be zero.
        QVERIFY(made.text > 0);
        QVERIFY(made.data >= 0 && made.bss >= 0);
        // Only the project made above has known programs. They come in the order they were added,
        // with their names transliterated.
        if (file.isEmpty())
            QCOMPARE(units.first().programs, (QStringList{"void Pervaya", "void Vtoraya"}));
    }

    // A platform the catalogue names no compiler for (or no catalogue at all) is checked with the
    // host compiler, but never built with it: that program would run on this computer only.
    void noFirmwareFromTheHostCompiler_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("ESP32-class") << "Модуль Wi-Fi (ESP32-класс)";
        QTest::newRow("not in the catalogue") << "МК без каталога";
    }

    void noFirmwareFromTheHostCompiler()
    {
        QFETCH(QString, platform);
        cProject project;
        setUp(project, {platform});
        addFunction(project, 0, QStringLiteral("Первая"), PROGRAM);
        const QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
        // The unit still has a compiler to be checked with, but this flag says that the catalogue
        // did not name it. That is what must stop the build.
        QVERIFY(!units.first().toolchain.named);
        QTemporaryDir out;
        cProjectCheck build;
        QSignalSpy finished(&build, &cProjectCheck::finished);
        QSignalSpy started(&build, &cProjectCheck::commandStarted);
        build.startBuild(units, out.path());
        QVERIFY(finished.wait(20000));
        QVERIFY(build.images().isEmpty());
        // No command was started at all, and the output folder is still empty: the refusal comes
        // before any work and not after a failed build.
        QCOMPARE(started.count(), 0);
        QVERIFY(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        QVERIFY2(hasErrors(build.problems()), qPrintable(describe(build.problems())));
        QVERIFY(describe(build.problems()).contains("Прошивка не собрана"));
    }

    // Code that includes the standard input or the zero device: the compiler sees the end of its
    // input at once, or runs out of its own memory limit, instead of waiting for ever or taking
    // the machine's memory; either way the check ends with what it found.
    void compilerInsideItsLimits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("errors");
        // A directive must begin a line of its own, hence the statement and the line break before
        // it. The empty input adds nothing to the unit, so it compiles without errors.
        QTest::newRow("include stdin") << QStringLiteral("(void)0;\n#include \"/dev/stdin\"\n") << false;
        QTest::newRow("include the zero device") << QStringLiteral("(void)0;\n#include \"/dev/zero\"\n") << true;
    }

    void compilerInsideItsLimits()
    {
        QFETCH(QString, code);
        QFETCH(bool, errors);
        cProject project;
        setUp(project, {linux});
        cAlgDocument* f = addFunction(project, 0, QStringLiteral("Включить"));
        vpl::cAlgModel& d = *f->algorithmModel();
        appendAction(d, branchAt(d, 0), 0, QStringLiteral("Включение"), code);
        QElapsedTimer clock;
        clock.start();
        QList<CheckProblem> problems;
        const QList<CheckUnit> units = deviceCheckUnits(project, &problems);
        cProjectCheck check;
        QSignalSpy finished(&check, &cProjectCheck::finished);
        // The problems found while making the units are handed over, so that problems() afterwards
        // holds both those and the compiler's.
        check.start(units, problems);
        // Waits beyond the check's own limit: a check that only the limit ended still arrives
        // here, and the next line then fails and shows the time it took.
        QVERIFY(finished.wait(cProjectCheck::timeLimitMs() + 10000));
        QVERIFY2(clock.elapsed() < cProjectCheck::timeLimitMs(), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(hasErrors(check.problems()), errors);
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "МК 8 бит (AVR-класс)" << "МК 8 бит (AVR-класс)";
        // Each slash becomes "_" and the leading dots go: "../../etc" turns into ".._.._etc" and
        // then "_.._etc", which cannot lead out of the folder.
        QTest::newRow("up and away") << "../../etc" << "_.._etc";
        // The leading "-" is dropped as well, so that the folder's name cannot be read as an
        // option.
        QTest::newRow("option") << "-o /tmp/x" << "o _tmp_x";
        // When nothing is left of the name, "device" takes its place.
        QTest::newRow("nothing left") << "..." << "device";
    }

    void folderNames()
    {
        QFETCH(QString, device);
        QFETCH(QString, folder);
        QCOMPARE(cProjectCheck::folderName(device), folder);
    }

    // Devices whose names make one folder get folders of their own, in order.
    void folderNamesUnique()
    {
        // "." and ".." both become "device", so the second gets "_2". "мк" differs from "МК" by
        // case only, which counts as the same name. The real "device_2" then finds its name taken
        // and becomes "device_2_2".
        QCOMPARE(cProjectCheck::folderNames({".", "..", "МК", "мк", "device_2"}),
                 (QStringList{"device", "device_2", "МК", "мк_2", "device_2_2"}));

        // Built, each is in its own folder, and the second is told where.
        cProject project;
        setUp(project, {linux, linux});
        addFunction(project, 0, QStringLiteral("Первая"), PROGRAM);
        addFunction(project, 1, QStringLiteral("Вторая"), PROGRAM);
        QList<CheckUnit> units = deviceCheckUnits(project, nullptr);
        QCOMPARE(units.size(), 2);
        // The units are renamed after they were made: both names reduce to "device", while the
        // platform and its compiler stay those of the host.
        units[0].device = QStringLiteral(".");
        units[1].device = QStringLiteral("..");
        QTemporaryDir out;
        cProjectCheck build;
        QSignalSpy finished(&build, &cProjectCheck::finished);
        build.startBuild(units, out.path());
        QVERIFY(finished.wait(120000));
        QVERIFY2(!hasErrors(build.problems()), qPrintable(describe(build.problems())));
        QCOMPARE(build.images().size(), 2);
        QCOMPARE(build.images().at(0).folder, QDir(out.path()).filePath(QStringLiteral("device")));
        QCOMPARE(build.images().at(1).folder, QDir(out.path()).filePath(QStringLiteral("device_2")));
        // The second device's folder is not the one its name suggests, so a message must tell the
        // user where the image is.
        QVERIFY2(describe(build.problems()).contains(QStringLiteral("собрано в папку «device_2»")),
                 qPrintable(describe(build.problems())));
    }

    // A check that is cancelled says so and leaves nothing running.
    void cancel()
    {
        cProject project;
        // Three devices, so that others are still waiting when the first one is cancelled.
        setUp(project, {linux, linux, linux});
        cProjectCheck check;
        QSignalSpy finished(&check, &cProjectCheck::finished);
        QSignalSpy started(&check, &cProjectCheck::commandStarted);
        check.start(deviceCheckUnits(project, nullptr));
        // Waits for the first command, so that cancel() meets a check that is running and not one
        // about to begin.
        QVERIFY(started.wait(10000));
        check.cancel();
        // cancel() must emit finished before it returns, since no event loop runs between the two
        // lines. The signal's first argument is true for a cancelled check.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!check.isRunning());
        // Gives the event loop time to start the next device's command, if one were still queued;
        // the count of started commands must stay at one.
        QTest::qWait(50);
        QCOMPARE(started.count(), 1);
    }
};

QTEST_MAIN(tst_Check)
#include "tst_check.moc"
