/*
 * Edits one diagram at random, fills it with texts drawn from fixed pools, writes it out as a C
 * unit and gives that to a real compiler, six times for each seed. The panel built by fillPanel
 * supplies the variables that the code pools refer to, so the two have to be changed together.
 * Within a round the edits come first and fillTexts second, because it can write only to elements
 * that exist by then.
 */
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/diagramRandomEditor.h"
#include "support/diagramNotation.h"
#include "support/generatorFixture.h"
#include "codegen/unitText.h"

#include <QRandomGenerator>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>

// Diagrams made by random edits, with names and texts drawn from pools of what users type
// (Cyrillic, leading digits, punctuation, keywords, line breaks, comment markers, backslashes),
// always give a device unit that compiles. Code texts are valid C over the panel's variables,
// written by the names the user gave them.
class tst_RandomUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void units_data();
    void units();

private:
    QString compiler;
};

namespace {

const QStringList namePool{
    QStringLiteral("Имя\n#error вторая строка"), QStringLiteral("конец\\"), QStringLiteral("a?\?/"), QString(),
    QStringLiteral("*/ не открыт"), QStringLiteral("/* открыт"), QStringLiteral("Обычное имя"), QStringLiteral("int"),
    QStringLiteral("main"), QStringLiteral("2 датчика"), QStringLiteral("Опрос-датчиков"), QStringLiteral("Дубль"),
    QStringLiteral("\"кавычки\" и 'апостроф'"), QStringLiteral("строка\r\nс CRLF"), QStringLiteral("__branch_switcher"),
};
// An empty text and one that is only a comment are included, so an action may hold no statement at
// all. In "2 датчика * 2" the name has to be matched whole, digit and space included, while the
// last 2 stays a number.
const QStringList actionPool{
    QStringLiteral("счётчик = счётчик + 1;"), QStringLiteral("2 датчика = 2 датчика * 2;"),
    QStringLiteral("{ int k = 2; счётчик = счётчик + k; }"), QStringLiteral("Дубль = x;"), QStringLiteral("*выход = счётчик;"),
    QString(), QStringLiteral("/* порог */"), QStringLiteral("printf(\"%d счётчик\\n\", счётчик);\nсчётчик--;"),
    QStringLiteral("счётчик++; // конец\\"), QStringLiteral("Опрос-датчиков = 1;"),
    QStringLiteral("schetchik = schetchik - 1;"),
};
const QStringList conditionPool{
    QStringLiteral("счётчик < 10"), QStringLiteral("x > 0 &&\n  (int)x < 3"), QStringLiteral("true"),
    QStringLiteral("Дубль != 2 датчика"), QStringLiteral("'п' == x"),
};
const QStringList casePool{ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("-3") };

// The variables the code pool uses; "Опрос-датчиков" is a name with a hyphen, which code can
// reach only by that exact text.
void fillPanel(vpl::cAlgModel& panel)
{
    panel.newAlgorithm(1);
    QStandardItem* locals = branchAt(panel, 0);
    appendVariable(panel, locals, QStringLiteral("счётчик"), QStringLiteral("ЦЕЛ(32)"), 0);
    appendVariable(panel, locals, QStringLiteral("2 датчика"), QStringLiteral("ЦЕЛ(16)"), 1);
    appendVariable(panel, locals, QStringLiteral("int"), QStringLiteral("НАТ(8)"));
    // Two variables share this name and type, and C does not let one scope declare both under the
    // same identifier.
    appendVariable(panel, locals, QStringLiteral("Дубль"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, locals, QStringLiteral("Дубль"), QStringLiteral("ЦЕЛ(32)"));
    appendVariable(panel, locals, QStringLiteral("Опрос-датчиков"), QStringLiteral("ЛОГ(2)"));
    appendVariable(panel, locals, QStringLiteral("Имя\nс переводом"), QStringLiteral("ВЕЩ(64)"));
    appendVariable(panel, appendGroup(panel, 1), QStringLiteral("x"), QStringLiteral("ЦЕЛ(32)"));
    // The action "*выход = счётчик;" writes through this variable, so group 2 has to come out as a
    // pointer, while x in group 1 is read as a plain value.
    appendVariable(panel, appendGroup(panel, 2), QStringLiteral("выход"), QStringLiteral("ЦЕЛ(32)"));
}

// bounded(n) gives 0 to n - 1, so the index fits a pool with at least one entry; an empty pool
// must not be passed.
QString pick(QRandomGenerator& random, const QStringList& pool)
{
    return pool.at(int(random.bounded(pool.size())));
}

// Texts for every element, as the popups and in-place editing would write them.
void fillTexts(vpl::cAlgModel& diagram, QRandomGenerator& random)
{
    for (QStandardItem* item : diagram::allItems(diagram)) {
        switch (item->type()) {
        case vpl::ACTION:
            setExpression(item, pick(random, namePool), pick(random, actionPool));
            break;
        case vpl::FORK:
        case vpl::LOOP:
            setExpression(item, pick(random, namePool), pick(random, conditionPool));
            break;
        case vpl::SWITCH:
            setExpression(item, pick(random, namePool), QStringLiteral("счётчик"));
            break;
        case vpl::CASE:
            setExpression(item, pick(random, namePool), pick(random, casePool));
            break;
        case vpl::BRANCH:
            if (random.bounded(3) == 0)
                item->setData(pick(random, namePool), Qt::DisplayRole);
            break;
        default:
            break;
        }
    }
    // Addresses name a branch of the diagram, or one that is not there.
    const QStringList branches = diagram.branchNames();
    // The branch names are read after the loop above because it may rename branches; taken
    // earlier, they could send addresses to names that are gone. On average one address in four
    // gets the missing name.
    for (QStandardItem* address : diagram.itemsOfKind(vpl::ADDRESS))
        address->setData(random.bounded(4) == 0 ? QStringLiteral("Нет такой\nветви") : pick(random, branches),
                         Qt::DisplayRole);
}

} // namespace

void tst_RandomUnits::initTestCase()
{
    compiler = findCCompiler();
}

void tst_RandomUnits::units_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : { 11u, 12u, 13u, 14u, 15u, 16u })
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void tst_RandomUnits::units()
{
    if (compiler.isEmpty())
        QSKIP("No C compiler (cc, gcc or clang) on this machine; generated code is not compiled.");
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    fillPanel(panel);
    // A class whose variables the method's own variables partly hide; its own diagram is empty.
    vpl::cAlgModel members(vpl::cAlgModel::Mode::ClassVariables);
    members.newAlgorithm(1);
    for (const QString& name : { QStringLiteral("счётчик"), QStringLiteral("время"), QStringLiteral("int"), QString() })
        appendVariable(members, branchAt(members, 0), name,
                       name == QLatin1String("время") ? QStringLiteral("ВР") : QStringLiteral("ЦЕЛ(32)"));
    vpl::cAlgModel classDiagram(vpl::cAlgModel::Mode::Algorithm);
    classDiagram.makeNewAlgorithm();
    vpl::cAlgModel diagram(vpl::cAlgModel::Mode::Algorithm);
    diagram.makeNewAlgorithm();
    diagram::RandomEditor editor(diagram, seed);
    QRandomGenerator random(seed);

    // The diagram is not reset between rounds, so edits add up: the last round compiles the result
    // of 6 * 40 = 240 steps.
    for (int round = 0; round < 6; ++round) {
        for (int step = 0; step < 40; ++step)
            editor.step();
        fillTexts(diagram, random);
        // Each call draws a name of its own: five functions a round from a pool of fifteen, so
        // repeats can meet in one unit. The models are passed by address and outlive the loop, so
        // the pointers hold while the unit is written.
        const auto function = [&](const vpl::cAlgModel* body, const vpl::cAlgModel* variables) {
            FunctionSource result;
            result.name = pick(random, namePool);
            result.returnType = QStringLiteral("void");
            result.diagram = body;
            result.panel = variables;
            return result;
        };
        DeviceSource device;
        device.classes << ClassSource{ function(&classDiagram, &members), { function(&diagram, &panel) } };
        for (int i = 0; i < 3; ++i)
            device.functions << function(&diagram, &panel);
        const QString unit = deviceUnitText(device);
        QString messages;
        // With -c nothing is linked, so the unit needs no entry point. In the message the
        // three-argument arg() fills %2 to %4 in one pass, so a percent sign and digit inside the
        // unit's text is not taken for a marker.
        QVERIFY2(compileC(compiler, dir.path(), unit, { QStringLiteral("-c"), QStringLiteral("-o"),
                                                        dir.filePath(QStringLiteral("unit.o")) },
                          &messages),
                 qPrintable(QStringLiteral("round %1: %2\n%3\n%4")
                                .arg(round)
                                .arg(messages, diagram::shape(diagram), unit)));
    }
}

QTEST_MAIN(tst_RandomUnits)
#include "tst_randomunits.moc"
