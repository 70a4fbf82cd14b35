// The project file: what the writer produces, how the reader takes good and bad files apart.
#include "documents/cItemDocument.h"
#include "projectDriver.h"
#include "shellFixture.h"

#include "documents/cAlgDocument.h"
#include "editors/cAlgEditor.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/diagramNotation.h"
#include "shell/cMainWindow.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "documents/deviceCode.h"
#include "documents/diagramText.h"
#include "shell/engineInstance.h"
#include "projectfile/projectFileReader.h"
#include "project/projectTree.h"
#include "projectfile/projectXmlGuard.h"

#include <QAction>
#include <QDomDocument>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "editors/cVariableEditor.h"
#include "properties/cVarEditor.h"

#include <QPushButton>
#include <QTime>
#include <QXmlStreamReader>
#include <QtTest>

using namespace driver;
using namespace fixture;

namespace {

// A minimal, valid diagram text for fixtures.
QString diagramFixture()
{
    // Cached for the whole run, so the data functions and tests that ask for it share one text and
    // the editor is built once. The text is the Base64 form of the diagram, as soundFiles_data
    // decodes it again to cut and alter its bytes.
    static QString text;
    if (text.isEmpty()) {
        // The editor holds the address of this document, so the document is declared first and
        // outlives it: locals are destroyed in reverse order.
        cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__99"), QStringLiteral("x"));
        cAlgEditor editor(&editorDocument);
        text = diagramToText(editor.algorithmModel());
    }
    return text;
}

// Wraps the given sections in a project with the single platform platformA. The inner text is
// pasted in as it stands, without escaping, so it has to be well-formed by itself; leaving
// sections out of it is how reading_data builds its incomplete platforms.
QByteArray platformXml(const QString& inner)
{
    return (QStringLiteral("<project type=\"project\" name=\"Файл\"><platforms><platform name=\"")
            + platformA + QStringLiteral("\">") + inner + QStringLiteral("</platform></platforms></project>"))
        .toUtf8();
}

// A new function diagram whose first branch carries the value under a role of its own.
QString diagramWithValue(const QVariant& value)
{
    // The value is stored under a role that the test picks itself, Qt::UserRole + 100, so the
    // diagram text has to carry the QVariant with its type. This lets soundFiles_data check which
    // value types the reader accepts: a QTime is read, a QImage is left out. A new function
    // diagram must have a branch, as value(0) gives null for an empty list.
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__98"), QStringLiteral("v"));
    cAlgEditor editor(&editorDocument);
    editor.algorithmModel()->itemsOfKind(vpl::BRANCH).value(0)->setData(value, Qt::UserRole + 100);
    return diagramToText(editor.algorithmModel());
}

// The function is named "f" whatever its ID, which laterVersionElementsKept relies on when it
// looks for «f» in the message. Both values go into one arg() call, so a percent sign in the first
// cannot be taken for a placeholder by the second. The diagram sits in CDATA and must not contain
// the closing "]]>", which Base64 cannot produce.
QString functionXml(const QString& id, const QString& diagram)
{
    return QStringLiteral("<function name=\"f\" id=\"%1\"><parameters/><algorithm store_type=\"bin\"><![CDATA[%2]]>"
                          "</algorithm></function>")
        .arg(id, diagram);
}

// Writes one platform element per list entry, each under the same name platformA. Two entries
// therefore give a file that names a platform twice, not a project for two platforms.
QByteArray projectXml(const QStringList& platformContents)
{
    QString platforms;
    for (const QString& inner : platformContents)
        platforms += QStringLiteral("<platform name=\"%1\">%2</platform>").arg(platformA, inner);
    return (QStringLiteral("<project type=\"project\" name=\"Файл\"><platforms>") + platforms
            + QStringLiteral("</platforms></project>"))
        .toUtf8();
}

// Builds the content of one platform with its three sections present, so a row using it does not
// fail over a missing section. Classes stay empty and programs are optional.
QString sections(const QString& functions, const QString& programs = QString())
{
    return QStringLiteral("<functions>%1</functions><classes/><programs>%2</programs>").arg(functions, programs);
}

// "[functions][classes][programs]" by ID for every device in order (or the library), joined by "|".
QString shapeOf(const cProjectModel* model)
{
    // A project with two devices, holding one function each, reads
    // "[FUNCTION__1][][]|[FUNCTION__2][][]". Without devices the list is empty and so is the
    // result, which is what the rows with an empty platforms element expect.
    QList<QStandardItem*> owners = deviceItems(model);
    // A library has no devices: its sections hang directly below the root, so the root stands in
    // as the one owner and the result has no "|".
    if (model->currentProjectType() == 2)
        owners = {model->root()};
    QStringList parts;
    for (QStandardItem* owner : owners) {
        QString part;
        for (int kind : {int(FUNCTIONS), int(CLASSES), int(PROGRAMS)}) {
            QStringList ids;
            for (cProjectItem* item : sectionItems(owner, kind))
                ids << cProjectModel::itemId(item);
            part += QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        parts << part;
    }
    return parts.join(QLatin1Char('|'));
}

// Turns the report into one comparable line, such as "FUNCTION__3 without QImage" or "FUNCTION__2
// with 1 unknown", with items joined by "; ". The ID comes first and is followed by a blank, since
// soundFiles cuts the text at the first blank to get the ID back.
QString damageOf(const ReadDamage& damage)
{
    QStringList lines;
    for (const ReadDamage::Item& item : damage.items())
        lines << item.id + (item.report.damaged ? QStringLiteral(" damaged") : QString())
                     + (item.report.refusedTypes.isEmpty() ? QString() : QStringLiteral(" without ")
                                                                             + item.report.refusedTypes.join(','))
                     + (item.report.unknownElements == 0
                            ? QString()
                            : QStringLiteral(" with %1 unknown").arg(item.report.unknownElements));
    return lines.join(QStringLiteral("; "));
}

// The record of the first item of the kind in a diagram's text, as a fresh read writes it again.
QByteArray recordOfKind(const QString& text, int kind)
{
    // The text goes through a model of its own rather than being searched directly, so the result
    // shows what a read followed by a write makes of the record. The snapshot fills in where each
    // item's record begins and ends in the returned bytes; end lies one past the last byte, so the
    // length is end - begin. Without an item of the kind the result is empty.
    vpl::cAlgModel model(vpl::cAlgModel::Mode::Algorithm);
    diagramFromText(&model, text);
    QVector<vpl::cAlgModel::ItemSpan> spans;
    const QByteArray bytes = model.snapshot(spans);
    for (const vpl::cAlgModel::ItemSpan& span : qAsConst(spans))
        if (span.kind == kind)
            return bytes.mid(int(span.begin), int(span.end - span.begin));
    return QByteArray();
}

// Opens depth elements inside project and platforms and closes them again, so the deepest one lies
// at level depth + 2 when project counts as level 1. The callers have to allow for these two outer
// levels when they aim at the limit.
QByteArray nested(int depth)
{
    return QByteArray("<project type=\"project\" name=\"x\"><platforms>") + QByteArray("<a>").repeated(depth)
           + QByteArray("</a>").repeated(depth) + QByteArray("</platforms></project>");
}

// Makes two documents comparable line by line when their attributes differ in order alone. The
// attributes are taken out of the line, sorted and appended at its end, so the line <a type="x"
// name="y"> becomes <a> name="y" type="x". The result is no longer XML and serves for comparison
// only. Both sides must go through this function, and the line breaks and indentation still have
// to match exactly.
QStringList sortedAttributes(const QByteArray& xml)
{
    QStringList lines = QString::fromUtf8(xml).split(QLatin1Char('\n'));
    // The leading blank belongs to the match, so removing an attribute leaves no gap behind. Names
    // are matched in lower case and underscores only; an attribute spelt otherwise would stay
    // where it is and keep its order in the comparison.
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

// Drives the project file through a real main window. Most tests build a project by pressing the
// tree's buttons, save it, set up another project or none, read the file and compare; others write
// a file by hand and check how it is refused or repaired. The window is made anew for each test
// and each data row, while the folder is shared by the whole run. A test must therefore write its
// file before it reads it, because an earlier one may have left a file of the same name.
class tst_projectfile : public QObject
{
    Q_OBJECT

private:
    // Made by init() and deleted by cleanup(). Item and editor pointers taken from it are valid
    // for one test or row at most, and reading a project or deleting an item ends them earlier.
    cMainWindow* window = nullptr;
    // One folder for the whole run, removed with its content when the test object is destroyed.
    QTemporaryDir dir;
    QStandardItem* sectionOf(const QString& platform, int kind)
    {
        // The search starts at the device's own item, not at the root, so with two platforms the
        // section of the right one is found.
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
    void deleteAndUndo_data();
    void deleteAndUndo();
    void soundFiles_data();
    void soundFiles();
    void laterVersionElementsKept();
    void tooLargeRefusedUnread();
    void namesWellFormed();
    void platformVariablesReadOnly();
    void saveTargets();
};

void tst_projectfile::initTestCase()
{
    // Has to come before the first window: in test mode the standard paths lead to separate
    // locations, so the run does not touch the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
}

void tst_projectfile::init()
{
    // Qt Test calls init() before each test function and before each row of a data-driven one, so
    // no row sees the tree, the history or the editors of the row before.
    window = shownWindow(1000, 700);
    QVERIFY(window);
}

void tst_projectfile::cleanup()
{
    // Also runs after a failed check, so a test that returns early from QVERIFY does not leak its
    // window into the next.
    delete window;
    window = nullptr;
}

void tst_projectfile::emptyProjectDocument()
{
    // A new project already has the sections of its platform. They are written even when empty,
    // since the reader treats a missing functions or classes section as a failure.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Пустой"), {platformA});
    const QString file = dir.filePath(QStringLiteral("empty.xml"));
    QVERIFY(window->writeProject(file));
    // A successful save clears the modified mark.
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
    // An empty path has to be refused with a plain false.
    QVERIFY(!window->writeProject(QString()));
}

void tst_projectfile::classElements()
{
    // Compares a class without methods with one that has two: the methods element may appear in
    // the second only, and there it comes last.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("К"), {platformA});
    QStandardItem* bare = pressAdd(window, sectionOf(platformA, CLASSES));
    QStandardItem* withMethods = pressAdd(window, sectionOf(platformA, CLASSES));
    pressAdd(window, descendantOfKind(withMethods, CLASS_METHODS));
    pressAdd(window, descendantOfKind(withMethods, CLASS_METHODS));
    QVERIFY(bare && withMethods);

    // A lambda called on the spot, so the document can be filled in steps and still be const
    // afterwards.
    const QDomDocument doc = [&] {
        QDomDocument d;
        const QString file = dir.filePath(QStringLiteral("classes.xml"));
        window->writeProject(file);
        d.setContent(readFile(file));
        return d;
    }();
    // The steps lead from project to platforms, from there to the first platform, and then to its
    // classes element by name.
    const QDomElement classes = doc.documentElement().firstChildElement().firstChildElement().firstChildElement(
        QStringLiteral("classes"));
    const QDomElement first = classes.firstChildElement(QStringLiteral("class"));
    const QDomElement second = first.nextSiblingElement(QStringLiteral("class"));
    QCOMPARE(first.attribute(QStringLiteral("id")), cProjectModel::itemId(bare));
    QVERIFY(first.firstChildElement(QStringLiteral("methods")).isNull());
    QStringList order;
    // Walks the direct children, so the order found is that of the class itself and not mixed with
    // the parameters and algorithm elements inside its methods.
    for (QDomElement e = second.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, QStringList({QStringLiteral("parameters"), QStringLiteral("algorithm"), QStringLiteral("methods")}));
    QCOMPARE(second.firstChildElement(QStringLiteral("methods")).elementsByTagName(QStringLiteral("method")).size(), 2);
}

void tst_projectfile::libraryDocument()
{
    // A library is set up with a platform as well, yet its file has no platforms element: the
    // three sections stand directly below project.
    window->setupProject(cProjectModel::ProjectType::Library, QStringLiteral("Либ"), {platformA});
    pressAdd(window, descendantOfKind(window->hostModel()->root(), FUNCTIONS));
    const QString file = dir.filePath(QStringLiteral("lib.xml"));
    QVERIFY(window->writeProject(file));
    QCOMPARE(elementStructure(readFile(file)),
             QStringLiteral("project Либ\n  functions\n    function Новая функция\n      parameters\n        type\n"
                            "      algorithm\n  classes\n  programs\n"));
    // A library's programs are read back like its functions.
    const QByteArray withPrograms = readFile(file).replace(
        "<programs/>", "<programs><program name=\"p\" id=\"PROGRAM__1\"/></programs>");
    // The program is put into the saved text by hand, in place of the empty programs element. If
    // the writer spelt that element differently, nothing would be replaced and the count of
    // programs below would be 0 instead of 1.
    QVERIFY(writeFile(file, withPrograms));
    QVERIFY(window->readProject(file));
    // An empty device name asks the model for the library's own items.
    QCOMPARE(window->hostModel()->programItems(QString()).size(), 1);
    QCOMPARE(window->hostModel()->functionItems(QString()).size(), 1);
}

// Each fixture read over a known previous project ("Прежний" with one function).
void tst_projectfile::reading_data()
{
    // The columns ok and rebuilt are separate on purpose. A file refused early gives false and
    // false and leaves "Прежний" in place; one whose sections are incomplete gives false and true,
    // as the tree has been replaced by then; a readable one gives true and true. An empty logLine
    // means that the log is not checked.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("rootAfter");
    QTest::addColumn<int>("functionsAfter");

    // The %1 stays open, so the rows can put a whole, an invalid or a hostile diagram into an
    // otherwise good function.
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
    // The type is compared with its case, so "Project" is an unknown type and the file is refused
    // before the tree changes.
    QTest::newRow("Project in the wrong case") << QByteArray("<project type=\"Project\" name=\"x\"><platforms/></project>")
                                               << false << false << QString() << QStringLiteral("Прежний") << 1;
    QTest::newRow("no platforms") << QByteArray("<project type=\"project\" name=\"x\"/>") << false << false << QString()
                                  << QStringLiteral("Прежний") << 1;
    // The read fails, but the tree has already been rebuilt: the root carries the file's name and
    // the previous function is gone, which leaves 0.
    QTest::newRow("platform without functions")
        << platformXml(QStringLiteral("<classes/><programs/>")) << false << true
        << QStringLiteral("critical: functions section es empty") << QStringLiteral("Файл") << 0;
    // The function read before the missing section was noticed stays in the tree, hence 1 function
    // in spite of the failure.
    QTest::newRow("platform without classes, functions kept")
        << platformXml(QStringLiteral("<functions>") + f.arg(diagramFixture()) + QStringLiteral("</functions><programs/>"))
        << false << true << QStringLiteral("critical: classes section es empty") << QStringLiteral("Файл") << 1;
    // Programs are the one section whose absence is merely a warning: the read succeeds.
    QTest::newRow("platform without programs")
        << platformXml(QStringLiteral("<functions/><classes/>")) << true << true
        << QStringLiteral("warning: programs section es empty") << QStringLiteral("Файл") << 0;
    QTest::newRow("library without classes")
        << QByteArray("<project type=\"library\" name=\"L\"><functions/></project>") << false << true << QString()
        << QStringLiteral("L") << 0;
    // A diagram that cannot be decoded does not make the file fail. The function keeps its place
    // in the tree and still gets an editor that saves.
    QTest::newRow("invalid Base64")
        << platformXml(QStringLiteral("<functions>") + f.arg(QStringLiteral("**not base64 at all**"))
                       + QStringLiteral("</functions><classes/><programs/>"))
        << true << true << QString() << QStringLiteral("Файл") << 1;
    // These 609 bytes are encoded as proper Base64, so they pass the decoding and it is the
    // diagram's own reader that has to cope with them. The expected result is that of the row with
    // invalid Base64.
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

    // Gives each row the same state to fall back on: the root "Прежний" and one function, whose ID
    // is kept to look up its editor after the read.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Прежний"), {platformA});
    QStandardItem* previous = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    const QString previousId = cProjectModel::itemId(previous);
    // Setting up the project and adding the function count as changes. Clearing the mark here
    // means that a mark found after the read was set by the read.
    window->noChangesDetectedSlot();

    const QString file = dir.filePath(QStringLiteral("fixture.xml"));
    QVERIFY(writeFile(file, content));
    // Created right before the read, so that it can pick up the lines logged by it.
    LogCatcher log;
    QString reason;
    bool wasRebuilt = false;
    QCOMPARE(window->readProject(file, &reason, &wasRebuilt), ok);
    QCOMPARE(wasRebuilt, rebuilt);
    // A reason is given exactly when the read fails; success has to leave it empty.
    QCOMPARE(reason.isEmpty(), ok);
    if (!logLine.isEmpty())
        QVERIFY2(log.lines.contains(logLine), qPrintable(log.lines.join('\n')));
    QCOMPARE(window->hostModel()->root()->text(), rootAfter);
    // For a library the model is asked with an empty device name, as in libraryDocument.
    const QString device = window->project()->type() == 1 ? platformA : QString();
    QCOMPARE(window->hostModel()->functionItems(device).size(), functionsAfter);
    // Before the rebuild nothing changes; after it the old editors are gone.
    QCOMPARE(editorOf(previousId) != nullptr && !rebuilt, !rebuilt);
    // The mark is expected in one case only: the tree was replaced but the file was not read
    // completely, so tree and file differ. A file refused early leaves the cleared mark alone, and
    // a complete read matches its file.
    QCOMPARE(window->isWindowModified(), rebuilt && !ok);
    // Every function read has an editor that still saves.
    for (cProjectItem* item : window->hostModel()->functionItems(device)) {
        // Editors are found by ID, so this also fails when a function came into the tree without
        // one. It covers the rows with unreadable diagrams too, where the editor must still be
        // able to produce a text.
        auto* alg = qobject_cast<cAlgEditor*>(editorOf(cProjectModel::itemId(item)));
        QVERIFY(alg);
        QVERIFY(!diagramToText(alg->algorithmModel()).isEmpty());
    }
}

// A saved ID is kept while no other item has it, even below the running counter; an element
// without one gets a fresh ID past every kept one. The editor data lands on its item.
void tst_projectfile::freshIdsKeepTheirEditors()
{
    cAlgDocument sourceDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("s"));
    cAlgEditor source(&sourceDocument);
    // The extra branch makes this diagram differ from the plain fixture, so an editor that got the
    // wrong function's data shows up in the comparison.
    source.algorithmModel()->addBranch(source.algorithmModel()->item(0, 0)->child(0, 2));
    const QString three = diagramToText(source.algorithmModel());
    const QString two = diagramFixture();
    const QString f = QStringLiteral("<function name=\"%1\" id=\"%2\"><algorithm><![CDATA[%3]]></algorithm></function>");
    // The IDs come as 5, 3 and none. 5 is kept and takes the counter past it; 3 is lower but
    // unused, so it is kept too; the last function gets 6, the first number past the highest kept
    // one. Handing out numbers by position would give 1, 2 and 3 instead.
    const QByteArray content = platformXml(QStringLiteral("<functions>") + f.arg("five", "FUNCTION__5", three)
                                           + f.arg("three", "FUNCTION__3", two) + f.arg("none", QString(), three)
                                           + QStringLiteral("</functions><classes/><programs/>"));
    const QString file = dir.filePath(QStringLiteral("ids.xml"));
    QVERIFY(writeFile(file, content));
    QVERIFY(window->readProject(file));
    const QList<cProjectItem*> items = window->hostModel()->functionItems(platformA);
    QCOMPARE(items.size(), 3);
    QCOMPARE(cProjectModel::itemId(items[0]), QStringLiteral("FUNCTION__5"));
    QCOMPARE(cProjectModel::itemId(items[1]), QStringLiteral("FUNCTION__3"));
    QCOMPARE(cProjectModel::itemId(items[2]), QStringLiteral("FUNCTION__6"));
    // Each diagram as read, its title the item's name whatever the file's says.
    const auto named = [](const QString& name, bool threeBranches) {
        // Builds the expected text from scratch with the item's name as title. The document's ID
        // is an arbitrary one and differs from that of the item read; the texts can be equal only
        // because the ID is not part of them.
        cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__98"), name);
        cAlgEditor editor(&editorDocument);
        if (threeBranches)
            editor.algorithmModel()->addBranch(editor.algorithmModel()->item(0, 0)->child(0, 2));
        return diagramToText(editor.algorithmModel());
    };
    const QStringList expected{named(QStringLiteral("five"), true), named(QStringLiteral("three"), false),
                               named(QStringLiteral("none"), true)};
    // Makes sure that the title does enter the text. Were the two equal, the comparison below
    // could not tell whether the title "s" from the file had been replaced by "five".
    QVERIFY(expected[0] != three);
    for (int i = 0; i < 3; ++i) {
        auto* alg = qobject_cast<cAlgEditor*>(editorOf(cProjectModel::itemId(items[i])));
        QVERIFY(alg);
        QCOMPARE(diagramToText(alg->algorithmModel()), expected[i]);
    }
}

// User global variables and class insertions come back, in elements the sections' reader skips.
void tst_projectfile::variablesAndInsertionsSurvive()
{
    // The variable goes to the second platform and the class to the first, so something restored
    // to the wrong device is noticed.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("В"), {platformA, platformB});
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
    // The indentation is part of the check. Six blanks put variables directly below the platform;
    // the ten blanks before insertions put that element inside a class.
    QVERIFY2(structure.contains(QStringLiteral("      variables\n        variable Скорость\n")), qPrintable(structure));
    QVERIFY2(structure.contains(QStringLiteral("          insertions\n            insertion Вставка 1\n")),
             qPrintable(structure));

    // A different project with platformA alone comes in between, so what is found later must stem
    // from the file, and platformB has to be created by the read.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Другой"), {platformA});
    QVERIFY(window->readProject(file));
    // The items are looked up again because the read rebuilt the tree; pointers such as var and
    // ins must not be used from here on, which is why their IDs were copied before.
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
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Т"), {platformA});
    QStandardItem* typed = pressAdd(window, sectionOf(platformA, GLOBAL_VARS_ROM));
    auto* editor = qobject_cast<cVariableEditor*>(editorOf(cProjectModel::itemId(typed)));
    QVERIFY(editor);
    auto* button = editor->findChild<QPushButton*>(QStringLiteral("variableTypeBtn"));
    // Visibility is asked relative to the editor, so the answer does not depend on whether the
    // editor itself is on screen at the moment.
    QVERIFY(button && button->isVisibleTo(editor));
    button->click();
    auto* popup = editor->findChild<cVarEditor*>();
    QVERIFY(popup && popup->isVisible());
    // The first three strings are the name, the type and the initial value, as the checks below
    // show. The popup is filled directly and then confirmed through its own slot, so the path from
    // the popup to the tree item is the real one.
    popup->setValue({ QStringLiteral("Уставка"), QStringLiteral("ЦЕЛ(16)"), QStringLiteral("40"), QString() });
    popup->okBtnPressed();
    QCOMPARE(typed->text(), QStringLiteral("Уставка"));
    QVERIFY(window->isWindowModified());
    QStandardItem* untyped = pressAdd(window, sectionOf(platformA, GLOBAL_VARS_ROM));
    window->hostModel()->nameChanged(cProjectModel::itemId(untyped), QStringLiteral("Без типа"));
    // A platform variable's editor has no popup: the catalogue types it.
    QStandardItem* platformVar = descendantOfKind(sectionOf(platformA, GLOBAL_VARS_PLATFORM), VARIABLE);
    QVERIFY(platformVar);
    // Activating the item in the tree opens its editor, so that editorOf can find it.
    window->projectItemActivated(cProjectModel::itemId(platformVar));
    cEditor* platformEditor = editorOf(cProjectModel::itemId(platformVar));
    QVERIFY(platformEditor);
    // The button exists in this editor as well but is hidden, so its visibility is what has to be
    // tested, not its presence.
    QVERIFY(!platformEditor->findChild<QPushButton*>(QStringLiteral("variableTypeBtn"))->isVisibleTo(platformEditor));

    // The type ЦЕЛ(16) becomes signed short, the name is transliterated to Ustavka and the name as
    // typed follows in a comment. Both lines are looked for as one string, so their order and
    // their being adjacent are checked too.
    const QString declarations = QStringLiteral("signed short Ustavka = 40;  // Уставка\n// Не задан тип: Без типа\n");
    QVERIFY2(deviceCodeText(*window->project(), platformA).contains(declarations), qPrintable(deviceCodeText(*window->project(), platformA)));
    const QString file = dir.filePath(QStringLiteral("typed.xml"));
    QVERIFY(window->writeProject(file));
    QDomDocument saved;
    QVERIFY(saved.setContent(readFile(file)));
    const QDomNodeList variables = saved.elementsByTagName(QStringLiteral("variable"));
    // The tree also holds the platform's own variables, but the file gets just the two added by
    // the user; the others come from the catalogue.
    QCOMPARE(variables.size(), 2);
    const QDomElement first = variables.at(0).toElement();
    QCOMPARE(first.attribute(QStringLiteral("type")), QStringLiteral("ЦЕЛ(16)"));
    QCOMPARE(first.attribute(QStringLiteral("value")), QStringLiteral("40"));
    // Older readers and files: a variable without a type has the two attributes it always had.
    QCOMPARE(variables.at(1).toElement().attributes().size(), 2);

    // Replaces the project before reading, so the type and value found afterwards come from the
    // file and not from what was still in memory.
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Другой"), {platformA});
    QVERIFY(window->readProject(file));
    QVERIFY(deviceCodeText(*window->project(), platformA).contains(declarations));
    QStandardItem* reread = sectionOf(platformA, GLOBAL_VARS_ROM)->child(0);
    window->projectItemActivated(cProjectModel::itemId(reread));
    auto* rereadEditor = qobject_cast<cVariableEditor*>(editorOf(cProjectModel::itemId(reread)));
    QVERIFY(rereadEditor);
    QCOMPARE(rereadEditor->variableType(), QStringLiteral("ЦЕЛ(16)"));
    QCOMPARE(rereadEditor->initialValue(), QStringLiteral("40"));

    // Typing a variable is a step of the tree's history, undone like any other.
    rereadEditor->findChild<QPushButton*>(QStringLiteral("variableTypeBtn"))->click();
    auto* again = rereadEditor->findChild<cVarEditor*>();
    // Changes type and value together. The single undo below has to restore both, ЦЕЛ(16) and 40,
    // so they must form one step of the history.
    again->setValue({ QStringLiteral("Уставка"), QStringLiteral("НАТ(8)"), QStringLiteral("7"), QString() });
    again->okBtnPressed();
    QVERIFY(window->isWindowModified());
    QCOMPARE(reread->data(VariableTypeRole).toString(), QStringLiteral("НАТ(8)"));
    window->undoAction()->trigger();
    QCOMPARE(reread->data(VariableTypeRole).toString(), QStringLiteral("ЦЕЛ(16)"));
    QCOMPARE(rereadEditor->initialValue(), QStringLiteral("40"));
    // One undo leads back to the state that was read, and the modified mark goes out with it.
    QVERIFY(!window->isWindowModified());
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
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Имена"), {platformA});
    QStandardItem* item = pressAdd(window, sectionOf(platformA, section));
    // Adding an item leaves its editor as the current one, so this renames the item just added.
    rename(currentAlgEditor(window), platformA);
    QCOMPARE(item->text(), platformA);
    // A function with an ordinary name is added in each row, so there is something in the device
    // that would be lost if the save took the renamed item for it.
    pressAdd(window, sectionOf(platformA, FUNCTIONS));

    const QString file = dir.filePath(QStringLiteral("names.xml"));
    QVERIFY(window->writeProject(file));
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Другой"), {platformA});
    QVERIFY(window->readProject(file));
    // The function added last counts in each row. In the function row the renamed item is a
    // function as well, which makes 2; in the class and program rows it is 1.
    const int functions = section == FUNCTIONS ? 2 : 1;
    QCOMPARE(window->hostModel()->functionItems(platformA).size(), functions);
    QCOMPARE(window->hostModel()->classItems(platformA).size(), section == CLASSES ? 1 : 0);
    QCOMPARE(window->hostModel()->programItems(platformA).size(), section == PROGRAMS ? 1 : 0);

    // Generating the device finds the device too: every function's code is in its text.
    const QString text = deviceCodeText(*window->project(), platformA);
    for (cProjectItem* fn : window->hostModel()->functionItems(platformA))
        QVERIFY(text.contains(editorOf(cProjectModel::itemId(fn))->document()->generate()));
    // The text closes with the same main in each row, including the one where the device has a
    // program.
    QVERIFY(text.endsWith(QStringLiteral("int main()\n{\n  return 0;\n}\n")));
}

// The tree's "Удалить" is one step: undo brings the item back with everything in it (a class's
// methods), its documents and diagrams, and the file saved afterwards is the file saved before.
void tst_projectfile::deleteAndUndo_data()
{
    // These are the kinds of single items, FUNCTION and not FUNCTIONS: the test deletes an item
    // and leaves its section.
    QTest::addColumn<int>("kind");
    QTest::newRow("function") << int(FUNCTION);
    QTest::newRow("class with methods") << int(CLASS);
    QTest::newRow("method") << int(CLASS_METHOD);
    QTest::newRow("program") << int(PROGRAM);
}

void tst_projectfile::deleteAndUndo()
{
    QFETCH(int, kind);
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Удаление"), {platformA});
    QStandardItem* device = window->hostModel()->deviceItem(platformA);
    QStandardItem* function = pressAdd(window, descendantOfKind(device, FUNCTIONS));
    // Each diagram gets some content of its own, so that one restored empty or swapped with
    // another changes the saved bytes.
    appendAction(currentAlgEditor(window), 0, QStringLiteral("f"), QStringLiteral("f();"));
    QStandardItem* classItem = pressAdd(window, descendantOfKind(device, CLASSES));
    // After the loop this points to the second method, m2, so the method row deletes that one
    // while m1 and the class remain.
    QStandardItem* method = nullptr;
    for (const QString& name : {QStringLiteral("m1"), QStringLiteral("m2")}) {
        method = pressAdd(window, descendantOfKind(classItem, CLASS_METHODS));
        appendAction(currentAlgEditor(window), 1, name, name + QStringLiteral("();"));
    }
    QStandardItem* program = pressAdd(window, descendantOfKind(device, PROGRAMS));
    appendLoop(currentAlgEditor(window), 0, QStringLiteral("пока"), QStringLiteral("x < 3"));

    const QString file = dir.filePath(QStringLiteral("delete.xml"));
    QVERIFY(window->writeProject(file));
    // The reference for the undo: the file after undoing is compared with these bytes, not with a
    // list of single properties.
    const QByteArray before = readFile(file);

    QStandardItem* victim = kind == FUNCTION ? function : kind == CLASS ? classItem : kind == CLASS_METHOD ? method : program;
    // The IDs are collected before the deletion, as the items may not be used after it. The class
    // row has three of them, the class and its methods m1 and m2, while the other rows have one.
    QStringList ids{cProjectModel::itemId(victim)};
    if (kind == CLASS) {
        for (cProjectItem* m : window->hostModel()->classMethodItems(classItem))
            ids << cProjectModel::itemId(m);
    }
    window->deleteItem(victim->index());
    QVERIFY(window->isWindowModified());
    for (const QString& id : ids) {
        // A deleted item has to be gone from three places that are kept separately: the tree, the
        // register of editors and the project's documents. An ID left in one of them would still
        // lead to something that is no longer in the project.
        QVERIFY2(!window->hostModel()->indexById(id).isValid(), qPrintable(id));
        QVERIFY(!editorRegistry.contains(id));
        QVERIFY(!window->project()->document(id));
    }
    // The prefix "Отменить: " is ten characters long, counting the colon and the blank. What
    // follows names the step and is not checked.
    QCOMPARE(window->undoAction()->toolTip().left(10), QStringLiteral("Отменить: "));

    window->undoAction()->trigger();
    // The project was saved right before the deletion, so undoing that one step returns to the
    // saved state and the mark goes out.
    QVERIFY(!window->isWindowModified());
    for (const QString& id : ids)
        QVERIFY2(window->project()->document(id), qPrintable(id));
    QVERIFY(window->writeProject(file));
    QCOMPARE(readFile(file), before);

    // Redo takes it away again; the next save lacks it.
    window->redoAction()->trigger();
    QVERIFY(window->writeProject(file));
    QVERIFY(readFile(file) != before);
    QVERIFY(!window->project()->document(ids.first()));
}

// Every row through the real reader; an accepted file saves, opens and saves again to the same bytes.
void tst_projectfile::soundFiles_data()
{
    // A refused row sets reason, a piece of the expected message, and leaves shape and damage
    // unused. An accepted row describes the tree in the form of shapeOf and the report in the form
    // of damageOf.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("damage");

    const QString whole = diagramFixture();
    const QByteArray wholeBytes = QByteArray::fromBase64(whole.toLatin1());
    // Cut as bytes and then encoded again, so the Base64 is valid and the fault lies in the
    // diagram itself. Cutting the encoded text would test the decoding instead.
    const QString cut = QString::fromLatin1(wholeBytes.left(wholeBytes.size() / 2).toBase64());
    QByteArray flippedBytes = wholeBytes;
    // Overwrites the first byte that equals the marker and leaves the length alone. The fixture
    // has to contain such a byte, since indexOf gives -1 otherwise, which is no position to write
    // to.
    flippedBytes[flippedBytes.indexOf(char(vpl::COLUMN_BEGIN))] = char(0x55);
    const QString flipped = QString::fromLatin1(flippedBytes.toBase64());
    const QString one = functionXml(QStringLiteral("FUNCTION__1"), whole);

    QTest::newRow("library keeps its programs")
        << QByteArray("<project type=\"library\" name=\"L\"><functions/><classes/><programs>")
               + QStringLiteral("<program name=\"p\" id=\"PROGRAM__4\"><algorithm><![CDATA[%1]]></algorithm></program>")
                     .arg(whole)
                     .toUtf8()
               + "</programs></project>"
        << true << QString() << "[][][PROGRAM__4]" << QString();
    QTest::newRow("platform named twice: two devices")
        << projectXml({sections(one), sections(functionXml(QStringLiteral("FUNCTION__2"), whole))}) << true << QString()
        << "[FUNCTION__1][][]|[FUNCTION__2][][]" << QString();
    // Both functions claim FUNCTION__1. The first keeps it and the second gets FUNCTION__2, so the
    // row checks the time value and a repeated ID at once.
    QTest::newRow("time value read")
        << projectXml({sections(functionXml(QStringLiteral("FUNCTION__1"), diagramWithValue(QTime(8, 30))) + one)})
        << true << QString() << "[FUNCTION__1,FUNCTION__2][][]" << QString();
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // One refused value costs neither the function nor its neighbour: both IDs are in the shape,
    // in the order of the file, and the report names the type that was left out.
    QTest::newRow("image value left out, item and the rest kept")
        << projectXml({sections(functionXml(QStringLiteral("FUNCTION__3"), diagramWithValue(image)) + one)}) << true
        << QString() << "[FUNCTION__3,FUNCTION__1][][]" << "FUNCTION__3 without QImage";
    QTest::newRow("diagram cut short")
        << projectXml({sections(one + functionXml(QStringLiteral("FUNCTION__2"), cut))}) << true << QString()
        << "[FUNCTION__1,FUNCTION__2][][]" << "FUNCTION__2 damaged";
    QTest::newRow("marker flipped")
        << projectXml({sections(functionXml(QStringLiteral("FUNCTION__5"), flipped))}) << true << QString()
        << "[FUNCTION__5][][]" << "FUNCTION__5 damaged";
    // One character in the middle is replaced by "*", which is not in the Base64 alphabet. The
    // function stays but is reported as damaged; skipping the character silently would shift the
    // bits of what follows.
    QTest::newRow("Base64 changed")
        << projectXml({sections(functionXml(QStringLiteral("FUNCTION__1"), whole.left(20) + "*" + whole.mid(21)))})
        << true << QString() << "[FUNCTION__1][][]" << "FUNCTION__1 damaged";
    // A line break and blanks inside the Base64 are no damage, unlike the "*" in the row above.
    QTest::newRow("Base64 split over lines")
        << projectXml({sections(functionXml(QStringLiteral("FUNCTION__1"), whole.left(40) + "\n  " + whole.mid(40)))})
        << true << QString() << "[FUNCTION__1][][]" << QString();
    QTest::newRow("IDs out of order kept")
        << projectXml({sections(functionXml(QStringLiteral("FUNCTION__2"), whole) + one,
                                QStringLiteral("<program name=\"p\" id=\"PROGRAM__9\"/><program name=\"q\" id=\"PROGRAM__3\"/>"))})
        << true << QString() << "[FUNCTION__2,FUNCTION__1][][PROGRAM__9,PROGRAM__3]" << QString();
    // The second path leads to no element. It is dropped without a word in the report, as
    // breakpoints are not part of the diagram.
    QTest::newRow("breakpoints, one of them pointing nowhere")
        << projectXml({sections(QString(one).replace(
               QStringLiteral("</algorithm>"),
               QStringLiteral("</algorithm><breakpoints><breakpoint path=\"0,0;0,0\"/>"
                              "<breakpoint path=\"9,9;x\"/></breakpoints>")))})
        << true << QString() << "[FUNCTION__1][][]" << QString();
    QTest::newRow("ID given twice: the second is fresh")
        << projectXml({sections(one + one)}) << true << QString() << "[FUNCTION__1,FUNCTION__2][][]" << QString();
    // XML 1.0 allows neither the raw control characters in these names nor the reference to
    // character 7. A strict parser would stop here, but the file has to open with its function in
    // place.
    QTest::newRow("raw control characters of an earlier save still open")
        << QByteArray("<project type=\"project\" name=\"a\x01b\"><platforms><platform name=\"")
               + platformA.toUtf8() + "\"><functions><function name=\"c\x1b[1md&#x7;\" id=\"FUNCTION__4\"/></functions>"
               "<classes/></platform></platforms></project>"
        << true << QString() << "[FUNCTION__4][][]" << QString();
    QTest::newRow("nesting at the limit") << nested(projectXmlLimits::maxNesting - 3) << true << QString() << "" << QString();
    QTest::newRow("nesting beyond the limit") << nested(projectXmlLimits::maxNesting) << false << "вложены глубже"
                                              << QString() << QString();
    // Far beyond the limit, so the depth has to be counted while reading: building such a tree
    // first could exhaust the stack before the check is reached.
    QTest::newRow("40000 nested elements") << nested(40000) << false << "вложены глубже" << QString() << QString();
    const QString functions = QStringLiteral("<project type=\"project\" name=\"x\"><platforms><platform name=\"")
                              + platformA + QStringLiteral("\"><functions><function name=\"%1\" id=\"FUNCTION__1\"/>"
                                                           "</functions><classes/></platform></platforms></project>");
    // The name consists of plain letters, so its length in characters equals that in bytes. This
    // row and the next lie one character apart and fix the limit from both sides.
    QTest::newRow("name at the length limit")
        << functions.arg(QString(projectXmlLimits::maxAttributeLength, QLatin1Char('n'))).toUtf8() << true << QString()
        << "[FUNCTION__1][][]" << QString();
    QTest::newRow("name beyond the length limit")
        << functions.arg(QString(projectXmlLimits::maxAttributeLength + 1, QLatin1Char('n'))).toUtf8() << false
        << "длиннее 65536 символов" << QString() << QString();
    // The entity holds 100000 characters and is used four times, so expanding it would make a name
    // of 400000. The declaration alone is the reason for the refusal.
    QTest::newRow("entity declared")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE project [<!ENTITY a \"") + QByteArray(100000, 'x')
               + "\">]><project type=\"project\" name=\"&a;&a;&a;&a;\"><platforms/></project>"
        << false << "сущности" << QString() << QString();
    QTest::newRow("document type without entities")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE project><project type=\"project\" name=\"x\"><platforms/></project>")
        << true << QString() << "" << QString();
    // The prefix t is bound to no namespace. The reader takes the names as they are written and
    // passes over the attribute and element it does not know.
    QTest::newRow("prefix without namespace declaration")
        << QByteArray("<project type=\"project\" name=\"x\" t:extra=\"1\"><platforms/><t:note/></project>") << true
        << QString() << "" << QString();
    QTest::newRow("not well-formed, said in Russian") << QByteArray("<project type=\"project\"><platforms></project>")
                                                      << false << "нарушена разметка XML" << QString() << QString();
    QTest::newRow("cut off, said in Russian") << QByteArray("<project type=\"project\"><platforms>") << false
                                              << "документ обрывается" << QString() << QString();
}

void tst_projectfile::soundFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(QString, shape);
    QFETCH(QString, damage);

    const QString file = dir.filePath(QStringLiteral("sound.xml"));
    QVERIFY(writeFile(file, content));
    // The reader works on the window's project directly instead of going through readProject, so
    // that its error text and damage report can be examined here.
    ProjectFileReader reader(*window->project());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(reader.read(file), ok);
    // A generous ceiling that a reader with growing cost on the deeply nested or oversized rows
    // would break. The text is shown when the check fails.
    QVERIFY2(clock.elapsed() < 10000, "refused at once");
    if (!ok) {
        QVERIFY2(reader.errorString().contains(reason), qPrintable(reader.errorString()));
        // A refused file must leave the current project alone, so a row with ok false also demands
        // that the tree was not touched.
        QVERIFY(!reader.treeRebuilt());
        return;
    }
    QCOMPARE(shapeOf(window->hostModel()), shape);
    QCOMPARE(damageOf(reader.damage()), damage);
    const QString message = reader.damage().message();
    QCOMPARE(message.isEmpty(), damage.isEmpty());
    // Takes the first word of the expected damage, the ID, so the message shown to the user has to
    // name the item concerned.
    QVERIFY2(message.contains(damage.section(' ', 0, 0)), qPrintable(message));
    QCOMPARE(message.contains(QStringLiteral("пропущены значения")), damage.contains(QStringLiteral("without")));
    QCOMPARE(message.contains(QStringLiteral("изображение")), damage.contains(QStringLiteral("QImage")));

    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));
    QVERIFY(window->writeProject(first));
    ProjectFileReader again(*window->project());
    QVERIFY(again.read(first));
    // Saving heals the file: what was refused or damaged in the first read is no longer written,
    // so reading the new file finds nothing to report.
    QVERIFY(again.damage().isEmpty());
    QCOMPARE(shapeOf(window->hostModel()), shape);
    QVERIFY(window->writeProject(second));
    // Compares raw bytes, without sorting attributes as emptyProjectDocument does. This demands
    // that two saves in the same run write the attributes in the same order.
    QCOMPARE(readFile(second), readFile(first));
}

