/*
 * Builds real algorithm editors, drives the diagram view inside them and judges most results by
 * comparing model snapshots byte for byte, often with the same diagram built by hand. Fragments
 * travel through the application's clipboard, so what one paste finds there depends on the copy
 * made before it. Pending edits are committed before undo steps are counted, so the count moves by
 * the tested edit alone. The program can also run as a copying or a pasting editor, chosen by an
 * option in main, and then reports to the parent test in tagged base64 lines on standard output.
 */
#include "editors/cAlgEditor.h"

#include "documents/cAlgDocument.h"
#include "vpl/cAlgFragment.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"

#include "support/diagramNotation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUndoStack>
#include <QtTest>

#include <cstdio>
#include <functional>

using Builder = std::function<QStandardItem*(vpl::cAlgModel*, QStandardItem* gap)>;
// Test data columns hold their values as meta types, so without this addColumn<Builder> and QFETCH
// would not compile.
Q_DECLARE_METATYPE(Builder)

// Copy, cut and paste of diagram fragments through the clipboard, between editors of different
// items, each edit one undo step of the document.
class tst_algclipboard : public QObject
{
    Q_OBJECT

public:
    // The two editor processes of pasteIntoAnotherProcess, each this program started with an option.
    static const char* copyOption() { return "--copy-fragment"; }
    static const char* pasteOption() { return "--paste-fragment"; }
    // Both are public because main calls them in place of the tests. What they return becomes the
    // exit code: 2 when the copy fails, 3 when no fragment arrives in time, 4 when the paste fails
    // or is not exactly one undo step.
    static int copyInThisProcess();
    static int pasteInThisProcess();

private:
    // What both processes copy or build by hand: a fork with a loop in its column.
    static QStandardItem* buildFork(vpl::cAlgModel* m, QStandardItem* gap)
    {
        // Both the copying process and the hand-built diagram go through this one function, so
        // their bytes can be compared. A fork keeps its columns as model columns, so child(0, 1)
        // is the top gap of the second one; the loop's own first gap is child(0, 0).
        QStandardItem* fork = m->insertFork(gap);
        fork->setText(QStringLiteral("Если"));
        fork->setData(QStringLiteral("a > b"), vpl::CodeRole);
        QStandardItem* loop = m->insertLoop(fork->child(0, 1));
        loop->setData(QStringLiteral("b < 9"), vpl::CodeRole);
        m->insertAction(loop->child(0, 0))->setData(QStringLiteral("b = b + 1;"), vpl::CodeRole);
        return fork;
    }
    static void printLine(const char* tag, const QByteArray& bytes)
    {
        // Base64 keeps binary data free of line breaks, so one line is one message. The flush is
        // needed because output to a pipe is buffered: the copier stays in its event loop after
        // printing, and the parent would otherwise wait in vain for the line.
        std::printf("%s %s\n", tag, bytes.toBase64().constData());
        std::fflush(stdout);
    }
    // Only a direct child of the editor counts, so a diagram view nested deeper, inside some
    // panel, is not picked up by mistake.
    static vpl::cAlgView* view(cAlgEditor& e) { return e.findChild<vpl::cAlgView*>(QString(), Qt::FindDirectChildrenOnly); }
    // Branches sit in the even columns under the root item, and b counts from zero: b = 0 is
    // column 0, named \"Ветвь 1\", and b = 1 is column 2. Adding or pasting a branch moves those
    // after it, so the index has to be worked out again afterwards.
    static QStandardItem* branchAt(vpl::cAlgModel* model, int b) { return model->item(0, 0)->child(0, 2 * b); }
    static QStandardItem* firstGap(vpl::cAlgModel* model, int b) { return branchAt(model, b)->child(0, 0); }
    static void setClipboard(const QByteArray& bytes)
    {
        // The clipboard takes ownership of this object, so it is not deleted here. Only the
        // fragment type is set, with no plain text beside it.
        auto* data = new QMimeData;
        data->setData(vpl::cAlgFragment::mimeType(), bytes);
        QApplication::clipboard()->setMimeData(data);
    }
    static QByteArray clipboardFragment()
    {
        // An empty result stands both for no clipboard data and for data without the fragment
        // type, which lets callers test isEmpty() alone.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? data->data(vpl::cAlgFragment::mimeType()) : QByteArray();
    }

private slots:
    void copyPasteMatchesHandBuilt_data();
    void copyPasteMatchesHandBuilt();
    void pastedBranchGetsFreeName();
    void cutUndoRestores_data();
    void cutUndoRestores();
    void keysAndContextMenu();
    void hostileDataRefused_data();
    void hostileDataRefused();
    void pasteIntoAnotherProcess();
};

