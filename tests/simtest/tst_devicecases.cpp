/*
 * Follows a program's device test cases from the project file to the verdict: written as XML and
 * read back, cut to bounds when the XML is bad, edited through the undo stack, and judged against
 * UART bytes and pin changes. No simulator runs here: the judge gets a signal store filled by
 * hand. Slots ending in _data supply the rows for the slot of the same name. Each test makes its
 * own project, document or store, so none depends on another having run.
 */
#include "sim/simProjects.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "sim/cSignalStore.h"
#include "simtest/deviceCaseOutcome.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

// QTest keeps column values by their meta type, so these are declared before any addColumn or
// QFETCH uses them, and outside a namespace as the macro requires. Pins below is only an alias of
// the second.
Q_DECLARE_METATYPE(QVector<DeviceTestCase>)
Q_DECLARE_METATYPE(QVector<DeviceTestCase::PinLevel>)

namespace {

using Pins = QVector<DeviceTestCase::PinLevel>;
// The store counts in nanoseconds and the cases in seconds, so 1000 * ms is a case's 1.0.
const qint64 ms = 1000000;

// The first program in the project's order, or null when there is none, which is why callers
// verify the pointer before using it.
cAlgDocument* programOf(cProject& project)
{
    for (cItemDocument* document : project.documents())
        if (auto* alg = qobject_cast<cAlgDocument*>(document); alg && alg->isProgram())
            return alg;
    return nullptr;
}

DeviceTestCase makeCase(const QString& name, double seconds, const Pins& expected = {})
{
    DeviceTestCase c;
    c.name = name;
    c.seconds = seconds;
    c.expectedPins = expected;
    return c;
}

// A file that does not open reads as empty, so the callers verify that the write succeeded before
// they compare bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_DeviceCases : public QObject
{
    Q_OBJECT

private slots:
    // Saved with the program and read back as they were; without them the file is what it was.
    void casesGoThroughTheFile()
    {
        QTemporaryDir dir;
        cProject project;
        simProjects::echo(project);
        cAlgDocument* program = programOf(project);
        QVERIFY(program);
        const QString plain = dir.filePath(QStringLiteral("plain.xml"));
        QString reason;
        // Written before any case is set: this is the baseline for the last comparison.
        QVERIFY2(ProjectFileWriter(project).write(plain, &reason), qPrintable(reason));

        // The name needs XML escaping in an attribute, and the second pin is expected exactly at
        // the case's end, 2.5 s, which must not be dropped on reading.
        DeviceTestCase full = makeCase(QStringLiteral("всё \"<&>\""), 2.5, {{"B0", 1, 0.125}, {"D7", 0, 2.5}});
        full.pinInputs = {{"B0", 1, 0}, {"C3", 0, 1e-6}};
        // XML 1.0 cannot hold the bell and escape characters even as references, so this text
        // survives only if the writer encodes it.
        full.uartInputs = {{0, QStringLiteral("Hi; там\n")}, {1.5, QStringLiteral("звонок \a и \x1b[0m")}};
        // The empty last line is an expectation of its own and must not vanish on the way.
        full.expectedLines = QStringList{QStringLiteral("level 0"), QStringLiteral("таб\tи ;"), QString()};
        const QVector<DeviceTestCase> cases{full, makeCase(QStringLiteral("пустой"), 1)};
        program->setDeviceTestCases(cases, QStringLiteral("Тесты"));
        const QString with = dir.filePath(QStringLiteral("with.xml"));
        QVERIFY2(ProjectFileWriter(project).write(with, &reason), qPrintable(reason));
        QVERIFY(fileBytes(with).contains("<deviceTests>"));

        cProject reread;
        ProjectFileReader reader(reread);
        QVERIFY2(reader.read(with), qPrintable(reader.errorString()));
        cAlgDocument* back = programOf(reread);
        QVERIFY(back);
        QCOMPARE(back->deviceTestCases(), cases);

        // An empty list must leave no trace, not even an empty element. The comparison is byte for
        // byte, so it also needs a writer whose output does not vary from save to save.
        program->setDeviceTestCases({}, QStringLiteral("Тесты"));
        const QString again = dir.filePath(QStringLiteral("again.xml"));
        QVERIFY2(ProjectFileWriter(project).write(again, &reason), qPrintable(reason));
        QCOMPARE(fileBytes(again), fileBytes(plain));
    }

    // Bad entries are dropped one by one and the rest of the case is kept; a bad case time is
    // replaced, and long texts and lists are cut. Each row pairs an entry to lose with what must
    // remain.
    void readingIsBounded_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QVector<DeviceTestCase>>("expected");
        const auto one = [](const Pins& pins, double seconds = 2) {
            return QVector<DeviceTestCase>{makeCase(QStringLiteral("a"), seconds, pins)};
        };
        QTest::newRow("a level not 0 or 1")
            << R"(<case name="a" time="2"><expectPin name="B0" level="2" at="1"/><expectPin name="B0" level="1" at="1"/>
                  <expectPin name="B0" level="" at="1"/></case>)"
            << one({{"B0", 1, 1}});
        // The end is inclusive: at="2" stays in a case of 2 s, while 2.5, -1 and a missing time
        // go.
        QTest::newRow("a time past the case's or none")
            << R"(<case name="a" time="2"><expectPin name="B1" level="1" at="2.5"/><expectPin name="B1" level="1" at="-1"/>
                  <expectPin name="B1" level="1"/><expectPin name="B1" level="0" at="2"/></case>)"
            << one({{"B1", 0, 2}});
        // The longest name kept has 16 characters, a B and 15 digits; with one digit more it is
        // dropped. A name starting with a digit is dropped too.
        QTest::newRow("a name no pin has")
            << R"(<case name="a" time="2"><expectPin name="" level="1" at="1"/><expectPin name="B0;rm -rf" level="1" at="1"/>
                  <expectPin name="B0123456789012345" level="1" at="1"/><expectPin name="0B" level="1" at="1"/>
                  <expectPin name="B012345678901234" level="1" at="1"/></case>)"
            << one({{"B012345678901234", 1, 1}});
        // An unusable time becomes 1 s, and 3601 does as well instead of being lowered to a limit.
        // The pins are checked against the replaced time, so the one at 1 stays and the one at 1.5
        // goes.
        for (const char* time : {"", "0", "-3", "nan", "inf", "3601", "abc"})
            QTest::addRow("case time \"%s\"", time)
                << QStringLiteral(R"(<case name="a" time="%1"><expectPin name="B0" level="1" at="1"/>
                                     <expectPin name="B0" level="1" at="1.5"/></case>)").arg(QLatin1String(time))
                << one({{"B0", 1, 1}}, 1);
        QVector<DeviceTestCase> many(DeviceTestCase::maxCases, makeCase(QStringLiteral("a"), 1));
        QString manyXml;
        // Runs up to and including maxCases, which makes one case more than may be kept.
        for (int i = 0; i <= DeviceTestCase::maxCases; ++i)
            manyXml += QStringLiteral(R"(<case name="a" time="1"/>)");
        QTest::newRow("too many cases") << manyXml << many;
        DeviceTestCase longText = makeCase(QString(DeviceTestCase::maxText, QLatin1Char('n')), 1);
        longText.expectedLines = QStringList{QString(DeviceTestCase::maxText, QLatin1Char('x'))};
        QTest::newRow("texts too long")
            << QStringLiteral(R"(<case name="%1" time="1"><expectUart>%2</expectUart></case>)")
                   .arg(QString(DeviceTestCase::maxText + 10, QLatin1Char('n')), QString(DeviceTestCase::maxText * 3, QLatin1Char('x')))
            << QVector<DeviceTestCase>{longText};
        // The bell character cannot stand in XML text, so it arrives as Base64; the case must hold
        // the decoded text.
        DeviceTestCase encoded = makeCase(QStringLiteral("a"), 1);
        encoded.uartInputs = {{0.5, QStringLiteral("\a!")}};
        QTest::newRow("Base64 text") << R"(<case name="a" time="1"><uart at="0.5" encoding="base64">ByE=</uart></case>)"
                                     << QVector<DeviceTestCase>{encoded};
    }

    void readingIsBounded()
    {
        QFETCH(QString, xml);
        QFETCH(QVector<DeviceTestCase>, expected);
        QDomDocument doc;
        QVERIFY(doc.setContent(QStringLiteral("<program><deviceTests>%1</deviceTests></program>").arg(xml)));
        // The reader is given the program's element and finds the deviceTests inside it by itself.
        const QVector<DeviceTestCase> read = DeviceTestCase::readList(doc.documentElement());
        QCOMPARE(read.size(), expected.size());
        QCOMPARE(read, expected);
    }

    // Each edit of the list is one step of the program's history, and undo gives the list back.
    void caseEditsAreUndoSteps()
    {
        cProject project;
        simProjects::echo(project);
        cAlgDocument* program = programOf(project);
        QVERIFY(program);
        // An edit still pending is committed before the count is taken, so that the steps counted
        // below are the list's alone.
        program->commitPendingEdit();
        const int before = program->undoStack()->count();
        const DeviceTestCase one = makeCase(QStringLiteral("один"), 1, {{"B0", 1, 0.5}});
        DeviceTestCase changed = one;
        changed.expectedLines = QStringList{QStringLiteral("level 0")};
        program->setDeviceTestCases({one}, QStringLiteral("Добавить тест"));
        program->setDeviceTestCases({changed}, QStringLiteral("Изменить тест"));
        // Setting the list it already has adds no step: three calls make two steps, and the undo
        // text stays that of the second.
        program->setDeviceTestCases({changed}, QStringLiteral("Ничего"));
        QCOMPARE(program->undoStack()->count(), before + 2);
        QCOMPARE(program->undoStack()->undoText(), QStringLiteral("Изменить тест"));
        // Made after the edits, so it counts only the two undos and the redo, each of which must
        // announce the list.
        QSignalSpy spy(program, &cAlgDocument::deviceTestCasesChanged);
        program->undoStack()->undo();
        QCOMPARE(program->deviceTestCases(), QVector<DeviceTestCase>{one});
        program->undoStack()->undo();
        QVERIFY(program->deviceTestCases().isEmpty());
        program->undoStack()->redo();
        QCOMPARE(program->deviceTestCases(), QVector<DeviceTestCase>{one});
        QCOMPARE(spy.count(), 3);
        QVERIFY(program->testCases().isEmpty()); // the function cases' list is not touched
    }

    void judge_data()
    {
        QTest::addColumn<QByteArray>("uart");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Pins>("pins");
        QTest::addColumn<QStringList>("mismatches");
        QTest::addColumn<QVector<int>>("levels");
        // One text with both kinds of line end and a last line that has none: "hello" must match
        // without its carriage return, and "last" must count as a line.
        const QByteArray sent("hello\r\nlevel 0\nnoise\nlevel 1\nlast");
        QTest::newRow("lines in order, others between") << sent << QStringList{"hello", "level 1", "last"} << Pins{}
                                                        << QStringList{} << QVector<int>{};
        QTest::newRow("nothing expected") << QByteArray() << QStringList{} << Pins{} << QStringList{} << QVector<int>{};
        QTest::newRow("a part of a line is no line") << sent << QStringList{"level"} << Pins{}
                                                     << QStringList{"в выводе UART нет строки «level»"} << QVector<int>{};
        // The search goes on from the line found last, so the "level 0" sent before "level 1" does
        // not count. The mismatch names both lines.
        QTest::newRow("out of order") << sent << QStringList{"level 1", "level 0"} << Pins{}
                                      << QStringList{"в выводе UART нет строки «level 0» после «level 1»"} << QVector<int>{};
        QTest::newRow("an empty line") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"} << Pins{} << QStringList{}
                                       << QVector<int>{};
        // PB0 goes 1 at 1 s and 0 at 2 s; PB1 never changes.
        QTest::newRow("levels at their times") << QByteArray() << QStringList{}
                                               << Pins{{"B0", 0, 0.5}, {"B0", 1, 1}, {"B0", 1, 1.999}, {"B0", 0, 2}, {"B1", 0, 3}}
                                               << QStringList{} << QVector<int>{0, 1, 1, 0, 0};
        // PB0 fell at 2 s, so at 2.5 s it is 0. The levels hold what the pin had, not what was
        // expected.
        QTest::newRow("a level not had") << QByteArray() << QStringList{} << Pins{{"B0", 1, 2.5}, {"B1", 1, 1}}
                                         << QStringList{"B0 в 2.5 с: ожидался 1, был 0", "B1 в 1 с: ожидался 1, был 0"}
                                         << QVector<int>{0, 0};
    }

    void judge()
    {
        QFETCH(QByteArray, uart);
        QFETCH(QStringList, lines);
        QFETCH(Pins, pins);
        QFETCH(QStringList, mismatches);
        QFETCH(QVector<int>, levels);
        cSignalStore store;
        // A case's "B0" is the store's "PB0". PB1 is never added, so the rows with B1 show that a
        // pin without a signal reads as 0.
        const int b0 = store.addSignal(QStringLiteral("PB0"));
        store.append(b0, 0, 0);
        store.append(b0, 1000 * ms, 1);
        store.append(b0, 2000 * ms, 0);
        // The last change is at 2 s; this takes the store's time to the case's full 3 s.
        store.markTime(3000 * ms);
        DeviceTestCase c = makeCase(QStringLiteral("a"), 3, pins);
        c.expectedLines = lines;
        DeviceCaseOutcome outcome;
        // An outcome not yet judged has no mismatches either, so passed() must not rest on their
        // absence alone.
        QVERIFY(!outcome.passed());
        outcome.judge(c, uart, store);
        QCOMPARE(outcome.mismatches, mismatches);
        QCOMPARE(outcome.passed(), mismatches.isEmpty());
        QCOMPARE(outcome.pinLevels, levels);
        QCOMPARE(outcome.uart, uart);
        // The message gives the first mismatch and the number of the others: two mismatches end in
        // "(и ещё 1)".
        if (mismatches.size() > 1)
            QCOMPARE(outcome.message, QStringLiteral("%1 (и ещё %2)").arg(mismatches.first()).arg(mismatches.size() - 1));
    }
};

QTEST_MAIN(tst_DeviceCases)
#include "tst_devicecases.moc"