// A diagram holding an element of a kind a later version added opens without damage, says once
// what it holds, keeps the diagram's bytes through a save, and its code leaves the element out.
void tst_projectfile::laterVersionElementsKept()
{
    vpl::cAlgModel model(vpl::cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    vpl::cAlgItem* action = model.insertAction(model.itemsOfKind(vpl::GAP).first());
    QVERIFY(action);
    // The name must show up in the note in the generated code, while the code "zz = 1;" must not,
    // so both are given values that are easy to find.
    action->setData(QStringLiteral("Датчик"), vpl::NameRole);
    action->setData(QStringLiteral("Датчик"), Qt::DisplayRole);
    action->setData(QStringLiteral("zz = 1;"), vpl::CodeRole);
    // Takes the diagram with the ordinary action and gives that action's record the kind 1500,
    // which this program does not know.
    const QString later = QString::fromLatin1(diagram::withLaterKind(model, vpl::ACTION, 1500).toBase64());
    QVERIFY(!later.isEmpty());
    const QString file = dir.filePath(QStringLiteral("later.xml"));
    QVERIFY(writeFile(file, projectXml({sections(functionXml(QStringLiteral("FUNCTION__1"), diagramFixture())
                                                  + functionXml(QStringLiteral("FUNCTION__2"), later))})));

    ProjectFileReader reader(*window->project());
    QVERIFY(reader.read(file));
    QCOMPARE(damageOf(reader.damage()), QStringLiteral("FUNCTION__2 with 1 unknown"));
    // An unknown element is counted in the report but does not make the item a damaged one, so the
    // message may say that it cannot be shown but not that it is broken.
    QVERIFY(reader.damage().damagedIds().isEmpty());
    const QString message = reader.damage().message();
    QVERIFY2(message.contains(QStringLiteral("не умеет показывать")) && message.contains(QStringLiteral("FUNCTION__2 «f»: 1")),
             qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("повреждены")), qPrintable(message));

    const QString code = deviceCodeText(*window->project(), deviceItems(window->hostModel()).first());
    QVERIFY2(code.contains(QStringLiteral("// Пропущен элемент вида 1500: эта версия его не знает («Датчик»)")),
             qPrintable(code));
    QVERIFY2(!code.contains(QStringLiteral("zz = 1;")), qPrintable(code));

    const QString saved = dir.filePath(QStringLiteral("later-saved.xml"));
    QVERIFY(window->writeProject(saved));
    QStringList diagrams;
    QXmlStreamReader xml(readFile(saved));
    // readNextStartElement also returns false at an end tag, so atEnd decides whether the document
    // is over. That carries the loop out of one function and into the next. readElementText
    // consumes the element up to its end tag.
    while (xml.readNextStartElement() || !xml.atEnd())
        if (xml.isStartElement() && xml.name() == QLatin1String("algorithm"))
            diagrams << xml.readElementText();
    QCOMPARE(diagrams.size(), 2);
    // The record as the later version wrote it: where the action's record lay before it became one.
    QVector<vpl::cAlgModel::ItemSpan> spans;
    // The offsets come from the unaltered model and are applied to the altered text. That works as
    // long as withLaterKind changes neither the place nor the length of the record.
    model.snapshot(spans);
    const auto span = std::find_if(spans.cbegin(), spans.cend(), [](const auto& s) { return s.kind == vpl::ACTION; });
    QVERIFY(span != spans.cend());
    const QByteArray record = QByteArray::fromBase64(later.toLatin1()).mid(int(span->begin), int(span->end - span->begin));
    // The later diagram was the second function in the file, so it is the last one here. Its
    // record must equal, byte for byte, the one that was read.
    QCOMPARE(recordOfKind(diagrams.last(), 1500), record);
}

