// The tree's lookups and the model's own structure changes: what the project, the file and the
// generator rely on when they find, take out, put back and rename items.
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "project/projectTree.h"
#include "projectTreeDump.h"

#include <QtTest>

using Kind = cProjectItem::Kind;

// Each test builds its own model and then questions it through the free lookup functions and the
// model's methods. Null, missing and unknown input is tried beside the normal cases, because
// callers rely on getting an empty or false result for it.
class tst_ProjectTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY(loadPlatformCatalogue(testSourcePath("tests/project/fixtures/templates.xml"), &error));
    }

    // The made column is an int, not a Kind, so that rows can also hold numbers that match no
    // kind.
    void kindOfAnyCell_data()
    {
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("expected");
        QTest::newRow("function") << int(Kind::FUNCTION) << int(Kind::FUNCTION);
        QTest::newRow("add cell") << int(Kind::ADD_ITEM) << int(Kind::ADD_ITEM);
        QTest::newRow("root") << int(Kind::PROJECT_ROOT) << int(Kind::PROJECT_ROOT);
        QTest::newRow("number past the kinds") << 99 << int(Kind::None);
        QTest::newRow("negative number") << -3 << int(Kind::None);
    }

    // An item made from the number and one made from the kind are the same item; a number that is
    // no kind reads as none, from the item and from its index alike.
    void kindOfAnyCell()
    {
        QFETCH(int, made);
        QFETCH(int, expected);
        QStandardItemModel model;
        auto* byNumber = new cProjectItem("n", made, "X__1");
        // The item has no valid index until it is in a model, and the index overload of kindOf is
        // tested below. The model owns the item from here on.
        model.appendRow(byNumber);
        // The raw number is kept as it was given: for 99 both type() and KindRole still say 99,
        // and only kindOf turns it into None.
        QCOMPARE(byNumber->type(), made);
        QCOMPARE(byNumber->data(KindRole).toInt(), made);
        QCOMPARE(int(cProjectItem::kindOf(byNumber)), expected);
        QCOMPARE(int(cProjectItem::kindOf(byNumber->index())), expected);
        // Only a real kind can be passed to the other constructor in a meaningful way, so the rows
        // with 99 and -3 stop here.
        if (expected != int(Kind::None)) {
            cProjectItem byKind("n", Kind(made), "Y__1");
            QCOMPARE(byKind.type(), byNumber->type());
            QCOMPARE(byKind.kind(), Kind(made));
            QCOMPARE(byKind.data(DeletableRole), byNumber->data(DeletableRole));
            QCOMPARE(byKind.data(GeneratableRole), byNumber->data(GeneratableRole));
            QCOMPARE(byKind.text(), byNumber->text());
        }
    }

    // A null item, an invalid index and a cell that is not a cProjectItem all read as None, so
    // callers can ask for the kind without checking first.
    void kindOfWhatIsNoItem()
    {
        QStandardItemModel model;
        auto* plain = new QStandardItem("plain");
        model.appendRow(plain);
        QCOMPARE(cProjectItem::kindOf(static_cast<const QStandardItem*>(nullptr)), Kind::None);
        QCOMPARE(cProjectItem::kindOf(QModelIndex()), Kind::None);
        QCOMPARE(cProjectItem::kindOf(plain), Kind::None);
        QCOMPARE(cProjectItem::kindOf(plain->index()), Kind::None);
    }

    void projectTypeNumbers()
    {
        using Type = cProjectModel::ProjectType;
        QCOMPARE(cProjectModel::projectTypeFromNumber(1), Type::Project);
        QCOMPARE(cProjectModel::projectTypeFromNumber(2), Type::Library);
        // Both neighbours of the valid range 1 to 2 are covered, as well as a negative and a large
        // number.
        for (int other : {0, 3, -1, 100})
            QCOMPARE(cProjectModel::projectTypeFromNumber(other), Type::None);
        // One model goes from None to Library to Project, which shows that every build sets the
        // type anew.
        cProjectModel model;
        QCOMPARE(model.projectType(), Type::None);
        model.createLibrary("L");
        QCOMPARE(model.projectType(), Type::Library);
        QCOMPARE(model.currentProjectType(), 2);
        model.createProject("P", {"Alpha"});
        QCOMPARE(model.projectType(), Type::Project);
        QCOMPARE(model.currentProjectType(), 1);
    }

    // Two devices of one platform are told apart by place: what is added to the second is found
    // under the second only, and the lookups never leave the item they are given.
    void devicesBySection()
    {
        cProjectModel model;
        model.createProject("P", {"Alpha", "Alpha"});
        const QList<QStandardItem*> devices = deviceItems(&model);
        QCOMPARE(devices.size(), 2);
        // Both devices carry the same name, so only the pointers and rows can show that they are
        // distinct items.
        QVERIFY(devices.at(0) != devices.at(1));
        QCOMPARE(devices.at(1)->row(), 1);

        QStandardItem* functions = childOfKind(devices.at(1), Kind::FUNCTIONS);
        QVERIFY(functions);
        // Functions go into the second device only. A lookup by platform name would end at the
        // first Alpha and miss them.
        model.addFunction(functions->index());
        model.addFunction(functions->index());
        QCOMPARE(sectionItems(devices.at(1), Kind::FUNCTIONS).size(), 2);
        // The overload that takes the kind as a plain number must give the same answer.
        QCOMPARE(sectionItems(devices.at(1), int(Kind::FUNCTIONS)).size(), 2);
        QVERIFY(sectionItems(devices.at(0), Kind::FUNCTIONS).isEmpty());
        // Sections lie under the device, not beside it.
        QVERIFY(!childOfKind(model.root(), Kind::FUNCTIONS));
        QVERIFY(sectionItems(nullptr, Kind::FUNCTIONS).isEmpty());

        QStandardItem* rom = deviceUserVariables(devices.at(0));
        QStandardItem* platform = devicePlatformVariables(devices.at(0));
        QVERIFY(rom && platform);
        QCOMPARE(cProjectItem::kindOf(rom), Kind::GLOBAL_VARS_ROM);
        QCOMPARE(cProjectItem::kindOf(platform), Kind::GLOBAL_VARS_PLATFORM);

        // User variables are direct children of the ROM section, while catalogue variables may lie
        // deeper, inside a group. The two checks below must tell them apart at either depth.
        model.addGlobalVar(rom->index());
        const QStandardItem* own = rom->child(0);
        const QStandardItem* catalogued = platform->child(0)->child(0); // "a" in group "G"
        QVERIFY(own && catalogued);
        QVERIFY(isUserVariable(own->index()));
        QVERIFY(!isPlatformVariable(own));
        QVERIFY(!isUserVariable(catalogued->index()));
        QVERIFY(isPlatformVariable(catalogued));
        // The section that holds the platform variables is not a variable itself.
        QVERIFY(!isPlatformVariable(platform));

        // The rebuild drops the project tree, so the device and section pointers taken above are
        // not used after this line. A library has no devices, which gives an empty list just as a
        // null model does.
        model.createLibrary("L");
        QVERIFY(deviceItems(&model).isEmpty());
        QVERIFY(deviceItems(nullptr).isEmpty());
    }

    void subtreeIdsOfAClass()
    {
        cProjectModel model;
        model.createLibrary("L");
        QStandardItem* classes = childOfKind(model.root(), Kind::CLASSES);
        model.addClass(classes->index());
        QStandardItem* classItem = classes->child(0);
        QStandardItem* methods = childOfKind(classItem, Kind::CLASS_METHODS);
        model.addClassMethod(methods->index());
        model.addClassMethod(methods->index());

        const QStringList ids = subtreeIds(classItem);
        // The class, four subsections, two add cells and two methods.
        QCOMPARE(ids.size(), 9);
        // The item's own id comes first, ahead of those of its descendants.
        QCOMPARE(ids.first(), cProjectModel::itemId(classItem));
        for (const cProjectItem* method : model.classMethodItems(classItem))
            QVERIFY(ids.contains(cProjectModel::itemId(method)));
        // A set drops duplicates, so equal sizes mean that no id occurs twice.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        QVERIFY(subtreeIds(nullptr).isEmpty());
    }

    void pathsFindTheirItems()
    {
        cProjectModel model;
        model.createProject("P", {"Alpha", "Beta"});
        QStandardItem* beta = deviceItems(&model).at(1);
        // The first entry of Beta's platform section is a group, so this is a variable inside it,
        // the deepest of the three items tried.
        QStandardItem* deep = devicePlatformVariables(beta)->child(0)->child(0);
        for (QStandardItem* item : QList<QStandardItem*>{model.root(), beta, deep}) {
            const TreePath path = treePathOf(item);
            QCOMPARE(itemAtTreePath(&model, path), item);
        }
        // A path is a list of rows counted from the top level, so the root is {0} and not an empty
        // path.
        QCOMPARE(treePathOf(model.root()), TreePath{0});
        TreePath beyond = treePathOf(deep);
        // Going one step below a variable without children leads nowhere, and neither does
        // top-level row 5; both must give null, not the nearest item.
        beyond.append(0);
        QVERIFY(!itemAtTreePath(&model, beyond));
        QVERIFY(!itemAtTreePath(&model, TreePath{5}));
    }

    // A row taken out with its subtree and put back leaves the tree as it was; nothing is taken
    // where there is no row.
    void rowOutAndBack()
    {
        cProjectModel model;
        model.createProject("P", {"Alpha"});
        QStandardItem* classes = childOfKind(deviceItems(&model).first(), Kind::CLASSES);
        model.addClass(classes->index());
        model.addClass(classes->index());
        // The dump is taken with both classes in place and serves as the reference for the return
        // trip and for the refused calls at the end.
        const QStringList before = dumpProjectTree(model.invisibleRootItem());

        // The row leaves the tree as a list of cells, which the caller holds until it hands them
        // back. A class row has a single cell.
        QList<QStandardItem*> cells = model.takeItemRow(classes, 0);
        QCOMPARE(cells.size(), 1);
        QCOMPARE(classes->rowCount(), 1);
        QVERIFY(dumpProjectTree(model.invisibleRootItem()) != before);
        QVERIFY(model.putItemRow(classes, 0, cells));
        QCOMPARE(dumpProjectTree(model.invisibleRootItem()), before);

        // Two classes fill rows 0 and 1, so row 7 does not exist.
        QVERIFY(model.takeItemRow(classes, 7).isEmpty());
        QVERIFY(model.takeItemRow(nullptr, 0).isEmpty());
        QVERIFY(!model.putItemRow(classes, 0, {}));
        // The item lives on the stack, so the model must refuse it and not take ownership, or it
        // would be deleted twice.
        QStandardItem stray;
        QVERIFY(!model.putItemRow(nullptr, 0, {&stray}));
        QCOMPARE(dumpProjectTree(model.invisibleRootItem()), before);
    }

    void namedItemsAndVariableData()
    {
        cProjectModel model;
        model.createProject("P", {"Alpha"});
        QStandardItem* rom = deviceUserVariables(deviceItems(&model).first());

        cProjectItem* typed = model.appendNamedItem(Kind::VARIABLE, "t", "VARIABLE__40", rom, "НАТ(8)", "5");
        // With an empty id the item gets one of its own: setVariableData finds it below by the id
        // that itemId returns.
        cProjectItem* bare = model.appendNamedItem(Kind::VARIABLE, "b", QString(), rom);
        QVERIFY(typed && bare);
        QCOMPARE(rom->rowCount(), 2);
        QCOMPARE(cProjectModel::itemId(typed), QStringLiteral("VARIABLE__40"));
        QCOMPARE(typed->data(VariableTypeRole).toString(), QStringLiteral("НАТ(8)"));
        QCOMPARE(typed->data(VariableValueRole).toString(), QStringLiteral("5"));
        QVERIFY(!typed->isEditable());
        // A type or value that was not given leaves the role unset, which is different from an
        // empty string stored in it.
        QVERIFY(!bare->data(VariableTypeRole).isValid());
        QVERIFY(!bare->data(VariableValueRole).isValid());
        QVERIFY(!model.appendNamedItem(Kind::VARIABLE, "x", QString(), nullptr));

        // Only the type is filled in; the empty value keeps its role unset.
        QVERIFY(model.setVariableData(cProjectModel::itemId(bare), "ЛОГ(2)", QString()));
        QCOMPARE(bare->data(VariableTypeRole).toString(), QStringLiteral("ЛОГ(2)"));
        QVERIFY(!bare->data(VariableValueRole).isValid());
        // Empty strings clear what was there, so both НАТ(8) and 5 disappear from the item.
        QVERIFY(model.setVariableData(cProjectModel::itemId(typed), QString(), QString()));
        QVERIFY(!typed->data(VariableTypeRole).isValid());
        QVERIFY(!typed->data(VariableValueRole).isValid());
        QVERIFY(!model.setVariableData("VARIABLE__999", "ЛОГ(2)", QString()));

        // The root's tooltip repeats its name, so a rename has to change both.
        model.setRootName("Новое");
        QCOMPARE(model.root()->text(), QStringLiteral("Новое"));
        QCOMPARE(model.root()->toolTip(), QStringLiteral("Новое"));
        cProjectModel empty;
        empty.setRootName("ничего"); // no tree: nothing to rename, nothing breaks
        QCOMPARE(empty.rowCount(), 0);
    }
};

QTEST_MAIN(tst_ProjectTree)
#include "tst_projecttree.moc"
