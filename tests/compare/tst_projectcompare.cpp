// The project as text and the differences between two versions: what a reviewer reads in
// `git diff` through the textconv, and what `tarvik_gen --diff` says for each kind of edit.
#include "compareFixture.h"

#include "compare/projectDiff.h"
#include "compare/projectSnapshot.h"
#include "compare/projectText.h"
#include "compare/sequenceDiff.h"
#include "documents/cProject.h"

#include <QtTest>

// Checks two views of a change side by side: the lines that differ in the project's text, and the
// report built from the two snapshots. Qt Test pairs a slot with the _data slot of the same name
// and runs it once for each row, so the names of such a pair have to change together.
class tst_projectcompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textOfTheProject();
    void edits_data();
    void edits();
    void sequences_data();
    void sequences();
    void notAProject_data();
    void notAProject();

private:
    static QString textOf(const QByteArray& bytes);
    // Filled once in initTestCase() and only read afterwards, so each row starts from the same
    // project.
    QByteArray m_base;
};

// A failure to read comes back as text with the reason in it, so a comparison that fails on it
// shows why instead of showing an empty string.
QString tst_projectcompare::textOf(const QByteArray& bytes)
{
    ProjectSnapshot snapshot;
    QString reason;
    if (!ProjectSnapshot::fromData(bytes, &snapshot, &reason))
        return QStringLiteral("unreadable: ") + reason;
    return projectText::text(snapshot);
}

// Qt Test runs this before the other slots and skips them all if it fails, so they can use m_base
// without checking it.
void tst_projectcompare::initTestCase()
{
    m_base = compareFixture::baseProject();
    QVERIFY(!m_base.isEmpty());
}

// The whole text of a known project, and the same text after it is opened and saved again.
void tst_projectcompare::textOfTheProject()
{
    const QString text = textOf(m_base);
    // The order of lines and the indentation are part of the expectation, two spaces for each
    // level. The "no:" line is there although that side of the fork holds nothing, and each branch
    // but the last ends with the address of the next one.
    const QString expected = QStringLiteral(
        "project \"Пример\"\n"
        "device \"Linux\"\n"
        "  function FUNCTION__1 \"Счёт\"\n"
        "    returns ЛОГ(2)\n"
        "    diagram\n"
        "      entry \"Счёт\"\n"
        "        branch \"Ветвь 1\"\n"
        "          action \"Первое\" [code x = 1;]\n"
        "          fork \"Условие\" [code x > 0]\n"
        "            yes:\n"
        "              action \"Да-действие\" [code x = 2;]\n"
        "            no:\n"
        "          address \"Ветвь 2\"\n"
        "        branch \"Ветвь 2\"\n"
        "          action \"Второе\" [code x = 3;]\n"
        "          address \"Ветвь 3\"\n"
        "        branch \"Ветвь 3\"\n"
        "          exit \"Выход\"\n"
        "  function FUNCTION__2 \"Другая\"\n"
        "    returns ЛОГ(2)\n"
        "    diagram\n"
        "      entry \"Другая\"\n"
        "        branch \"Ветвь 1\"\n"
        "          action \"Шаг\" [code y = 1;]\n"
        "          address \"Ветвь 2\"\n"
        "        branch \"Ветвь 2\"\n"
        "          exit \"Выход\"\n");
    QCOMPARE(text, expected);

    // The second save is compared by its text and by its diff, not byte by byte, so the two files
    // may differ in ways that neither view shows.
    cProject project;
    QVERIFY(compareFixture::load(project, m_base));
    const QByteArray again = compareFixture::saved(project);
    QCOMPARE(textOf(again), text);
    ProjectSnapshot a;
    ProjectSnapshot b;
    QString reason;
    QVERIFY(ProjectSnapshot::fromData(m_base, &a, &reason));
    QVERIFY(ProjectSnapshot::fromData(again, &b, &reason));
    QVERIFY(ProjectDiff(a, b).isEmpty());
    QCOMPARE(ProjectDiff(a, b).report(), QString());
}

