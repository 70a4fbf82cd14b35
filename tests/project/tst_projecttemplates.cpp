/*
 * Checks the trees that cProjectModel builds for a new project or library against expected text
 * dumps, along with the ids, flags and type numbers that come with them. The platform catalogue is
 * loaded once before the other tests, and createProject finds platforms there by name although no
 * test passes the catalogue on. Expected project trees are put together from one block of lines
 * per device, with that platform's variables slotted in. Each test makes its own model, but ids
 * are drawn through a static method, so the ids test disturbs the numbering before it builds.
 */
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "projectTreeDump.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives the dump lines of one device, with the device itself at depth zero. Two spaces stand for
// one level, the brackets hold the kind, and a trailing + marks a row that has an add cell beside
// it.
QStringList deviceBlock(const QString& device, const QStringList& platformRows)
{
    QStringList lines{device + " [DEVICE]",
                      "  Библиотеки [LIBS]",
                      "    Утилиты [LIB]",
                      "  Глобальные переменные [GLOBAL_VARS]",
                      "    Платформа [GLOBAL_VARS_PLATFORM]"};
    // Variables lie three levels below the device, hence six spaces. A row nested in a group
    // brings two more, so "  a [VARIABLE]" ends up with eight. An empty list leaves the platform
    // section without children.
    for (const QString& row : platformRows)
        lines << "      " + row;
    lines << "    ПЗУ [GLOBAL_VARS_ROM] +"
          << "  Классы [CLASSES] +"
          << "  Функции [FUNCTIONS] +"
          << "  Программы [PROGRAMS] +"
          << "  Планировщик [SCHEDULER]";
    return lines;
}

// The order counts because dumps are compared line by line: group G with its members a and c, then
// b beside G.
const QStringList alphaVariables{"G [VARIABLE]", "  a [VARIABLE]", "  c [VARIABLE]", "b [VARIABLE]"};

} // namespace

