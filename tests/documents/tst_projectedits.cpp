// The project's own tree edits: what a removal hands back, what undo returns, and renames that
// reach the tree, the project and the item's document alike.
#include "documents/cItemDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/projectTree.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using Kind = cProjectItem::Kind;

class tst_projectedits : public QObject
{
    Q_OBJECT

private slots:
    void removalHandsBackEveryId();
    void renames_data();
    void renames();
    void namesLoseControlCharacters();
};

// Removing a class takes its methods and their documents with it; the IDs given back are the
// ones whose editors must go, and undo returns the same IDs with the same documents.
void tst_projectedits::removalHandsBackEveryId()
{
    cProject project;
    project.setup(cProject::Type::Library, QStringLiteral("Л"), {});
    cProjectModel* model = project.model();
    QStandardItem* classes = childOfKind(model->root(), Kind::CLASSES);
    project.addItem(Kind::CLASS, classes->index());
    QStandardItem* classItem = classes->child(0);
    project.addItem(Kind::CLASS_METHOD, childOfKind(classItem, Kind::CLASS_METHODS)->index());
    const QString classId = cProjectModel::itemId(classItem);
    const QString methodId = cProjectModel::itemId(model->classMethodItems(classItem).first());
    cItemDocument* classDocument = project.documentFor(classId);
    cItemDocument* methodDocument = project.documentFor(methodId);
    QVERIFY(classDocument && methodDocument);

    QSignalSpy removed(&project, &cProject::itemsRemoved);
    QSignalSpy returned(&project, &cProject::itemsReturned);
    const QStringList ids = project.removeItem(classItem->index());
    QVERIFY(ids.contains(classId));
    QVERIFY(ids.contains(methodId));
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    QCOMPARE(ids.first(), classId);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toStringList(), ids);
    QCOMPARE(classes->rowCount(), 0);
    QVERIFY(!project.document(classId));
    QVERIFY(!project.document(methodId));

    project.treeStack()->undo();
    QCOMPARE(classes->rowCount(), 1);
    QCOMPARE(project.document(classId), classDocument);
    QCOMPARE(project.document(methodId), methodDocument);
    QCOMPARE(returned.count(), 1);
    QStringList back = returned.first().first().toStringList();
    std::sort(back.begin(), back.end());
    QStringList documentIds{classId, methodId};
    std::sort(documentIds.begin(), documentIds.end());
    QCOMPARE(back, documentIds);

    // Sections and the root are no one's to remove.
    QVERIFY(project.removeItem(classes->index()).isEmpty());
    QVERIFY(project.removeItem(model->root()->index()).isEmpty());
    QVERIFY(project.removeItem(QModelIndex()).isEmpty());
    QCOMPARE(project.treeStack()->count(), 3);
}

void tst_projectedits::renames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("renamable");
    QTest::newRow("root") << int(Kind::LIB_ROOT) << true;
    QTest::newRow("function") << int(Kind::FUNCTION) << true;
    QTest::newRow("section") << int(Kind::FUNCTIONS) << false;
}

// The root renames the project as one step that undo takes back; an item is renamed through its
// document, so its editor follows; a section keeps the template's word.
void tst_projectedits::renames()
{
    QFETCH(int, kind);
    QFETCH(bool, renamable);
    cProject project;
    project.setup(cProject::Type::Library, QStringLiteral("Л"), {});
    cProjectModel* model = project.model();
    QStandardItem* functions = childOfKind(model->root(), Kind::FUNCTIONS);
    project.addItem(Kind::FUNCTION, functions->index());
    QStandardItem* target = Kind(kind) == Kind::LIB_ROOT ? model->root()
                            : Kind(kind) == Kind::FUNCTION ? functions->child(0)
                                                           : functions;
    const QString before = target->text();
    const int steps = project.treeStack()->count();

    QCOMPARE(project.renameItem(target->index(), QStringLiteral("Другое")), renamable);
    QCOMPARE(target->text(), renamable ? QStringLiteral("Другое") : before);
    QCOMPARE(target->toolTip(), renamable ? QStringLiteral("Другое") : before);
    if (Kind(kind) == Kind::LIB_ROOT) {
        QCOMPARE(project.name(), QStringLiteral("Другое"));
        QCOMPARE(project.treeStack()->count(), steps + 1);
        project.treeStack()->undo();
        QCOMPARE(project.name(), before);
        QCOMPARE(model->root()->text(), before);
    } else if (Kind(kind) == Kind::FUNCTION) {
        cItemDocument* document = project.document(cProjectModel::itemId(target));
        QVERIFY(document);
        QCOMPARE(document->name(), QStringLiteral("Другое"));
    } else {
        QCOMPARE(project.treeStack()->count(), steps);
        QCOMPARE(project.name(), QStringLiteral("Л"));
    }
}

// The tree shows a name as the file keeps it: control characters typed or pasted into a new
// project's name or a rename are dropped, as the writer drops them.
void tst_projectedits::namesLoseControlCharacters()
{
    cProject project;
    project.setup(cProject::Type::Project, QStringLiteral("Про\x01ект\x1b"), {});
    QCOMPARE(project.name(), QStringLiteral("Проект"));
    QCOMPARE(project.model()->root()->text(), QStringLiteral("Проект"));
    QVERIFY(project.renameItem(project.model()->root()->index(), QStringLiteral("Но\x07вый")));
    QCOMPARE(project.name(), QStringLiteral("Новый"));
    QCOMPARE(project.model()->root()->text(), QStringLiteral("Новый"));
}

QTEST_MAIN(tst_projectedits)
#include "tst_projectedits.moc"
