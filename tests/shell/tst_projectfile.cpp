// The project file: what the writer produces, how the reader takes good and bad files apart.
#include "projectDriver.h"
#include "shellFixture.h"

#include "cAlgEditor.h"
#include "cAlgModel.h"
#include "cMainWindow.h"
#include "cProjectItem.h"
#include "cProjectModel.h"
#include "deviceCode.h"
#include "diagramText.h"
#include "engineInstance.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "cVariableEditor.h"
#include "properties/cVarEditor.h"

#include <QPushButton>
#include <QtTest>

using namespace driver;
using namespace fixture;

namespace {

// A minimal, valid diagram text for fixtures.
QString diagramFixture()
{
    static QString text;
    if (text.isEmpty()) {
        cAlgEditor editor(2, QStringLiteral("FUNCTION__99"), QStringLiteral("x"));
        text = diagramToText(editor.algorithmModel());
    }
    return text;
}

QByteArray platformXml(const QString& inner)
{
    return (QStringLiteral("<project type=\"project\" name=\"Файл\"><platforms><platform name=\"")
            + platformA + QStringLiteral("\">") + inner + QStringLiteral("</platform></platforms></project>"))
        .toUtf8();
}

QStringList sortedAttributes(const QByteArray& xml)
{
    QStringList lines = QString::fromUtf8(xml).split(QLatin1Char('\n'));
    const QRegularExpression attribute(QStringLiteral(" [a-z_]+=\"[^\"]*\""));
    for (QString& line : lines) {
        QStringList found;
        auto it = attribute.globalMatch(line);
        while (it.hasNext())
            found << it.next().captured(0);
        found.sort();
        line.remove(attribute);
        line += found.join(QString());
    }
    return lines;
}

} // namespace

class tst_projectfile : public QObject
{
    Q_OBJECT

private:
    cMainWindow* window = nullptr;
    QTemporaryDir dir;
    QStandardItem* sectionOf(const QString& platform, int kind)
    {
        return descendantOfKind(window->hostModel()->deviceItem(platform), kind);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyProjectDocument();
    void classElements();
    void libraryDocument();
    void reading_data();
    void reading();
    void freshIdsKeepTheirEditors();
    void variablesAndInsertionsSurvive();
    void userVariableTypeSurvives();
    void itemNamedLikePlatform_data();
    void itemNamedLikePlatform();
};

void tst_projectfile::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
}

void tst_projectfile::init()
{
    window = shownWindow(1000, 700);
    QVERIFY(window);
}

void tst_projectfile::cleanup()
{
    delete window;
    window = nullptr;
}

void tst_projectfile::emptyProjectDocument()
{
    window->setupProject(1, QStringLiteral("Пустой"), {platformA});
    const QString file = dir.filePath(QStringLiteral("empty.xml"));
    QVERIFY(window->writeProject(file));
    QVERIFY(!window->isWindowModified());
    const QByteArray expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<project name=\"Пустой\" type=\"project\">\n"
                                               "  <platforms>\n"
                                               "    <platform name=\"%1\">\n"
                                               "      <functions/>\n"
                                               "      <classes/>\n"
                                               "      <programs/>\n"
                                               "    </platform>\n"
                                               "  </platforms>\n"
                                               "</project>\n")
                                    .arg(platformA)
                                    .toUtf8();
    // Attribute order is not significant (and not stable between runs): compare each line sorted.
    QCOMPARE(sortedAttributes(readFile(file)), sortedAttributes(expected));
    QVERIFY(!window->writeProject(QString()));
}