void tst_algclipboard::copyPasteMatchesHandBuilt_data()
{
    // Each builder runs twice, once in the source diagram and once in the hand-built one, so it
    // must depend on nothing but the model and gap it is given. The code column is a piece of C
    // that the copied plain text has to contain.
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("code");
    QTest::newRow("action") << Builder([](vpl::cAlgModel* m, QStandardItem* gap) -> QStandardItem* {
        QStandardItem* a = m->insertAction(gap);
        a->setText(QStringLiteral("Шаг"));
        a->setData(QStringLiteral("x = x + 1;"), vpl::CodeRole);
        return a;
    }) << QStringLiteral("x = x + 1;");
    QTest::newRow("loop with its body") << Builder([](vpl::cAlgModel* m, QStandardItem* gap) -> QStandardItem* {
        QStandardItem* loop = m->insertLoop(gap);
        loop->setData(QStringLiteral("i < 10"), vpl::CodeRole);
        // The expected code is that of the action in the body, not the loop's condition, so the
        // row fails if the text leaves out nested elements.
        m->insertAction(loop->child(0, 0))->setData(QStringLiteral("i = i + 2;"), vpl::CodeRole);
        return loop;
    }) << QStringLiteral("i = i + 2;");
    QTest::newRow("fork with a loop in a column") << Builder([](vpl::cAlgModel* m, QStandardItem* gap) -> QStandardItem* {
        QStandardItem* fork = m->insertFork(gap);
        fork->setData(QStringLiteral("a > b"), vpl::CodeRole);
        QStandardItem* loop = m->insertLoop(fork->child(0, 1));
        m->insertAction(loop->child(0, 0))->setData(QStringLiteral("b = b + 1;"), vpl::CodeRole);
        return fork;
    }) << QStringLiteral("b = b + 1;");
    QTest::newRow("switch with its cases") << Builder([](vpl::cAlgModel* m, QStandardItem* gap) -> QStandardItem* {
        QStandardItem* sw = m->insertSwitch(gap);
        // Cases are items of their own in even columns, as branches are, so child(0, 2) is the
        // second case. Its gap lies one level lower, unlike a fork, whose columns hold their gaps
        // directly.
        QStandardItem* second = sw->child(0, 2);
        m->insertAction(second->child(0, 0))->setData(QStringLiteral("k = 3;"), vpl::CodeRole);
        return sw;
    }) << QStringLiteral("k = 3;");
}

