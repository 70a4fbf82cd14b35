// The editor an item gets follows its kind, never the text of its ID: a saved ID keeps whatever
// prefix the file gave it.
#include "documents/cProject.h"
#include "shell/editorFactory.h"
#include "editors/cEditor.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/projectTree.h"

#include <QScopedPointer>
#include <QtTest>

using Kind = cProjectItem::Kind;

// One test body serves all rows: it builds a fresh project, adds an item of the row's kind under
// the row's saved ID, gets the item's document from the project and compares the class name of the
// editor the factory returns.
class tst_editorfactory : public QObject
{
    Q_OBJECT

private slots:
    void editorFollowsKind_data();
    void editorFollowsKind();
};

void tst_editorfactory::editorFollowsKind_data()
{
    // The kind travels as an int and is cast back in the test body, so the enum needs no metatype
    // registration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("savedId");
    QTest::addColumn<QString>("editor");
    QTest::newRow("variable") << int(Kind::VARIABLE) << QString() << "cVariableEditor";
    // The ID prefix contradicts the kind here. A factory that went by the text "FUNCTION__70"
    // would not pick cVariableEditor.
    QTest::newRow("variable saved as a function") << int(Kind::VARIABLE) << "FUNCTION__70" << "cVariableEditor";
    QTest::newRow("function saved as a variable") << int(Kind::FUNCTION) << "VARIABLE__71" << "cAlgEditor";
    QTest::newRow("insertion") << int(Kind::CLASS_INSERTION) << QString() << "cNameEditor";
    QTest::newRow("insertion saved as a variable") << int(Kind::CLASS_INSERTION) << "VARIABLE__72" << "cNameEditor";
    QTest::newRow("program") << int(Kind::PROGRAM) << QString() << "cAlgEditor";
    QTest::newRow("class") << int(Kind::CLASS) << QString() << "cAlgEditor";
}

void tst_editorfactory::editorFollowsKind()
{
    QFETCH(int, kind);
    QFETCH(QString, savedId);
    QFETCH(QString, editor);
    cProject project;
    project.setup(cProject::Type::Project, QStringLiteral("П"), {QStringLiteral("Linux (симуляция)")});
    cProjectModel* model = project.model();
    QStandardItem* device = deviceItems(model).first();

    QStandardItem* item = nullptr;
    switch (Kind(kind)) {
    case Kind::VARIABLE:
        item = model->appendNamedItem(Kind::VARIABLE, QStringLiteral("v"), savedId, deviceUserVariables(device));
        break;
    case Kind::FUNCTION:
        item = model->appendFunction(QStringLiteral("f"), savedId, childOfKind(device, Kind::FUNCTIONS));
        break;
    case Kind::PROGRAM:
        item = model->appendProgram(QStringLiteral("p"), savedId, childOfKind(device, Kind::PROGRAMS));
        break;
    case Kind::CLASS:
    case Kind::CLASS_INSERTION: {
        // An insertion lives inside a class, so both kinds create the class first. The class
        // itself gets an empty ID, so savedId has an effect just for the insertion.
        QStandardItem* classItem = model->appendClass(QStringLiteral("c"), QString(), childOfKind(device, Kind::CLASSES));
        item = Kind(kind) == Kind::CLASS ? classItem
                                         : model->appendNamedItem(Kind::CLASS_INSERTION, QStringLiteral("i"), savedId,
                                                                  childOfKind(classItem, Kind::CLASS_INSERTIONS));
        break;
    }
    default:
        break;
    }
    // Stays null for a kind without a case above, which ends the row before the item is used.
    QVERIFY(item);
    // Proves that the contradicting ID really reached the model; had it been replaced, the row
    // would show nothing about prefixes.
    if (!savedId.isEmpty())
        QCOMPARE(cProjectModel::itemId(item), savedId);

    cItemDocument* document = project.documentFor(cProjectModel::itemId(item));
    QVERIFY(document);
    QWidget parent;
    // Declared after parent, so it is destroyed first and takes itself out of the parent's
    // children, which rules out a second delete.
    QScopedPointer<cEditor> made(createItemEditor(cProjectItem::kindOf(item), document, &parent));
    QVERIFY(made);
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), editor);
}

QTEST_MAIN(tst_editorfactory)
#include "tst_editorfactory.moc"
