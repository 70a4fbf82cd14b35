// The command-line generator: output equal to the editor's export, options, and clean failures.
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "support/checkFixture.h"
#include "documents/cAlgDocument.h"
#include "support/generatorFixture.h"
#include "projectfile/projectFileWriter.h"
#include "project/cProjectModel.h"
#include "documents/deviceCode.h"
#include "projectfile/projectFileReader.h"
#include "documents/cProject.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "support/diagramNotation.h"
#include "support/toolProcess.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Run = ToolRun;

// Each run gets a minute. Without a working directory the argument stays empty.
Run runGen(const QStringList& arguments, const QString& workingDirectory = QString())
{
    return runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH), arguments, QByteArray(), workingDirectory, 60000);
}

// The source tree is taken from the environment, or else from the current folder, so the tests can
// be started from elsewhere once the variable is set.
QString example(const QString& name)
{
    return qEnvironmentVariable("TARVIK_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/examples/") + name;
}

// Compiles the code with the host's C compiler as C99. Without a compiler it returns false and
// leaves the error text empty, so the calling test fails rather than skips.
bool compiles(const QByteArray& code, QString* errors)
{
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("gen.c"));
    QFile file(source);
    if (cc.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(code);
    // Closed before the compiler starts: the code may otherwise still sit in the buffer.
    file.close();
    QProcess compiler;
    // -c stops before linking, so code without main() or with outside functions still passes.
    // -Wall only adds to the error text, because a warning does not change the exit code.
    compiler.start(cc, {QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-c"), source,
                        QStringLiteral("-o"), dir.filePath(QStringLiteral("gen.o"))});
    compiler.waitForFinished(60000);
    *errors = QString::fromLocal8Bit(compiler.readAllStandardError());
    return compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
}

} // namespace

// The tests run the tool as a separate process and judge exit code, standard output and standard
// error. In the rows below 0 means done, 1 that the project, device or output failed, 2 that the
// command line was refused, and 3 that a compiler is missing.
class tst_tarvik_gen : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of this class, so each uses file names of its own. Tests that need a
    // clean folder make another.
    QTemporaryDir dir;

private slots:
    void initTestCase();
    void sameAsExport();
    void oneDevice();
    void oneItem();
    void listing();
    void outputFile();
    void outputNeverTheProject_data();
    void outputNeverTheProject();
    void failures_data();
    void failures();
    void damagedDiagrams();
    void laterVersionElements();
    void listingEscapes();
    void devicesOfOneName();
    void specialTargets();
    void fileSizeLimit();
    void check_data();
    void check();
    void catalogueFromAnyFolder_data();
    void catalogueFromAnyFolder();
    void flash_data();
    void flash();
    void render();
    void renderTooLargeRefused();
};

void tst_tarvik_gen::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(TARVIK_GEN_PATH)));
}