// The size is checked before anything is read: a sparse file of more than the limit costs nothing.
void tst_projectfile::tooLargeRefusedUnread()
{
    const QString file = dir.filePath(QStringLiteral("large.xml"));
    QFile big(file);
    QVERIFY(big.open(QIODevice::WriteOnly));
    // One byte over the limit. Resizing sets the length without writing content, so the file takes
    // hardly any space where the file system supports sparse files.
    QVERIFY(big.resize(projectXmlLimits::maxFileSize + 1));
    big.close();
    ProjectFileReader reader(*window->project());
    QVERIFY(!reader.read(file));
    QVERIFY2(reader.errorString().contains(QStringLiteral("слишком велик")), qPrintable(reader.errorString()));
    QVERIFY(!reader.treeRebuilt());
    // The folder lives until the end of the run, so the file is removed here and not left for the
    // later tests.
    QFile::remove(file);
}

// Names typed, pasted or set by any other way never put a control character into the file.
void tst_projectfile::namesWellFormed()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Имя\x01"), {platformA});
    QStandardItem* typed = pressAdd(window, sectionOf(platformA, FUNCTIONS));
    // Goes through the name field of the editor, which drops the escape character and the tab. The
    // rest of the sequence, "[31m", is ordinary text and stays.
    rename(currentAlgEditor(window), QStringLiteral("a\x1b[31mb\tc"));
    QCOMPARE(typed->text(), QStringLiteral("a[31mbc"));
    QStandardItem* set = pressAdd(window, sectionOf(platformA, PROGRAMS));
    // Sets the text on the item directly, past the editor's filter, so the writer has to clean it.
    // The last character is half of a surrogate pair, which has no valid UTF-8 form.
    set->setText(QStringLiteral("две\nстроки\x07\xd800"));
    const QString file = dir.filePath(QStringLiteral("names.xml"));
    QVERIFY(window->writeProject(file));
    const QByteArray bytes = readFile(file);
    // The cast matters: the bytes of Cyrillic letters are 0x80 and above and would be negative
    // where char is signed, failing the comparison. Tabs and carriage returns are rejected here
    // too; the line feed is the one exception.
    for (const char c : bytes)
        QVERIFY2(uchar(c) >= 0x20 || c == '\n', qPrintable(QString::number(uchar(c))));
    // Checked with Qt's own parser and not the project's reader, which accepts control characters.
    // The loop also ends at an error, hence the check for one after it.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    QVERIFY(window->readProject(file));
    QCOMPARE(window->hostModel()->root()->text(), QStringLiteral("Имя"));
    QCOMPARE(window->hostModel()->functionItems(platformA).value(0)->text(), QStringLiteral("a[31mbc"));
    // The line break is a legal character and has to come back, while the bell and the half
    // surrogate are gone.
    QCOMPARE(window->hostModel()->programItems(platformA).value(0)->text(), QStringLiteral("две\nстроки"));
}

