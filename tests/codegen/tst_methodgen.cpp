/*
 * Checks the C text that cMethodGen produces from a diagram model and a variables panel by
 * comparing it with strings written out in the tests. Each test builds its models in memory with
 * the fixture helpers, hands them to parameterList or functionBody, and compares the result. A
 * full body is the locals heading, the declarations, the algorithm heading and a while/switch
 * machine in which every branch is one case. The constants and helpers in the unnamed namespace
 * assemble the expected text from these pieces, so a change of the generated layout has to be
 * carried into them and into the lines spelled out in newAlgorithm.
 */
#include "codegen/cMethodGen.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/generatorFixture.h"

#include <QStandardItem>
#include <QDataStream>
#include <QtTest>

#include <functional>

using Builder = std::function<void(vpl::cAlgModel&)>;
// The "build" column of elements_data holds this type, and QTest passes column values through Qt's
// meta-type system. The macro has to stand at global scope, so it cannot move into the unnamed
// namespace below.
Q_DECLARE_METATYPE(Builder)

namespace {

// Declarations go between this text and afterLocals. With no declarations the two meet as four
// line breaks in a row, which gives the three empty strings between the headings in newAlgorithm.
const QString header = QStringLiteral("  // Локальные переменные\n"
                                      "\n");
// A body without any branch ends right after this text, so the last line break here is then the
// end of the whole result.
const QString afterLocals = QStringLiteral("\n"
                                           "\n"
                                           "  // Алгоритм\n");

// The branch machine of a two-branch diagram whose first branch holds `firstBranch`
// (its own address included) and whose second branch is empty.
QString twoBranchMachine(const QString& firstBranch)
{
    // The switcher holds the number of the case to run next, and a negative value ends the while.
    // An address inside a case sets the number and breaks out of the switch, so the -1 after the
    // closing brace is reached only by a branch that runs to its end without a jump, as the empty
    // second one does.
    return QStringLiteral("  \n"
                          "  int __branch_switcher = 0;\n"
                          "  while( __branch_switcher >= 0 )\n"
                          "  {\n"
                          "    switch( __branch_switcher )\n"
                          "    {\n"
                          "    case 0: // Ветвь 1\n"
                          "    {\n")
           + firstBranch
           + QStringLiteral("    }\n"
                            "    __branch_switcher = -1;\n"
                            "    break;\n"
                            "    case 2: // Ветвь 2\n"
                            "    {\n"
                            "    }\n"
                            "    __branch_switcher = -1;\n"
                            "    break;\n"
                            "    }\n"
                            "  }\n"
                            "  ");
}

// The first branch of a new diagram goes on to the second.
const QString nextAddress = QStringLiteral("    __branch_switcher = 2;\n"
                                           "    break;\n");

// Expected text of one action, with the name in both marker comments and an empty line after it.
// Callers pass the name as it should come out, so a name holding a line break in the model is
// given here with a space instead.
QString actionCode(const QString& name, const QString& code)
{
    // Just the first line of the code gets the six-space indent. Further lines keep the spaces
    // they had in the model, so "x = 1;\n  y = 2;" has its second line indented by two.
    return QStringLiteral("      // BEGIN ACTION: ") + name + QStringLiteral("\n      ") + code
           + QStringLiteral("\n      // END ACTION: ") + name + QStringLiteral("\n\n");
}

QStandardItem* firstBranch(vpl::cAlgModel& model)
{
    return branchAt(model, 0);
}

// Puts a fork into the first branch with the yes side in column 0 and the no side in column 1. The
// fork is returned so that a row can go on to castle or ground it.
vpl::cAlgItem* forkWithTwoSides(vpl::cAlgModel& model)
{
    vpl::cAlgItem* fork = appendElement(model, firstBranch(model), 0, vpl::FORK);
    setExpression(fork, QStringLiteral("Проверка"), QStringLiteral("a > 0"));
    appendAction(model, fork, 0, QStringLiteral("да"), QStringLiteral("y = 1;"));
    appendAction(model, fork, 1, QStringLiteral("нет"), QStringLiteral("y = 2;"));
    return fork;
}

// Shared by the plain, castled and twice castled rows: castling must leave both the condition and
// the side under each half of the if as they were.
const QString forkText = QStringLiteral("      if( a > 0 )\n"
                                        "      {\n")
                         + actionCode(QStringLiteral("да"), QStringLiteral("y = 1;"))
                         + QStringLiteral("      }\n"
                                          "      else\n"
                                          "      {\n")
                         + actionCode(QStringLiteral("нет"), QStringLiteral("y = 2;"))
                         + QStringLiteral("      }\n");

} // namespace