void tst_tarvik_gen::sameAsExport()
{
    // The example is read here a second time, in this process, and the expected text made directly
    // from it. The whole output can equal the first platform's code only while this example has a
    // single device.
    const QString file = example(QStringLiteral("sensor_filter.xml"));
    cProject project;
    ProjectFileReader reader(project);
    QVERIFY(reader.read(file));
    const Run run = runGen({file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(QString::fromUtf8(run.out), deviceCodeText(project, project.platforms().first()));
    QString errors;
    QVERIFY2(compiles(run.out, &errors), qPrintable(errors));
}

void tst_tarvik_gen::oneDevice()
{
    const QString file = example(QStringLiteral("traffic_light.xml"));
    const Run all = runGen({file});
    // The example has one device, so naming it must give the same bytes as naming none.
    const Run one = runGen({QStringLiteral("--device"), QStringLiteral("МК 8 бит (AVR-класс)"), file});
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(one.out, all.out);
    QString errors;
    QVERIFY2(compiles(one.out, &errors), qPrintable(errors));
}

void tst_tarvik_gen::oneItem()
{
    const QString file = example(QStringLiteral("traffic_light.xml"));
    const Run run = runGen({QStringLiteral("--item"), QStringLiteral("FUNCTION__2"), file});
    QCOMPARE(run.exitCode, 0);
    // An item alone begins with its own definition, without the includes of the whole unit, and
    // the same text must be found unchanged in the device's full code.
    QVERIFY(run.out.startsWith("unsigned char "));
    QVERIFY(!run.out.contains("#include"));
    QVERIFY(runGen({file}).out.contains(run.out));
}

void tst_tarvik_gen::listing()
{
    const Run run = runGen({QStringLiteral("--list"), example(QStringLiteral("sensor_filter.xml"))});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A line is the ID, a tab and the name, indented by two spaces for each level: project,
    // device, class, method.
    QCOMPARE(lines.first(), QStringLiteral("PROJECT_ROOT__1\tФильтр датчика"));
    QVERIFY(lines.contains(QStringLiteral("  DEVICE__1\tМК 32 бит (Cortex-M)")));
    QVERIFY(lines.contains(QStringLiteral("    CLASS__1\tФильтр")));
    QVERIFY(lines.contains(QStringLiteral("      CLASS_METHOD__1\tСбросить")));
    QVERIFY(lines.contains(QStringLiteral("    PROGRAM__1\tОпрос датчика")));
}

void tst_tarvik_gen::outputFile()
{
    const QString out = dir.filePath(QStringLiteral("out.c"));
    // Creates an empty file first, so the run shows that an existing ordinary file is overwritten.
    QVERIFY(QFile(out).open(QIODevice::WriteOnly));
    const QString file = example(QStringLiteral("traffic_light.xml"));
    const Run run = runGen({file, QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), runGen({file}).out);
    // A failed run leaves an existing output file alone.
    const Run bad = runGen({QStringLiteral("--device"), QStringLiteral("нет"), file, QStringLiteral("-o"), out});
    // The device name does not exist, so the run fails after the output was named but before there
    // is code to put in it.
    QVERIFY(bad.exitCode != 0);
    QVERIFY(written.seek(0));
    QCOMPARE(written.readAll(), runGen({file}).out);
}

// -o naming the project file, however it is reached, is refused and the project stays as it was.
void tst_tarvik_gen::outputNeverTheProject_data()
{
    QTest::addColumn<QStringList>("mode");
    // A hard link has no path to resolve: it is the same file under a second name, so comparing
    // paths alone would miss it.
    QTest::addColumn<QString>("link"); // how -o reaches the project: "", "symbolic", "hard"

    QTest::newRow("C onto the project") << QStringList() << "";
    QTest::newRow("C through a symbolic link") << QStringList() << "symbolic";
    QTest::newRow("C through a hard link") << QStringList() << "hard";
    QTest::newRow("listing onto the project") << QStringList{QStringLiteral("--list")} << "";
    QTest::newRow("render through a symbolic link")
        << QStringList{QStringLiteral("--render"), QStringLiteral("FUNCTION__2")} << "symbolic";
}

void tst_tarvik_gen::outputNeverTheProject()
{
    QFETCH(QStringList, mode);
    QFETCH(QString, link);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString file = QDir(work.path()).filePath(QStringLiteral("p.xml"));
    // Works on a copy, because a tool that failed this test would destroy the file.
    QVERIFY(QFile::copy(example(QStringLiteral("traffic_light.xml")), file));
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    QString target = file;
    if (!link.isEmpty()) {
        // The link ends in .svg so that the --render row has a picture format to go by. The other
        // rows do not depend on the suffix.
        target = QDir(work.path()).filePath(QStringLiteral("p.svg"));
        const QByteArray from = QFile::encodeName(file);
        const QByteArray to = QFile::encodeName(target);
        // Both calls return 0 on success. Without this check a link that was not made would leave
        // -o naming an ordinary new file.
        QCOMPARE(link == QLatin1String("hard") ? ::link(from.constData(), to.constData())
                                               : ::symlink(from.constData(), to.constData()),
                 0);
    }

    const Run run = runGen(mode + QStringList{file, QStringLiteral("-o"), target});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("is the project file itself"), run.err.constData());
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The bytes are compared besides the exit code, since a refusal that comes after the file was
    // opened for writing would already have emptied it.
    QCOMPARE(original.readAll(), bytes);
}

void tst_tarvik_gen::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString tl = example(QStringLiteral("traffic_light.xml"));
    // failures() writes the row's content to a file and puts its path here. Rows without the mark
    // leave the content empty.
    const QString given = QStringLiteral("@"); // replaced by a file with the content
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/x.xml")} << QByteArray() << 1
                                  << QStringLiteral("не удаётся прочитать проект");
    QTest::newRow("a folder") << QStringList{QStringLiteral("/tmp")} << QByteArray() << 1
                              << QStringLiteral("не удаётся прочитать проект");
    // Reading this device never comes to an end, so it has to be refused rather than read whole.
    QTest::newRow("a device file") << QStringList{QStringLiteral("/dev/zero")} << QByteArray() << 1
                                   << QStringLiteral("не удаётся прочитать проект");
    QTest::newRow("not XML") << QStringList{given} << QByteArray("<project") << 1 << QStringLiteral("XML");
    // The platform is opened and named before its missing part is noticed, so something has been
    // read by then. None of it may come out as code.
    QTest::newRow("read fails late")
        << QStringList{given}
        << QByteArray("<project type=\"project\" name=\"x\"><platforms><platform name=\"P\"/></platforms></project>") << 1
        << QStringLiteral("functions");
    // Reads without error, yet a library has no device to generate for.
    QTest::newRow("library has no devices")
        << QStringList{given} << QByteArray("<project type=\"library\" name=\"L\"><functions/><classes/></project>") << 1
        << QStringLiteral("no devices");
    // The message has to repeat the name that was asked for, so that a slip in it can be seen.
    QTest::newRow("unknown device") << QStringList{QStringLiteral("--device"), QStringLiteral("Z80"), tl} << QByteArray()
                                    << 1 << QStringLiteral("no device \"Z80\"");
    QTest::newRow("unknown ID") << QStringList{QStringLiteral("--item"), QStringLiteral("FUNCTION__77"), tl}
                                << QByteArray() << 1 << QStringLiteral("FUNCTION__77");
    // The ID exists, but it belongs to a device: the message tells this apart from an ID that is
    // not found.
    QTest::newRow("ID of a device") << QStringList{QStringLiteral("--item"), QStringLiteral("DEVICE__1"), tl}
                                    << QByteArray() << 1 << QStringLiteral("not a function, program or class");
    // 40000 open elements: a reader that calls itself for each level could run out of stack, so
    // the depth has to end in an ordinary error.
    QTest::newRow("nested too deep")
        << QStringList{given}
        << QByteArray("<project type=\"project\" name=\"x\"><platforms>") + QByteArray("<a>").repeated(40000)
               + QByteArray("</a>").repeated(40000) + "</platforms></project>"
        << 1 << QStringLiteral("не удаётся прочитать проект");
    // A document that declares entities is refused as unreadable, though this one is well formed
    // and uses its entity just once.
    QTest::newRow("entities declared")
        << QStringList{given}
        << QByteArray("<!DOCTYPE project [<!ENTITY a \"") + QByteArray(100000, 'x')
               + "\">]><project type=\"project\" name=\"&a;\"><platforms/></project>"
        << 1 << QStringLiteral("не удаётся прочитать проект");
    // From here on the command line itself is wrong, hence exit code 2.
    QTest::newRow("no file") << QStringList{} << QByteArray() << 2 << QStringLiteral("one project file");
    QTest::newRow("two modes") << QStringList{QStringLiteral("--list"), QStringLiteral("--item"), QStringLiteral("X"), tl}
                               << QByteArray() << 2 << QStringLiteral("exclude");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), tl} << QByteArray() << 2
                                    << QStringLiteral("frobnicate");
}

