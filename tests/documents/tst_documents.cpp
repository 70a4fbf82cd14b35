// The history of a document: every edit one step, undo giving back the very bytes that were there.
#include "support/diagramInvariants.h"
#include "support/diagramNotation.h"
#include "support/diagramRandomEditor.h"

#include "documents/cDiagramChange.h"
#include "documents/writtenSpans.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "vpl/cAlgItem.h"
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

// Spans equal field by field, as text so that a failure shows where they part.
QStringList spanLines(const cDiagramChange::Written& written)
{
    QStringList lines;
    for (const vpl::cAlgModel::ItemSpan& s : written.spans)
        lines << QStringLiteral("%1 %2,%3 %4x%5 k%6 %7-%8 d%9-%10")
                     .arg(s.parent).arg(s.row).arg(s.column).arg(s.rows).arg(s.columns).arg(s.kind)
                     .arg(s.begin).arg(s.end).arg(s.dataBegin).arg(s.dataEnd);
    return lines;
}

} // namespace

class tst_documents : public QObject
{
    Q_OBJECT

private slots:
    void randomHistory_data();
    void randomHistory();
    void laterVersionElementThroughHistory_data();
    void laterVersionElementThroughHistory();
    void namedSteps_data();
    void namedSteps();
    void historyIsCapped();
    void changeParts_data();
    void changeParts();
    void recordedFromTouches_data() { changeParts_data(); }
    void recordedFromTouches();
    void dataSteps_data();
    void dataSteps();
    void stepHoldsWhatChanged();
    void interleavedHistory();
    void documentNeedsNoWidgets();
    void undoGoesBackToTheElementTold();
    void breakpointsFollowTheirElements();
    void breakpointsSavedOnlyWhenSet();
    void badBreakpointsInFileAreSkipped_data();
    void badBreakpointsInFileAreSkipped();
    void titleFromAFileTakesTheName();
    void readDiagramStartsTheHistory_data();
    void readDiagramStartsTheHistory();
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
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("Опрос"));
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

void tst_documents::laterVersionElementThroughHistory_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {5u, 77u, 2027u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// A diagram holding an element of a kind a later version added, with a column of its own, goes
// through random edits around it: every undo gives back the very bytes, the element's with them.
void tst_documents::laterVersionElementThroughHistory()
{
    QFETCH(quint32, seed);
    cProject::setUndoLimit(1000);
    cAlgDocument source(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("Опрос"));
    vpl::cAlgModel* model = source.algorithmModel();
    vpl::cAlgItem* loop = model->insertLoop(model->itemsOfKind(vpl::GAP).first());
    QVERIFY(loop);
    model->insertAction(model->itemsOfKind(vpl::GAP, loop).first())->setText(QStringLiteral("внутри"));
    const QByteArray later = diagram::withLaterKind(*model, vpl::LOOP, 1600).toBase64();
    QDomDocument doc;
    QVERIFY(doc.setContent(savedItem(source)));
    QDomElement algorithm = doc.documentElement().firstChildElement(QStringLiteral("algorithm"));
    while (algorithm.hasChildNodes())
        algorithm.removeChild(algorithm.firstChild());
    algorithm.appendChild(doc.createCDATASection(QString::fromLatin1(later)));

    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("Опрос"));
    document.restore(doc.documentElement());
    QCOMPARE(document.restoreReport().unknownElements, 1);
    QVERIFY(!document.restoreReport().damaged);
    QList<QByteArray> states{savedItem(document)};
    QVERIFY2(states.first().contains(later), states.first().constData());

    QUndoStack* stack = document.undoStack();
    diagram::RandomEditor editor(*document.algorithmModel(), seed);
    for (int i = 0; i < 40; ++i) {
        editor.step();
        const QByteArray now = savedItem(document);
        if (now != states.last())
            states.append(now);
    }
    QVERIFY(states.size() > 5);
    for (int i = states.size() - 2; i >= 0; --i) {
        stack->undo();
        QCOMPARE(savedItem(document), states.at(i));
    }
    while (stack->canRedo())
        stack->redo();
    QCOMPARE(savedItem(document), states.last());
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
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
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

void tst_documents::changeParts_data()
{
    QTest::addColumn<int>("rawMode");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {3u, 11u, 42u, 97u})
        QTest::addRow("diagram, seed %u", seed) << int(vpl::cAlgModel::Mode::Algorithm) << seed;
    for (quint32 seed : {5u, 13u})
        QTest::addRow("panel, seed %u", seed) << int(vpl::cAlgModel::Mode::Variables) << seed;
}