class tst_MethodGen : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a _data slot with the test of the same name and runs the test once for each row,
    // so the two names have to change together.
    void newAlgorithm_data();
    void newAlgorithm();
    void elements_data();
    void elements();
    void parametersAndLocals();
    void variableCategories();
    void cyrillicNames();
    void branchNumbersFollowColumns();
    void removedBranchNumbersStayUnused();
    void noEntry();
};

void tst_MethodGen::newAlgorithm_data()
{
    // The name and type given here must match the QFETCH in the test, which looks the column up by
    // this string at run time.
    QTest::addColumn<bool>("panelBuilt");
    QTest::newRow("panel never built") << false;
    QTest::newRow("panel with its empty first group") << true;
}

void tst_MethodGen::newAlgorithm()
{
    QFETCH(bool, panelBuilt);
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.makeNewAlgorithm();
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    // Without this call the panel has no group at all. Both rows expect the same text, so a group
    // with no variables must add nothing, not even an empty line.
    if (panelBuilt)
        panel.newAlgorithm(6);

    cMethodGen generator;
    // Splitting makes a failure point at the first differing line. It also shows the end of the
    // text: a line break after the final two spaces would add one more, empty string to the list.
    const QStringList lines = generator.functionBody(&diagram, &panel).split(QLatin1Char('\n'));
    const QStringList expected{
        "  // Локальные переменные",
        "",
        "",
        "",
        "  // Алгоритм",
        "  ",
        "  int __branch_switcher = 0;",
        "  while( __branch_switcher >= 0 )",
        "  {",
        "    switch( __branch_switcher )",
        "    {",
        "    case 0: // Ветвь 1",
        "    {",
        "    __branch_switcher = 2;",
        "    break;",
        "    }",
        "    __branch_switcher = -1;",
        "    break;",
        "    case 2: // Ветвь 2",
        "    {",
        "    }",
        "    __branch_switcher = -1;",
        "    break;",
        "    }",
        "  }",
        "  ", // no line break after the last line
    };
    QCOMPARE(lines, expected);
}