// Each row names an edit for compareFixture::edited(), then gives the text lines that vanish, the
// lines that appear and the complete report. Lines are compared whole, so their leading spaces
// count, and both lists follow the order of the text.
void tst_projectcompare::edits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("textRemoved");
    QTest::addColumn<QStringList>("textAdded");
    QTest::addColumn<QString>("report");

    // Heads the report of each edit made inside the first function; the edits of names, whole
    // items, the device or the other function have a first line of their own.
    const QString counted = QStringLiteral("item changed: function FUNCTION__1 \"Счёт\"\n");
    QTest::newRow("insert") << "insert" << QStringList()
                            << QStringList{"          action \"Новое\" [code z = 0;]"}
                            << counted + "  added: action \"Новое\" [code z = 0;] in branch \"Ветвь 1\"\n";
    QTest::newRow("delete") << "delete" << QStringList{"          action \"Второе\" [code x = 3;]"} << QStringList()
                            << counted + "  removed: action \"Второе\" [code x = 3;] in branch \"Ветвь 2\"\n";
    // Branch 1 after branch 2 is branch 2 before branch 1: the shorter way is said.
    QTest::newRow("move a branch")
        << "moveBranch" << QStringList{"        branch \"Ветвь 2\"", "          action \"Второе\" [code x = 3;]",
                                       "          address \"Ветвь 3\""}
        << QStringList{"        branch \"Ветвь 2\"", "          action \"Второе\" [code x = 3;]",
                       "          address \"Ветвь 3\""}
        << counted + "  moved: branch \"Ветвь 2\"\n";
    // The entry carries the function's name, so two lines of text change while the report says it
    // once.
    QTest::newRow("rename") << "rename"
                            << QStringList{"  function FUNCTION__1 \"Счёт\"", "      entry \"Счёт\""}
                            << QStringList{"  function FUNCTION__1 \"Итог\"", "      entry \"Итог\""}
                            << "item renamed: FUNCTION__1 \"Счёт\" -> \"Итог\"\n";
    // The yes side is written first whichever column holds it: castling changes the fork's line.
    QTest::newRow("castle") << "castle" << QStringList{"          fork \"Условие\" [code x > 0]"}
                            << QStringList{"          fork \"Условие\" [code x > 0, yes on the right]"}
                            << counted + "  changed: fork \"Условие\" [code x > 0] -> fork \"Условие\" [code x > 0, yes "
                                         "on the right] in branch \"Ветвь 1\"\n";
    // Grounding puts addresses under the fork, four spaces deeper. For the text, "Ветвь 2" at a
    // new depth is one line removed and another added; the report follows the element itself and
    // calls it moved, and only "Ветвь 3" counts as added.
    QTest::newRow("ground") << "ground"
                            << QStringList{"          fork \"Условие\" [code x > 0]", "          address \"Ветвь 2\""}
                            << QStringList{"          fork \"Условие\" [code x > 0, grounded]",
                                           "              address \"Ветвь 2\"", "              address \"Ветвь 3\""}
                            << counted + "  changed: fork \"Условие\" [code x > 0] -> fork \"Условие\" [code x > 0, "
                                         "grounded] in branch \"Ветвь 1\"\n"
                                         "  moved: address \"Ветвь 2\" in branch \"Ветвь 1\"\n"
                                         "  added: address \"Ветвь 3\" in branch \"Ветвь 1\"\n";
    QTest::newRow("change the type") << "type" << QStringList{"    returns ЛОГ(2)"} << QStringList{"    returns ВЕЩ(32)"}
                                     << counted + "  returns: ЛОГ(2) -> ВЕЩ(32)\n";
    // Eight new lines of text make one line of report: the contents of an added item are not
    // listed. The same holds for the nine lines of the removed item in the next row.
    QTest::newRow("add an item")
        << "addItem" << QStringList()
        << QStringList{"  function FUNCTION__3 \"Новая функция\"", "    returns ЛОГ(2)", "    diagram",
                       "      entry \"Новая функция\"", "        branch \"Ветвь 1\"", "          address \"Ветвь 2\"",
                       "        branch \"Ветвь 2\"", "          exit \"Выход\""}
        << "item added: function FUNCTION__3 \"Новая функция\" in device \"Linux\"\n";
    QTest::newRow("remove an item")
        << "removeItem"
        << QStringList{"  function FUNCTION__2 \"Другая\"", "    returns ЛОГ(2)", "    diagram", "      entry \"Другая\"",
                       "        branch \"Ветвь 1\"", "          action \"Шаг\" [code y = 1;]", "          address \"Ветвь 2\"",
                       "        branch \"Ветвь 2\"", "          exit \"Выход\""}
        << QStringList() << "item removed: function FUNCTION__2 \"Другая\"\n";
    QTest::newRow("rename a device") << "renameDevice" << QStringList{"device \"Linux\""} << QStringList{"device \"Linux-2\""}
                                     << "device renamed: \"Linux\" -> \"Linux-2\"\n";
    QTest::newRow("another item") << "editOther" << QStringList{"          action \"Шаг\" [code y = 1;]"}
                                  << QStringList{"          action \"Шаг 2\" [code y = 2;]"}
                                  << "item changed: function FUNCTION__2 \"Другая\"\n"
                                     "  changed: action \"Шаг\" [code y = 1;] -> action \"Шаг 2\" [code y = 2;] in "
                                     "branch \"Ветвь 1\"\n";
}