void tst_projectfile::classElements()
{
    window->setupProject(1, QStringLiteral("К"), {platformA});
    QStandardItem* bare = pressAdd(window, sectionOf(platformA, CLASSES));
    QStandardItem* withMethods = pressAdd(window, sectionOf(platformA, CLASSES));
    pressAdd(window, descendantOfKind(withMethods, CLASS_METHODS));
    pressAdd(window, descendantOfKind(withMethods, CLASS_METHODS));
    QVERIFY(bare && withMethods);

    const QDomDocument doc = [&] {
        QDomDocument d;
        const QString file = dir.filePath(QStringLiteral("classes.xml"));
        window->writeProject(file);
        d.setContent(readFile(file));
        return d;
    }();
    const QDomElement classes = doc.documentElement().firstChildElement().firstChildElement().firstChildElement(
        QStringLiteral("classes"));
    const QDomElement first = classes.firstChildElement(QStringLiteral("class"));
    const QDomElement second = first.nextSiblingElement(QStringLiteral("class"));
    QCOMPARE(first.attribute(QStringLiteral("id")), cProjectModel::itemId(bare));
    QVERIFY(first.firstChildElement(QStringLiteral("methods")).isNull());
    QStringList order;
    for (QDomElement e = second.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, QStringList({QStringLiteral("parameters"), QStringLiteral("algorithm"), QStringLiteral("methods")}));
    QCOMPARE(second.firstChildElement(QStringLiteral("methods")).elementsByTagName(QStringLiteral("method")).size(), 2);
}

void tst_projectfile::libraryDocument()
{
    window->setupProject(2, QStringLiteral("Либ"), {platformA});
    pressAdd(window, descendantOfKind(window->hostModel()->root(), FUNCTIONS));
    const QString file = dir.filePath(QStringLiteral("lib.xml"));
    QVERIFY(window->writeProject(file));
    QCOMPARE(elementStructure(readFile(file)),
             QStringLiteral("project Либ\n  functions\n    function Новая функция\n      parameters\n        type\n"
                            "      algorithm\n  classes\n  programs\n"));
    // Programs in a library file are not read back.
    const QByteArray withPrograms = readFile(file).replace(
        "<programs/>", "<programs><program name=\"p\" id=\"PROGRAM__1\"/></programs>");
    QVERIFY(writeFile(file, withPrograms));
    QVERIFY(window->readProject(file));
    QVERIFY(window->hostModel()->programItems(QString()).isEmpty());
    QCOMPARE(window->hostModel()->functionItems(QString()).size(), 1);
}

// Each fixture read over a known previous project ("Прежний" with one function).
void tst_projectfile::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("rootAfter");
    QTest::addColumn<int>("functionsAfter");

    const QString f = QStringLiteral("<function name=\"f\" id=\"FUNCTION__3\"><parameters/>"
                                     "<algorithm store_type=\"bin\"><![CDATA[%1]]></algorithm></function>");
    const QByteArray good = platformXml(QStringLiteral("<functions>") + f.arg(diagramFixture())
                                        + QStringLiteral("</functions><classes/><programs/>"));
    QTest::newRow("good") << good << true << true << QString() << QStringLiteral("Файл") << 1;
    QTest::newRow("not XML") << QByteArray("<project type=\"project\"") << false << false << QString()
                             << QStringLiteral("Прежний") << 1;
    QTest::newRow("empty file") << QByteArray() << false << false << QString() << QStringLiteral("Прежний") << 1;
    QTest::newRow("wrong root") << QByteArray("<projekt type=\"project\"/>") << false << false << QString()
                                << QStringLiteral("Прежний") << 1;
    QTest::newRow("Project in the wrong case") << QByteArray("<project type=\"Project\" name=\"x\"><platforms/></project>")
                                               << false << false << QString() << QStringLiteral("Прежний") << 1;
    QTest::newRow("no platforms") << QByteArray("<project type=\"project\" name=\"x\"/>") << false << false << QString()
                                  << QStringLiteral("Прежний") << 1;
    QTest::newRow("platform without functions")
        << platformXml(QStringLiteral("<classes/><programs/>")) << false << true
        << QStringLiteral("critical: functions section es empty") << QStringLiteral("Файл") << 0;
    QTest::newRow("platform without classes, functions kept")
        << platformXml(QStringLiteral("<functions>") + f.arg(diagramFixture()) + QStringLiteral("</functions><programs/>"))
        << false << true << QStringLiteral("critical: classes section es empty") << QStringLiteral("Файл") << 1;
    QTest::newRow("platform without programs")
        << platformXml(QStringLiteral("<functions/><classes/>")) << true << true
        << QStringLiteral("warning: programs section es empty") << QStringLiteral("Файл") << 0;
    QTest::newRow("library without classes")
        << QByteArray("<project type=\"library\" name=\"L\"><functions/></project>") << false << true << QString()
        << QStringLiteral("L") << 0;
    QTest::newRow("invalid Base64")
        << platformXml(QStringLiteral("<functions>") + f.arg(QStringLiteral("**not base64 at all**"))
                       + QStringLiteral("</functions><classes/><programs/>"))
        << true << true << QString() << QStringLiteral("Файл") << 1;
    QByteArray hostile(600, '\x0e');
    hostile.prepend(QByteArray::fromHex("0e0a00000400000fff"));
    QTest::newRow("hostile diagram bytes")
        << platformXml(QStringLiteral("<functions>") + f.arg(QString::fromLatin1(hostile.toBase64()))
                       + QStringLiteral("</functions><classes/><programs/>"))
        << true << true << QString() << QStringLiteral("Файл") << 1;
}

