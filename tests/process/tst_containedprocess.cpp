/*
 * Runs the hostile test program under cContainedProcess and checks that nothing of it is left once
 * the run, or the parent that started it, has ended. Each of those cases puts a fresh mark into
 * the environment, which forked children carry too, and counts the processes in /proc that have
 * it. The end of a run is tested on the class directly; the death of a parent needs a separate
 * host program that can be killed. Two more tests cover the limits and input as the program sees
 * them, and the removal of abandoned folders.
 */
#include "process/cContainedProcess.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

// Lets an Ending travel in a QVariant, which addColumn and QFETCH need for the "ending" column.
Q_DECLARE_METATYPE(cContainedProcess::Ending)

namespace {

const QByteArray markName = "TARVIK_TEST_MARK";

// Processes whose environment carries this mark, other than `except`: what a case left running.
int marked(const QByteArray& mark, qint64 except = 0)
{
    // Whole NAME=value entries are compared, so the mark 4321-1 does not also match 4321-10.
    const QByteArray wanted = markName + '=' + mark;
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == except)
            continue;
        // A process that ended since the listing, or whose environment this user may not read,
        // fails to open and is not counted.
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // The entries are separated by NUL bytes. A child made by fork alone shows the same block
        // as its parent, so a whole tree is counted without any exec.
        if (environ.readAll().split('\0').contains(wanted))
            ++count;
    }
    return count;
}

// Process ID plus a counter, such as 4321-1 and then 4321-2: cases of one run, and runs going on
// at the same time, do not count each other's processes.
QByteArray newMark()
{
    static int counter = 0;
    return QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(++counter);
}

// The mark goes into a copy of the environment, so the test process does not carry it and is not
// counted.
QProcessEnvironment markedEnvironment(const QByteArray& mark)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(markName), QString::fromLatin1(mark));
    return environment;
}

} // namespace

class tst_ContainedProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingOutlivesTheRun_data();
    void nothingOutlivesTheRun();
    void limitsHoldInTheProgram_data();
    void limitsHoldInTheProgram();
    void nothingOutlivesTheParent_data();
    void nothingOutlivesTheParent();
    void staleFoldersOnly();
};

void tst_ContainedProcess::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    // A broken containment must not hurt the shared machine: a process cap for this test and all
    // it starts (held by the kernel for any user but root), and every hostile process ends
    // itself after 30 s.
    struct rlimit cap;
    if (::getrlimit(RLIMIT_NPROC, &cap) == 0 && ::getuid() != 0) {
        // qMin only lowers the soft limit, and the hard one stays as it was. Children inherit the
        // limit through fork and exec.
        cap.rlim_cur = qMin<rlim_t>(cap.rlim_cur, rlim_t(marked("") + 4096));
        ::setrlimit(RLIMIT_NPROC, &cap);
    }
}

void tst_ContainedProcess::nothingOutlivesTheRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("running"); // marked processes to wait for before the end is forced
    QTest::addColumn<QString>("end"); // "stop", or what ends it by itself
    QTest::addColumn<cContainedProcess::Ending>("ending");
    QTest::addColumn<int>("killedAtLeast");

    using E = cContainedProcess::Ending;
    QTest::newRow("spin, stopped") << QStringList{"spin"} << 1 << "stop" << E::Stopped << 0;
    // Six forks in a row double the count from 1 to 64. The program itself is one of them, which
    // leaves 63 others to be killed.
    QTest::newRow("fork tree of 64, stopped") << QStringList{"tree", "6"} << 64 << "stop" << E::Stopped << 63;
    // The grandchild has a session of its own, so ending the program's process group would not
    // reach it. At least that one must be counted as killed.
    QTest::newRow("daemon left by a program that exits 0") << QStringList{"daemon"} << 0 << "exit" << E::Exited << 1;
    QTest::newRow("fork bomb past the process limit") << QStringList{"bomb", "400"} << 0 << "processes"
                                                      << E::ProcessLimit << 16;
    // Running out of CPU time has no Ending of its own here: Exited is expected, and the exit code
    // SIGXCPU tells it apart.
    QTest::newRow("spin past the CPU limit") << QStringList{"spin"} << 0 << "cpu" << E::Exited << 0;
}

