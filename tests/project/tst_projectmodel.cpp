/*
 * Checks the project tree model: how items get their IDs, look and flags, how sections grow, and
 * how items are found again by kind, text, ID or device. Tests that need a tree build a small
 * project or library, change it through the model's methods and compare rows, IDs and the
 * itemAdded signal. ID numbering is static and shared by the models of the process, so it is reset
 * before each test, and expected IDs such as FUNCTION__1 rest on that. The section lookups also
 * print a trace, which some tests require word for word.
 */
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/platformCatalogue.h"
#include "projectTreeDump.h"

#include <QSignalSpy>
#include <QtTest>

class tst_ProjectModel : public QObject
{
    Q_OBJECT

private:
    // A two-platform project built without a catalogue, so the "Платформа" sections stay empty.
    void buildProject(cProjectModel& model, const QStringList& platforms = {"A", "B"})
    {
        // Building the tree hands out no numbers for functions, programs, variables or classes, so
        // the first one a test adds is number 1.
        model.createProject("P", platforms);
    }

    // First direct child in column 0 with this text, or null. A null parent ends the loop at once,
    // which lets at() carry a missing step through to its result.
    static QStandardItem* child(QStandardItem* parent, const QString& text)
    {
        for (int row = 0; parent && row < parent->rowCount(); ++row) {
            if (parent->child(row)->text() == text)
                return parent->child(row);
        }
        return nullptr;
    }

    // "B/Классы" -> the item reached by texts from the root.
    static QStandardItem* at(cProjectModel& model, const QString& path)
    {
        // The root's own name is not part of the path: "B/Классы" goes from the root to its child
        // B and then to that child's Классы. An unknown part makes the item null, and it stays
        // null for the remaining parts.
        QStandardItem* item = model.root();
        if (path.isEmpty())
            return item;
        for (const QString& part : path.split('/'))
            item = child(item, part);
        return item;
    }

    static QString pathOf(QStandardItem* item)
    {
        QStringList parts;
        // The reverse of at(). A top-level item has no parent(), so the climb stops before the
        // root's name is added; a null item gives an empty path, which findItem() reads as no hit.
        for (; item && item->parent(); item = item->parent())
            parts.prepend(item->text());
        return parts.join('/');
    }

private slots:
    void initTestCase()
    {
        // No catalogue: the lookups of the templates must not pick up the shipped file.
        QString error;
        loadPlatformCatalogue(QStringLiteral("/nonexistent/platforms.xml"), &error);
    }

    void init() { cProjectModel::resetItemIds(); }

    // Items are created in list order from kinds and given; expected holds the ID each one ends up
    // with. nextId is what the counter of nextKind hands out afterwards, which shows whether the
    // saved numbers moved it.
    void savedIds_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("nextKind");
        QTest::addColumn<QString>("nextId");