// Runs one edit and checks it twice, first as a line diff of the two texts and then as a
// ProjectDiff of the two snapshots.
void tst_projectcompare::edits()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, textRemoved);
    QFETCH(QStringList, textAdded);
    QFETCH(QString, report);

    const QByteArray after = compareFixture::edited(m_base, edit);
    // Empty bytes mean that the edit's name is unknown or the base did not load; stopping here
    // keeps that from showing up as a puzzling difference below.
    QVERIFY(!after.isEmpty());
    // The text ends with a line break, so split() leaves an empty last entry on both sides; the
    // two match and appear in neither list.
    const QVector<QString> before = textOf(m_base).split(QLatin1Char('\n')).toVector();
    const QVector<QString> now = textOf(after).split(QLatin1Char('\n')).toVector();
    QStringList removed;
    QStringList added;
    // A removed step is looked up by oldIndex in the old lines and an added one by newIndex in the
    // new lines. Lines that stayed the same are passed over.
    for (const sequenceDiff::Step& step : sequenceDiff::diff(before, now)) {
        if (step.kind == sequenceDiff::Step::Removed)
            removed << before.at(step.oldIndex);
        else if (step.kind == sequenceDiff::Step::Added)
            added << now.at(step.newIndex);
    }
    QCOMPARE(removed, textRemoved);
    QCOMPARE(added, textAdded);

    ProjectSnapshot a;
    ProjectSnapshot b;
    QString reason;
    QVERIFY(ProjectSnapshot::fromData(m_base, &a, &reason));
    QVERIFY(ProjectSnapshot::fromData(after, &b, &reason));
    // The base comes first and the edited version second; the other way round, what was added
    // would be reported as removed.
    const ProjectDiff diff(a, b);
    QCOMPARE(diff.report(), report);
    QVERIFY(!diff.isEmpty());
}

// Each character stands for one line. For "abcd" and "axyd" the steps are =--++=: a is kept, b and
// c go, x and y come, d is kept, with the removals of a changed run ahead of its additions.
void tst_projectcompare::sequences_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("steps"); // = same, - removed, + added

    QTest::newRow("same") << "abc" << "abc" << 100 << "===";
    QTest::newRow("insert in the middle") << "abcd" << "abxcd" << 100 << "==+==";
    QTest::newRow("delete at the start") << "abcd" << "bcd" << 100 << "-===";
    QTest::newRow("replace") << "abcd" << "axyd" << 100 << "=--++=";
    QTest::newRow("all new") << "ab" << "xy" << 100 << "--++";
    QTest::newRow("empty before") << "" << "xy" << 100 << "++";
    // The longest common run, cde, is kept, so a and b are removed at the start and added again at
    // the end: a move has no step of its own at this level.
    QTest::newRow("a block moved down") << "abcde" << "cdeab" << 100 << "--===++";
    // Past the bound the middle is given whole, the common start and end still as same.
    QTest::newRow("past the bound") << "aXbYcZd" << "a1b2c3d" << 2 << "=-----+++++=";
}

void tst_projectcompare::sequences()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, bound);
    QFETCH(QString, steps);
    auto lines = [](const QString& s) {
        QVector<QString> out;
        for (const QChar c : s)
            out << QString(c);
        return out;
    };
    const QVector<QString> a = lines(before);
    const QVector<QString> b = lines(after);
    QString got;
    // The positions expected next on each side. A removed step advances only oldAt, an added one
    // only newAt, a same step both: "abcd" to "abxcd" ends with oldAt 4 and newAt 5.
    int oldAt = 0;
    int newAt = 0;
    for (const sequenceDiff::Step& step : sequenceDiff::diff(a, b, bound)) {
        // Every line of both sides once, in order.
        if (step.kind != sequenceDiff::Step::Added)
            QCOMPARE(step.oldIndex, oldAt++);
        if (step.kind != sequenceDiff::Step::Removed)
            QCOMPARE(step.newIndex, newAt++);
        if (step.kind == sequenceDiff::Step::Same)
            QCOMPARE(a.at(step.oldIndex), b.at(step.newIndex));
        got += step.kind == sequenceDiff::Step::Same ? QLatin1Char('=')
                                                     : step.kind == sequenceDiff::Step::Removed ? QLatin1Char('-')
                                                                                                : QLatin1Char('+');
    }
    // The checks in the loop would pass for a diff that stops early; these two make sure that the
    // steps reached the end of both sides.
    QCOMPARE(oldAt, a.size());
    QCOMPARE(newAt, b.size());
    QCOMPARE(got, steps);
}

// The rows fail at different depths: the XML itself, the root element, the type, then the
// platforms. "Project" is refused as a type while "project" gets as far as the check for
// platforms, so the type is matched by case.
void tst_projectcompare::notAProject_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not XML") << QByteArray("<project") << "Файл не является правильным документом XML";
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><other/>") << "нет корневого элемента";
    QTest::newRow("unknown type") << QByteArray("<project type=\"Project\"/>") << "Неизвестный тип проекта";
    QTest::newRow("no platforms") << QByteArray("<project type=\"project\"/>") << "нет элемента \"platforms\"";
    QTest::newRow("entities") << QByteArray("<!DOCTYPE p [<!ENTITY a \"b\">]><project type=\"library\"/>") << "";
}

void tst_projectcompare::notAProject()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    ProjectSnapshot snapshot;
    QString why;
    // The outputs are set up for each row, so a reason cannot carry over from the row before.
    QVERIFY(!ProjectSnapshot::fromData(data, &snapshot, &why));
    // The expected reason only has to occur somewhere in the message, so the reader may put
    // details around it; the second condition insists on some message for every refusal.
    QVERIFY2(why.contains(reason) && !why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(tst_projectcompare)
#include "tst_projectcompare.moc"