void tst_MethodGen::elements_data()
{
    // Each row gives a function that changes a new two-branch diagram, and the text expected
    // inside case 0. The rest of the body is the same for all rows and is added by elements().
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("firstBranch");

    QTest::newRow("action with a two-line name")
        << Builder([](vpl::cAlgModel& m) {
               appendAction(m, firstBranch(m), 0, QStringLiteral("Первая\nвторая"),
                            QStringLiteral("x = 1;\n  y = 2;"));
           })
        << actionCode(QStringLiteral("Первая вторая"), QStringLiteral("x = 1;\n  y = 2;")) + nextAddress;

    QTest::newRow("action without a name")
        << Builder([](vpl::cAlgModel& m) { appendAction(m, firstBranch(m), 0, QString(), QStringLiteral("x++;")); })
        << QStringLiteral("      // BEGIN ACTION: \n      x++;\n      // END ACTION: \n\n") + nextAddress;

    QTest::newRow("actions in column order")
        << Builder([](vpl::cAlgModel& m) {
               // Both actions go into column 0 of the same branch, one after the other, and their
               // code must follow in that order.
               appendAction(m, firstBranch(m), 0, QStringLiteral("a"), QStringLiteral("a();"));
               appendAction(m, firstBranch(m), 0, QStringLiteral("b"), QStringLiteral("b();"));
           })
        << actionCode(QStringLiteral("a"), QStringLiteral("a();")) + actionCode(QStringLiteral("b"), QStringLiteral("b();"))
               + nextAddress;

    QTest::newRow("fork") << Builder([](vpl::cAlgModel& m) { forkWithTwoSides(m); }) << forkText + nextAddress;

    QTest::newRow("castled fork")
        << Builder([](vpl::cAlgModel& m) { m.castle(forkWithTwoSides(m)); }) << forkText + nextAddress;

    QTest::newRow("fork castled twice")
        << Builder([](vpl::cAlgModel& m) {
               vpl::cAlgItem* fork = forkWithTwoSides(m);
               m.castle(fork);
               m.castle(fork);
           })
        << forkText + nextAddress;

    // The rest of the branch moves into the yes column; the no column leaves through its
    // address, which names the last branch.
    QTest::newRow("grounded fork")
        << Builder([](vpl::cAlgModel& m) {
               vpl::cAlgItem* fork = forkWithTwoSides(m);
               // This action is added to the branch, not to the fork, and before grounding. It is
               // the rest of the branch that grounding moves, so after the call its code stands
               // inside the if, followed by the branch's own address.
               appendAction(m, firstBranch(m), 0, QStringLiteral("после"), QStringLiteral("z = 3;"));
               // In a diagram of two branches the next branch is also the last one, so both halves
               // of the if end with the same jump to 2, and nothing is left to generate after the
               // closing brace.
               m.setGrounded(fork, true);
           })
        << QStringLiteral("      if( a > 0 )\n"
                          "      {\n")
               + actionCode(QStringLiteral("да"), QStringLiteral("y = 1;"))
               + actionCode(QStringLiteral("после"), QStringLiteral("z = 3;")) + nextAddress
               + QStringLiteral("      }\n"
                                "      else\n"
                                "      {\n")
               + actionCode(QStringLiteral("нет"), QStringLiteral("y = 2;"))
               + QStringLiteral("    __branch_switcher = 2;\n"
                                "    break;\n"
                                "      }\n");

    QTest::newRow("loop")
        << Builder([](vpl::cAlgModel& m) {
               vpl::cAlgItem* loop = appendElement(m, firstBranch(m), 0, vpl::LOOP);
               // The first text becomes the comment after the condition and the second the
               // condition itself. The address follows the closing brace, so the jump happens
               // once, when the loop is over.
               setExpression(loop, QStringLiteral("Повтор"), QStringLiteral("i < 10"));
               appendAction(m, loop, 0, QStringLiteral("шаг"), QStringLiteral("i++;"));
           })
        << QStringLiteral("    while( i < 10 )  // Повтор\n"
                          "    {\n")
               + actionCode(QStringLiteral("шаг"), QStringLiteral("i++;"))
               + QStringLiteral("    }\n") + nextAddress;

    QTest::newRow("switch with three cases")
        << Builder([](vpl::cAlgModel& m) {
               vpl::cAlgItem* sw = appendElement(m, firstBranch(m), 0, vpl::SWITCH);
               setExpression(sw, QStringLiteral("Выбор"), QStringLiteral("k"));
               // A new switch has two cases in columns 0 and 2 with a connector in column 1. The
               // new case goes in after that connector, and the loop below fills the three from
               // left to right.
               m.insertCase(sw->child(0, 1)); // a third case after the first connector
               const QStringList values{ "1", "2", "3" };
               for (int i = 0; i < 3; ++i) {
                   QStandardItem* c = caseAt(sw, i);
                   // The value is compared with the switch's own expression: for i = 0 the text is
                   // "k == 1", with the case's name as the comment. The cases form an if/else
                   // chain closed by an empty else, so no C switch is nested in the branch machine
                   // and a break keeps its meaning.
                   setExpression(c, QStringLiteral("случай ") + values[i], values[i]);
                   appendAction(m, c, 0, QString(), QStringLiteral("r = ") + values[i] + QStringLiteral("0;"));
               }
           })
        << QStringLiteral("    if( k == 1 )  // случай 1\n"
                          "    {\n")
               + actionCode(QString(), QStringLiteral("r = 10;"))
               + QStringLiteral("    }\n"
                                "    else    if( k == 2 )  // случай 2\n"
                                "    {\n")
               + actionCode(QString(), QStringLiteral("r = 20;"))
               + QStringLiteral("    }\n"
                                "    else    if( k == 3 )  // случай 3\n"
                                "    {\n")
               + actionCode(QString(), QStringLiteral("r = 30;"))
               + QStringLiteral("    }\n"
                                "    else{};\n")
               + nextAddress;

    QTest::newRow("insertion gives nothing")
        << Builder([](vpl::cAlgModel& m) {
               vpl::cAlgItem* ins = appendElement(m, firstBranch(m), 0, vpl::INSERTION);
               ins->setData(QStringLiteral("Вставка"), Qt::DisplayRole);
           })
        << nextAddress;

    QTest::newRow("element of a later version: a comment in its place")
        << Builder([](vpl::cAlgModel& m) {
               appendAction(m, firstBranch(m), 0, QStringLiteral("до"), QStringLiteral("a = 1;"));
               // Kind 1500 stands for an element the generator does not know. Its number and name
               // go into the comment, while its code "zz = 1;" must not appear in the result.
               vpl::cAlgItem* later = appendElement(m, firstBranch(m), 0, 1500);
               setExpression(later, QStringLiteral("Датчик"), QStringLiteral("zz = 1;"));
               // No name is set on this one, so the comment must end without the quoted part in
               // brackets.
               appendElement(m, firstBranch(m), 0, vpl::lastUnknownKind);
           })
        << actionCode(QStringLiteral("до"), QStringLiteral("a = 1;"))
               + QStringLiteral("      // Пропущен элемент вида 1500: эта версия его не знает («Датчик»)\n\n"
                                "      // Пропущен элемент вида 99999: эта версия его не знает\n\n")
               + nextAddress;

    QTest::newRow("address naming its own branch")
        << Builder([](vpl::cAlgModel& m) {
               // The address text is matched with the branch names. Naming the first branch gives
               // its number, 0, and the machine runs the same case again.
               branchEnd(firstBranch(m))->setData(QStringLiteral("Ветвь 1"), Qt::DisplayRole);
           })
        << QStringLiteral("    __branch_switcher = 0;\n    break;\n");

    QTest::newRow("address naming no branch")
        << Builder([](vpl::cAlgModel& m) {
               // An unmatched name still gives code that compiles: the switcher becomes -1, the
               // while ends, and a comment keeps the name that was not found.
               branchEnd(firstBranch(m))->setData(QStringLiteral("Нет такой"), Qt::DisplayRole);
           })
        << QStringLiteral("    // Нет ветви \"Нет такой\": алгоритм завершается\n"
                          "    __branch_switcher = -1;\n    break;\n");
}

