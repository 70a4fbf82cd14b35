#include "cMethodGen.h"

#include "cAlgItem.h"
#include "cAlgModel.h"
#include "generatorFixture.h"

#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Panel of the functions under test: one input a and one output r, both ЦЕЛ(32).
void standardPanel(vpl::cAlgModel& panel)
{
    panel.newAlgorithm(1);
    QStandardItem* inputs = appendGroup(panel, 1);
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

private:
    // Compiles the function (named "Проверка", so its identifier is Proverka) with a main made
    // of `calls`, runs it and returns what it printed.
    QString run(const QString& function, const QString& calls);

    QString compiler;
    QStringList warnings;
};

void tst_GeneratedC::initTestCase()
{
    for (const char* name : { "cc", "gcc", "clang" }) {
        compiler = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!compiler.isEmpty())
            break;
    }
}

void tst_GeneratedC::cleanupTestCase()
{
    for (const QString& warning : qAsConst(warnings))
        qInfo().noquote() << "compiler warning on generated code:" << warning;
}

QString tst_GeneratedC::run(const QString& function, const QString& calls)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("<no temporary directory>");
    const QString source = dir.filePath(QStringLiteral("generated.c"));
    const QString program = dir.filePath(QStringLiteral("generated"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("<cannot write source>");
        file.write("#include <stdbool.h>\n#include <stdio.h>\n\n");
        file.write(function.toUtf8());
        file.write("\nint main(void)\n{\n    signed int r = 0;\n");
        file.write(calls.toUtf8());
        file.write("    return 0;\n}\n");
    }

    QProcess compile;
    compile.setProcessChannelMode(QProcess::MergedChannels);
    compile.start(compiler, { QStringLiteral("-std=c99"), QStringLiteral("-Wall"), source,
                              QStringLiteral("-o"), program });
    if (!compile.waitForFinished(60000))
        return QStringLiteral("<compiler did not finish>");
    const QString messages = QString::fromUtf8(compile.readAll());
    if (compile.exitStatus() != QProcess::NormalExit || compile.exitCode() != 0)
        return QStringLiteral("<compile failed>\n") + messages + QStringLiteral("\n") + function;
    if (!messages.trimmed().isEmpty())
        warnings << QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(": ") + messages;

    QProcess run;
    run.start(program, QStringList());
    if (!run.waitForFinished(10000)) {
        run.kill();
        run.waitForFinished();
        return QStringLiteral("<program did not finish>\n") + function;
    }
    return QString::fromUtf8(run.readAllStandardOutput());
}

#define REQUIRE_COMPILER() \
    if (compiler.isEmpty()) \
        QSKIP("No C compiler (cc, gcc or clang) on this machine; generated code is not compiled.")

// Сумма = 1 + 2 + ... + 10 through a loop, with Cyrillic names: the code typed into the
// elements uses the identifiers the generator makes of them.
void tst_GeneratedC::loopSum()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(2);
    panel.newAlgorithm(1);
    appendVariable(panel, branchAt(panel, 0), QStringLiteral("Счётчик"), QStringLiteral("ЦЕЛ(32)"),
                   QStringLiteral("1"));
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("Сумма"), QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel diagram(1);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    appendAction(diagram, branch, 0, QStringLiteral("Обнулить"), QStringLiteral("*Summa = 0;"));
    vpl::cAlgItem* loop = appendElement(diagram, branch, 0, vpl::LOOP);
    setExpression(loop, QStringLiteral("До десяти"), QStringLiteral("Schetchik <= 10"));
    appendAction(diagram, loop, 0, QStringLiteral("Добавить"), QStringLiteral("*Summa = *Summa + Schetchik;"));
    appendAction(diagram, loop, 0, QStringLiteral("Следующее"), QStringLiteral("Schetchik = Schetchik + 1;"));

    cMethodGen generator;
    const QString function = voidFunction(generator, diagram, panel, QStringLiteral("Проверка"));
    QVERIFY2(function.startsWith(QStringLiteral("void Proverka( signed int* Summa )  // Проверка\n")),
             qPrintable(function));
    QCOMPARE(run(function, QStringLiteral("    Proverka(&r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("55\n"));
}

// r = 1 when a > 0, else -1; castling the fork must not change what runs.
void tst_GeneratedC::forkBothWays()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(2);
    standardPanel(panel);
    vpl::cAlgModel diagram(1);
    diagram.newAlgorithm(1);
    vpl::cAlgItem* fork = appendElement(diagram, branchAt(diagram, 0), 0, vpl::FORK);
    setExpression(fork, QStringLiteral("Положительное?"), QStringLiteral("a > 0"));
    appendAction(diagram, fork, 0, QStringLiteral("Да"), QStringLiteral("*r = 1;"));
    appendAction(diagram, fork, 1, QStringLiteral("Нет"), QStringLiteral("*r = -1;"));

    const QString calls = QStringLiteral("    Proverka(5, &r);\n    printf(\"%d \", r);\n"
                                         "    Proverka(-5, &r);\n    printf(\"%d\\n\", r);\n");
    cMethodGen generator;
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls),
             QStringLiteral("1 -1\n"));
    diagram.castle(fork);
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")), calls),
             QStringLiteral("1 -1\n"));
}