class tst_ProjectTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so an unreadable
    // fixture shows up once here and not as a series of tree mismatches.
    void initTestCase()
    {
        QString error;
        QVERIFY(loadPlatformCatalogue(testSourcePath("tests/project/fixtures/templates.xml"), &error));
    }

    void library()
    {
        cProjectModel model;
        // The spy is attached before the build, so the zero count at the end shows that building a
        // tree announces no items.
        QSignalSpy added(&model, &cProjectModel::itemAdded);
        model.createLibrary("Библиотека 1");
        QCOMPARE(model.currentProjectType(), 2);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.root(), model.item(0, 0));
        const QStringList expected{"Библиотека 1 [LIB_ROOT]",
                                   "  Библиотеки [LIBS]",
                                   "  Глобальные переменные [GLOBAL_VARS]",
                                   "  Классы [CLASSES] +",
                                   "  Функции [FUNCTIONS] +",
                                   "  Программы [PROGRAMS] +"};
        QCOMPARE(dumpProjectTree(model.invisibleRootItem()), expected);
        QCOMPARE(added.count(), 0);
    }

    void project_data()
    {
        QTest::addColumn<QStringList>("platforms");
        QTest::addColumn<QStringList>("expected");

        const QStringList beta{"Порты [VARIABLE]", "  p1 [VARIABLE]", "  p2 [VARIABLE]",
                               "Платформа [VARIABLE]", "t [VARIABLE]", "x [VARIABLE]"};
        // Devices follow the order of the list, not the alphabet, so Beta comes first.
        QTest::newRow("two platforms in list order")
            << QStringList{"Beta", "Alpha"}
            << (QStringList{"Проект [PROJECT_ROOT]"} + indent(deviceBlock("Beta", beta))
                + indent(deviceBlock("Alpha", alphaVariables)));
        // A repeated name gives two complete devices; the list is not reduced to distinct names.
        QTest::newRow("same platform twice")
            << QStringList{"Alpha", "Alpha"}
            << (QStringList{"Проект [PROJECT_ROOT]"} + indent(deviceBlock("Alpha", alphaVariables))
                + indent(deviceBlock("Alpha", alphaVariables)));
        // A name that the catalogue lacks still gives a whole device, only with an empty platform
        // section.
        QTest::newRow("unknown platform") << QStringList{"Gamma"}
                                          << (QStringList{"Проект [PROJECT_ROOT]"} + indent(deviceBlock("Gamma", {})));
        QTest::newRow("no platform") << QStringList{} << QStringList{"Проект [PROJECT_ROOT]"};
    }

    void project()
    {
        QFETCH(QStringList, platforms);
        QFETCH(QStringList, expected);
        cProjectModel model;
        QSignalSpy added(&model, &cProjectModel::itemAdded);
        model.createProject("Проект", platforms);
        QCOMPARE(model.currentProjectType(), 1);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(dumpProjectTree(model.invisibleRootItem()), expected);
        QCOMPARE(added.count(), 0);
        // The cell beside the root is a plain QStandardItem, so a cast to cProjectItem gives null
        // there.
        QVERIFY(model.item(0, 1));
        QVERIFY(!dynamic_cast<cProjectItem*>(model.item(0, 1)));
        // first() needs a non-empty list. When Alpha is given twice, the lookup by name must
        // return the first of the two devices.
        if (!platforms.isEmpty())
            QCOMPARE(model.deviceItem(platforms.first()), model.root()->child(0));
    }

    // Visits the tree breadth first, with pending as the queue. Starting at root() leaves out the
    // plain cell beside it, which would fail the cast check.
    void itemsAreFixed()
    {
        cProjectModel model;
        model.createProject("Проект", {"Alpha", "Beta"});
        QList<QStandardItem*> pending{model.root()};
        int count = 0;
        while (!pending.isEmpty()) {
            QStandardItem* item = pending.takeFirst();
            for (int row = 0; row < item->rowCount(); ++row) {
                for (int column = 0; column < item->columnCount(); ++column) {
                    // Add cells sit in the second column, so both columns are searched; child()
                    // returns null where a row has no second cell.
                    if (QStandardItem* cell = item->child(row, column))
                        pending << cell;
                }
            }
            QVERIFY2(!item->isEditable(), qPrintable(item->text()));
            QVERIFY(!item->isSelectable());
            QVERIFY(dynamic_cast<cProjectItem*>(item));
            ++count;
        }
        // The 14 cells of a device are the ten rows of deviceBlock plus its four add cells: 1 + 2
        // * 14 + 4 + 6 = 39.
        QCOMPARE(count, 39); // root, two devices of 14 cells, 4 + 6 variables
    }

    void ids_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<QStringList>("expected"); // id=text pairs
        // Each kind is numbered separately. Here c is VARIABLE__4 although the dump lists it
        // before b, so ids need not follow row order. Alpha uses up four variable ids, which is
        // why Beta's first variable gets 5.
        QTest::newRow("project")
            << false
            << QStringList{"PROJECT_ROOT__1=Проект", "DEVICE__1=Alpha", "LIBS__1=Библиотеки",
                           "LIB__1=Утилиты", "GLOBAL_VARS__1=Глобальные переменные",
                           "GLOBAL_VARS_PLATFORM__1=Платформа", "GLOBAL_VARS_ROM__1=ПЗУ",
                           "CLASSES__1=Классы", "FUNCTIONS__1=Функции", "SCHEDULER__1=Планировщик",
                           "VARIABLE__1=G", "VARIABLE__2=a", "VARIABLE__4=c",
                           "DEVICE__2=Beta", "LIBS__2=Библиотеки", "FUNCTIONS__2=Функции",
                           "VARIABLE__5=Порты"};
        QTest::newRow("library") << true
                                 << QStringList{"LIB_ROOT__1=Проект", "LIBS__1=Библиотеки",
                                                "GLOBAL_VARS__1=Глобальные переменные",
                                                "CLASSES__1=Классы", "PROGRAMS__1=Программы"};
    }

    // The counters start again at every build, even after items were numbered before.
    void ids()
    {
        QFETCH(bool, library);
        QFETCH(QStringList, expected);
        // Uses up three function ids and then makes an item with a high class id. A new tree holds
        // no functions or classes, so the first of each added below must still get number 1.
        for (int i = 0; i < 3; ++i)
            cProjectModel::makeItemId(FUNCTION);
        cProjectItem saved("x", CLASS, "CLASS__30");

        cProjectModel model;
        if (library)
            model.createLibrary("Проект");
        else
            model.createProject("Проект", {"Alpha", "Beta"});
        for (const QString& pair : expected) {
            const QString id = pair.section('=', 0, 0);
            QCOMPARE(model.nameById(id), pair.section('=', 1));
        }
        QStandardItem* functions = model.findItemByKind(FUNCTIONS);
        model.addFunction(functions->index());
        QCOMPARE(cProjectModel::itemId(functions->child(0)), QString("FUNCTION__1"));
        model.addClass(model.findItemByKind(CLASSES)->index());
        QCOMPARE(cProjectModel::itemId(model.findItemByKind(CLASS)), QString("CLASS__1"));
    }

    void rebuildDropsOldTree()
    {
        cProjectModel model;
        model.createProject("Проект", {"Alpha"});
        model.addFunction(model.findItemByKind(FUNCTIONS)->index());
        model.createLibrary("Л");
        QCOMPARE(model.rowCount(), 1);
        // The library has no function of its own yet, so this id could only lead to an item left
        // over from the project.
        QVERIFY(!model.indexById("FUNCTION__1").isValid());
        QCOMPARE(model.root()->text(), QString("Л"));
    }

private:
    // Moves a block one level down, because deviceBlock starts at depth zero while devices hang
    // under the project root.
    static QStringList indent(const QStringList& lines)
    {
        QStringList out;
        for (const QString& line : lines)
            out << "  " + line;
        return out;
    }
};

QTEST_MAIN(tst_ProjectTemplates)
#include "tst_projecttemplates.moc"