// A fragment copied in one item's editor and pasted into another item's diagram gives the bytes of
// the same element built there by hand; the plain text holds its C; the paste is one undo step.
void tst_algclipboard::copyPasteMatchesHandBuilt()
{
    QFETCH(Builder, build);
    QFETCH(QString, code);
    cAlgDocument sourceDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor source(&sourceDocument);
    cAlgDocument targetDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__2"), QStringLiteral("f"));
    cAlgEditor target(&targetDocument);
    cAlgDocument byHandDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__3"), QStringLiteral("f"));
    cAlgEditor byHand(&byHandDocument);
    // Something below the gap already, so the paste must go between.
    for (cAlgEditor* e : {&target, &byHand})
        e->algorithmModel()->insertAction(firstGap(e->algorithmModel(), 1))->setData(QStringLiteral("z = 0;"), vpl::CodeRole);

    // The source gets the element in its first branch and the hand-built diagram in its second,
    // the one the paste aims at. The bytes can match only if the fragment carries nothing of the
    // place it was copied from.
    QStandardItem* element = build(source.algorithmModel(), firstGap(source.algorithmModel(), 0));
    build(byHand.algorithmModel(), firstGap(byHand.algorithmModel(), 1));
    const QByteArray sourceBefore = source.algorithmModel()->snapshot();
    view(source)->setCurrentIndex(element->index());
    QVERIFY(view(source)->copyCurrent());
    // Copying must leave the source diagram as it was, down to the byte.
    QCOMPARE(source.algorithmModel()->snapshot(), sourceBefore);
    QVERIFY(QApplication::clipboard()->mimeData()->text().contains(code));

    // Closes the edit made by the insertion above, so that it neither joins the paste's step nor
    // is counted with it.
    target.algDocument()->commitPendingEdit();
    QUndoStack* stack = target.algDocument()->undoStack();
    const int steps = stack->count();
    const QByteArray targetBefore = target.algorithmModel()->snapshot();
    // With a branch itself current, the paste goes into that branch's first gap, above the \"z =
    // 0;\" action. The hand-built diagram has its element in the same place.
    view(target)->setCurrentIndex(branchAt(target.algorithmModel(), 1)->index());
    QVERIFY(view(target)->paste());
    // The shape is compared first because a failed check ends the test: a difference in structure
    // is then reported as such, before the bare mismatch of bytes.
    QCOMPARE(diagram::shape(*target.algorithmModel(), true), diagram::shape(*byHand.algorithmModel(), true));
    QCOMPARE(target.algorithmModel()->snapshot(), byHand.algorithmModel()->snapshot());
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(stack->undoText(), QStringLiteral("вставка из буфера"));
    stack->undo();
    QCOMPARE(target.algorithmModel()->snapshot(), targetBefore);
}

// A branch pasted beside itself takes a free name, its address of itself follows the new name, and
// the end of the algorithm stays with the last branch.
void tst_algclipboard::pastedBranchGetsFreeName()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    cAlgDocument byHandDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__2"), QStringLiteral("f"));
    cAlgEditor byHand(&byHandDocument);
    vpl::cAlgModel* model = editor.algorithmModel();
    vpl::cAlgModel* expected = byHand.algorithmModel();
    // Gives a branch one action and points the address at its end to the named branch. The last
    // child is an address only in a branch that does not end the algorithm, so this must not be
    // used on the last one.
    const auto fill = [](vpl::cAlgModel* m, QStandardItem* branch, const QString& target) {
        m->insertAction(branch->child(0, 0))->setData(QStringLiteral("n = 1;"), vpl::CodeRole);
        QStandardItem* end = vpl::lastChildItem(branch, 0);
        end->setText(target);
        end->setToolTip(target);
    };
    fill(model, branchAt(model, 0), QStringLiteral("Ветвь 1"));
    fill(expected, branchAt(expected, 0), QStringLiteral("Ветвь 1"));
    // The new branch goes right after the first, and its address names itself, \"Ветвь 3\". That
    // is what the copy should hold once its address has followed the rename; an address left at
    // \"Ветвь 1\" would make the bytes differ.
    fill(expected, expected->addBranch(branchAt(expected, 0)), QStringLiteral("Ветвь 3"));

    view(editor)->setCurrentIndex(branchAt(model, 0)->index());
    QVERIFY(view(editor)->copyCurrent());
    // The copied branch is still current, so the copy lands directly after it. Names 1 and 2 are
    // taken, so it becomes 3 and the order reads 1, 3, 2.
    QVERIFY(view(editor)->paste());
    QCOMPARE(model->branchNames(), (QStringList{"Ветвь 1", "Ветвь 3", "Ветвь 2"}));
    QCOMPARE(diagram::shape(*model, true), diagram::shape(*expected, true));
    QCOMPARE(model->snapshot(), expected->snapshot());

    // After the last branch, the copy ends the algorithm and the branch before it gets an address.
    cAlgDocument otherDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__3"), QStringLiteral("f"));
    cAlgEditor other(&otherDocument);
    vpl::cAlgModel* last = other.algorithmModel();
    // Nothing is copied again: the clipboard still holds the first branch of the other editor,
    // which ended in an address. Here it lands last, so its end has to turn into the exit.
    view(other)->setCurrentIndex(branchAt(last, 1)->index());
    QVERIFY(view(other)->paste());
    QCOMPARE(last->branchNames(), (QStringList{"Ветвь 1", "Ветвь 2", "Ветвь 3"}));
    QCOMPARE(last->itemsOfKind(vpl::EXIT).size(), 1);
    // After the paste the copy has index 2 and carries the only exit, while index 1, which was
    // last before, must now end in an address.
    QCOMPARE(vpl::lastChildItem(branchAt(last, 2), 0)->type(), int(vpl::EXIT));
    QCOMPARE(vpl::lastChildItem(branchAt(last, 1), 0)->type(), int(vpl::ADDRESS));
    // Both branches of this fresh diagram were empty, so the one action found is the one that came
    // with the copied branch.
    QCOMPARE(last->itemsOfKind(vpl::ACTION).size(), 1);
}

