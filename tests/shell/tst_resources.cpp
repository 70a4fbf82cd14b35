// Every picture the engine names must be in its resources and readable at the size it is used.
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// Checks a fixed list of resource paths, one data row for each picture. Every path must load as an
// image, and the row's size decides what else is asked: a valid size must match exactly, while an
// .ico path without one must hold at least three pictures, 16 by 16 and 32 by 32 among them. Other
// rows only have to load.
class tst_resources : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
};

void tst_resources::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size"); // invalid: any size, several sizes in an icon file

    // The picture's name is also the row's name, so a failure tells which one it was.
    for (const char* name : {"new", "open", "save", "save-as", "codegen", "help"})
        QTest::newRow(name) << QStringLiteral(":/icon/%1.ico").arg(QLatin1String(name)) << QSize();
    for (const char* name : {"item-project", "item-library", "item-devices", "item-platform", "item-libs",
                             "item-global_vars", "item-classes", "item-function", "item-programs",
                             "item-scheduler", "plus"})
        QTest::newRow(name) << QStringLiteral(":/project/%1.ico").arg(QLatin1String(name)) << QSize();
    for (const char* name : {"action", "branch", "case", "delete", "fork", "ground", "insertion", "loop",
                             "rotate", "unground"})
        QTest::newRow(name) << QStringLiteral(":/vpl/16x16_%1.png").arg(QLatin1String(name)) << QSize(16, 16);
    QTest::newRow("grip") << QStringLiteral(":/icon/grip.png") << QSize(32, 32);
    QTest::newRow("combo down") << QStringLiteral(":/icon/cb_down.png") << QSize();
    QTest::newRow("combo up") << QStringLiteral(":/icon/cb_up.png") << QSize();
    QTest::newRow("about picture") << QStringLiteral(":/image/morlen.png") << QSize();
    // The style sheet writes the combo arrows without the slash after the colon.
    QTest::newRow("combo down, sheet path") << QStringLiteral(":icon/cb_down.png") << QSize();
}

void tst_resources::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    // A default QSize is -1 by -1 and so invalid, which sends rows without a size past this
    // comparison.
    if (size.isValid()) {
        QCOMPARE(image.size(), size);
    } else if (path.endsWith(QLatin1String(".ico"))) {
        // QImage holds a single picture, so the reader is needed to count them and QIcon to list
        // their sizes.
        QImageReader reader(path);
        QVERIFY(reader.imageCount() >= 3);
        QVERIFY(QIcon(path).availableSizes().contains(QSize(32, 32)));
        QVERIFY(QIcon(path).availableSizes().contains(QSize(16, 16)));
    }
}

QTEST_MAIN(tst_resources)
#include "tst_resources.moc"
