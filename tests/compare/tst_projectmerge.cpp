// Three versions merged item by item, as git's merge driver runs it: what is taken from which
// side, what is a conflict, and that IDs stay (or clash and are renumbered on their side).
#include "compareFixture.h"

#include "compare/projectMerge.h"
#include "compare/projectSnapshot.h"
#include "compare/projectText.h"
#include "documents/cProject.h"

#include <QtTest>

// merges() runs whole three-way merges and refused() the inputs that must be turned down. Both
// start from the base that initTestCase() reads once, and edits are applied to copies of it, so
// one row cannot disturb the next.
class tst_projectmerge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void merges_data();
    void merges();
    void refused_data();
    void refused();

private:
    QByteArray m_base;
};

void tst_projectmerge::initTestCase()
{
    m_base = compareFixture::baseProject();
    QVERIFY(!m_base.isEmpty());
}

void tst_projectmerge::merges_data()
{
    QTest::addColumn<QString>("ours");   // edits applied to the base, in order ("+" between)
    QTest::addColumn<QString>("theirs");
    // Per ID of the result, the side its data comes from ("ID=side" or "ID=theirs:THEIRS_ID");
    // IDs not named are absent.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("conflicts");
    QTest::addColumn<QStringList>("devices");

    const QStringList linux{"Linux"};
    QTest::newRow("different items") << "insert" << "editOther" << "FUNCTION__1=ours FUNCTION__2=theirs" << QStringList()
                                     << linux;
    QTest::newRow("the same change on both sides") << "castle" << "castle" << "FUNCTION__1=ours FUNCTION__2=base"
                                                   << QStringList() << linux;
    QTest::newRow("the same item on both sides") << "insert" << "castle" << "FUNCTION__1=ours FUNCTION__2=base"
                                                 << QStringList{"FUNCTION__1"} << linux;
    QTest::newRow("renamed there, edited here") << "insert" << "rename" << "FUNCTION__1=ours FUNCTION__2=base"
                                                << QStringList{"FUNCTION__1"} << linux;
    QTest::newRow("removed there") << "insert" << "removeItem" << "FUNCTION__1=ours" << QStringList() << linux;
    // Removing an item that the other side edited is a conflict, and the edited item stays in the
    // result; in the row above, the base and our version agree on the item, so the removal simply
    // wins.
    QTest::newRow("removed there, edited here") << "editOther" << "removeItem" << "FUNCTION__1=base FUNCTION__2=ours"
                                                << QStringList{"FUNCTION__2"} << linux;
    QTest::newRow("added there") << "type" << "addItem" << "FUNCTION__1=ours FUNCTION__2=base FUNCTION__3=theirs"
                                 << QStringList() << linux;
    // Both sides add a FUNCTION__3. Ours keeps the ID and theirs is expected as FUNCTION__4, so
    // the entry names the new ID and, after the colon, the one to look up in their version.
    QTest::newRow("added on both sides under one ID")
        << "addItem" << "addItemNamed" << "FUNCTION__1=base FUNCTION__2=base FUNCTION__3=ours FUNCTION__4=theirs:FUNCTION__3"
        << QStringList() << linux;
    QTest::newRow("device renamed there") << "insert" << "renameDevice+editOther"
                                          << "FUNCTION__1=ours FUNCTION__2=theirs" << QStringList()
                                          << QStringList{"Linux-2"};
}