void tst_MethodGen::elements()
{
    QFETCH(Builder, build);
    // Here the name is the expected text from the table and hides the helper function
    // firstBranch() for the rest of this test.
    QFETCH(QString, firstBranch);

    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.makeNewAlgorithm();
    // The builder needs the branches to exist, so it runs after makeNewAlgorithm. The panel stays
    // empty, which leaves nothing between the two headings.
    build(diagram);
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);

    cMethodGen generator;
    QCOMPARE(generator.functionBody(&diagram, &panel), header + afterLocals + twoBranchMachine(firstBranch));
}

// Inputs by value and outputs by pointer, inputs first whatever the column order of the groups.
void tst_MethodGen::parametersAndLocals()
{
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    // The first group of a panel in this mode holds locals. The outputs are added before the
    // inputs, so a list made in plain column order would start with r and fail the comparison.
    QStandardItem* locals = branchAt(panel, 0);
    QStandardItem* outputs = appendGroup(panel, 2);
    QStandardItem* inputs = appendGroup(panel, 1);
    // QVERIFY leaves the test on failure, so a group that could not be added is reported before
    // the lines below use its pointer.
    QVERIFY(locals && outputs && inputs);
    appendVariable(panel, inputs, QStringLiteral("a"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, outputs, QStringLiteral("r"), QStringLiteral("ЦЕЛ(32)"));
    // The last argument is the initial value and becomes "= 5" in the declaration. A variable
    // added without one is declared with no initializer, like t in variableCategories.
    appendVariable(panel, locals, QStringLiteral("x"), QStringLiteral("ЦЕЛ(32)"), 5);

    cMethodGen generator;
    QCOMPARE(generator.parameterList(&panel), QStringLiteral("signed int a, signed int* r"));

    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.makeNewAlgorithm();
    const QString body = generator.functionBody(&diagram, &panel);
    QCOMPARE(body, header
                       + QStringLiteral("  // Переменная: x\n"
                                        "  signed int x = 5;\n")
                       + afterLocals + twoBranchMachine(nextAddress));
}

// Every category: 1 and 2 are parameters, 4 and 5 locals, the rest generate nothing. The second
// input group repeats the first one's names, which the function's scope tells apart.
void tst_MethodGen::variableCategories()
{
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::ClassVariables);
    panel.newAlgorithm(1);
    QStandardItem* first = branchAt(panel, 0);
    // The category is set by hand to make this group the one with category 5; the groups added
    // below cover the other values from 0 to 7.
    first->setData(5, vpl::CategoryRole);
    appendVariable(panel, first, QStringLiteral("t"), QStringLiteral("НАТ(8)"));
    appendVariable(panel, first, QStringLiteral("u"), QStringLiteral("ВЕЩ(64)"), QStringLiteral("0.5"));
    // Category 1 comes twice, with the outputs between, to check two things at once: both inputs
    // precede the output, and the repeated v1 becomes v1_2.
    for (int category : { 1, 3, 6, 7, 2, 4, 1, 0 }) {
        QStandardItem* group = appendGroup(panel, category);
        QVERIFY(group);
        appendVariable(panel, group, QStringLiteral("v%1").arg(category), QStringLiteral("ЛОГ(2)"));
        // Each group also gets a variable whose type has no C form. Such a parameter drops out of
        // the list, and the body opens with a comment for it, in column order: w1, w2, w1. The
        // local w4 is noted at its place among the declarations instead, and the groups that
        // generate nothing leave no note either.
        appendVariable(panel, group, QStringLiteral("w%1").arg(category), QStringLiteral("ВР"));
    }

    cMethodGen generator;
    // A type without a C form leaves a comment, never a "?" the compiler stops at.
    QCOMPARE(generator.parameterList(&panel), QStringLiteral("bool v1, bool v1_2, bool* v2"));

    // The diagram is never filled, so the body stops after the algorithm heading and the
    // comparison concerns the variables alone.
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    QCOMPARE(generator.functionBody(&diagram, &panel),
             QStringLiteral("  // Нет типа C для \"ВР\": w1\n"
                            "  // Нет типа C для \"ВР\": w2\n"
                            "  // Нет типа C для \"ВР\": w1\n")
                 + header
                 + QStringLiteral("  // Переменная: t\n"
                                  "  unsigned char t;\n"
                                  "\n"
                                  "  // Переменная: u\n"
                                  "  double u = 0.5;\n"
                                  "\n"
                                  "  // Переменная: v4\n"
                                  "  bool v4;\n"
                                  "\n"
                                  "  // Переменная: w4\n"
                                  "  // Нет типа C для \"ВР\": w4\n")
                 + afterLocals);
}