void tst_projectfile::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(bool, rebuilt);
    QFETCH(QString, logLine);
    QFETCH(QString, rootAfter);
    QFETCH(int, functionsAfter);

    window->setupProject(1, QStringLiteral("Прежний"), {platformA});
    QStandardItem* previous = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    const QString previousId = cProjectModel::itemId(previous);
    window->noChangesDetectedSlot();

    const QString file = dir.filePath(QStringLiteral("fixture.xml"));
    QVERIFY(writeFile(file, content));
    LogCatcher log;
    QString reason;
    bool wasRebuilt = false;
    QCOMPARE(window->readProject(file, &reason, &wasRebuilt), ok);
    QCOMPARE(wasRebuilt, rebuilt);
    QCOMPARE(reason.isEmpty(), ok);
    if (!logLine.isEmpty())
        QVERIFY2(log.lines.contains(logLine), qPrintable(log.lines.join('\n')));
    QCOMPARE(window->hostModel()->root()->text(), rootAfter);
    const QString device = window->hostProjectType() == 1 ? platformA : QString();
    QCOMPARE(window->hostModel()->functionItems(device).size(), functionsAfter);
    // Before the rebuild nothing changes; after it the old editors are gone.
    QCOMPARE(editorOf(previousId) != nullptr && !rebuilt, !rebuilt);
    QCOMPARE(window->isWindowModified(), rebuilt && !ok);
    // Every function read has an editor that still saves.
    for (cProjectItem* item : window->hostModel()->functionItems(device)) {
        auto* alg = qobject_cast<cAlgEditor*>(editorOf(cProjectModel::itemId(item)));
        QVERIFY(alg);
        QVERIFY(!diagramToText(alg->algorithmModel()).isEmpty());
    }
}

// A saved ID at or below the running counter is replaced; the editor data still lands on its item.
void tst_projectfile::freshIdsKeepTheirEditors()
{
    cAlgEditor source(2, QStringLiteral("FUNCTION__1"), QStringLiteral("s"));
    source.algorithmModel()->addBranch(source.algorithmModel()->item(0, 0)->child(0, 2));
    const QString three = diagramToText(source.algorithmModel());
    const QString two = diagramFixture();
    const QString f = QStringLiteral("<function name=\"%1\" id=\"%2\"><algorithm><![CDATA[%3]]></algorithm></function>");
    const QByteArray content = platformXml(QStringLiteral("<functions>") + f.arg("five", "FUNCTION__5", three)
                                           + f.arg("three", "FUNCTION__3", two) + f.arg("none", QString(), three)
                                           + QStringLiteral("</functions><classes/><programs/>"));
    const QString file = dir.filePath(QStringLiteral("ids.xml"));
    QVERIFY(writeFile(file, content));
    QVERIFY(window->readProject(file));
    const QList<cProjectItem*> items = window->hostModel()->functionItems(platformA);
    QCOMPARE(items.size(), 3);
    QCOMPARE(cProjectModel::itemId(items[0]), QStringLiteral("FUNCTION__5"));
    QCOMPARE(cProjectModel::itemId(items[1]), QStringLiteral("FUNCTION__6"));
    QCOMPARE(cProjectModel::itemId(items[2]), QStringLiteral("FUNCTION__7"));
    const QStringList expected{three, two, three};
    for (int i = 0; i < 3; ++i) {
        auto* alg = qobject_cast<cAlgEditor*>(editorOf(cProjectModel::itemId(items[i])));
        QVERIFY(alg);
        QCOMPARE(diagramToText(alg->algorithmModel()), expected[i]);
    }
}