// Each random edit's parts, put back either way, give exactly the bytes written on that side,
// the links a fresh build makes, and a writing put together without writing the model that has
// the very spans (and, numbers apart, bytes) of a real one.
void tst_documents::changeParts()
{
    QFETCH(int, rawMode);
    const auto mode = vpl::cAlgModel::Mode(rawMode);
    QFETCH(quint32, seed);
    vpl::cAlgModel model(mode);
    model.newAlgorithm(mode == vpl::cAlgModel::Mode::Algorithm ? 2 : 6);
    diagram::RandomEditor editor(model, seed);
    int changed = 0;
    for (int i = 0; i < 150; ++i) {
        // A panel whose last branch went is empty; it is made anew, as the user would.
        if (model.rowCount() == 0)
            model.newAlgorithm(6);
        const cDiagramChange::Written before = cDiagramChange::write(&model);
        const QString what = editor.step();
        const cDiagramChange::Written after = cDiagramChange::write(&model);
        const cDiagramChange change = cDiagramChange::between(before, after);
        QCOMPARE(change.isEmpty(), before.bytes == after.bytes);
        if (change.isEmpty())
            continue;
        ++changed;
        for (bool toAfter : {false, true}) {
            const cDiagramChange::Written& other = toAfter ? before : after;
            const cDiagramChange::Written& target = toAfter ? after : before;
            QVERIFY2(change.apply(&model, toAfter), qPrintable(what));
            const cDiagramChange::Written now = cDiagramChange::write(&model);
            QVERIFY2(now.bytes == target.bytes, qPrintable(QStringLiteral("%1, %2").arg(what).arg(toAfter)));
            QCOMPARE(diagram::faults(model), QStringList());
            QCOMPARE(diagram::linkFaults(model), QStringList());
            const cDiagramChange::Written rebuilt = change.rewritten(&model, other, toAfter);
            QCOMPARE(spanLines(rebuilt), spanLines(now));
            QVERIFY(cDiagramChange::between(rebuilt, now).isEmpty());
        }
    }
    QVERIFY(changed > 30);
}

// Recording from the subtrees an edit touched finds the parts a comparison of whole writings
// finds, and keeps the writing that of the model: random edits, with texts changed between them
// as popups change them.
void tst_documents::recordedFromTouches()
{
    QFETCH(int, rawMode);
    const auto mode = vpl::cAlgModel::Mode(rawMode);
    QFETCH(quint32, seed);
    vpl::cAlgModel model(mode);
    model.newAlgorithm(mode == vpl::cAlgModel::Mode::Algorithm ? 2 : 6);
    diagram::RandomEditor editor(model, seed);
    QRandomGenerator random(seed);
    cDiagramChange::Written kept = cDiagramChange::write(&model);
    model.clearTouched();
    int changed = 0;
    for (int i = 0; i < 150; ++i) {
        if (model.rowCount() == 0)
            model.newAlgorithm(6);
        const cDiagramChange::Written before = kept;
        QString what = editor.step();
        if (i % 3 == 0) {
            const QList<vpl::cAlgItem*> elements = model.itemsOfKind(i % 2 ? vpl::ACTION : vpl::BRANCH);
            if (!elements.isEmpty()) {
                vpl::cAlgItem* element = elements.at(int(random.bounded(elements.size())));
                element->setText(QStringLiteral("t%1").arg(i));
                what += QStringLiteral(", text of %1").arg(element->type());
            }
        }
        const cDiagramChange change = cDiagramChange::recorded(&model, kept);
        const cDiagramChange::Written after = cDiagramChange::write(&model);
        QCOMPARE(spanLines(kept), spanLines(after));
        // Numbered afresh, the kept bytes are the very bytes of a writing.
        QByteArray numbered = kept.bytes;
        writtenSpans::renumber(numbered, kept.spans);
        QVERIFY2(numbered == after.bytes, qPrintable(what));
        QCOMPARE(change.isEmpty(), cDiagramChange::between(before, after).isEmpty());
        if (change.isEmpty())
            continue;
        ++changed;
        QVERIFY2(change.apply(&model, false), qPrintable(what));
        QVERIFY2(cDiagramChange::between(before, cDiagramChange::write(&model)).isEmpty(), qPrintable(what));
        QVERIFY2(change.apply(&model, true), qPrintable(what));
        QVERIFY2(cDiagramChange::between(after, cDiagramChange::write(&model)).isEmpty(), qPrintable(what));
        model.clearTouched();
    }
    QVERIFY(changed > 30);
}

