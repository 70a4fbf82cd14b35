// The history of a document: every edit one step, undo giving back the very bytes that were there.
#include "support/diagramRandomEditor.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "vpl/cAlgModel.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QUndoStack>
#include <QtTest>

namespace {

// The item's part of the project file, as the writer would store it.
QByteArray savedItem(cAlgDocument& document)
{
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("function"));
    doc.appendChild(element);
    document.save(doc, element, cItemDocument::RecoveryCopy);
    return doc.toByteArray(2);
}

} // namespace

class tst_documents : public QObject
{
    Q_OBJECT

private slots:
    void randomHistory_data();
    void randomHistory();
    void namedSteps_data();
    void namedSteps();
    void historyIsCapped();
    void documentNeedsNoWidgets();
};

void tst_documents::randomHistory_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("edits");
    for (quint32 seed : {1u, 7u, 23u})
        QTest::addRow("seed %u", seed) << seed << 60;
}

// After N random edits, undoing all gives the first bytes and every state on the way back;
// redoing all gives the last; an edit after some undos drops what could have been redone.
void tst_documents::randomHistory()
{
    QFETCH(quint32, seed);
    QFETCH(int, edits);
    cProject::setUndoLimit(1000);
    cAlgDocument document(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("Опрос"));
    QUndoStack* stack = document.undoStack();
    diagram::RandomEditor editor(*document.algorithmModel(), seed);

    QList<QByteArray> states{savedItem(document)};
    for (int i = 0; i < edits; ++i) {
        editor.step();
        const QByteArray now = savedItem(document);
        if (now != states.last())
            states.append(now);
        // One user edit, one step: the stack grows exactly when the diagram changed.
        QCOMPARE(stack->count(), states.size() - 1);
    }
    QVERIFY2(states.size() > edits / 3, "the random edits should mostly change the diagram");

    for (int i = states.size() - 2; i >= 0; --i) {
        stack->undo();
        QCOMPARE(savedItem(document), states.at(i));
    }
    QVERIFY(!stack->canUndo());
    while (stack->canRedo())
        stack->redo();
    QCOMPARE(savedItem(document), states.last());

    const int back = qMin(5, states.size() - 1);
    for (int i = 0; i < back; ++i)
        stack->undo();
    QCOMPARE(savedItem(document), states.at(states.size() - 1 - back));
    QByteArray changed = savedItem(document);
    for (int tries = 0; tries < 50 && changed == states.at(states.size() - 1 - back); ++tries) {
        editor.step();
        changed = savedItem(document);
    }
    QVERIFY(!stack->canRedo());
    QCOMPARE(stack->count(), states.size() - back);
    stack->undo();
    QCOMPARE(savedItem(document), states.at(states.size() - 1 - back));
}

void tst_documents::namedSteps_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("stepName");
    QTest::newRow("return type") << QStringLiteral("type") << QStringLiteral("изменение типа");
    QTest::newRow("parameters") << QStringLiteral("parameters") << QStringLiteral("создание параметров");
    QTest::newRow("rename") << QStringLiteral("rename") << QStringLiteral("переименование");
    QTest::newRow("add branch") << QStringLiteral("branch") << QStringLiteral("изменение диаграммы");
}

// Edits that are not diagram actions are steps too, and undo restores the file's bytes exactly.
void tst_documents::namedSteps()
{
    QFETCH(QString, edit);
    QFETCH(QString, stepName);
    cAlgDocument document(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    const QByteArray before = savedItem(document);
    if (edit == QLatin1String("type"))
        document.setReturnType(QStringLiteral("ЦЕЛ(16)"));
    else if (edit == QLatin1String("parameters"))
        document.createParameters();
    else if (edit == QLatin1String("rename"))
        document.rename(QStringLiteral("Новое имя"));
    else
        document.algorithmModel()->addBranch(document.algorithmModel()->item(0, 0)->child(0, 2));
    // An edit outside a named step becomes one step when control returns to the event loop.
    QCoreApplication::processEvents();
    const QByteArray after = savedItem(document);
    QVERIFY(after != before);
    QCOMPARE(document.undoStack()->count(), 1);
    QCOMPARE(document.undoStack()->undoText(), stepName);
    document.undoStack()->undo();
    QCOMPARE(savedItem(document), before);
    document.undoStack()->redo();
    QCOMPARE(savedItem(document), after);
    if (edit == QLatin1String("rename"))
        QCOMPARE(document.algorithmModel()->item(0, 0)->text(), QStringLiteral("Новое имя"));
}

void tst_documents::historyIsCapped()
{
    cProject::setUndoLimit(3);
    cProject project;
    project.setup(cProject::DeviceProject, QStringLiteral("П"), {QStringLiteral("Linux")});
    const QStandardItem* section = nullptr;
    for (QStandardItem* item : project.model()->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive)) {
        if (item->type() == FUNCTIONS)
            section = item;
    }
    QVERIFY(section);
    project.addItem(FUNCTION, QPersistentModelIndex(section->index()));
    auto* document = qobject_cast<cAlgDocument*>(
        project.documentFor(project.model()->functionItems(QStringLiteral("Linux")).first()->data(IdRole).toString()));
    QVERIFY(document);
    QList<QByteArray> states{savedItem(*document)};
    const QStringList types{QStringLiteral("ЦЕЛ(16)"), QStringLiteral("ЦЕЛ(32)"), QStringLiteral("НАТ(8)"),
                            QStringLiteral("НАТ(16)"), QStringLiteral("ЛОГ(2)")};
    for (const QString& type : types) {
        document->setReturnType(type);
        states.append(savedItem(*document));
    }
    QCOMPARE(document->undoStack()->count(), 3);
    while (document->undoStack()->canUndo())
        document->undoStack()->undo();
    QCOMPARE(savedItem(*document), states.at(states.size() - 1 - 3));
    cProject::setUndoLimit(200);
}

// The document and the project work in a core application: no widget, no display.
void tst_documents::documentNeedsNoWidgets()
{
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    cAlgDocument document(cAlgDocument::Program, QStringLiteral("PROGRAM__1"), QStringLiteral("Главная"));
    const QString code = document.generate();
    QVERIFY2(code.startsWith(QStringLiteral("void ")), qPrintable(code));
    QVERIFY(code.contains(QStringLiteral("// Главная")));
}

QTEST_GUILESS_MAIN(tst_documents)
#include "tst_documents.moc"