void tst_algclipboard::cutUndoRestores_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("action") << QStringLiteral("action");
    // The current item here is the loop's closing child, which is not a piece that can go alone,
    // so the cut has to take the whole loop.
    QTest::newRow("loop end takes the loop") << QStringLiteral("loopend");
    QTest::newRow("branch") << QStringLiteral("branch");
}

// Cut puts the fragment on the clipboard and removes it in one step; undo gives back the bytes.
void tst_algclipboard::cutUndoRestores()
{
    QFETCH(QString, what);
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    vpl::cAlgModel* model = editor.algorithmModel();
    // With a third branch the one that is cut stands in the middle, so undo has to put it back
    // between two neighbours.
    model->addBranch(branchAt(model, 1));
    QStandardItem* loop = model->insertLoop(firstGap(model, 0));
    model->insertAction(loop->child(0, 0));
    QStandardItem* action = model->insertAction(firstGap(model, 1));
    QStandardItem* current = what == QLatin1String("action") ? action
                             : what == QLatin1String("branch") ? branchAt(model, 1)
                                                               : vpl::lastChildItem(loop, 0);
    // Counts three branches, one loop and two actions, 6 in all. Cutting the action leaves 5;
    // cutting the loop takes its inner action too and leaves 4; cutting the second branch also
    // takes its action and leaves 4.
    const int kindsBefore = model->itemsOfKind(vpl::BRANCH).size() + model->itemsOfKind(vpl::LOOP).size()
                            + model->itemsOfKind(vpl::ACTION).size();
    editor.algDocument()->commitPendingEdit();
    QUndoStack* stack = editor.algDocument()->undoStack();
    const int steps = stack->count();
    const QByteArray before = model->snapshot();
    view(editor)->setCurrentIndex(current->index());
    QVERIFY(view(editor)->cutCurrent());
    QVERIFY(!clipboardFragment().isEmpty());
    // Kept for the end of the test, where redo must arrive at exactly these bytes and not merely
    // remove something again.
    const QByteArray after = model->snapshot();
    QVERIFY(after != before);
    QVERIFY(model->itemsOfKind(vpl::BRANCH).size() + model->itemsOfKind(vpl::LOOP).size()
                + model->itemsOfKind(vpl::ACTION).size() < kindsBefore);
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(stack->undoText(), QStringLiteral("вырезание"));
    stack->undo();
    QCOMPARE(model->snapshot(), before);
    stack->redo();
    QCOMPARE(model->snapshot(), after);
}