void tst_tarvik_gen::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString file = dir.filePath(QStringLiteral("given.xml"));
    // Taken by reference, so the path replaces the mark in the list itself. The file is closed at
    // the end of the inner block, before the tool reads it.
    for (QString& argument : arguments) {
        if (argument == QLatin1String("@")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            argument = file;
        }
    }
    const Run run = runGen(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // A failed run must not leave part of the code on standard output, where a pipe would pass it
    // on.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
}

namespace {

// One platform "P" with the given function elements.
QByteArray projectWith(const QString& functions)
{
    // The text goes in as it is, so the caller has to give well-formed XML with its special
    // characters escaped.
    return QStringLiteral("<project type=\"project\" name=\"x\"><platforms><platform name=\"P\"><functions>%1</functions>"
                          "<classes/><programs/></platform></platforms></project>")
        .arg(functions)
        .toUtf8();
}

// The arguments come as ID, name, diagram, but the name is the first to be filled in. The three
// are put in by one call of arg(), so a percent sign in a name is not taken for a place to fill.
QString function(const QString& id, const QString& name, const QString& diagram)
{
    return QStringLiteral("<function name=\"%1\" id=\"%2\"><algorithm><![CDATA[%3]]></algorithm></function>")
        .arg(name, id, diagram);
}

} // namespace

