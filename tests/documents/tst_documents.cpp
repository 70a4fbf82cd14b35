// The history of a document: every edit one step, undo giving back the very bytes that were there.
#include "support/diagramRandomEditor.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "vpl/cAlgModel.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QSignalSpy>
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

// A new action named `text` below the first gap of the first branch, as one step.
QStandardItem* insertNamedAction(cAlgDocument& document, const QString& text)
{
    vpl::cAlgModel* model = document.algorithmModel();
    const vpl::cAlgModel::Step step(model, QStringLiteral("вставка"));
    QStandardItem* branch = model->itemsOfKind(vpl::BRANCH).value(0);
    QStandardItem* gap = branch ? model->itemsOfKind(vpl::GAP, branch).value(0) : nullptr;
    QStandardItem* action = gap ? model->insertAction(gap) : nullptr;
    if (action)
        action->setText(text);
    return action;
}

QStringList breakpointTexts(const cAlgDocument& document)
{
    QStringList texts;
    for (const QPersistentModelIndex& mark : document.breakpoints())
        texts << mark.data(Qt::DisplayRole).toString();
    texts.sort();
    return texts;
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
    void breakpointsFollowTheirElements();
    void breakpointsSavedOnlyWhenSet();
    void badBreakpointsInFileAreSkipped_data();
    void badBreakpointsInFileAreSkipped();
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

// A breakpoint stays on its element through edits, their undo and redo, and comes back when the
// removal of its element is undone; setting one is no step of the history but an unsaved change.
void tst_documents::breakpointsFollowTheirElements()
{
    cAlgDocument document(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    QStandardItem* a = insertNamedAction(document, QStringLiteral("A"));
    QVERIFY(a);
    const int steps = document.undoStack()->count();
    QSignalSpy outside(&document, &cItemDocument::changedOutsideHistory);
    QVERIFY(!document.toggleBreakpoint(document.algorithmModel()->item(0, 0)->index())); // the title
    QVERIFY(document.toggleBreakpoint(a->index()));
    QCOMPARE(outside.count(), 1);
    QCOMPARE(document.undoStack()->count(), steps);
    QVERIFY(document.hasBreakpoint(a->index()));

    // B goes above A: A's place changes, its breakpoint goes with it.
    QVERIFY(insertNamedAction(document, QStringLiteral("B")));
    QCOMPARE(breakpointTexts(document), QStringList{QStringLiteral("A")});
    QUndoStack* stack = document.undoStack();
    stack->undo();
    QCOMPARE(breakpointTexts(document), QStringList{QStringLiteral("A")});
    stack->redo();
    QCOMPARE(breakpointTexts(document), QStringList{QStringLiteral("A")});

    QStandardItem* again = document.indexOfPath(document.breakpointPaths().value(0)).isValid()
                               ? document.algorithmModel()->itemFromIndex(document.breakpoints().value(0))
                               : nullptr;
    QVERIFY(again);
    {
        const vpl::cAlgModel::Step step(document.algorithmModel(), QStringLiteral("удаление"));
        document.algorithmModel()->removeElement(again);
    }
    QVERIFY(document.breakpoints().isEmpty());
    stack->undo();
    QCOMPARE(breakpointTexts(document), QStringList{QStringLiteral("A")});
    stack->redo();
    QVERIFY(document.breakpoints().isEmpty());
    stack->undo();

    // Off again: the same toggle, still no step.
    QVERIFY(document.toggleBreakpoint(document.breakpoints().value(0)));
    QVERIFY(document.breakpoints().isEmpty());
    QCOMPARE(outside.count(), 2);
}

// A file without breakpoints keeps its bytes; one with them gives them back on the same elements.
void tst_documents::breakpointsSavedOnlyWhenSet()
{
    cAlgDocument document(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    QStandardItem* a = insertNamedAction(document, QStringLiteral("A"));
    QStandardItem* b = insertNamedAction(document, QStringLiteral("B"));
    QVERIFY(a && b);
    const QByteArray plain = savedItem(document);
    QVERIFY(!plain.contains("breakpoint"));
    QVERIFY(document.toggleBreakpoint(a->index()));
    QVERIFY(document.toggleBreakpoint(b->index()));
    const QByteArray marked = savedItem(document);
    QVERIFY(marked.contains("<breakpoints>"));

    QDomDocument doc;
    QVERIFY(doc.setContent(marked));
    cAlgDocument reread(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    reread.restore(doc.documentElement());
    QCOMPARE(breakpointTexts(reread), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(savedItem(reread), marked);
    for (const QPersistentModelIndex& mark : reread.breakpoints())
        QVERIFY(reread.toggleBreakpoint(mark));
    QCOMPARE(savedItem(reread), plain);
}

void tst_documents::badBreakpointsInFileAreSkipped_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("kept");
    QTest::newRow("not numbers") << QStringList{QStringLiteral("x"), QStringLiteral("0,a"), QString()} << 0;
    QTest::newRow("negative") << QStringList{QStringLiteral("-1,0")} << 0;
    QTest::newRow("beyond the diagram") << QStringList{QStringLiteral("0,0;99,0"), QStringLiteral("0,0;0,0;0,0;0,0;5,5")} << 0;
    QTest::newRow("the title") << QStringList{QStringLiteral("0,0")} << 0;
    QTest::newRow("twice the same") << QStringList{QStringLiteral("*"), QStringLiteral("*")} << 1;
}

// Whatever a file holds in place of a breakpoint is dropped quietly; the good ones stay.
void tst_documents::badBreakpointsInFileAreSkipped()
{
    QFETCH(QStringList, paths);
    QFETCH(int, kept);
    cAlgDocument source(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    QStandardItem* a = insertNamedAction(source, QStringLiteral("A"));
    QVERIFY(a && source.toggleBreakpoint(a->index()));
    QDomDocument doc;
    QVERIFY(doc.setContent(savedItem(source)));
    QDomElement list = doc.documentElement().firstChildElement(QStringLiteral("breakpoints"));
    QDomElement good = list.firstChildElement(QStringLiteral("breakpoint"));
    const QString goodPath = good.attribute(QStringLiteral("path"));
    list.removeChild(good);
    for (const QString& path : paths) {
        QDomElement mark = doc.createElement(QStringLiteral("breakpoint"));
        mark.setAttribute(QStringLiteral("path"), path == QLatin1String("*") ? goodPath : path);
        list.appendChild(mark);
    }
    cAlgDocument reread(cAlgDocument::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    reread.restore(doc.documentElement());
    QCOMPARE(reread.breakpoints().size(), kept);
    QCOMPARE(reread.algorithmModel()->itemsOfKind(vpl::ACTION).size(), 1);
}

QTEST_GUILESS_MAIN(tst_documents)
#include "tst_documents.moc"