// User global variables and class insertions come back, in elements the sections' reader skips.
void tst_projectfile::variablesAndInsertionsSurvive()
{
    window->setupProject(1, QStringLiteral("В"), {platformA, platformB});
    QStandardItem* var = pressAdd(window, sectionOf(platformB, GLOBAL_VARS_ROM));
    window->hostModel()->nameChanged(cProjectModel::itemId(var), QStringLiteral("Скорость"));
    QStandardItem* cls = pressAdd(window, sectionOf(platformA, CLASSES));
    QStandardItem* ins = pressAdd(window, descendantOfKind(cls, CLASS_INSERTIONS));
    window->hostModel()->nameChanged(cProjectModel::itemId(ins), QStringLiteral("Вставка 1"));
    const QString varId = cProjectModel::itemId(var);
    const QString insId = cProjectModel::itemId(ins);

    const QString file = dir.filePath(QStringLiteral("vars.xml"));
    QVERIFY(window->writeProject(file));
    const QString structure = elementStructure(readFile(file));
    QVERIFY2(structure.contains(QStringLiteral("      variables\n        variable Скорость\n")), qPrintable(structure));
    QVERIFY2(structure.contains(QStringLiteral("          insertions\n            insertion Вставка 1\n")),
             qPrintable(structure));

    window->setupProject(1, QStringLiteral("Другой"), {platformA});
    QVERIFY(window->readProject(file));
    QStandardItem* rom = sectionOf(platformB, GLOBAL_VARS_ROM);
    QCOMPARE(rom->rowCount(), 1);
    QCOMPARE(rom->child(0)->text(), QStringLiteral("Скорость"));
    QCOMPARE(cProjectModel::itemId(rom->child(0)), varId);
    QCOMPARE(rom->child(0)->type(), int(VARIABLE));
    QStandardItem* insertions = descendantOfKind(window->hostModel()->classItems(platformA).first(), CLASS_INSERTIONS);
    QCOMPARE(insertions->rowCount(), 1);
    QCOMPARE(insertions->child(0)->text(), QStringLiteral("Вставка 1"));
    QCOMPARE(cProjectModel::itemId(insertions->child(0)), insId);
    QVERIFY(!window->isWindowModified());
}