void tst_MethodGen::cyrillicNames()
{
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    QStandardItem* inputs = appendGroup(panel, 1);
    // The name is transliterated and the space becomes an underscore. In "Счётчик №1" the space
    // and the number sign each give one, hence the two in Schetchik__1. The comment above a
    // declaration keeps the name as written.
    appendVariable(panel, inputs, QStringLiteral("Длина шага"), QStringLiteral("НАТ(16)"));
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("Счётчик №1"), QStringLiteral("ЦЕЛ(64)"),
                   QStringLiteral("-1"));
    // A type name that is not known at all is treated like one without a C form: the comment
    // quotes the type and the original name, and no declaration follows.
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("тип?"), QStringLiteral("нет такого"));

    cMethodGen generator;
    QCOMPARE(generator.parameterList(&panel), QStringLiteral("unsigned short Dlina_shaga"));
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    QCOMPARE(generator.functionBody(&diagram, &panel),
             header
                 + QStringLiteral("  // Переменная: Счётчик №1\n"
                                  "  signed long long Schetchik__1 = -1;\n"
                                  "\n"
                                  "  // Переменная: тип?\n"
                                  "  // Нет типа C для \"нет такого\": тип?\n")
                 + afterLocals);
}

// Case numbers are ENTRY columns (0, 2, 4 ...), and an address jumps by its branch's number.
void tst_MethodGen::branchNumbersFollowColumns()
{
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    // Three branches get the numbers 0, 2 and 4, since connectors take the odd columns. The
    // addresses then jump forward over a branch (from 0 to 4) and back (from 2 to 0), so a number
    // taken from the order of the branches would show up.
    diagram.newAlgorithm(3);
    branchEnd(branchAt(diagram, 0))->setData(QStringLiteral("Ветвь 3"), Qt::DisplayRole);
    branchEnd(branchAt(diagram, 1))->setData(QStringLiteral("Ветвь 1"), Qt::DisplayRole);
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);

    cMethodGen generator;
    const QString body = generator.functionBody(&diagram, &panel);
    // Only the parts that matter are searched for, and the message prints the whole body because a
    // failed contains() would say nothing about it.
    QVERIFY2(body.contains(QStringLiteral("    case 0: // Ветвь 1\n    {\n    __branch_switcher = 4;\n    break;\n")),
             qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral("    case 2: // Ветвь 2\n    {\n    __branch_switcher = 0;\n    break;\n")),
             qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral("    case 4: // Ветвь 3\n    {\n    }\n")), qPrintable(body));
}