void tst_ContainedProcess::nothingOutlivesTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, running);
    QFETCH(QString, end);
    QFETCH(cContainedProcess::Ending, ending);
    QFETCH(int, killedAtLeast);

    const QByteArray mark = newMark();
    cContainedProcess process;
    cContainedProcess::Limits limits;
    // 100 leaves room for the tree of 64, while 16 stops the bomb long before its 400 forks.
    limits.processes = end == QLatin1String("processes") ? 16 : 100;
    limits.cpuSeconds = end == QLatin1String("cpu") ? 1 : 0;
    process.setLimits(limits);
    process.setProcessEnvironment(markedEnvironment(mark));
    QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(HOSTILE_PATH), arguments);
    QVERIFY(process.waitForStarted(5000));
    if (end == QLatin1String("stop")) {
        // The count itself is seen to work before it is trusted to be zero.
        QTRY_COMPARE_WITH_TIMEOUT(marked(mark), running, 10000);
        process.stopTree();
    }
    // wait() sees only a signal delivered while it runs. Anything put before it that runs the
    // event loop after the end was asked for could swallow the signal and make this time out.
    QVERIFY(finished.wait(15000));
    const qint64 took = clock.elapsed();

    // Compared once, without a retry: the tree must already be gone when finished is emitted.
    QCOMPARE(marked(mark), 0);
    QCOMPARE(process.ending(), ending);
    QVERIFY2(process.processesKilled() >= killedAtLeast, qPrintable(QString::number(process.processesKilled())));
    if (end == QLatin1String("exit")) {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    } else {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // After a crash exit the exit code is the number of the signal that ended the program.
        QCOMPARE(process.exitCode(), end == QLatin1String("cpu") ? SIGXCPU : SIGKILL);
    }
    // Well below the 30 s after which the program ends itself, so it is the limit of 1 s that
    // worked.
    if (end == QLatin1String("cpu"))
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
}

void tst_ContainedProcess::limitsHoldInTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("addressSpace");
    QTest::addColumn<bool>("keepInput");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");

    // The request for 256 MB does not fit, malloc returns null and the program itself exits with
    // 3; the limit does not kill it.
    QTest::newRow("256 MB under a 64 MB address space") << QStringList{"eat", "256"} << (qint64(64) << 20) << false
                                                        << QByteArray() << 3 << QByteArray();
    QTest::newRow("16 MB under 256 MB") << QStringList{"eat", "16"} << (qint64(256) << 20) << false << QByteArray() << 0
                                        << QByteArray();
    // Never written to nor closed by the parent: still its end at once.
    QTest::newRow("input closed unless asked") << QStringList{"read"} << qint64(0) << false << QByteArray() << 0
                                               << QByteArray("0\n");
    QTest::newRow("input kept when asked") << QStringList{"read"} << qint64(0) << true << QByteArray("abc") << 0
                                           << QByteArray("3\n");
}

void tst_ContainedProcess::limitsHoldInTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, addressSpace);
    QFETCH(bool, keepInput);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);

    cContainedProcess process;
    cContainedProcess::Limits limits;
    limits.addressSpaceBytes = addressSpace;
    limits.keepInput = keepInput;
    process.setLimits(limits);
    process.start(QStringLiteral(HOSTILE_PATH), arguments);
    QVERIFY(process.waitForStarted(5000));
    if (keepInput) {
        process.write(input);
        // The program reads to the end of its input, so without this it would wait until its own
        // alarm, past the 10 s allowed below.
        process.closeWriteChannel();
    }
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(process.ending(), cContainedProcess::Ending::Exited);
    // A null QByteArray in a row means that its output is not compared.
    if (!output.isNull())
        QCOMPARE(process.readAllStandardOutput(), output);
}