// Ctrl+X and Ctrl+V on the diagram move an element; the context menu offers the same.
void tst_algclipboard::keysAndContextMenu()
{
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    editor.resize(900, 600);
    editor.show();
    // The keys are sent to the view as a user would press them, so the window has to be on screen
    // and the view focused before the first one.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    vpl::cAlgModel* model = editor.algorithmModel();
    QStandardItem* loop = model->insertLoop(firstGap(model, 0));
    editor.algDocument()->commitPendingEdit();
    vpl::cAlgView* v = view(editor);
    v->setFocus();
    v->setCurrentIndex(loop->index());
    QTest::keyClick(v, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(model->itemsOfKind(vpl::LOOP).isEmpty());
    // The cut has removed the item that was current, so a new target is set before pasting. The
    // loop's parent, checked below, shows that it has moved to the second branch.
    v->setCurrentIndex(branchAt(model, 1)->index());
    QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(model->itemsOfKind(vpl::LOOP).size(), 1);
    QCOMPARE(model->itemsOfKind(vpl::LOOP).first()->parent(), branchAt(model, 1));
    QCOMPARE(editor.algDocument()->undoStack()->undoText(), QStringLiteral("вставка из буфера"));

    // Texts of the menu's clipboard entries, "(off)" marking those disabled.
    const auto offered = [v, this] {
        QStringList texts;
        const QList<QAction*> actions = v->clipboardActions(this);
        for (QAction* action : actions)
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        // The view hands out a fresh list on each call, with this test object as parent. Deleting
        // the actions here keeps them from piling up until the test object goes, and the texts
        // have been copied by then.
        qDeleteAll(actions);
        return texts;
    };
    v->setCurrentIndex(model->itemsOfKind(vpl::LOOP).first()->index());
    QCOMPARE(offered(), (QStringList{"Копировать", "Вырезать", "Вставить"}));
    // The root item is no fragment, so it can be neither copied nor cut. Pasting stays on offer
    // because the clipboard still holds the loop.
    v->setCurrentIndex(model->item(0, 0)->index());
    QCOMPARE(offered(), (QStringList{"Копировать (off)", "Вырезать (off)", "Вставить"}));
}

void tst_algclipboard::hostileDataRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notFragment = QStringLiteral("В буфере обмена нет фрагмента диаграммы, который можно вставить.");

    // A real element fragment and a real branch fragment to spoil.
    vpl::cAlgModel model(vpl::cAlgModel::Mode::Algorithm);
    model.newAlgorithm(2);
    // The loop is given an action because a later row needs an element inside an element to alter.
    QStandardItem* loop = model.insertLoop(firstGap(&model, 0));
    model.insertAction(loop->child(0, 0));
    vpl::cAlgFragment element;
    QVERIFY(element.take(&model, loop));
    const QByteArray good = element.bytes();
    vpl::cAlgFragment branch;
    QVERIFY(branch.take(&model, branchAt(&model, 0)));

    QTest::newRow("empty") << QByteArray() << notFragment;
    QTest::newRow("plain text") << QByteArray("x = 1;") << notFragment;
    // Three bytes short, so the header is whole and the damage shows only when the diagram behind
    // it is read to its end.
    QTest::newRow("cut off") << good.left(good.size() - 3) << notFragment;
    // One byte too many: a reader that stopped after the diagram and ignored the rest would accept
    // this row.
    QTest::newRow("trailing bytes") << good + QByteArray("\x0b", 1) << notFragment;
    QByteArray version = good;
    // The offsets written to in these rows follow the ten-byte header: magic in bytes 0 to 3,
    // version in byte 4, kind in byte 5, mode in bytes 6 to 9. If the header changes, the offsets
    // must change with it, or the rows spoil something else than their names say.
    version[4] = 9;
    QTest::newRow("unknown version") << version << notFragment;
    QByteArray asElement = branch.bytes();
    // The content is still a sound branch; only the kind byte disagrees with it, so the kind must
    // be checked against what the diagram really holds.
    asElement[5] = char(vpl::cAlgFragment::Kind::Element);
    QTest::newRow("branch called an element") << asElement << notFragment;
    QByteArray otherMode = good;
    // The mode is a four-byte number with its high byte first, so byte 9 is the low one and is
    // enough for a small value.
    otherMode[9] = char(int(vpl::cAlgModel::Mode::Variables));
    QTest::newRow("labelled as from a variable panel") << otherMode << notFragment;
    vpl::cAlgModel panel(vpl::cAlgModel::Mode::Variables);
    panel.newAlgorithm(1);
    vpl::cAlgFragment variable;
    // This fragment is sound in itself, so it gets the message about another sort of diagram. The
    // relabelled row above holds algorithm items under the panel's mode, fits neither sort, and
    // gets the general message.
    QVERIFY(variable.take(&panel, panel.insertAction(panel.item(0, 0)->child(0, 0)->child(0, 0))));
    QTest::newRow("from a variable panel")
        << variable.bytes() << QStringLiteral("Фрагмент взят из диаграммы другого вида, сюда его вставить нельзя.");
    // An element fragment whose element holds an exit: the diagram bytes are whole, the piece is not.
    QByteArray withExit = good;
    // The position is only checked to exist. It shows that the fragment carries a small whole
    // diagram with an exit of its own, and that kinds are stored as four bytes, high byte first:
    // 1003 is 0x3eb.
    const int exitKind = withExit.lastIndexOf(QByteArray::fromHex("000003eb")); // EXIT = 1003
    QVERIFY(exitKind > 0);
    const int actionKind = withExit.indexOf(QByteArray::fromHex("000003f0")); // ACTION = 1008
    QVERIFY(actionKind > 0);
    // Four bytes replace four, so no length or offset changes and the stream still reads to its
    // end. The first action, the one in the loop, becomes an exit, and only a check of which kinds
    // may stand where can notice it.
    withExit.replace(actionKind, 4, QByteArray::fromHex("000003eb"));
    QTest::newRow("exit inside a loop") << withExit << notFragment;

    // Bounded as the model and the view would pay for it, not only by its bytes.
    vpl::cAlgModel big(vpl::cAlgModel::Mode::Algorithm);
    big.newAlgorithm(1);
    QStandardItem* bigLoop = big.insertLoop(firstGap(&big, 0));
    // maxElements() actions and the loop around them come to one element over the limit, the
    // smallest number that must be refused.
    for (int i = 0; i < vpl::cAlgFragment::maxElements(); ++i)
        big.insertAction(bigLoop->child(0, 0));
    // A fragment is these ten bytes followed by a model snapshot, so a valid header can be put in
    // front of the big diagram directly.
    const QByteArray header = good.left(10); // magic, version, kind, mode
    QTest::newRow("more elements than a paste takes")
        << header + big.snapshot()
        << QStringLiteral("Фрагмент слишком велик: в нём больше %1 элементов.").arg(vpl::cAlgFragment::maxElements());
    QTest::newRow("more bytes than a paste takes")
        << good + QByteArray(vpl::cAlgFragment::maxBytes(), '\0')
        << QStringLiteral("Фрагмент в буфере обмена слишком велик (16 МБ): вставляются фрагменты не больше 16 МБ.");
}

