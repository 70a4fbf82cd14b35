// tarvik_gen's comparing modes as git runs them: --text as the textconv of `git diff`, --merge
// as a merge driver, --diff with diff's exit codes; in a real temporary repository.
#include "compare/compareFixture.h"
#include "documents/cProject.h"
#include "support/toolProcess.h"

#include <QtTest>

namespace {

// No directory is passed here, unlike in Repository::git(), so callers hand over full paths built
// from a temporary directory.
ToolRun runGen(const QStringList& arguments)
{
    return runWithoutDisplay(QStringLiteral(TARVIK_GEN_PATH), arguments, QByteArray(), QString(), 60000);
}

// Replaces any earlier content. A failed or short write gives a count other than bytes.size() and
// so returns false; writing an empty array succeeds.
bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both come back as an empty array.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A git repository of its own with the project file under the textconv and the merge driver.
class Repository
{
public:
    Repository()
    {
        // Git hands these commands to a shell, so the quotes keep a path with spaces in it one
        // word.
        const QString gen = QStringLiteral("\"%1\"").arg(QStringLiteral(TARVIK_GEN_PATH));
        // The chain stops at the first failure, and init has to come first because each config
        // call writes into the new repository. The fixed branch name is the one gitMergeDriver()
        // checks out later, and a local user name and email let commits work on a machine without
        // a git identity. Git fills in %O, %A and %B with the ancestor, our and their versions and
        // takes the result from %A, hence -o %A.
        m_ok = git({"init", "-q", "-b", "main"}).exitCode == 0 && git({"config", "user.name", "Test"}).exitCode == 0
               && git({"config", "user.email", "test@example.invalid"}).exitCode == 0
               && git({"config", "diff.tarvik.textconv", gen + " --text"}).exitCode == 0
               && git({"config", "merge.tarvik.name", "Tarvik project"}).exitCode == 0
               && git({"config", "merge.tarvik.driver", gen + " --merge %O %A %B -o %A"}).exitCode == 0
               && writeFile(path(".gitattributes"), "*.xml diff=tarvik merge=tarvik\n");
    }
    // The constructor can't return a failure, so a test checks this before it uses the repository.
    bool ok() const { return m_ok; }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    ToolRun git(const QStringList& arguments) const
    {
        return runWithoutDisplay(QStandardPaths::findExecutable(QStringLiteral("git")), arguments, QByteArray(),
                                 m_dir.path(), 60000);
    }
    // Overwrites the whole project file on the current branch. The first commit also takes in
    // .gitattributes through add -A, so branches made from it keep the driver settings. Content
    // equal to the last commit returns false, as git has nothing to commit.
    bool commit(const QByteArray& project, const QString& message)
    {
        return writeFile(path("project.xml"), project) && git({"add", "-A"}).exitCode == 0
               && git({"commit", "-q", "-m", message}).exitCode == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace

class tst_gencompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitCodes_data();
    void exitCodes();
    void gitDiffThroughTextconv();
    void gitMergeDriver();
    void mergedFileIsStable();

private:
    // Holds the input files written once by initTestCase() and the merge outputs; removed with the
    // test object.
    QTemporaryDir m_dir;
    // The project that the edited versions start from, and so the common ancestor in the merges.
    QByteArray m_base;
};

void tst_gencompare::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(TARVIK_GEN_PATH)));
    // A skip here skips all the test functions, also those that run only the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
    m_base = compareFixture::baseProject();
    QVERIFY(writeFile(m_dir.filePath("base.xml"), m_base));
    QVERIFY(writeFile(m_dir.filePath("insert.xml"), compareFixture::edited(m_base, "insert")));
    QVERIFY(writeFile(m_dir.filePath("castle.xml"), compareFixture::edited(m_base, "castle")));
    QVERIFY(writeFile(m_dir.filePath("other.xml"), compareFixture::edited(m_base, "editOther")));
    // An unclosed tag, so reading it as XML has to fail.
    QVERIFY(writeFile(m_dir.filePath("broken.xml"), "<project"));
}