// Removing a branch gives its number to no other branch: the branches right of it keep theirs,
// and branches added later get numbers never used before, also after saving and reading.
void tst_MethodGen::removedBranchNumbersStayUnused()
{
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.newAlgorithm(3);
    // The branches had the numbers 0, 2 and 4, and this one takes number 2 away with it.
    diagram.removeElement(branchAt(diagram, 1));
    // The connector is found by its column, 1, in the row the branches share, whereas branchAt
    // counts branches only. The new branch goes between the two that are left.
    QStandardItem* connector = branchAt(diagram, 0)->parent()->child(0, 1);
    QVERIFY(connector && connector->type() == vpl::CONNECTOR);
    diagram.insertBranchAfter(connector);
    // Index 2 is the last branch only once the insertion above is done, so the two calls cannot
    // change places.
    diagram.addBranch(branchAt(diagram, 2));
    // Names are given again from left to right, so "Ветвь 2" is now the inserted branch. A name
    // may thus return while its old number may not.
    QCOMPARE(diagram.branchNames(), QStringList({ "Ветвь 1", "Ветвь 2", "Ветвь 3", "Ветвь 4" }));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        diagram.save(out);
    }
    vpl::cAlgModel copy(vpl::cAlgModel::Mode::Algorithm);
    QDataStream in(bytes);
    copy.load(in);
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    cMethodGen generator;
    for (const vpl::cAlgModel* model : { &diagram, &copy }) {
        const QString body = generator.functionBody(model, &panel);
        QStringList cases;
        for (const QString& line : body.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("    case ")))
                cases << line;
        // From left to right the inserted branch has 6, the next unused number, the old third
        // branch keeps 4, and the one added last has 8. The loaded copy must give the same, so the
        // numbers have to survive saving and cannot be worked out again from the columns.
        QCOMPARE(cases, QStringList({ "    case 0: // Ветвь 1", "    case 6: // Ветвь 2", "    case 4: // Ветвь 3",
                                      "    case 8: // Ветвь 4" }));
    }
}

// With models that were never filled, and with null pointers in place of models, the generator
// must return an empty parameter list and a body of the two headings without a branch machine.
void tst_MethodGen::noEntry()
{
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    cMethodGen generator;
    QCOMPARE(generator.parameterList(&panel), QString());
    QCOMPARE(generator.functionBody(&diagram, &panel), header + afterLocals);
    QCOMPARE(generator.parameterList(nullptr), QString());
    QCOMPARE(generator.functionBody(nullptr, nullptr), header + afterLocals);
}

// Runs the slots under QCoreApplication, so no display is needed. The moc file has to be included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_MethodGen)
#include "tst_methodgen.moc"
