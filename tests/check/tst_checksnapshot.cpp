// Checking from snapshots: the units and static problems built from the documents' bytes in
// another thread are those of the live models when the snapshot was taken, whatever the user
// does meanwhile; a check whose units are still being made can be cancelled, restarted and
// destroyed.
#include "support/checkFixture.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "check/cProjectCheck.h"
#include "check/checkSnapshot.h"
#include "check/deviceChecks.h"
#include "documents/deviceCode.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "support/generatorFixture.h"
#include "projectfile/projectFileReader.h"
#include "project/projectTree.h"

#include <QSignalSpy>
#include <QStandardItem>
#include <QtTest>

using namespace checkFixture;

namespace {

const QString linux = QStringLiteral("Linux (симуляция)");
const QString avr = QStringLiteral("МК 8 бит (AVR-класс)");

// Two devices with faults of every static kind, a panel, a program and the same name twice.
void buildFaulty(cProject& project)
{
    // The order of the two names fixes the device numbers that the addFunction calls below pass: 0
    // for the first, 1 for the second.
    setUp(project, {linux, avr});
    cAlgDocument* f = addFunction(project, 0, QStringLiteral("Проба"));
    vpl::cAlgModel& d = *f->algorithmModel();
    QStandardItem* first = branchAt(d, 0);
    appendAction(d, first, 0, QStringLiteral("Шаг"), QStringLiteral("int k = 3; (void)k;"));
    // A condition of one space is blank without being empty; the SWITCH on the other device gets a
    // truly empty one, so both forms are covered.
    setExpression(appendElement(d, first, 0, vpl::FORK), QStringLiteral("Если"), QStringLiteral(" "));
    QStandardItem* loop = appendElement(d, first, 0, vpl::LOOP);
    setExpression(loop, QString(), QStringLiteral("SIM_STEP_US < 3"));
    appendAction(d, loop, 0, QString(), QStringLiteral("SIM_STEP_US = SIM_STEP_US + 1;"));
    // The branch end holds the name of the branch to go to, and no branch built here has this
    // name.
    branchEnd(branchAt(d, 1))->setText(QStringLiteral("Нет такой"));
    // The parameters must exist before parametersModel() is used. They also tell this function
    // from its namesake below when editsAfterTheSnapshot() looks it up.
    f->createParameters();
    vpl::cAlgModel& panel = *f->parametersModel();
    QStandardItem* group = appendGroup(panel, 4);
    appendVariable(panel, group, QStringLiteral("Счёт"), QStringLiteral("НАТ(8)"));
    appendVariable(panel, group, QStringLiteral("Счёт"), QStringLiteral("НАТ(8)"));
    addFunction(project, 0, QStringLiteral("Проба"));
    cAlgDocument* program = addFunction(project, 0, QStringLiteral("Работа"), PROGRAM);
    QStandardItem* endless = branchAt(*program->algorithmModel(), 0);
    // The end takes its own branch's name, so the program's single branch leads back to itself.
    branchEnd(endless)->setText(endless->text());
    cAlgDocument* other = addFunction(project, 1, QStringLiteral("Мигать"));
    QStandardItem* choice = appendElement(*other->algorithmModel(), branchAt(*other->algorithmModel(), 0), 0, vpl::SWITCH);
    setExpression(choice, QString(), QString());
}

QString placeText(const UnitPlace& place)
{
    QStringList steps;
    for (const auto& step : place.elementPath)
        steps << QStringLiteral("%1,%2").arg(step.first).arg(step.second);
    // The four strings go in with one arg() call, so a "%1" inside an item's name or text is kept
    // as it is. Steps (0,1) and (2,0) read "[0,1/2,0]"; an empty path gives "[]".
    return QStringLiteral("%1 \"%2\" [%3] \"%4\"").arg(place.itemId, place.itemName, steps.join(QLatin1Char('/')),
                                                      place.elementText);
}

// Everything a unit tells the compiler and the dock, line by line and column by column.
QStringList unitText(const CheckUnit& unit)
{
    QStringList text{unit.device, unit.toolchain.compiler, unit.toolchain.flags.join(QLatin1Char(' ')),
                     unit.programs.join(QLatin1Char(';')), unit.deviceText, unit.text};
    const QStringList lines = unit.text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        QString last;
        // Lines and columns count from 1, and the column one past the end is asked too, so an
        // empty line still gives one place.
        for (int c = 1; c <= lines.at(l).size() + 1; ++c) {
            const QString place = placeText(unit.placeAt(l + 1, c));
            // Only changes of place are recorded. If a 5-character line changes place at column 4,
            // columns 1 to 6 give two entries, at 1 and at 4. The text for a place is at least its
            // quotes and brackets, so it differs from the empty start value and column 1 is
            // recorded.
            if (place != last)
                text << QStringLiteral("%1:%2 %3").arg(l + 1).arg(c).arg(place);
            last = place;
        }
    }
    return text;
}