void tst_gencompare::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // a line the standard output holds ("" none)
    QTest::addColumn<QString>("error");  // a text the standard error holds ("" none)

    QTest::newRow("text") << QStringList{"--text", "base.xml"} << 0 << "  function FUNCTION__2 \"Другая\"" << "";
    // The exit code depends on the mode: an unreadable project gives 1 with --text but 2 with
    // --merge, where 1 already means a conflict, just as 1 means a difference with --diff.
    QTest::newRow("text of no project") << QStringList{"--text", "broken.xml"} << 1 << "" << "cannot read project";
    QTest::newRow("diff same") << QStringList{"--diff", "base.xml", "base.xml"} << 0 << "" << "";
    QTest::newRow("diff different") << QStringList{"--diff", "base.xml", "castle.xml"} << 1
                                    << "item changed: function FUNCTION__1 \"Счёт\"" << "";
    QTest::newRow("diff missing file") << QStringList{"--diff", "base.xml", "none.xml"} << 2 << "" << "none.xml";
    QTest::newRow("diff one file") << QStringList{"--diff", "base.xml"} << 2 << "" << "--diff needs two";
    QTest::newRow("two modes") << QStringList{"--diff", "--text", "base.xml", "castle.xml"} << 2 << "" << "one at a time";
    QTest::newRow("merge without -o") << QStringList{"--merge", "base.xml", "insert.xml", "other.xml"} << 2 << ""
                                      << "-o OUT";
    // The files go in as base, ours, theirs. The broken one is second, so the message has to name
    // our version.
    QTest::newRow("merge of no project") << QStringList{"--merge", "base.xml", "broken.xml", "other.xml", "-o", "out.xml"}
                                         << 2 << "" << "cannot merge: наша версия";
    // Both edits touch FUNCTION__1, so neither side can simply be taken.
    QTest::newRow("merge conflict") << QStringList{"--merge", "base.xml", "insert.xml", "castle.xml", "-o", "out.xml"} << 1
                                    << "" << "conflict: FUNCTION__1 \"Счёт\"";
}

void tst_gencompare::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    // The rows hold bare names because the temporary directory differs from run to run. This
    // changes a fetched copy, not the row, and also moves out.xml into that directory; none.xml
    // still ends in the name its row looks for.
    for (QString& a : arguments)
        if (a.endsWith(QLatin1String(".xml")))
            a = m_dir.filePath(a);
    const ToolRun run = runGen(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QString out = QString::fromUtf8(run.out);
    const QString err = QString::fromUtf8(run.err);
    // Silence is demanded only of a --diff that exits with 0, as in "diff same"; other rows with
    // an empty output leave it unchecked. A given output must equal a whole line, indentation
    // included.
    if (output.isEmpty())
        QVERIFY2(exitCode != 0 || arguments.first() != QLatin1String("--diff") || out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.split(QLatin1Char('\n')).contains(output), qPrintable(out));
    if (!error.isEmpty())
        QVERIFY2(err.contains(error), qPrintable(err));
}

