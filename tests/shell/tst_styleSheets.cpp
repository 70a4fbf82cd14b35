/*
 * Checks that the sheets the application lists can be opened and hold something, and that the
 * reader joining several sheets into one string does so properly. For the second, each data row
 * describes files to write to a temporary folder, the parts the result must hold in order and the
 * parts it must not hold.
 */
#include "shell/styleSheets.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_styleSheets : public QObject
{
    Q_OBJECT

private slots:
    void everySheetIsThere();
    void concatenation_data();
    void concatenation();
};

void tst_styleSheets::everySheetIsThere()
{
    const QStringList paths = applicationStyleSheetPaths();
    // Adding or dropping a sheet fails here, so the number changes together with the list.
    QCOMPARE(paths.size(), 7);
    for (const QString& path : paths) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY2(file.size() > 0, qPrintable(path));
    }
}

void tst_styleSheets::concatenation_data()
{
    QTest::addColumn<QByteArrayList>("contents");   // empty entry: a path that does not exist
    QTest::addColumn<QStringList>("expectedParts"); // in order
    QTest::addColumn<QStringList>("absentParts");

    QTest::newRow("in order") << QByteArrayList{"A { x: 1; }", "B { y: 2; }"}
                              << QStringList{"A { x: 1; }", "B { y: 2; }"} << QStringList{};
    QTest::newRow("missing sheet skipped") << QByteArrayList{"A {}", QByteArray(), "C {}"}
                                           << QStringList{"A {}", "C {}"} << QStringList{};
    // The explicit length keeps the bytes behind the NUL: 4 for "A {}", 1 for the NUL, 4 for
    // "junk". Without it the array would end at the NUL and nothing would be left to cut.
    QTest::newRow("cut at NUL") << QByteArrayList{QByteArray("A {}\0junk", 9), "B {}"}
                                << QStringList{"A {}", "B {}"} << QStringList{"junk"};
    // One expected part spans both sheets, so the line break put between them is itself checked.
    QTest::newRow("last rule without line end")
        << QByteArrayList{"A { x: 1; }", "B {}"} << QStringList{"A { x: 1; }\nB {}"} << QStringList{"}B"};
    QTest::newRow("UTF-8") << QByteArrayList{"/* Проект */ A {}"} << QStringList{"/* Проект */ A {}"}
                           << QStringList{};
}

void tst_styleSheets::concatenation()
{
    QFETCH(QByteArrayList, contents);
    QFETCH(QStringList, expectedParts);
    QFETCH(QStringList, absentParts);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    for (int i = 0; i < contents.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("sheet%1.css").arg(i));
        paths << path;
        // The message has to be announced before the read; one that then never comes fails the
        // test.
        if (contents[i].isNull()) {
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("File not opened: ") + path));
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents[i]);
    }

    const QString sheet = readStyleSheets(paths);
    int from = 0;
    for (const QString& part : expectedParts) {
        const int at = sheet.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(part));
        // Searching on from the end of the part just found is what makes the order count.
        from = at + part.size();
    }
    for (const QString& part : absentParts)
        QVERIFY2(!sheet.contains(part), qPrintable(part));
}

QTEST_MAIN(tst_styleSheets)
#include "tst_styleSheets.moc"