void tst_documents::dataSteps_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("action text") << QStringLiteral("action");
    QTest::newRow("branch rename") << QStringLiteral("branch");
    QTest::newRow("address choice") << QStringLiteral("address");
    QTest::newRow("panel variable") << QStringLiteral("variable");
    QTest::newRow("panel cleared") << QStringLiteral("clear");
}

// Steps that change what items hold rather than the tree, in the diagram and in the panel: undo
// and redo give the bytes of both sides, with the links of a fresh build.
void tst_documents::dataSteps()
{
    QFETCH(QString, edit);
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    vpl::cAlgModel* model = document.algorithmModel();
    vpl::cAlgModel* panel = document.parametersModel();
    model->addBranch(model->item(0, 0)->child(0, 2));
    for (int i = 0; i < 12; ++i) {
        const QList<vpl::cAlgItem*> gaps = model->itemsOfKind(vpl::GAP);
        vpl::cAlgItem* made = i % 4 == 1 ? model->insertFork(gaps.at((i * 5) % gaps.size()))
                                         : model->insertAction(gaps.at((i * 5) % gaps.size()));
        made->setText(QStringLiteral("a%1").arg(i));
    }
    document.createParameters();
    panel->insertAction(panel->itemsOfKind(vpl::GAP).first())->setText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    document.undoStack()->clear();
    const QByteArray before = savedItem(document);
    {
        const vpl::cAlgModel::Step step(edit == QLatin1String("variable") || edit == QLatin1String("clear") ? panel : model,
                                        QStringLiteral("правка"));
        if (edit == QLatin1String("action")) {
            model->itemsOfKind(vpl::ACTION).at(4)->setText(QStringLiteral("y = 2"));
        } else if (edit == QLatin1String("branch")) {
            QStandardItem* branch = model->itemsOfKind(vpl::BRANCH).first();
            branch->setText(QStringLiteral("Опрос"));
            branch->setToolTip(QStringLiteral("Опрос"));
        } else if (edit == QLatin1String("address")) {
            vpl::cAlgItem* address = model->itemsOfKind(vpl::ADDRESS).first();
            address->setText(model->itemsOfKind(vpl::BRANCH).last()->text());
        } else if (edit == QLatin1String("variable")) {
            panel->itemsOfKind(vpl::ACTION).first()->setData(QStringLiteral("счёт"), vpl::NameRole);
        } else {
            panel->removeElement(panel->itemsOfKind(vpl::BRANCH).first());
        }
    }
    QCoreApplication::processEvents();
    const QByteArray after = savedItem(document);
    QVERIFY(after != before);
    QCOMPARE(document.undoStack()->count(), 1);
    if (edit == QLatin1String("clear"))
        QVERIFY(!document.parametersCreated());
    document.undoStack()->undo();
    QCOMPARE(savedItem(document), before);
    QVERIFY(document.parametersCreated());
    QCOMPARE(diagram::linkFaults(*model), QStringList());
    QCOMPARE(diagram::linkFaults(*panel), QStringList());
    document.undoStack()->redo();
    QCOMPARE(savedItem(document), after);
    QCOMPARE(diagram::linkFaults(*model), QStringList());
    document.undoStack()->undo();
    QCOMPARE(savedItem(document), before);
}