void tst_ContainedProcess::nothingOutlivesTheParent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("signal");

    QTest::newRow("fork tree, parent killed") << QStringList{"tree", "5"} << 32 << int(SIGKILL);
    QTest::newRow("fork tree, parent terminated") << QStringList{"tree", "5"} << 32 << int(SIGTERM);
    QTest::newRow("spin, parent killed") << QStringList{"spin"} << 1 << int(SIGKILL);
}

void tst_ContainedProcess::nothingOutlivesTheParent()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, running);
    QFETCH(int, signal);

    QTemporaryDir folder;
    // The folder is handed over to the host, and its disappearance is part of what is checked, so
    // this object must not remove it.
    folder.setAutoRemove(false);
    QVERIFY(folder.isValid());
    QFile binary(folder.filePath(QStringLiteral("unit")));
    // With a file inside, removing the folder takes more than a plain rmdir.
    QVERIFY(binary.open(QIODevice::WriteOnly) && binary.write("built program") > 0);
    binary.close();

    const QByteArray mark = newMark();
    QProcess host;
    host.setProcessEnvironment(markedEnvironment(mark));
    host.start(QStringLiteral(HOST_PATH), QStringList{folder.path(), QStringLiteral(HOSTILE_PATH)} + arguments);
    QVERIFY(host.waitForStarted(5000));
    const qint64 hostPid = host.processId();
    // The host passes its own marked environment on, so the supervisor counts as well: 32 + 1 for
    // the tree. The host is left out by its ID.
    QTRY_COMPARE_WITH_TIMEOUT(marked(mark, hostPid), running + 1, 10000); // the supervisor too
    ::kill(pid_t(hostPid), signal);
    QVERIFY(host.waitForFinished(5000));

    // Here a retry is right: the parent is gone, and the clean-up goes on for a moment after its
    // death.
    QTRY_COMPARE_WITH_TIMEOUT(marked(mark), 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder.path()), 5000);
}

void tst_ContainedProcess::staleFoldersOnly()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QDir base(parent.path());
    for (const char* name : {"run-dead", "run-alive", "run-new", "other"})
        QVERIFY(base.mkdir(QString::fromLatin1(name)));

    // A lock of a process that no longer runs, as QLockFile writes it.
    QProcess gone;
    // A short run yields an ID that was real; waiting for its end makes sure that the process is
    // gone before the ID goes into the lock.
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForStarted(5000));
    const qint64 gonePid = gone.processId();
    QVERIFY(gone.waitForFinished(5000));
    QFile dead(base.filePath(QStringLiteral("run-dead/") + cContainedProcess::ownerLockName()));
    QVERIFY(dead.open(QIODevice::WriteOnly));
    dead.write(QByteArray::number(gonePid) + "\ntarvik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    dead.close();
    // Held by this process, for longer than QLockFile's own idea of stale.
    const QString alivePath = base.filePath(QStringLiteral("run-alive/") + cContainedProcess::ownerLockName());
    QLockFile alive(alivePath);
    QVERIFY(alive.tryLock(0));
    QFile aliveFile(alivePath);
    QVERIFY(aliveFile.open(QIODevice::ReadWrite));
    // Ten minutes back, beyond QLockFile's default of 30 s. The folder must be kept because its
    // owner runs, whatever the age of the lock.
    QVERIFY(aliveFile.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    aliveFile.close();

    // One folder goes: run-dead. run-new fits the pattern but has no lock, and "other" does not
    // fit it, so both stay.
    QCOMPARE(cContainedProcess::removeStaleFolders(parent.path(), QStringLiteral("run-*")), 1);
    QVERIFY(!base.exists(QStringLiteral("run-dead")));
    QVERIFY(base.exists(QStringLiteral("run-alive")));
    QVERIFY(base.exists(QStringLiteral("run-new")));
    QVERIFY(base.exists(QStringLiteral("other")));
}

QTEST_GUILESS_MAIN(tst_ContainedProcess)
#include "tst_containedprocess.moc"