// Cases 1, 2, 3 give 10, 20, 30; any other value takes the default path and keeps r at 0.
void tst_GeneratedC::switchCases()
{
    REQUIRE_COMPILER();
    vpl::cAlgModel panel(2);
    standardPanel(panel);
    vpl::cAlgModel diagram(1);
    diagram.newAlgorithm(1);
    QStandardItem* branch = branchAt(diagram, 0);
    appendAction(diagram, branch, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
    vpl::cAlgItem* sw = appendElement(diagram, branch, 0, vpl::SWITCH);
    setExpression(sw, QStringLiteral("По значению"), QStringLiteral("a"));
    diagram.insertCase(sw->child(0, 1));
    for (int i = 0; i < 3; ++i) {
        QStandardItem* c = caseAt(sw, i);
        QVERIFY(c);
        setExpression(c, QString(), QString::number(i + 1));
        appendAction(diagram, c, 0, QString(), QStringLiteral("*r = %1;").arg((i + 1) * 10));
    }

    QString calls;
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
    vpl::cAlgModel panel(2);
    standardPanel(panel);
    vpl::cAlgModel diagram(1);
    diagram.newAlgorithm(2);
    QStandardItem* first = branchAt(diagram, 0);
    appendAction(diagram, first, 0, QStringLiteral("Начало"), QStringLiteral("*r = 1;"));
    branchEnd(first)->setData(QStringLiteral("Ветвь 2"), Qt::DisplayRole);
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
    vpl::cAlgModel panel(2);
    standardPanel(panel);
    vpl::cAlgModel diagram(1);
    diagram.newAlgorithm(3);
    QStandardItem* first = branchAt(diagram, 0);
    appendAction(diagram, first, 0, QStringLiteral("Обнулить"), QStringLiteral("*r = 0;"));
    vpl::cAlgItem* fork = appendElement(diagram, first, 0, vpl::FORK);
    setExpression(fork, QString(), QStringLiteral("a > 0"));
    appendAction(diagram, fork, 0, QString(), QStringLiteral("*r = *r + 1;"));
    appendAction(diagram, fork, 1, QString(), QStringLiteral("*r = *r + 5;"));
    appendAction(diagram, first, 0, QStringLiteral("Остаток ветви"), QStringLiteral("*r = *r + 100;"));
    branchEnd(first)->setData(QStringLiteral("Ветвь 2"), Qt::DisplayRole);
    branchEnd(branchAt(diagram, 1))->setData(QStringLiteral("Ветвь 3"), Qt::DisplayRole);
    appendAction(diagram, branchAt(diagram, 1), 0, QString(), QStringLiteral("*r = *r * 2;"));
    appendAction(diagram, branchAt(diagram, 2), 0, QString(), QStringLiteral("*r = *r + 1000;"));
    QVERIFY(diagram.canGround(fork));
    diagram.setGrounded(fork, true);
    QVERIFY(vpl::isGrounded(fork));

    cMethodGen generator;
    QCOMPARE(run(voidFunction(generator, diagram, panel, QStringLiteral("Проверка")),
                 QStringLiteral("    Proverka(1, &r);\n    printf(\"%d \", r);\n"
                                "    Proverka(-1, &r);\n    printf(\"%d\\n\", r);\n")),
             QStringLiteral("1202 1005\n"));
}

QTEST_GUILESS_MAIN(tst_GeneratedC)
#include "tst_generatedc.moc"