// An insertion into a large diagram is a few hundred bytes of history, and the views hear of
// rows, not of a reset.
void tst_documents::stepHoldsWhatChanged()
{
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    vpl::cAlgModel* model = document.algorithmModel();
    for (int i = 0; i < 300; ++i) {
        const QList<vpl::cAlgItem*> gaps = model->itemsOfKind(vpl::GAP);
        vpl::cAlgItem* made = i % 7 == 3 ? model->insertFork(gaps.at((i * 37) % gaps.size()))
                                         : model->insertAction(gaps.at((i * 37) % gaps.size()));
        made->setText(QStringLiteral("x%1 = %1").arg(i));
    }
    document.commitPendingEdit();
    document.undoStack()->clear();
    const QByteArray first = savedItem(document);
    const qint64 held = cAlgDocument::liveStateBytes();
    {
        const vpl::cAlgModel::Step step(model, QStringLiteral("вставка действия"));
        model->insertAction(model->itemsOfKind(vpl::GAP).at(150));
    }
    const QByteArray second = savedItem(document);
    QCOMPARE(document.undoStack()->count(), 1);
    const qint64 step = cAlgDocument::liveStateBytes() - held;
    QVERIFY2(step > 0 && step < 2048, qPrintable(QString::number(step)));

    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    document.undoStack()->undo();
    QCOMPARE(savedItem(document), first);
    document.undoStack()->redo();
    QCOMPARE(savedItem(document), second);
    QCOMPARE(resets.count(), 0);
    QVERIFY(removed.count() > 0 && inserted.count() > 0);
}

// Edits, undos and redos mixed at random: every state reached is the one the bytes say, so the
// history's idea of the diagram never drifts from the diagram.
void tst_documents::interleavedHistory()
{
    cProject::setUndoLimit(1000);
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    QUndoStack* stack = document.undoStack();
    diagram::RandomEditor editor(*document.algorithmModel(), 5);
    QRandomGenerator random(8);
    // states.at(i) is what index i of the stack shows.
    QList<QByteArray> states{savedItem(document)};
    for (int i = 0; i < 300; ++i) {
        const int pick = int(random.bounded(10));
        if (pick < 2 && stack->canUndo()) {
            stack->undo();
        } else if (pick < 4 && stack->canRedo()) {
            stack->redo();
        } else {
            const int at = stack->index();
            editor.step();
            const QByteArray now = savedItem(document);
            if (now != states.at(at)) {
                states = states.mid(0, at + 1);
                states.append(now);
            }
        }
        QCOMPARE(stack->count(), states.size() - 1);
        QCOMPARE(savedItem(document), states.at(stack->index()));
        QCOMPARE(diagram::linkFaults(*document.algorithmModel()), QStringList());
    }
    while (stack->canUndo())
        stack->undo();
    QCOMPARE(savedItem(document), states.first());
    cProject::setUndoLimit(200);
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
    cAlgDocument document(cAlgDocument::Kind::Program, QStringLiteral("PROGRAM__1"), QStringLiteral("Главная"));
    const QString code = document.generate();
    QVERIFY2(code.startsWith(QStringLiteral("void ")), qPrintable(code));
    QVERIFY(code.contains(QStringLiteral("// Главная")));
}

// The element a view told the document was current when a step began is made current again by
// its undo, the one told when it was undone by its redo; an element of the panel counts as none.
void tst_documents::undoGoesBackToTheElementTold()
{
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    QSignalSpy restored(&document, &cAlgDocument::currentElementRestored);
    const auto lastText = [&restored] {
        return restored.isEmpty() ? QStringLiteral("(none)")
                                  : restored.last().at(0).toModelIndex().data(Qt::DisplayRole).toString();
    };
    QStandardItem* a = insertNamedAction(document, QStringLiteral("A"));
    QStandardItem* b = insertNamedAction(document, QStringLiteral("B"));
    QVERIFY(a && b);
    const QPersistentModelIndex atA = a->index();
    const QPersistentModelIndex atB = b->index();
    document.setCurrentElement(atA);
    QVERIFY(insertNamedAction(document, QStringLiteral("C"))); // above both: their places change
    document.setCurrentElement(atB);
    QUndoStack* stack = document.undoStack();
    stack->undo();
    QCOMPARE(lastText(), QStringLiteral("A"));
    stack->redo();
    QCOMPARE(lastText(), QStringLiteral("B"));

    document.createParameters();
    document.setCurrentElement(document.parametersModel()->item(0, 0)->index());
    QVERIFY(insertNamedAction(document, QStringLiteral("D")));
    stack->undo();
    QVERIFY(!restored.last().at(0).toModelIndex().isValid());
}