// A platform's variables carry the hardware's names: their editor shows the name and takes no typing.
void tst_projectfile::platformVariablesReadOnly()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("П"), {platformA});
    QStandardItem* platformSection = sectionOf(platformA, GLOBAL_VARS_PLATFORM);
    QStandardItem* variable = descendantOfKind(platformSection, VARIABLE);
    QVERIFY(variable);
    const QString name = variable->text();
    window->projectItemActivated(cProjectModel::itemId(variable));
    auto* field = editorOf(cProjectModel::itemId(variable))->findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
    QVERIFY(field);
    QVERIFY(field->isReadOnly());
    // Clears the mark left by setting up the project, so that the check after the key press
    // concerns the typing alone.
    window->noChangesDetectedSlot();
    QTest::keyClicks(field, QStringLiteral("x"));
    QCOMPARE(variable->text(), name);
    QVERIFY(!window->isWindowModified());

    // The counterpart: a variable added by the user opens in the same kind of field, which must
    // accept typing.
    QStandardItem* own = pressAdd(window, sectionOf(platformA, GLOBAL_VARS_ROM));
    window->projectItemActivated(cProjectModel::itemId(own));
    QVERIFY(!editorOf(cProjectModel::itemId(own))->findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"))->isReadOnly());
}

// A device or pipe is never replaced by a project file, a read-only file never overwritten; the
// reasons are Russian.
void tst_projectfile::saveTargets()
{
    window->setupProject(cProjectModel::ProjectType::Project, QStringLiteral("Цели"), {platformA});
    QString reason;
    // Opening this device for writing would succeed, so a save that relied on an open error would
    // report success with nothing stored.
    QVERIFY(!window->writeProject(QStringLiteral("/dev/null"), &reason));
    QVERIFY2(reason.contains(QStringLiteral("не обычный файл")), qPrintable(reason));
    // Checks that the device is still one. A save that writes a temporary file and renames it over
    // the target could put a regular file in its place, given the rights.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());

    const QString file = dir.filePath(QStringLiteral("readonly.xml"));
    QVERIFY(writeFile(file, "old"));
    // The folder stays writable, and replacing a file by renaming needs rights on the folder only.
    // The writer therefore has to look at the file's own permissions.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(!window->writeProject(file, &reason));
    QVERIFY2(reason.contains(QStringLiteral("только для чтения")), qPrintable(reason));
    // The word would come from an English system or library message, which must not reach the
    // user.
    QVERIFY(!reason.contains(QStringLiteral("writable")));
    QCOMPARE(readFile(file), QByteArray("old"));
    // A failed save keeps the modified mark, so the user is still asked about the unsaved work.
    QVERIFY(window->isWindowModified());

    QVERIFY(!window->writeProject(dir.filePath(QStringLiteral("missing/folder/p.xml")), &reason));
    QVERIFY2(reason.contains(QStringLiteral("Папки")), qPrintable(reason));
    // The path of the folder itself is a case of its own, with a message that differs from the one
    // for a missing folder.
    QVERIFY(!window->writeProject(dir.path(), &reason));
    QVERIFY2(reason.contains(QStringLiteral("папка")), qPrintable(reason));
}

// Supplies main() with the application object that the widgets need and runs the private slots as
// tests. The moc file is included after it because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(tst_projectfile)
#include "tst_projectfile.moc"