// Data that is not a whole fragment of this kind of diagram changes nothing, records no step and
// is refused with a message.
void tst_algclipboard::hostileDataRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    cAlgDocument editorDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor editor(&editorDocument);
    vpl::cAlgModel* model = editor.algorithmModel();
    editor.algDocument()->commitPendingEdit();
    QUndoStack* stack = editor.algDocument()->undoStack();
    const int steps = stack->count();
    const QByteArray before = model->snapshot();
    // The same kind of target takes a paste in the other tests, so a refusal here can come only
    // from the data.
    view(editor)->setCurrentIndex(branchAt(model, 0)->index());
    setClipboard(bytes);
    QSignalSpy refused(view(editor), &vpl::cAlgView::refused);
    QVERIFY(!view(editor)->paste());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toString(), message);
    QCOMPARE(model->snapshot(), before);
    QCOMPARE(stack->count(), steps);
    // The box is looked up after paste() has returned, so it must be shown without waiting for an
    // answer; a box that blocked would hang the test before this line.
    auto* box = view(editor)->findChild<QMessageBox*>();
    QVERIFY(box);
    QCOMPARE(box->text(), message);
    box->close();
}

// The copying editor: copies its fork, says the bytes it offers, and stays to serve the
// clipboard until the test ends it (or a minute has passed).
int tst_algclipboard::copyInThisProcess()
{
    cAlgDocument sourceDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cAlgEditor source(&sourceDocument);
    source.show();
    QStandardItem* fork = buildFork(source.algorithmModel(), firstGap(source.algorithmModel(), 0));
    view(source)->setCurrentIndex(fork->index());
    // Exit code 2 with no line printed; the parent then sees an empty \"copied\" message and
    // reports the code.
    if (!view(source)->copyCurrent())
        return 2;
    // The bytes are read back from the clipboard, not taken from the model, so the parent compares
    // with what is really on offer.
    printLine("copied", clipboardFragment());
    // Under X the program that copied supplies the data on request, so leaving now would take the
    // fragment away. The limit ends the process even if the parent is gone, and is well above the
    // 20 seconds the pasting side waits.
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

// The pasting editor: waits for another program's fragment on the clipboard, pastes it below
// branch 2's first gap, and says what it received and the diagram it then has.
int tst_algclipboard::pasteInThisProcess()
{
    cAlgDocument targetDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__2"), QStringLiteral("f"));
    cAlgEditor target(&targetDocument);
    target.show();
    // This action and its place must match the hand-built diagram in pasteIntoAnotherProcess,
    // because the final comparison is by bytes.
    target.algorithmModel()->insertAction(firstGap(target.algorithmModel(), 1))->setData(QStringLiteral("z = 0;"), vpl::CodeRole);
    QElapsedTimer waited;
    waited.start();
    // qWait keeps events running between looks, so news of the other program's clipboard can come
    // in. After 20 seconds without a fragment the process gives up with code 3.
    while (clipboardFragment().isEmpty() && waited.elapsed() < 20000)
        QTest::qWait(50);
    const QByteArray received = clipboardFragment();
    if (received.isEmpty())
        return 3;
    target.algDocument()->commitPendingEdit();
    const int steps = target.algDocument()->undoStack()->count();
    view(target)->setCurrentIndex(branchAt(target.algorithmModel(), 1)->index());
    // The parent sees only the exit code, so the check for a single undo step is made here and
    // shares code 4 with a refused paste.
    if (!view(target)->paste() || target.algDocument()->undoStack()->count() != steps + 1)
        return 4;
    printLine("received", received);
    printLine("diagram", target.algorithmModel()->snapshot());
    return 0;
}

// Copy in one running editor process, paste in another: the X clipboard carries our own type,
// and the paste gives the bytes of the same fragment built there by hand.
void tst_algclipboard::pasteIntoAnotherProcess()
{
    // An X server of the test's own (the offscreen platform's clipboard is one process's only),
    // or the session's when there is no Xvfb.
    QString display = qEnvironmentVariable("DISPLAY");
    // Declared ahead of the guard that stops it, so the guard runs while this object still exists.
    QProcess server;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (!xvfb.isEmpty()) {
        // With -displayfd the server picks a free display itself and writes its number to the
        // given descriptor, here standard output. No number is fixed in the test, so runs side by
        // side do not collide.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        // The number may come in pieces, so reading goes on to the line break. The loop also ends
        // after 20 seconds or when the server dies, and the check below then fails with the
        // server's own error text.
        while (!number.contains('\n') && waited.elapsed() < 20000 && server.state() == QProcess::Running)
            if (server.waitForReadyRead(500))
                number += server.readAllStandardOutput();
        // toInt() gives 0 both for text that is no number and for display 0, so a real \"0\" is
        // accepted separately.
        QVERIFY2(number.trimmed().toInt() > 0 || number.trimmed() == "0",
                 qPrintable(QStringLiteral("Xvfb gave no display: %1").arg(QString::fromLocal8Bit(server.readAllStandardError()))));
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    } else if (display.isEmpty()) {
        QSKIP("No X server to share a clipboard between processes: Xvfb (Debian package xvfb) is not installed and DISPLAY is not set");
    }
    // A failed check returns from the test at once, and the guard still stops the server on that
    // path. It asks first and kills only after five seconds without an exit.
    const auto stopServer = qScopeGuard([&server] {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished(5000);
        }
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces whatever platform this test itself runs on, such as offscreen, since only the two
    // child processes need the shared X clipboard.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    // Plain raster windows: no OpenGL library is loaded for nothing (and none leaks at exit).
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // Finds the line that starts with the tag and a space and decodes the rest: for \"copied
    // QUJD\" the text from position 7 on gives \"ABC\". Other output is passed over, and a missing
    // tag gives an empty array.
    const auto lineOf = [](const QByteArray& output, const QByteArray& tag) {
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(tag + ' '))
                return QByteArray::fromBase64(line.mid(tag.size() + 1).trimmed());
        return QByteArray();
    };

    QProcess copier;
    copier.setProcessEnvironment(environment);
    // Only standard error is passed on to the test's own, so warnings from the child stay visible
    // and do not mix with the tagged lines.
    copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copier.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(copyOption())});
    QVERIFY2(copier.waitForStarted(), qPrintable(copier.errorString()));
    // Created after the server's guard and so run before it: the copier goes first, while its
    // display still exists.
    const auto stopCopier = qScopeGuard([&copier] {
        copier.kill();
        copier.waitForFinished(5000);
    });
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // Waits for a complete line, not for the process to end, since the copier keeps running.
    // Should it exit early, the loop stops at once instead of using up the 30 seconds.
    while (!said.contains('\n') && waited.elapsed() < 30000 && copier.state() == QProcess::Running)
        if (copier.waitForReadyRead(500))
            said += copier.readAllStandardOutput();
    const QByteArray copied = lineOf(said, "copied");
    QVERIFY2(!copied.isEmpty(), qPrintable(QStringLiteral("the copying editor said: %1 (exit %2)")
                                               .arg(QString::fromLocal8Bit(said))
                                               .arg(copier.exitCode())));

    QProcess paster;
    paster.setProcessEnvironment(environment);
    paster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Started only after the copier has reported its bytes, so the fragment is already on offer,
    // and the copier is left running to supply it.
    paster.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(pasteOption())});
    // The limit leaves room for the paster's own wait of 20 seconds, so a missing fragment shows
    // up as exit code 3 and not as a timeout here.
    QVERIFY2(paster.waitForFinished(60000), "the pasting editor did not finish");
    QCOMPARE(paster.exitStatus(), QProcess::NormalExit);
    QCOMPARE(paster.exitCode(), 0);
    const QByteArray output = paster.readAllStandardOutput();
    // Checked before the diagram, so bytes changed on their way between the processes are told
    // apart from a wrong paste.
    QCOMPARE(lineOf(output, "received"), copied);

    cAlgDocument byHandDocument(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__3"), QStringLiteral("f"));

    cAlgEditor byHand(&byHandDocument);
    byHand.algorithmModel()->insertAction(firstGap(byHand.algorithmModel(), 1))->setData(QStringLiteral("z = 0;"), vpl::CodeRole);
    // Built after \"z = 0;\" and into the gap above it, the same order and place as in the pasting
    // process.
    buildFork(byHand.algorithmModel(), firstGap(byHand.algorithmModel(), 1));
    QCOMPARE(lineOf(output, "diagram"), byHand.algorithmModel()->snapshot());
}

// Written out instead of using QTEST_MAIN because the program has three roles. The two options are
// looked at before qExec, which would take them for its own arguments; in either role no test runs
// and the editor's result is the exit code.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc == 2 && qstrcmp(argv[1], tst_algclipboard::copyOption()) == 0)
        return tst_algclipboard::copyInThisProcess();
    if (argc == 2 && qstrcmp(argv[1], tst_algclipboard::pasteOption()) == 0)
        return tst_algclipboard::pasteInThisProcess();
    tst_algclipboard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_algclipboard.moc"