        // 3 lies below the counter but was not taken, so it is kept; the counter stays at the
        // highest number seen, 5, and continues with 6.
        QTest::newRow("lower number kept while free")
            << QList<int>{FUNCTION, FUNCTION} << QStringList{"FUNCTION__5", "FUNCTION__3"}
            << QStringList{"FUNCTION__5", "FUNCTION__3"} << int(FUNCTION) << "FUNCTION__6";
        QTest::newRow("ID handed out before replaced")
            << QList<int>{FUNCTION, FUNCTION} << QStringList{"", "FUNCTION__1"}
            << QStringList{"FUNCTION__1", "FUNCTION__2"} << int(FUNCTION) << "FUNCTION__3";
        // The second 4 is a duplicate and takes the next number, 5. The later 2 is still free and
        // is kept without pulling the counter back, hence 6.
        QTest::newRow("same ID twice: the second replaced")
            << QList<int>{FUNCTION, FUNCTION, FUNCTION} << QStringList{"FUNCTION__4", "FUNCTION__4", "FUNCTION__2"}
            << QStringList{"FUNCTION__4", "FUNCTION__5", "FUNCTION__2"} << int(FUNCTION) << "FUNCTION__6";
        // The number must be written the way the model writes it: 07 reads as 7 but is not
        // accepted, and the counter is not moved to 7 either.
        QTest::newRow("leading zero replaced")
            << QList<int>{FUNCTION} << QStringList{"FUNCTION__07"}
            << QStringList{"FUNCTION__1"} << int(FUNCTION) << "FUNCTION__2";
        QTest::newRow("control character in the prefix replaced")
            << QList<int>{FUNCTION} << QStringList{"\x1b[31m__3"}
            << QStringList{"FUNCTION__1"} << int(FUNCTION) << "FUNCTION__2";
        QTest::newRow("no double underscore")
            << QList<int>{FUNCTION} << QStringList{"FUNCTION5"}
            << QStringList{"FUNCTION__1"} << int(FUNCTION) << "FUNCTION__2";
        QTest::newRow("three parts")
            << QList<int>{PROGRAM} << QStringList{"PROGRAM__2__3"}
            << QStringList{"PROGRAM__1"} << int(PROGRAM) << "PROGRAM__2";
        QTest::newRow("not a number")
            << QList<int>{FUNCTION} << QStringList{"FUNCTION__x7"}
            << QStringList{"FUNCTION__1"} << int(FUNCTION) << "FUNCTION__2";
        QTest::newRow("zero and negative")
            << QList<int>{FUNCTION, FUNCTION} << QStringList{"FUNCTION__0", "FUNCTION__-4"}
            << QStringList{"FUNCTION__1", "FUNCTION__2"} << int(FUNCTION) << "FUNCTION__3";
        // The prefix is not compared with the item's kind. A function may carry CLASS__9, and it
        // is the CLASS counter that moves to 9; the next row shows the FUNCTION counter untouched.
        QTest::newRow("foreign prefix kept, its counter moves")
            << QList<int>{FUNCTION} << QStringList{"CLASS__9"}
            << QStringList{"CLASS__9"} << int(CLASS) << "CLASS__10";
        QTest::newRow("foreign prefix leaves own counter")
            << QList<int>{FUNCTION} << QStringList{"CLASS__9"}
            << QStringList{"CLASS__9"} << int(FUNCTION) << "FUNCTION__1";
        // 2147483647 is the largest 32-bit int. The counter has to go on to 2147483648 without
        // wrapping, so it needs a wider type, though the next row shows that a saved number of
        // that size is not accepted.
        QTest::newRow("largest number still followed")
            << QList<int>{FUNCTION} << QStringList{"FUNCTION__2147483647"}
            << QStringList{"FUNCTION__2147483647"} << int(FUNCTION) << "FUNCTION__2147483648";
        QTest::newRow("number beyond int replaced")
            << QList<int>{FUNCTION} << QStringList{"FUNCTION__2147483648"}
            << QStringList{"FUNCTION__1"} << int(FUNCTION) << "FUNCTION__2";
    }

    void savedIds()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        QFETCH(int, nextKind);
        QFETCH(QString, nextId);

        for (int i = 0; i < kinds.size(); ++i) {
            // Lives for one round of the loop. Its ID stays taken after it is destroyed, which is
            // why the duplicate rows work without a tree.
            cProjectItem item("x", kinds.at(i), given.at(i));
            QCOMPARE(item.data(IdRole).toString(), expected.at(i));
        }
        // Asked last, because the call itself uses up a number.
        QCOMPARE(cProjectModel::makeItemId(nextKind), nextId);
    }

    void countersRestartAfterReset()
    {
        // Uses up FUNCTION__1, so getting the same ID after the reset proves that the counter
        // started again.
        cProjectModel::makeItemId(FUNCTION);
        cProjectItem saved("x", CLASS, "CLASS__40");
        cProjectModel::resetItemIds();
        QCOMPARE(cProjectModel::makeItemId(FUNCTION), QString("FUNCTION__1"));
        // A saved number is accepted again once the table was emptied.
        cProjectItem again("x", CLASS, "CLASS__3");
        QCOMPARE(again.data(IdRole).toString(), QString("CLASS__3"));
    }

    void kindPrefixes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prefix");
        // Plain numbers pin the enum's values and their prefixes together; inserting a kind shifts
        // them and shows here. 0 and 24 share one prefix, and the values just outside that range
        // give "?".
        QTest::newRow("0") << 0 << "ADD_ITEM";
        QTest::newRow("1") << 1 << "PROJECT_ROOT";
        QTest::newRow("8") << 8 << "GLOBAL_VARS_PLATFORM";
        QTest::newRow("24") << 24 << "ADD_ITEM";
        QTest::newRow("25") << 25 << "?";
        QTest::newRow("-1") << -1 << "?";
    }

    void kindPrefixes()
    {
        QFETCH(int, kind);
        QFETCH(QString, prefix);
        QCOMPARE(cProjectModel::kindIdPrefix(kind), prefix);
    }

    // Menu flags, fonts and icons per kind drive the tree's appearance and context menu.
    void itemPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("deletable");
        QTest::addColumn<bool>("generatable");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("icon");
        const QList<int> italic{LIB, VARIABLE, CLASS, CLASS_METHOD, CLASS_INSERTION, FUNCTION, PROGRAM};
        const QList<int> icons{PROJECT_ROOT, LIB_ROOT, DEVICES, DEVICE, LIBS, GLOBAL_VARS,
                               CLASSES, CLASS_METHODS, CLASS_INSERTIONS, CLASS_PROPERTIES, CLASS_EVENTS,
                               FUNCTIONS, PROGRAMS, SCHEDULER};
        // The two sets overlap but differ: methods and insertions of a class can be deleted but
        // not generated, a device generated but not deleted.
        const QList<int> deletable{CLASS, CLASS_METHOD, CLASS_INSERTION, FUNCTION, PROGRAM};
        const QList<int> generatable{DEVICE, CLASS, FUNCTION, PROGRAM};
        // Covers each kind from PROJECT_ROOT to ADD_ITEM, so a kind added between them gets a row
        // that expects all flags off until it is put in the lists above.
        for (int kind = PROJECT_ROOT; kind <= ADD_ITEM; ++kind) {
            QTest::newRow(qPrintable(cProjectModel::kindIdPrefix(kind)))
                << kind << deletable.contains(kind) << generatable.contains(kind)
                << (kind == PROJECT_ROOT) << italic.contains(kind) << icons.contains(kind);
        }
    }

    void itemPerKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, deletable);
        QFETCH(bool, generatable);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, icon);

        cProjectItem item("Имя", kind);
        QCOMPARE(item.type(), kind);
        QCOMPARE(item.data(KindRole).toInt(), kind);
        // An add cell shows no text; the name it was given appears as its tooltip.
        QCOMPARE(item.text(), kind == ADD_ITEM ? QString() : QString("Имя"));
        QCOMPARE(item.toolTip(), QString("Имя"));
        QVERIFY(!item.isSelectable());
        QCOMPARE(item.data(DeletableRole).toBool(), deletable);
        QCOMPARE(item.data(GeneratableRole).toBool(), generatable);
        // 75 is QFont::Bold on the Qt 5 weight scale.
        QCOMPARE(item.font().weight() == 75, bold);
        QCOMPARE(item.font().italic(), italic);
        QCOMPARE(item.data(Qt::DecorationRole).isValid(), icon);
    }

    void addSlots_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("function") << "B/Функции" << "addFunction" << int(FUNCTION) << "Новая функция";
        QTest::newRow("program") << "B/Программы" << "addProgram" << int(PROGRAM) << "Новая программа";
        QTest::newRow("variable") << "A/Глобальные переменные/ПЗУ" << "addGlobalVar" << int(VARIABLE)
                                  << "Новая переменная";
        QTest::newRow("class") << "A/Классы" << "addClass" << int(CLASS) << "Новый класс";
    }

    void addSlots()
    {
        QFETCH(QString, section);
        QFETCH(QString, slot);
        QFETCH(int, kind);
        QFETCH(QString, name);

        cProjectModel model;
        buildProject(model);
        QStandardItem* parent = at(model, section);
        QVERIFY(parent);
        QSignalSpy added(&model, &cProjectModel::itemAdded);
        // Called by name, so the slot must be invokable and take a QPersistentModelIndex;
        // otherwise invokeMethod() returns false.
        QVERIFY(QMetaObject::invokeMethod(&model, qPrintable(slot),
                                          Q_ARG(QPersistentModelIndex, QPersistentModelIndex(parent->index()))));
        QCOMPARE(parent->rowCount(), 1);
        QStandardItem* item = parent->child(0);
        QCOMPARE(item->type(), kind);
        QCOMPARE(item->text(), name);
        QVERIFY(!item->isEditable());
        QCOMPARE(cProjectModel::itemId(item), cProjectModel::kindIdPrefix(kind) + "__1");
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).value<QModelIndex>(), item->index());
    }

    void addToVanishedSectionDoesNothing()
    {
        cProjectModel model;
        buildProject(model);
        QPersistentModelIndex functions(at(model, "B/Функции")->index());
        // Removing device B takes its sections along, and Qt then invalidates the persistent index
        // into them. The add methods must accept such an index, and a default-constructed one,
        // without adding or signalling anything.
        model.removeRow(at(model, "B")->row(), model.root()->index());
        QVERIFY(!functions.isValid());
        QSignalSpy added(&model, &cProjectModel::itemAdded);
        model.addFunction(functions);
        model.addClass(QPersistentModelIndex());
        QCOMPARE(added.count(), 0);
        QCOMPARE(model.functionItems("A").size(), 0);
    }

    void idsNotReusedAfterDelete()
    {
        cProjectModel model;
        buildProject(model);
        QStandardItem* functions = at(model, "A/Функции");
        model.addFunction(functions->index());
        model.addFunction(functions->index());
        QCOMPARE(cProjectModel::itemId(functions->child(1)), QString("FUNCTION__2"));
        functions->removeRow(0);
        model.addFunction(functions->index());
        // The survivor FUNCTION__2 has moved to row 0. The new item is number 3: neither the freed
        // 1 nor a number derived from the row count, which would be 2 again.
        QCOMPARE(cProjectModel::itemId(functions->child(1)), QString("FUNCTION__3"));
    }

    // A new class and one restored with a saved name and ID must get the same four sections.
    // itemAdded fires once per class and not for its sections, so two calls give two signals.
    void classConstruction()
    {
        cProjectModel model;
        buildProject(model);
        QStandardItem* classes = at(model, "A/Классы");
        QSignalSpy added(&model, &cProjectModel::itemAdded);
        model.addClass(classes->index());
        cProjectItem* restored = model.appendClass("Мотор", "CLASS__7", classes);
        QCOMPARE(added.count(), 2);

        const QStringList expected{
            "Новый класс [CLASS]", "  Методы [CLASS_METHODS] +", "  Вставки [CLASS_INSERTIONS] +",
            "  Свойства [CLASS_PROPERTIES]", "  События [CLASS_EVENTS]",
            "Мотор [CLASS]", "  Методы [CLASS_METHODS] +", "  Вставки [CLASS_INSERTIONS] +",
            "  Свойства [CLASS_PROPERTIES]", "  События [CLASS_EVENTS]"};
        QCOMPARE(dumpProjectTree(classes), expected);
        QCOMPARE(added.at(0).at(0).value<QModelIndex>(), classes->child(0)->index());
        QCOMPARE(added.at(1).at(0).value<QModelIndex>(), restored->index());
        QCOMPARE(cProjectModel::itemId(restored), QString("CLASS__7"));
        for (int row = 0; row < restored->rowCount(); ++row) {
            QVERIFY(!restored->child(row, 0)->isEditable());
            if (QStandardItem* cell = restored->child(row, 1)) {
                QVERIFY(!cell->isEditable());
                QCOMPARE(cell->text(), QString());
                QCOMPARE(cell->toolTip(), QString());
            }
        }
    }

    // The restoring methods return null for a null parent without taking the number: had the
    // refused call reserved FUNCTION__1, the last check would get another ID.
    void restoringNeedsParent()
    {
        cProjectModel model;
        buildProject(model);
        const int rows = model.rowCount();
        QSignalSpy added(&model, &cProjectModel::itemAdded);
        QVERIFY(!model.appendFunction("f", "FUNCTION__1", nullptr));
        QVERIFY(!model.appendClassMethod("m", "CLASS_METHOD__1", nullptr));
        QVERIFY(!model.appendProgram("p", "PROGRAM__1", nullptr));
        QVERIFY(!model.appendClass("c", "CLASS__1", nullptr));
        QCOMPARE(added.count(), 0);
        QCOMPARE(model.rowCount(), rows);
        // Nothing was numbered either: the saved IDs are still free.
        QCOMPARE(cProjectModel::itemId(model.appendFunction("f", "FUNCTION__1", at(model, "A/Функции"))),
                 QString("FUNCTION__1"));
    }

    void classMethodItemsInOrder()
    {
        cProjectModel model;
        buildProject(model);
        cProjectItem* cls = model.appendClass("C", QString(), at(model, "A/Классы"));
        QStandardItem* methods = model.findItemByKind(CLASS_METHODS, cls);
        QStringList names;
        for (int i = 0; i < 6; ++i) {
            names << QString("m%1").arg(i);
            model.appendClassMethod(names.last(), QString(), methods);
        }
        QStringList got;
        for (cProjectItem* m : model.classMethodItems(cls))
            got << m->text();
        QCOMPARE(got, names);
        // Class C sits in a sibling section, where the wrap-around of findItemByKind() could reach
        // its methods from here. They must not be returned for an item that is not their class.
        QVERIFY(model.classMethodItems(at(model, "A/Функции")).isEmpty());
        QVERIFY(model.classMethodItems(nullptr).isEmpty());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("known") << "FUNCTION__1" << "Пуск";
        QTest::newRow("unknown") << "FUNCTION__9" << "Новая функция";
        QTest::newRow("empty") << "" << "Новая функция";
    }

    void rename()
    {
        QFETCH(QString, id);
        QFETCH(QString, expectedText);
        cProjectModel model;
        buildProject(model);
        model.addFunction(at(model, "A/Функции")->index());
        QStandardItem* item = at(model, "A/Функции")->child(0);
        // Finds the item by ID. An unknown or empty ID changes nothing, so the default name stays
        // in the text, the tooltip and nameById().
        model.nameChanged(id, "Пуск");
        QCOMPARE(item->text(), expectedText);
        QCOMPARE(item->toolTip(), expectedText);
        QCOMPARE(cProjectModel::itemId(item), QString("FUNCTION__1"));
        QCOMPARE(model.nameById("FUNCTION__1"), expectedText);
    }

    // Start item, value, and the path of the first hit (empty: none).
    void findItem_data()
    {
        // The rows spell out the search order: the start item and its subtree, then the later
        // siblings with theirs, then the earlier siblings. The search does not climb above the
        // start's parent, and a null start means the whole tree from the root.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("byKind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("found");

        QTest::newRow("kind from root") << "" << true << QString::number(FUNCTIONS) << "A/Функции";
        QTest::newRow("kind in own device") << "B" << true << QString::number(FUNCTIONS) << "B/Функции";
        QTest::newRow("start itself") << "B" << true << QString::number(DEVICE) << "B";
        QTest::newRow("own subtree") << "A" << true << QString::number(PROGRAMS) << "A/Программы";
        QTest::newRow("later sibling's subtree") << "A/Библиотеки" << true << QString::number(GLOBAL_VARS_ROM)
                                                 << "A/Глобальные переменные/ПЗУ";
        QTest::newRow("wraps to earlier rows") << "B/Классы" << true << QString::number(LIB)
                                               << "B/Библиотеки/Утилиты";
        // Both devices have a Функции section; the one in A is taken because the wrap goes around
        // A's rows and not the whole tree.
        QTest::newRow("wrap stays under the parent") << "A/Планировщик" << false << "Функции"
                                                     << "A/Функции";
        QTest::newRow("text after start") << "A/Глобальные переменные" << false << "ПЗУ"
                                          << "A/Глобальные переменные/ПЗУ";
        // B is a sibling of the parent A, one level too high to be seen from A/Функции.
        QTest::newRow("next device") << "A/Функции" << false << "B" << "";
        // Add cells sit in column 1, which the search does not visit.
        QTest::newRow("add cells never found") << "" << true << QString::number(ADD_ITEM) << "";
        QTest::newRow("missing text") << "" << false << "нет" << "";
    }

    void findItem()
    {
        QFETCH(QString, start);
        QFETCH(bool, byKind);
        QFETCH(QString, value);
        QFETCH(QString, found);

        cProjectModel model;
        buildProject(model);
        QStandardItem* from = start.isEmpty() ? nullptr : at(model, start);
        QStandardItem* hit = byKind ? model.findItemByKind(value.toInt(), from)
                                    : model.findItemByText(value, from);
        QCOMPARE(pathOf(hit), found);
        if (!found.isEmpty())
            QCOMPARE(hit, at(model, found));
    }

    void lookupsOnMissingItems()
    {
        cProjectModel empty;
        QVERIFY(!empty.findItemByKind(FUNCTIONS, nullptr));
        QVERIFY(!empty.indexById("PROJECT_ROOT__1").isValid());
        QVERIFY(!empty.projectItem(QModelIndex()));

        cProjectModel model;
        // Two devices may share a name. Lookup by name gives the first, while the IDs DEVICE__1
        // and DEVICE__2 still reach each one.
        buildProject(model, {"A", "A"});
        QCOMPARE(model.deviceItem("A"), at(model, "A"));
        QCOMPARE(model.deviceItem("A")->row(), 0);
        QVERIFY(!model.deviceItem("Z"));
        QVERIFY(!model.indexById("FUNCTION__1").isValid());
        QCOMPARE(model.nameById("FUNCTION__1"), QString());
        QCOMPARE(model.indexById("DEVICE__2").row(), 1);
        QCOMPARE(model.projectItem(model.indexById("DEVICE__2"))->text(), QString("A"));
        QCOMPARE(cProjectModel::itemId(QModelIndex()), QString());
        QVERIFY(!cProjectModel::isDeletable(QModelIndex()));
        QVERIFY(!cProjectModel::isGeneratable(QModelIndex()));
        QVERIFY(cProjectModel::isGeneratable(model.indexById("DEVICE__1")));

        model.createLibrary("L");
        // The library's root carries this name but is not a device.
        QVERIFY(!model.deviceItem("L"));
    }

    void sectionChildrenOfProject()
    {
        cProjectModel model;
        buildProject(model);
        model.appendFunction("fa", QString(), at(model, "A/Функции"));
        model.appendFunction("fb1", QString(), at(model, "B/Функции"));
        model.appendFunction("fb2", QString(), at(model, "B/Функции"));
        model.appendProgram("pb", QString(), at(model, "B/Программы"));

        // ignoreMessage() has to come before the call that prints, and Qt Test fails the function
        // if a named message does not arrive. The lines follow functionItems("B"): one item with
        // the text "B" is found, then the device's sections are passed in order until Функции
        // matches.
        QTest::ignoreMessage(QtDebugMsg, "  sz  1 \"B\"");
        QTest::ignoreMessage(QtDebugMsg, "  -  \"B\"");
        QTest::ignoreMessage(QtDebugMsg, "  --  \"Библиотеки\"");
        QTest::ignoreMessage(QtDebugMsg, "  --  \"Глобальные переменные\"");
        QTest::ignoreMessage(QtDebugMsg, "  --  \"Классы\"");
        QTest::ignoreMessage(QtDebugMsg, "  --  \"Функции\"");
        QTest::ignoreMessage(QtDebugMsg, "\"Функции\"");
        const QList<cProjectItem*> functions = model.functionItems("B");
        QCOMPARE(functions.size(), 2);
        QCOMPARE(functions.at(0)->text(), QString("fb1"));
        QCOMPARE(functions.at(1)->text(), QString("fb2"));
        QCOMPARE(model.programItems("B").size(), 1);
        QCOMPARE(model.classItems("A").size(), 0);
    }

    // An item that shares the device's name and comes first in the search must not hide
    // the device: saving reads the sections through this lookup.
    void sectionChildrenSkipsNamesakes()
    {
        cProjectModel model;
        model.createProject("B", {"A", "B"});
        model.appendFunction("B", QString(), at(model, "A/Функции"));
        model.appendFunction("fb", QString(), at(model, "B/Функции"));
        // Three items are called "B": the project, the function under A and the device. Reading
        // the sections of either of the others would miss fb, so the lookup has to pick the
        // device.
        QTest::ignoreMessage(QtDebugMsg, "  sz  3 \"B\"");
        const QList<cProjectItem*> functions = model.functionItems("B");
        QCOMPARE(functions.size(), 1);
        QCOMPARE(functions.at(0)->text(), QString("fb"));
    }

    void sectionChildrenOfLibrary()
    {
        cProjectModel model;
        model.createLibrary("L");
        model.appendFunction("f", QString(), model.findItemByKind(FUNCTIONS));
        QTest::ignoreMessage(QtDebugMsg, "5");
        // A library has no devices, so the device name is ignored, even an empty one.
        QCOMPARE(model.functionItems("any name").size(), 1);
        QCOMPARE(model.functionItems(QString()).size(), 1);
    }

    void sectionChildrenMissing_data()
    {
        QTest::addColumn<int>("type"); // 0: no tree, 1: project
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("typeUndefined");
        QTest::newRow("unknown device") << 1 << "Z" << int(FUNCTIONS) << false;
        // Methods sections hang under classes, not directly under a device, so the device is found
        // and the section is not.
        QTest::newRow("no such section") << 1 << "A" << int(CLASS_METHODS) << false;
        QTest::newRow("no tree") << 0 << "A" << int(FUNCTIONS) << true;
    }

    void sectionChildrenMissing()
    {
        QFETCH(int, type);
        QFETCH(QString, device);
        QFETCH(int, section);
        QFETCH(bool, typeUndefined);
        cProjectModel model;
        if (type == 1)
            buildProject(model);
        // Without a tree two messages are due, this one and the one below; for an existing project
        // just the second.
        if (typeUndefined)
            QTest::ignoreMessage(QtCriticalMsg, "Project type undefined");
        QTest::ignoreMessage(QtCriticalMsg, "Project item undefined");
        QVERIFY(model.sectionChildren(device, section).isEmpty());
    }
};

QTEST_MAIN(tst_ProjectModel)
#include "tst_projectmodel.moc"