// A reviewer's `git diff` of an edit shows the element added, not a wall of Base64.
void tst_gencompare::gitDiffThroughTextconv()
{
    Repository repo;
    QVERIFY(repo.ok());
    QVERIFY(repo.commit(m_base, QStringLiteral("base")));
    QVERIFY(writeFile(repo.path("project.xml"), compareFixture::edited(m_base, "insert")));
    // The edit is written but not committed, so git compares it with the index. -U0 drops the
    // context lines.
    const ToolRun diff = repo.git({"diff", "--no-color", "-U0"});
    QCOMPARE(diff.exitCode, 0);
    QStringList changed;
    // The +++ and --- file headers begin with the same signs as changed lines and have to be left
    // out.
    for (const QString& line : QString::fromUtf8(diff.out).split(QLatin1Char('\n')))
        if ((line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-'))) && !line.startsWith(QLatin1String("+++"))
            && !line.startsWith(QLatin1String("---")))
            changed << line;
    QCOMPARE(changed, QStringList{"+          action \"Новое\" [code z = 0;]"});

    // The history reads the same way.
    QVERIFY(repo.commit(compareFixture::edited(m_base, "insert"), QStringLiteral("insert")));
    const ToolRun log = repo.git({"log", "-p", "--no-color", "-1"});
    QVERIFY(QString::fromUtf8(log.out).contains(QStringLiteral("+          action \"Новое\" [code z = 0;]")));
}

// Two branches that edited different functions merge without a conflict; the same function
// edited on both is a conflict that leaves ours in the file.
void tst_gencompare::gitMergeDriver()
{
    Repository repo;
    QVERIFY(repo.ok());
    QVERIFY(repo.commit(m_base, QStringLiteral("base")));
    QCOMPARE(repo.git({"checkout", "-q", "-b", "other"}).exitCode, 0);
    QVERIFY(repo.commit(compareFixture::edited(m_base, "editOther"), QStringLiteral("other function")));
    QCOMPARE(repo.git({"checkout", "-q", "main"}).exitCode, 0);
    // Each branch now has its own change to project.xml since the base. With a change on one side
    // only, git would take that side without calling the driver.
    QVERIFY(repo.commit(compareFixture::edited(m_base, "insert"), QStringLiteral("insert")));
    const ToolRun merge = repo.git({"merge", "-q", "--no-edit", "other"});
    QVERIFY2(merge.exitCode == 0, QByteArray(merge.out + merge.err).constData());
    const ToolRun text = runGen({"--text", repo.path("project.xml")});
    const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("          action \"Новое\" [code z = 0;]")));
    QVERIFY(lines.contains(QStringLiteral("          action \"Шаг 2\" [code y = 2;]")));

    // The merge result becomes the common ancestor of the second round, in which castle and delete
    // clash.
    const QByteArray merged = readFile(repo.path("project.xml"));
    QCOMPARE(repo.git({"checkout", "-q", "-b", "clash"}).exitCode, 0);
    QVERIFY(repo.commit(compareFixture::edited(merged, "castle"), "castle"));
    QCOMPARE(repo.git({"checkout", "-q", "main"}).exitCode, 0);
    QVERIFY(repo.commit(compareFixture::edited(merged, "delete"), "delete"));
    // Taken after the commit on main, so this is our version, which the failed merge must leave
    // byte for byte.
    const QByteArray before = readFile(repo.path("project.xml"));
    const ToolRun clash = repo.git({"merge", "-q", "--no-edit", "clash"});
    QVERIFY(clash.exitCode != 0);
    // Both streams are searched, so it doesn't matter which one git reports the conflict on.
    QVERIFY2(QString::fromUtf8(clash.out + clash.err).contains(QStringLiteral("CONFLICT")), QByteArray(clash.out + clash.err).constData());
    QCOMPARE(readFile(repo.path("project.xml")), before);
}

// What --merge writes is a file as the editor saves it: read and saved again, byte for byte the same.
void tst_gencompare::mergedFileIsStable()
{
    const QString out = m_dir.filePath("merged.xml");
    const ToolRun run = runGen({"--merge", m_dir.filePath("base.xml"), m_dir.filePath("insert.xml"),
                                m_dir.filePath("other.xml"), "-o", out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QByteArray merged = readFile(out);
    cProject project;
    QVERIFY(compareFixture::load(project, merged));
    QCOMPARE(compareFixture::saved(project), merged);
    // insert.xml was our side, so only the change from other.xml may show: FUNCTION__2 is listed,
    // FUNCTION__1 is not, and exit code 1 means that differences were found.
    const ToolRun diff = runGen({"--diff", m_dir.filePath("insert.xml"), out});
    QCOMPARE(diff.exitCode, 1);
    QVERIFY(QString::fromUtf8(diff.out).contains(QStringLiteral("item changed: function FUNCTION__2 \"Другая\"")));
    QVERIFY(!QString::fromUtf8(diff.out).contains(QStringLiteral("FUNCTION__1")));
}

QTEST_MAIN(tst_gencompare)
#include "tst_gencompare.moc"