// A user variable typed in the variable popup is declared with its type and initial value, and
// keeps both through saving and opening; one without a type is named in a comment only.
void tst_projectfile::userVariableTypeSurvives()
{
    window->setupProject(1, QStringLiteral("Т"), {platformA});
    QStandardItem* typed = pressAdd(window, sectionOf(platformA, GLOBAL_VARS_ROM));
    auto* editor = qobject_cast<cVariableEditor*>(editorOf(cProjectModel::itemId(typed)));
    QVERIFY(editor);
    auto* button = editor->findChild<QPushButton*>(QStringLiteral("variableTypeBtn"));
    QVERIFY(button && button->isVisibleTo(editor));
    button->click();
    auto* popup = editor->findChild<cVarEditor*>();
    QVERIFY(popup && popup->isVisible());
    popup->setValue({ QStringLiteral("Уставка"), QStringLiteral("ЦЕЛ(16)"), QStringLiteral("40"), QString() });
    popup->okBtnPressed();
    QCOMPARE(typed->text(), QStringLiteral("Уставка"));
    QVERIFY(window->isWindowModified());
    QStandardItem* untyped = pressAdd(window, sectionOf(platformA, GLOBAL_VARS_ROM));
    window->hostModel()->nameChanged(cProjectModel::itemId(untyped), QStringLiteral("Без типа"));
    // A platform variable's editor has no popup: the catalogue types it.
    QStandardItem* platformVar = descendantOfKind(sectionOf(platformA, GLOBAL_VARS_PLATFORM), VARIABLE);
    QVERIFY(platformVar);
    window->projectItemActivated(cProjectModel::itemId(platformVar));
    cEditor* platformEditor = editorOf(cProjectModel::itemId(platformVar));
    QVERIFY(platformEditor);
    QVERIFY(!platformEditor->findChild<QPushButton*>(QStringLiteral("variableTypeBtn"))->isVisibleTo(platformEditor));

    const QString declarations = QStringLiteral("signed short Ustavka = 40;  // Уставка\n// Не задан тип: Без типа\n");
    QVERIFY2(deviceCodeText(*window, platformA).contains(declarations), qPrintable(deviceCodeText(*window, platformA)));
    const QString file = dir.filePath(QStringLiteral("typed.xml"));
    QVERIFY(window->writeProject(file));
    QDomDocument saved;
    QVERIFY(saved.setContent(readFile(file)));
    const QDomNodeList variables = saved.elementsByTagName(QStringLiteral("variable"));
    QCOMPARE(variables.size(), 2);
    const QDomElement first = variables.at(0).toElement();
    QCOMPARE(first.attribute(QStringLiteral("type")), QStringLiteral("ЦЕЛ(16)"));
    QCOMPARE(first.attribute(QStringLiteral("value")), QStringLiteral("40"));
    // Older readers and files: a variable without a type has the two attributes it always had.
    QCOMPARE(variables.at(1).toElement().attributes().size(), 2);

    window->setupProject(1, QStringLiteral("Другой"), {platformA});
    QVERIFY(window->readProject(file));
    QVERIFY(deviceCodeText(*window, platformA).contains(declarations));
    QStandardItem* reread = sectionOf(platformA, GLOBAL_VARS_ROM)->child(0);
    window->projectItemActivated(cProjectModel::itemId(reread));
    auto* rereadEditor = qobject_cast<cVariableEditor*>(editorOf(cProjectModel::itemId(reread)));
    QVERIFY(rereadEditor);
    QCOMPARE(rereadEditor->variableType(), QStringLiteral("ЦЕЛ(16)"));
    QCOMPARE(rereadEditor->initialValue(), QStringLiteral("40"));
}

void tst_projectfile::itemNamedLikePlatform_data()
{
    QTest::addColumn<int>("section");
    QTest::newRow("function") << int(FUNCTIONS);
    QTest::newRow("class") << int(CLASSES);
    QTest::newRow("program") << int(PROGRAMS);
}

// An item carrying the platform's name must not stand in for the device when saving.
void tst_projectfile::itemNamedLikePlatform()
{
    QFETCH(int, section);
    window->setupProject(1, QStringLiteral("Имена"), {platformA});
    QStandardItem* item = pressAdd(window, sectionOf(platformA, section));
    rename(currentAlgEditor(window), platformA);
    QCOMPARE(item->text(), platformA);
    pressAdd(window, sectionOf(platformA, FUNCTIONS));

    const QString file = dir.filePath(QStringLiteral("names.xml"));
    QVERIFY(window->writeProject(file));
    window->setupProject(1, QStringLiteral("Другой"), {platformA});
    QVERIFY(window->readProject(file));
    const int functions = section == FUNCTIONS ? 2 : 1;
    QCOMPARE(window->hostModel()->functionItems(platformA).size(), functions);
    QCOMPARE(window->hostModel()->classItems(platformA).size(), section == CLASSES ? 1 : 0);
    QCOMPARE(window->hostModel()->programItems(platformA).size(), section == PROGRAMS ? 1 : 0);

    // Generating the device finds the device too: every function's code is in its text.
    const QString text = deviceCodeText(*window, platformA);
    for (cProjectItem* fn : window->hostModel()->functionItems(platformA))
        QVERIFY(text.contains(editorOf(cProjectModel::itemId(fn))->generate()));
    QVERIFY(text.endsWith(QStringLiteral("int main()\n{\n  return 0;\n}\n")));
}

QTEST_MAIN(tst_projectfile)
#include "tst_projectfile.moc"