void tst_projectmerge::merges()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, expected);
    QFETCH(QStringList, conflicts);
    QFETCH(QStringList, devices);

    // Edits are chained: "renameDevice+editOther" becomes two calls, the second working on the
    // bytes the first returned.
    auto version = [this](const QString& edits) {
        QByteArray bytes = m_base;
        for (const QString& edit : edits.split(QLatin1Char('+')))
            bytes = compareFixture::edited(bytes, edit);
        return bytes;
    };
    // The device is renamed in the bytes; the rest edits what was read.
    const QByteArray oursBytes = version(ours);
    const QByteArray theirsBytes = version(theirs);
    // An empty version ends the row here, before the merge could be judged on input that was never
    // made.
    QVERIFY(!oursBytes.isEmpty() && !theirsBytes.isEmpty());

    ProjectMerge merge;
    QVERIFY2(merge.merge(m_base, oursBytes, theirsBytes), qPrintable(merge.errorString()));
    QStringList conflictIds;
    // Only the text up to the first space, the item's ID, is compared; the wording after it may
    // change freely.
    for (const QString& line : merge.conflicts())
        conflictIds << line.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(conflictIds, conflicts);

    ProjectSnapshot result;
    ProjectSnapshot base;
    ProjectSnapshot a;
    ProjectSnapshot b;
    QString reason;
    // The merge result is read from its document, the three inputs from bytes, so all four can be
    // compared as snapshots.
    QVERIFY(ProjectSnapshot::fromDocument(merge.result(), &result, &reason));
    QVERIFY(ProjectSnapshot::fromData(m_base, &base, &reason));
    QVERIFY(ProjectSnapshot::fromData(oursBytes, &a, &reason));
    QVERIFY(ProjectSnapshot::fromData(theirsBytes, &b, &reason));
    QCOMPARE(result.devices, devices);
    QStringList ids;
    for (const ItemSnapshot& item : result.items)
        ids << item.id;
    QStringList wantedIds;
    for (const QString& pair : expected.split(QLatin1Char(' '))) {
        const QString id = pair.section(QLatin1Char('='), 0, 0);
        // "FUNCTION__4=theirs:FUNCTION__3" gives id FUNCTION__4, side "theirs" and sourceId
        // FUNCTION__3. Without a colon the item is looked up under its own ID.
        const QString side = pair.section(QLatin1Char('='), 1).section(QLatin1Char(':'), 0, 0);
        const QString sourceId = pair.contains(QLatin1Char(':')) ? pair.section(QLatin1Char(':'), 1) : id;
        // Whatever is neither "ours" nor "theirs" means the base, so a new row has to spell the
        // sides exactly.
        const ProjectSnapshot& source = side == QLatin1String("ours") ? a : side == QLatin1String("theirs") ? b : base;
        wantedIds << id;
        const int got = result.indexOf(id);
        const int from = source.indexOf(sourceId);
        // Both positions are checked before at() uses them; a missing item then fails with the
        // name of its pair.
        QVERIFY2(got >= 0 && from >= 0, qPrintable(pair));
        QVERIFY2(result.items.at(got).content == source.items.at(from).content, qPrintable(pair));
    }
    // The order of items is not part of the check, so both lists are sorted. Comparing them whole
    // catches an item that no pair names, which the loop above would not notice.
    std::sort(ids.begin(), ids.end());
    std::sort(wantedIds.begin(), wantedIds.end());
    QCOMPARE(ids, wantedIds);

    // The result reads as a project and is written back as the editor writes it.
    cProject project;
    QVERIFY(compareFixture::load(project, merge.result().toByteArray(2)));
    const QByteArray written = compareFixture::saved(project);
    ProjectSnapshot reread;
    QVERIFY(ProjectSnapshot::fromData(written, &reread, &reason));
    // The texts of the snapshots are compared, not the bytes, so the check is on what was read
    // back.
    QCOMPARE(projectText::text(reread), projectText::text(result));
}

void tst_projectmerge::refused_data()
{
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QString>("reason");
    // The reason is a fragment looked for inside the error text, not the full message.
    QTest::newRow("not a project") << QByteArray("<x/>") << "наша версия";
    QTest::newRow("a library against a project")
        << QByteArray("<project type=\"library\" name=\"Л\"><functions/><classes/></project>") << "разного типа";
}

// The base also serves as their version, which leaves ours as the only input that can cause the
// refusal.
void tst_projectmerge::refused()
{
    QFETCH(QByteArray, ours);
    QFETCH(QString, reason);
    ProjectMerge merge;
    QVERIFY(!merge.merge(m_base, ours, m_base));
    QVERIFY2(merge.errorString().contains(reason), qPrintable(merge.errorString()));
}

QTEST_MAIN(tst_projectmerge)
#include "tst_projectmerge.moc"