// Code from a diagram read only in part would look whole: nothing is generated, every damaged ID named.
void tst_tarvik_gen::damagedDiagrams()
{
    QFile source(example(QStringLiteral("traffic_light.xml")));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    // Takes the text between the CDATA brackets of the first stored diagram. It can stop at the
    // first closing bracket because Base64 has none.
    const QRegularExpression diagram(QStringLiteral("<algorithm store_type=\"bin\"><!\\[CDATA\\[([^\\]]+)\\]\\]>"));
    const QString text = diagram.match(QString::fromUtf8(whole)).captured(1);
    // Guards the cuts below: with no match the text would be empty and the damaged diagrams would
    // be damaged in another way than meant.
    QVERIFY(text.size() > 40);
    // Seven bytes are dropped from the decoded data and the rest encoded again. The text stays
    // valid Base64, so the damage shows only when the diagram is read. FUNCTION__2 gets the other
    // kind: "!" is no Base64 character.
    const QString cut = QString::fromLatin1(QByteArray::fromBase64(text.toLatin1()).chopped(7).toBase64());

    const QString file = dir.filePath(QStringLiteral("damaged.xml"));
    const QByteArray content = projectWith(function(QStringLiteral("FUNCTION__1"), QStringLiteral("цел"), text)
                                           + function(QStringLiteral("FUNCTION__4"), QStringLiteral("a"), cut)
                                           + function(QStringLiteral("FUNCTION__2"), QStringLiteral("b"), text.left(9) + '!'));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The last mode asks for the undamaged function alone and is refused as well: damage anywhere
    // in the project stops the generation.
    for (const QStringList& mode : {QStringList{}, QStringList{QStringLiteral("--device"), QStringLiteral("P")},
                                    QStringList{QStringLiteral("--item"), QStringLiteral("FUNCTION__1")}}) {
        const Run run = runGen(mode + QStringList{file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        const QString err = QString::fromLocal8Bit(run.err);
        QVERIFY2(err.contains(QStringLiteral("damaged diagram in FUNCTION__4")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("damaged diagram in FUNCTION__2")), qPrintable(err));
        // The sound diagram must not be named among the damaged ones.
        QVERIFY2(!err.contains(QStringLiteral("FUNCTION__1")), qPrintable(err));
    }
    // The listing still shows what was read, and still fails.
    const Run list = runGen({QStringLiteral("--list"), file});
    // Damage gives exit code 1 here too, although the listing itself is printed.
    QCOMPARE(list.exitCode, 1);
    QVERIFY(list.out.contains("FUNCTION__4\ta"));
    // The whole diagram alone generates.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Opening for writing emptied the file, so the sound function is now the whole project. Its
    // success shows that the refusals above came from the damaged ones.
    f.write(projectWith(function(QStringLiteral("FUNCTION__1"), QStringLiteral("цел"), text)));
    f.close();
    QCOMPARE(runGen({file}).exitCode, 0);
}

// An element of a kind a later version added is no damage: the code is written without it, with
// a comment in its place, and the tool says what it left out.
void tst_tarvik_gen::laterVersionElements()
{
    vpl::cAlgModel model(vpl::cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    // A new algorithm has a gap to insert into, and the first one takes the action.
    vpl::cAlgItem* action = model.insertAction(model.itemsOfKind(vpl::GAP).first());
    QVERIFY(action);
    // The expression is not valid C on purpose: were it to reach the output, it would be easy to
    // find.
    setExpression(action, QStringLiteral("Датчик"), QStringLiteral("zz = ;"));
    // The action is stored under kind 2000, which the reader does not know. Base64 is the form in
    // which a project holds its diagrams.
    const QString text = QString::fromLatin1(diagram::withLaterKind(model, vpl::ACTION, 2000).toBase64());
    const QString file = dir.filePath(QStringLiteral("later.xml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(projectWith(function(QStringLiteral("FUNCTION__3"), QStringLiteral("опрос"), text)));
    f.close();
    const Run run = runGen({file});
    // Success, unlike a damaged diagram: leaving the element out is reported but does not fail the
    // run.
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    // The comment left in the code carries both the unknown kind and the element's text, so a
    // reader can find it in the diagram.
    QVERIFY2(out.contains(QStringLiteral("// Пропущен элемент вида 2000: эта версия его не знает («Датчик»)")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("zz = ;")), qPrintable(out));
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(QStringLiteral("FUNCTION__3 (опрос): 1 element(s) of kinds this version does not know")),
             qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("damaged")), qPrintable(err));
}

// IDs and names reach the terminal with their control characters escaped.
void tst_tarvik_gen::listingEscapes()
{
    const QString file = dir.filePath(QStringLiteral("names.xml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The break is written as a character reference. XML turns a plain line break in an attribute
    // into a space, so only this form brings a real one into the name.
    f.write(projectWith(QStringLiteral("<function name=\"a&#10;b\\c\" id=\"FUNCTION__2\"/>")
                        + QStringLiteral("<function name=\"x&#9;y\" id=\"FUNCTION__1\"/>")));
    f.close();
    const Run run = runGen({QStringLiteral("--list"), file});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Project, device and two functions. A break printed as it is would make a fifth line that
    // looks like another item.
    QCOMPARE(lines.size(), 4);
    // The break appears as a backslash and "n", and the name's own backslash is doubled, so the
    // two cannot be confused.
    QCOMPARE(lines.at(2), QStringLiteral("    FUNCTION__2\ta\\nb\\\\c"));
    // A tab is no line break: the name lost it on reading.
    QCOMPARE(lines.at(3), QStringLiteral("    FUNCTION__1\txy"));
    // In the code the name's identifier and comment stay on one line.
    const Run code = runGen({QStringLiteral("--item"), QStringLiteral("FUNCTION__2"), file});
    QCOMPARE(code.exitCode, 0);
    // In the identifier both the break and the backslash become underscores. The comment keeps the
    // backslash and has a space for the break, which would otherwise end the comment and leave the
    // rest as code.
    QVERIFY2(code.out.startsWith("bool a_b_c(  )  // a b\\c\n{\n"), code.out.constData());

    // A direction override would show the rest of the line reversed, in a terminal and in the code.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(projectWith(QStringLiteral("<function name=\"ab&#x202E;cd\" id=\"FUNCTION__2\"/>")));
    f.close();
    const Run bidi = runGen({QStringLiteral("--list"), file});
    // The listing shows the character as an escape, and the code shows it as <U+202E> in the
    // comment.
    QVERIFY2(bidi.out.contains("FUNCTION__2\tab\\u202ecd\n"), bidi.out.constData());
    const Run bidiCode = runGen({QStringLiteral("--item"), QStringLiteral("FUNCTION__2"), file});
    QVERIFY2(bidiCode.out.contains("  // ab<U+202E>cd\n"), bidiCode.out.constData());
    // These three bytes are U+202E in UTF-8: the character itself must not get through beside its
    // written form.
    QVERIFY(!bidiCode.out.contains("\xe2\x80\xae"));
}

// A platform listed twice is two devices, each listed and generated with its own items.
void tst_tarvik_gen::devicesOfOneName()
{
    const QString file = dir.filePath(QStringLiteral("twice.xml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The two functions have different names and IDs, so the output shows which platform each came
    // from.
    f.write("<project type=\"project\" name=\"x\"><platforms>"
            "<platform name=\"P\"><functions><function name=\"alpha\" id=\"FUNCTION__1\"/></functions><classes/></platform>"
            "<platform name=\"P\"><functions><function name=\"beta\" id=\"FUNCTION__2\"/></functions><classes/></platform>"
            "</platforms></project>");
    f.close();
    const Run list = runGen({QStringLiteral("--list"), file});
    QCOMPARE(list.exitCode, 0);
    // The IDs number the devices in file order and tell them apart where the names cannot.
    QCOMPARE(QString::fromUtf8(list.out), QStringLiteral("PROJECT_ROOT__1\tx\n  DEVICE__1\tP\n    FUNCTION__1\talpha\n"
                                                         "  DEVICE__2\tP\n    FUNCTION__2\tbeta\n"));
    const Run all = runGen({file});
    QCOMPARE(all.exitCode, 0);
    const int alpha = all.out.indexOf(" alpha(");
    const int beta = all.out.indexOf(" beta(");
    // indexOf gives -1 when nothing is found, so the second comparison also proves that beta is
    // there.
    QVERIFY2(alpha > 0 && beta > alpha, all.out.constData());
    // If devices were looked up by name, the first would be generated twice and alpha would appear
    // again.
    QCOMPARE(all.out.count(" alpha("), 1);
}

// A device or pipe given to -o is written into, never replaced by a regular file.
void tst_tarvik_gen::specialTargets()
{
    const QString project = example(QStringLiteral("traffic_light.xml"));
    const QByteArray expected = runGen({project}).out;
    QVERIFY(!expected.isEmpty());

    QCOMPARE(runGen({project, QStringLiteral("-o"), QStringLiteral("/dev/null")}).exitCode, 0);
    // Saving through a temporary file and a rename would leave a regular file here if the run had
    // the rights to do it.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
    // On Linux a write to this device always fails for lack of space, so it stands for a full
    // disk. It is not present on each system.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        const Run full = runGen({project, QStringLiteral("-o"), QStringLiteral("/dev/full")});
        QCOMPARE(full.exitCode, 1);
        QVERIFY2(full.err.contains("/dev/full"), full.err.constData());
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    }

    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // Opened for reading first, without waiting, so the tool's open for writing finds a reader.
    const int fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    // A read end opened without waiting succeeds even though nobody writes yet. With no reader,
    // the tool's own open would wait until the time ran out.
    QVERIFY(fd >= 0);
    // The tool has to finish before the pipe is read, so its whole output must fit into the pipe's
    // buffer. A much larger example would block it.
    const Run run = runGen({project, QStringLiteral("-o"), QString::fromLocal8Bit(fifo)});
    QByteArray received;
    char buffer[4096];
    // The tool has ended and closed its side, so once the buffer is empty read() returns 0 and the
    // loop stops.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, int(n));
    ::close(fd);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(received, expected);
    QVERIFY(!QFileInfo(QString::fromLocal8Bit(fifo)).isFile());
}

// Past the file size limit the write fails with a message; the old file stays whole.
void tst_tarvik_gen::fileSizeLimit()
{
    const QString project = example(QStringLiteral("traffic_light.xml"));
    const QString out = dir.filePath(QStringLiteral("limited.c"));
    QFile old(out);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content\n");
    old.close();
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. A process without privileges cannot raise a hard limit
    // again, so the restore below would fail. 512 bytes must stay less than the example's
    // generated code.
    small.rlim_cur = 512;
    // The tool inherits the limit; this process writes nothing meanwhile and ignores the signal.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // By default SIGXFSZ ends the process that writes past the limit. When it is ignored, the
    // write fails with an error that can be reported, and an ignored signal stays ignored in a
    // started program.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Run run = runGen({project, QStringLiteral("-o"), out});
    // Limit and signal are restored before the first check, because a failing check leaves the
    // function at once and later tests would keep the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("cannot write"), run.err.constData());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old content\n"));
    // One file with this name: the failed run has left no temporary file beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("limited")).size(), 1);
}

void tst_tarvik_gen::check_data()
{
    // An empty "code" makes check() draw a fork without a condition instead of an action. "line"
    // is the start of an expected output line, and an empty one means that nothing may be printed.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    const QString linux = QStringLiteral("Linux (симуляция)");
    // The cast uses n, so there is no unused variable to warn about and the output can be empty.
    QTest::newRow("clean") << linux << "int n = 1; (void)n;" << QStringList() << 0 << QString();
    // Up to the quotes, which follow the language GCC speaks.
    QTest::newRow("error on the element")
        << linux << "int x = ;" << QStringList() << 1
        << "FUNCTION__1 \"Проба \\\"1\\\"\" \"Сломано\" error: expected expression before ";
    // This problem is found in the diagram, not by the compiler, yet its line has the same form:
    // ID, item name, element text, severity and message.
    QTest::newRow("static error") << linux << "" << QStringList() << 1
                                  << "FUNCTION__1 \"Проба \\\"1\\\"\" \"Если\" error: Пустое условие развилки";
    QTest::newRow("one device") << linux << "int x = ;" << QStringList{"--device", linux} << 1
                                << "FUNCTION__1 \"Проба \\\"1\\\"\" \"Сломано\" error: expected expression before ";
    // A missing compiler belongs to the device and not to an element, so the ID is "-" and the
    // element's text empty. The packages come from the catalogue entry that check() adds.
    QTest::newRow("no compiler") << "Без компилятора" << "int n = 1;" << QStringList() << 3
                                 << "- \"Без компилятора\" \"\" error: Не найден компилятор tarvik-no-such-cc: "
                                    "установите пакет pkg-one pkg-two";
    QTest::newRow("with --list") << linux << "" << QStringList{"--list"} << 2 << QString();
    // "@" stands for the work folder, known only at run time. The firmware goes to a folder beside
    // the project, named after it with .build added.
    QTest::newRow("build") << linux << "int n = 1; (void)n;" << QStringList{"--build"} << 0
                           << "firmware \"Linux (симуляция)\" \"@/проба.xml.build/Linux (симуляция)\"";
    QTest::newRow("build and check") << linux << "" << QStringList{"--build", "--check"} << 2 << QString();
    QTest::newRow("with --item") << linux << "" << QStringList{"--item", "FUNCTION__1"} << 2 << QString();
}

// "--check" as a build step runs it: one line per problem, the exit code tells the worst.
void tst_tarvik_gen::check()
{
    QFETCH(QString, platform);
    QFETCH(QString, code);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("etc")));
    // The source tree's catalogue with one more platform whose compiler is nowhere.
    QFile shipped(QStringLiteral("etc/platforms.xml"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray catalogue = shipped.readAll();
    // The extra platform goes in before the closing tag. If the catalogue had no such tag, nothing
    // would be replaced and the "no compiler" row would fail.
    catalogue.replace("</platforms>", "<platform name=\"Без компилятора\"><toolchain compiler=\"tarvik-no-such-cc\" "
                                      "packages=\"pkg-one pkg-two\"/></platform></platforms>");
    QFile own(QDir(work.path()).filePath(QStringLiteral("etc/platforms.xml")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(catalogue);
    // Closed so that the whole catalogue is on the disk when the tool opens it.
    own.close();

    cProject project;
    checkFixture::setUp(project, {platform});
    // The quotes in the name show that they are escaped in the output, where names stand in quotes
    // themselves.
    cAlgDocument* f = checkFixture::addFunction(project, 0, QStringLiteral("Проба \"1\""));
    vpl::cAlgModel& d = *f->algorithmModel();
    if (code.isEmpty()) {
        QStandardItem* fork = appendElement(d, branchAt(d, 0), 0, vpl::FORK);
        setExpression(fork, QStringLiteral("Если"), QString());
    } else {
        appendAction(d, branchAt(d, 0), 0, QStringLiteral("Сломано"), code);
    }
    const QString file = QDir(work.path()).filePath(QStringLiteral("проба.xml"));
    QString reason;
    QVERIFY2(ProjectFileWriter(project).write(file, &reason), qPrintable(reason));

    // --check is left out when the row builds. The row that joins the two brings its own --check
    // in its options.
    const QStringList mode = options.contains(QStringLiteral("--build")) ? QStringList() : QStringList{QStringLiteral("--check")};
    // --verbose makes the tool print the compiler's command line, which the last check looks for.
    const Run run = runGen(mode + QStringList{QStringLiteral("--verbose"), QStringLiteral("--platforms"), own.fileName()}
                               + options + QStringList{file},
                           work.path());
    QCOMPARE(run.exitCode, exitCode);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    line.replace(QLatin1Char('@'), work.path());
    bool found = false;
    // Only the start of a line is compared: after it comes wording that depends on the compiler's
    // language, and other problems may be listed too.
    for (const QString& each : lines)
        found = found || each.startsWith(line);
    if (line.isEmpty())
        QVERIFY2(lines.isEmpty(), run.out.constData());
    else
        QVERIFY2(found, run.out.constData());
    // The row with the static error is included: a fault found in the diagram does not keep the
    // compiler from being run.
    if (exitCode < 2) // the command line, before the compiler runs
        QVERIFY2(run.err.contains("/cc ") && run.err.contains(" -fdiagnostics-color=never -fno-diagnostics-show-caret -c unit.c -o unit.o\n"),
                 run.err.constData());
}

// From any folder the catalogue beside the program is read, never the folder's own (which could
// name any program as a compiler); with none found every mode says so, and no firmware is built
// with the host compiler.
void tst_tarvik_gen::catalogueFromAnyFolder_data()
{
    // The rows differ in whether a catalogue lies beside the program. Without one, building fails
    // with 1, but listing still succeeds because it needs no compiler.
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("build, catalogue beside") << true << "--build" << 0;
    QTest::newRow("build, none") << false << "--build" << 1;
    QTest::newRow("list, none") << false << "--list" << 0;
}

void tst_tarvik_gen::catalogueFromAnyFolder()
{
    QFETCH(bool, besideProgram);
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty())
        QSKIP("avr-gcc is not installed (Debian gcc-avr avr-libc)");
    QTemporaryDir work;
    const QDir folder(work.path());
    // A downloaded folder's catalogue whose "compiler" is a shell leaving a mark.
    QVERIFY(folder.mkpath(QStringLiteral("etc")) && folder.mkpath(QStringLiteral("config/tarvik")));
    // If this catalogue were used, building would run the shell and leave a file named "ran" in
    // the folder. That file is looked for after the run.
    QFile hostile(folder.filePath(QStringLiteral("etc/platforms.xml")));
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    hostile.write("<platforms><platform name=\"МК 8 бит (AVR-класс)\"><toolchain compiler=\"sh\" "
                  "flags=\"-c touch&#32;" + folder.filePath(QStringLiteral("ran")).toUtf8() + "\"/></platform></platforms>");
    hostile.close();
    QString program = QStringLiteral(TARVIK_GEN_PATH);
    if (!besideProgram) {
        QVERIFY(folder.mkpath(QStringLiteral("bin")));
        // A copy in an empty folder has no etc beside it, unlike the program in its build folder.
        program = folder.filePath(QStringLiteral("bin/tarvik_gen"));
        QVERIFY(QFile::copy(QStringLiteral(TARVIK_GEN_PATH), program));
    }
    const QByteArray chosen = qgetenv("TARVIK_PLATFORMS");
    // The other ways to a catalogue are closed: the variable is removed, the data folder named
    // does not exist, and the configuration folder is there but empty.
    qunsetenv("TARVIK_PLATFORMS");
    qputenv("XDG_DATA_DIRS", folder.filePath(QStringLiteral("none")).toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    const ToolRun run = runWithoutDisplay(program, {mode, QStringLiteral("--verbose"), QStringLiteral("-o"),
                                                    folder.filePath(mode == QLatin1String("--build") ? "out" : "list.txt"),
                                                    example(QStringLiteral("traffic_light.xml"))},
                                          QByteArray(), work.path(), 120000);
    // Put back before the checks, since a failing one returns at once and the following tests
    // would run with the changed environment.
    qputenv("TARVIK_PLATFORMS", chosen);
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(run.exitCode, exitCode);
    // Holds for each row: the folder's own catalogue is not used even when no other can be found.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("ran"))));
    const QString err = QString::fromUtf8(run.err);
    if (besideProgram) {
        // --verbose names the catalogue that was read, which proves the source directly and not
        // just by a build that worked.
        QVERIFY2(err.contains(QStringLiteral("Platform catalogue: \"%1\"")
                                  .arg(QFileInfo(QStringLiteral(TARVIK_GEN_PATH)).absolutePath() + "/etc/platforms.xml")),
                 run.err.constData());
        QVERIFY2(err.contains(QStringLiteral("/avr-gcc ")), run.err.constData());
        // size() is 0 for a missing file as well, so this covers both a file that was not made and
        // an empty one.
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("out/МК 8 бит (AVR-класс)/firmware.hex"))).size() > 0);
        return;
    }
    QVERIFY2(err.contains(QStringLiteral("каталог платформ не найден"), Qt::CaseInsensitive), run.err.constData());
    // With no catalogue the host's compiler must not step in: its result would pass for firmware
    // but could not run on the chip.
    QVERIFY2(!err.contains(QStringLiteral("/cc ")), run.err.constData());
    if (mode == QLatin1String("--build"))
        QVERIFY2(QString::fromUtf8(run.out).contains(QStringLiteral("Прошивка не собрана")), run.out.constData());
}

// --flash builds the device and hands the image to the board's flasher; what stops it is said.
void tst_tarvik_gen::flash_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The first two rows are refused for their combination of options, with code 2. The last two
    // have a valid command line and fail on the board or the device, with code 1.
    QTest::newRow("port without --flash") << "traffic_light.xml" << QStringList{"--port", "/dev/ttyACM0"} << 2
                                          << "--port goes with --flash only";
    QTest::newRow("with --build") << "traffic_light.xml" << QStringList{"--flash", "--build"} << 2
                                  << "--flash goes with";
    // No such port exists, so the run gets as far as the flasher's step without touching a real
    // board.
    QTest::newRow("board unplugged") << "traffic_light.xml"
                                     << QStringList{"--flash", "--port", "/dev/tarvik-no-such-tty"} << 1
                                     << "не найден: плата не подключена?";
    QTest::newRow("no such device") << "traffic_light.xml" << QStringList{"--flash", "--device", "Нет такого"} << 1
                                    << "no device";
}

void tst_tarvik_gen::flash()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Both programs are asked for in each row, also in those that are refused before a build.
    if (QStandardPaths::findExecutable(QStringLiteral("avr-gcc")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("avrdude")).isEmpty())
        QSKIP("the AVR toolchain or avrdude is not installed (Debian gcc-avr avr-libc avrdude)");
    QTemporaryDir work;
    const Run run = runGen(options + QStringList{QStringLiteral("-o"), work.filePath(QStringLiteral("out")), example(file)},
                           work.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    // Built before the flasher was asked, when the command line held.
    QCOMPARE(QFileInfo::exists(work.filePath(QStringLiteral("out/МК 8 бит (AVR-класс)/firmware.hex"))),
             said.contains(QStringLiteral("плата")));
}

// --render draws the item's diagram offscreen, whatever the display platform: PNG at twice the
// size of the SVG's and PDF's page, both of which hold the element texts as text.
void tst_tarvik_gen::render()
{
    const QString file = example(QStringLiteral("sensor_filter.xml"));
    QMap<QString, QByteArray> written;
    // The format follows from the suffix of the output file. The bytes are kept by suffix so that
    // the three pictures can be compared below.
    for (const QString& suffix : {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}) {
        const QString output = dir.filePath(QStringLiteral("limit.") + suffix);
        const Run run = runGen({QStringLiteral("--render"), QStringLiteral("FUNCTION__2"), QStringLiteral("-o"), output, file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QFile picture(output);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        written.insert(suffix, picture.readAll());
    }
    const QRegularExpression box(QStringLiteral("viewBox=\"0 0 (\\d+) (\\d+)\""));
    const QRegularExpressionMatch match = box.match(QString::fromUtf8(written.value(QStringLiteral("svg"))));
    QVERIFY(match.hasMatch());
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    // Rules out an empty or tiny page, for which the comparisons below could still agree.
    QVERIFY(size.width() > 200 && size.height() > 200);
    QImage image;
    QVERIFY(image.loadFromData(written.value(QStringLiteral("png")), "PNG"));
    // For a page of 300 by 400 the PNG has to be 600 by 800 pixels.
    QCOMPARE(image.size(), size * 2);
    // Closing bracket, text and end tag together: each text is one whole element and not split
    // into pieces or drawn as outlines.
    for (const QString& text : {QStringLiteral("Ограничить"), QStringLiteral("Выше предела?"), QStringLiteral("Срезать")})
        QVERIFY2(written.value(QStringLiteral("svg")).contains(">" + text.toUtf8() + "</text>"), qPrintable(text));
    const QByteArray pdf = written.value(QStringLiteral("pdf"));
    QVERIFY(pdf.startsWith("%PDF"));
    // One unit of the SVG is one point of the PDF, so the page has the same numbers in both.
    QVERIFY(pdf.contains(QStringLiteral("/MediaBox [0 0 %1.000000 %2.000000]").arg(size.width()).arg(size.height()).toLatin1()));
    // This table maps the font's glyphs back to characters, so the text can be searched and
    // copied. With no image in the file, the diagram is not just a picture of itself.
    QVERIFY(pdf.contains("/ToUnicode"));
    QVERIFY(!pdf.contains("/Subtype /Image"));

    // Without -o there is nowhere to write and no suffix to choose a format by: an error of the
    // command line. An unknown ID is an error of the project and gives 1.
    QCOMPARE(runGen({QStringLiteral("--render"), QStringLiteral("FUNCTION__2"), file}).exitCode, 2);
    const Run unknown = runGen({QStringLiteral("--render"), QStringLiteral("FUNCTION__77"), QStringLiteral("-o"),
                                dir.filePath(QStringLiteral("none.png")), file});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.err.contains("FUNCTION__77"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.png"))));
}

// SVG and PDF are made whole in memory: a diagram above the limit is refused before it is drawn,
// and no file is left.
void tst_tarvik_gen::renderTooLargeRefused()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    cProject project;
    checkFixture::setUp(project, {QStringLiteral("Linux")});
    cAlgDocument* f = checkFixture::addFunction(project, 0, QStringLiteral("Большая"));
    vpl::cAlgModel& d = *f->algorithmModel();
    // One action more than the 10000 in the message, so the limit is passed whatever else the
    // diagram holds.
    for (int i = 0; i < 10001; ++i)
        appendAction(d, branchAt(d, 0), 0, QStringLiteral("Шаг"), QStringLiteral("(void)0;"));
    const QString file = QDir(work.path()).filePath(QStringLiteral("big.xml"));
    QString reason;
    QVERIFY2(ProjectFileWriter(project).write(file, &reason), qPrintable(reason));
    for (const QString& suffix : {QStringLiteral("svg"), QStringLiteral("pdf")}) {
        const QString output = QDir(work.path()).filePath(QStringLiteral("big.") + suffix);
        // The ID is taken from the document, since it was given out when the function was added.
        const Run run = runGen({QStringLiteral("--render"), f->id(), QStringLiteral("-o"), output, file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("не больше чем из 10000 элементов").toUtf8()), run.err.constData());
        // The refusal has to come before the output file is created, or an empty picture would be
        // left behind.
        QVERIFY(!QFile::exists(output));
    }
}

QTEST_MAIN(tst_tarvik_gen)
#include "tst_tarvik_gen.moc"