// A breakpoint stays on its element through edits, their undo and redo, and comes back when the
// removal of its element is undone; setting one is no step of the history but an unsaved change.
void tst_documents::breakpointsFollowTheirElements()
{
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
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
    cAlgDocument document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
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
    cAlgDocument reread(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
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
    cAlgDocument source(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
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
    cAlgDocument reread(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    reread.restore(doc.documentElement());
    QCOMPARE(reread.breakpoints().size(), kept);
    QCOMPARE(reread.algorithmModel()->itemsOfKind(vpl::ACTION).size(), 1);
}

// A file whose title differs from the item's name (written by hand, or by another tool) opens
// with the name as title, and undo gives back exactly the diagram that was opened.
void tst_documents::titleFromAFileTakesTheName()
{
    cAlgDocument source(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    QVERIFY(insertNamedAction(source, QStringLiteral("A")));
    source.algorithmModel()->item(0, 0)->setText(QStringLiteral("Вход"));
    QDomDocument doc;
    QVERIFY(doc.setContent(savedItem(source)));

    cAlgDocument reread(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    reread.restore(doc.documentElement());
    QStandardItem* title = reread.algorithmModel()->item(0, 0);
    QCOMPARE(title->text(), QStringLiteral("f"));
    QCOMPARE(title->toolTip(), QStringLiteral("f"));
    QCOMPARE(reread.algorithmModel()->itemsOfKind(vpl::ACTION).size(), 1);
    QCOMPARE(reread.undoStack()->count(), 0);
    const QByteArray opened = savedItem(reread);

    QVERIFY(insertNamedAction(reread, QStringLiteral("B")));
    QCOMPARE(reread.undoStack()->count(), 1);
    reread.undoStack()->undo();
    QCOMPARE(reread.algorithmModel()->item(0, 0)->text(), QStringLiteral("f"));
    QCOMPARE(savedItem(reread), opened);
}

void tst_documents::readDiagramStartsTheHistory_data()
{
    QTest::addColumn<QString>("repair");
    QTest::newRow("as written") << QString();
    QTest::newRow("a gap put back after reading") << QStringLiteral("gap");
    QTest::newRow("an address marked again after reading") << QStringLiteral("address");
}

// A document read from a file starts its history from the diagram as it holds it: the bytes it
// keeps are those of a writing of it (the bytes read when the repair after reading changed
// nothing, a writing when it did), and an edit taken back gives the same file again.
void tst_documents::readDiagramStartsTheHistory()
{
    QFETCH(QString, repair);
    cAlgDocument source(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    diagram::RandomEditor editor(*source.algorithmModel(), 31);
    for (int i = 0; i < 40; ++i)
        editor.step();
    // What reading makes of such bytes differs from them: in the tree, or in one item's data.
    if (repair == QLatin1String("gap")) {
        QStandardItem* gap = source.algorithmModel()->itemsOfKind(vpl::GAP).last();
        delete gap->parent()->takeChild(gap->row(), gap->column());
    } else if (repair == QLatin1String("address")) {
        const QList<vpl::cAlgItem*> addresses = source.algorithmModel()->itemsOfKind(vpl::ADDRESS);
        QVERIFY(!addresses.isEmpty());
        // Unheard by the model, which would mark it right again at once.
        const QSignalBlocker unheard(source.algorithmModel());
        vpl::setTargetValid(addresses.first(), !addresses.first()->data(vpl::TargetValidRole).toBool());
    }
    QDomDocument doc;
    QVERIFY(doc.setContent(savedItem(source)));

    cAlgDocument reread(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    reread.restore(doc.documentElement());
    QCOMPARE(reread.algorithmBytes(), reread.algorithmModel()->snapshot());
    QCOMPARE(reread.parametersBytes(), reread.parametersModel()->snapshot());
    const QByteArray opened = savedItem(reread);
    diagram::RandomEditor more(*reread.algorithmModel(), 37);
    while (reread.undoStack()->count() < 3)
        more.step();
    QCOMPARE(reread.algorithmBytes(), reread.algorithmModel()->snapshot());
    while (reread.undoStack()->canUndo())
        reread.undoStack()->undo();
    QCOMPARE(savedItem(reread), opened);
    QCOMPARE(reread.algorithmBytes(), reread.algorithmModel()->snapshot());
}

QTEST_GUILESS_MAIN(tst_documents)
#include "tst_documents.moc"