// Each problem is described separately and kept in its position, so a comparison also catches a
// changed order. The item name is added so that problems with like texts in different items stay
// apart.
QStringList problemText(const QList<CheckProblem>& problems)
{
    QStringList text;
    for (const CheckProblem& problem : problems)
        text << describe({problem}) + QStringLiteral(" (%1)").arg(problem.itemName);
    return text;
}

// What the live models give, as the command line's check builds it.
PreparedCheck live(const cProject& project)
{
    PreparedCheck made;
    // One call fills both halves: the units are returned, the static problems arrive through the
    // pointer. The models are read as they stand now, so call it before any edit that the result
    // must not show.
    made.units = deviceCheckUnits(project, &made.problems);
    return made;
}

void compareChecks(const PreparedCheck& actual, const PreparedCheck& expected)
{
    // Comparing sizes first keeps at(u) in range. A failed QCOMPARE returns from this helper only;
    // the test is marked as failed, but its caller goes on.
    QCOMPARE(actual.units.size(), expected.units.size());
    for (int u = 0; u < expected.units.size(); ++u)
        QCOMPARE(unitText(actual.units.at(u)), unitText(expected.units.at(u)));
    QCOMPARE(problemText(actual.problems), problemText(expected.problems));
}

} // namespace

class tst_CheckSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The example projects are opened by relative paths too, so the working directory matters
        // to more than this file. When this check fails, Qt Test runs none of the test functions.
        QVERIFY2(QFile::exists(QStringLiteral("etc/platforms.xml")), "tests run in the source tree");
    }

    void sameAsLiveModels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("faults on two devices") << QString();
        QTest::newRow("classes and methods") << "examples/sensor_filter.xml";
        QTest::newRow("AVR example") << "examples/traffic_light.xml";
    }

    void sameAsLiveModels()
    {
        QFETCH(QString, file);
        cProject project;
        if (file.isEmpty()) {
            buildFaulty(project);
        } else {
            ProjectFileReader reader(project);
            QVERIFY(reader.read(file));
        }
        const QList<DeviceSnapshot> snapshots = deviceCheckSnapshots(project);
        const PreparedCheck expected = live(project);
        // Two empty results would compare equal, so the expected side must hold something. The
        // minimum of six problems applies only to the project built in code, since the examples
        // need not have faults.
        QVERIFY(!expected.units.isEmpty());
        if (file.isEmpty())
            QVERIFY2(expected.problems.size() >= 6, qPrintable(describe(expected.problems)));
        compareChecks(prepareCheck(snapshots), expected);

        // One device alone, as "--device" asks.
        const QString second = deviceItems(project.model()).last()->text();
        PreparedCheck one;
        one.units = deviceCheckUnits(project, &one.problems, second);
        compareChecks(prepareCheck(deviceCheckSnapshots(project, second)), one);
    }

    // The snapshot is what the documents held: edits made after it do not reach its units.
    void editsAfterTheSnapshot()
    {
        cProject project;
        buildFaulty(project);
        const QList<DeviceSnapshot> snapshots = deviceCheckSnapshots(project);
        const PreparedCheck before = live(project);

        cAlgDocument* f = nullptr;
        // Two functions bear this name; only the one with parameters has the steps and the wrong
        // branch end that are edited below.
        for (cItemDocument* document : project.documents())
            if (document->name() == QStringLiteral("Проба") && qobject_cast<cAlgDocument*>(document)
                && qobject_cast<cAlgDocument*>(document)->parametersCreated())
                f = qobject_cast<cAlgDocument*>(document);
        QVERIFY(f);
        vpl::cAlgModel& d = *f->algorithmModel();
        QStandardItem* first = branchAt(d, 0);
        appendAction(d, first, 0, QStringLiteral("Позже"), QStringLiteral("int later = ;"));
        d.removeElement(d.itemsOfKind(vpl::ACTION, first).first());
        branchEnd(branchAt(d, 1))->setText(branchAt(d, 0)->text());
        f->setName(QStringLiteral("Другое"));
        for (cItemDocument* document : project.documents())
            document->commitPendingEdit();
        // Proves that the edits do reach units made from the live models. Without it the last
        // comparison would also pass if the edits had changed nothing.
        QVERIFY(unitText(live(project).units.first()) != unitText(before.units.first()));

        // The units are made from the snapshots only now, after all the edits, so anything still
        // read from the live models would show up as a difference.
        compareChecks(prepareCheck(snapshots), before);
    }

    // A check started from snapshots finds what the live models held at the start, while the
    // models are edited during its preparation and its compiler run.
    void checkWhileEditing()
    {
        cProject project;
        setUp(project, {linux});
        QList<cAlgDocument*> documents;
        // The faults are countable: n % 5 == 0 holds for 0, 5, 10, 15 and 20, n % 7 == 0 for 0, 7,
        // 14 and 21. That is five empty conditions and four bad actions, the nine problems
        // required below.
        for (int n = 0; n < 24; ++n) {
            cAlgDocument* f = addFunction(project, 0, QStringLiteral("Функция %1").arg(n));
            vpl::cAlgModel& d = *f->algorithmModel();
            for (int e = 0; e < 60; ++e)
                appendAction(d, branchAt(d, 0), 0, QString(), QStringLiteral("SIM_STEP_US = %1;").arg(e));
            if (n % 5 == 0)
                setExpression(appendElement(d, branchAt(d, 0), 0, vpl::FORK), QString(), QString());
            if (n % 7 == 0)
                appendAction(d, branchAt(d, 0), 0, QStringLiteral("Плохо"), QStringLiteral("int bad = ;"));
            documents << f;
        }
        // The expected list must be complete before the first edit, because checkAll() works on
        // the same project that the loop changes.
        const QList<CheckProblem> expected = checkAll(project);
        QVERIFY2(expected.size() >= 9, qPrintable(describe(expected)));

        cProjectCheck check;
        QSignalSpy finished(&check, &cProjectCheck::finished);
        check.start(deviceCheckSnapshots(project));
        QVERIFY(check.isRunning());
        // Edits of every kind on the live models, turning the event loop between them.
        int round = 0;
        // Ends as soon as the check reports its end, or after 2000 rounds if the check takes
        // longer.
        for (; finished.isEmpty() && round < 2000; ++round) {
            cAlgDocument* f = documents.at(round % documents.size());
            vpl::cAlgModel& d = *f->algorithmModel();
            QStandardItem* first = branchAt(d, 0);
            const QList<vpl::cAlgItem*> actions = d.itemsOfKind(vpl::ACTION, first);
            // Rounds 0 to 5 add a fork, add a loop, remove, add a loop, add a fork, remove. As 24
            // is divisible by 3, removals fall on the same eight functions; at some 83 visits
            // each, their 60 actions can run out, and then an element is added instead.
            if (round % 3 == 2 && !actions.isEmpty())
                d.removeElement(actions.first());
            else
                setExpression(appendElement(d, first, 0, round % 2 ? vpl::LOOP : vpl::FORK), QString(), QString());
            if (round % 11 == 0)
                f->setName(QStringLiteral("Новое имя %1").arg(round));
            // Gives the check its turn between edits; without it, events meant for the check would
            // wait until the loop was over.
            QCoreApplication::processEvents();
        }
        QVERIFY2(round > 1, "the check ended before anything was edited");
        // Waits here when the round limit ended the loop first, and requires exactly one finished
        // signal.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(problemText(check.problems()), problemText(expected));
        QVERIFY(!check.isRunning());
    }

    // Cancelled, restarted and destroyed while its units are still being made.
    void cancelWhilePreparing()
    {
        cProject project;
        buildFaulty(project);
        const QList<DeviceSnapshot> snapshots = deviceCheckSnapshots(project);
        const QList<CheckProblem> expected = checkAll(project);

        cProjectCheck check;
        QSignalSpy finished(&check, &cProjectCheck::finished);
        QSignalSpy started(&check, &cProjectCheck::commandStarted);
        check.start(snapshots);
        check.cancel();
        // The event loop has not turned since start(), so cancel() itself must emit finished, with
        // true for a cancelled check.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!check.isRunning());
        // The preparation ends by itself and starts nothing.
        QTest::qWait(300);
        // The wait gives the abandoned preparation time to end; a late result would show as a
        // second finished signal or a started command.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(started.size(), 0);

        // A second start cancels the first; only the second's units are run.
        check.start(snapshots);
        check.start(snapshots);
        // The count rises from 1 to 2 inside the second start(), which reports the first as
        // cancelled before any event is handled.
        QCOMPARE(finished.size(), 2);
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.size(), 3);
        QCOMPARE(finished.last().first().toBool(), false);
        // One command per device snapshot is expected. With two devices that is 2; had the
        // cancelled start's units run as well, there would be more.
        QCOMPARE(started.size(), snapshots.size());
        QCOMPARE(problemText(check.problems()), problemText(expected));

        // Each check is destroyed at the end of its pass, right after start() and with no event
        // handled between. Nothing is compared: the test passes if destruction neither crashes nor
        // hangs.
        for (int i = 0; i < 3; ++i) {
            auto gone = std::make_unique<cProjectCheck>();
            gone->start(snapshots);
        }
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class.
QTEST_MAIN(tst_CheckSnapshot)
#include "tst_checksnapshot.moc"
