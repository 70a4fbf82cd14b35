// The comparison window: which items the tree marks, the colours of the elements of a known
// edit in both diagrams (as painted), the change keys, the scroll bars that follow each other,
// and "Сравнить с…" against the last commit of a real temporary git repository.
#include "compare/compareFixture.h"

#include "compare/projectSnapshot.h"
#include "compare_view/cCompareDiagramView.h"
#include "compare_view/cCompareWindow.h"
#include "compare_view/compareActions.h"
#include "documents/cProject.h"
#include "support/toolProcess.h"
#include "vpl/cAlgModel.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A failed read is only logged; the caller then gets the snapshot as fromData() left it, and the
// checks on its contents have to notice.
ProjectSnapshot snapshotOf(const QByteArray& bytes)
{
    ProjectSnapshot snapshot;
    QString reason;
    if (!ProjectSnapshot::fromData(bytes, &snapshot, &reason))
        qWarning("not a project: %s", qPrintable(reason));
    return snapshot;
}

// Searches depth first, row by row and through every column, and looks below a cell before moving
// to the next one. The first match wins, so a text sought here should occur once in its diagram.
// An invalid index means it was not found, which is also the answer for an empty model.
QModelIndex findText(const QAbstractItemModel* model, const QString& text, const QModelIndex& parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r)
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            // A top-level index has no valid parent, so a match there is passed over and the
            // search goes on among its children.
            if (index.data().toString() == text && index.parent().isValid())
                return index;
            const QModelIndex found = findText(model, text, index);
            if (found.isValid())
                return found;
        }
    return QModelIndex();
}

// Each channel may differ by at most 39: 200 against 239 is near, 200 against 240 is not. All
// three channels have to agree.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// The colour painted on the frame left of the element, halfway down.
QColor frameColour(cCompareDiagramView* view, const QModelIndex& index)
{
    // The element's position is used directly as a pixel of the grabbed viewport, so the element
    // must be scrolled into view with at least 4 pixels to its left, and the image must have one
    // pixel per logical unit.
    const QImage image = view->viewport()->grab().toImage();
    const QPoint pos = view->elementPos(index);
    const QSize size = view->elementSize(index);
    return image.pixelColor(pos.x() - 4, pos.y() + size.height() / 2);
}

} // namespace

// The tests share the two projects made in initTestCase() and otherwise stand alone: each opens
// its own window, the git test through the menu action. The edits applied there decide the names,
// colours and counts expected below, so changing the list means changing these expectations too.
class tst_comparewindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void treeMarksChangedItems();
    void coloursOfAKnownEdit();
    void fitsItsScreen();
    void changeKeys();
    void scrollBarsFollow();
    void itemAddedWhole();
    void lastCommitInGit();

private:
    QByteArray m_base;
    QByteArray m_edited;
};

void tst_comparewindow::initTestCase()
{
    m_base = compareFixture::baseProject();
    m_edited = m_base;
    // Each edit works on what the one before it left. By the checks below, together they remove
    // "Второе", change the fork "Условие", add "Новое" and add a third item, FUNCTION__3.
    for (const char* edit : {"delete", "castle", "insert", "addItem"})
        m_edited = compareFixture::edited(m_edited, edit);
    QVERIFY(!m_edited.isEmpty());
}

void tst_comparewindow::treeMarksChangedItems()
{
    cCompareWindow window(snapshotOf(m_base), "old", snapshotOf(m_edited), "new");
    QHash<QString, QString> status;
    // The iterator also visits nested entries. The map is keyed by the shown name, so two entries
    // of one name would leave only the later status.
    for (QTreeWidgetItemIterator it(window.itemTree()); *it; ++it)
        status.insert((*it)->text(0), (*it)->text(1));
    QCOMPARE(status.value("Счёт"), QString("изменён"));
    QCOMPARE(status.value("Другая"), QString("без изменений"));
    QCOMPARE(status.value("Новая функция"), QString("добавлен"));
    // The first changed item is shown at once.
    QCOMPARE(window.shownItem(), QString("FUNCTION__1"));
    // An unknown ID is answered with false.
    QVERIFY(!window.showItem("FUNCTION__99"));
}

void tst_comparewindow::coloursOfAKnownEdit()
{
    cCompareWindow window(snapshotOf(m_base), "old", snapshotOf(m_edited), "new");
    window.resize(1400, 860); // every element of both diagrams in view
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The item is chosen before any index is looked up, because the indexes belong to the models
    // the two views hold at that moment.
    QVERIFY(window.showItem("FUNCTION__1"));
    cCompareDiagramView* oldView = window.oldView();
    cCompareDiagramView* newView = window.newView();
    const QModelIndex removed = findText(oldView->model(), "Второе");
    const QModelIndex oldFork = findText(oldView->model(), "Условие");
    const QModelIndex newFork = findText(newView->model(), "Условие");
    const QModelIndex added = findText(newView->model(), "Новое");
    const QModelIndex same = findText(newView->model(), "Первое");
    QVERIFY(removed.isValid() && oldFork.isValid() && newFork.isValid() && added.isValid() && same.isValid());
    // The removed element may be found in the old diagram only; otherwise its colour there would
    // mean nothing.
    QVERIFY(!findText(newView->model(), "Второе").isValid());

    QCOMPARE(oldView->elementHighlight(removed), cCompareWindow::removedColour());
    QCOMPARE(oldView->elementHighlight(oldFork), cCompareWindow::changedColour());
    QCOMPARE(newView->elementHighlight(newFork), cCompareWindow::changedColour());
    QCOMPARE(newView->elementHighlight(added), cCompareWindow::addedColour());
    // An invalid colour means that the element has no highlight.
    QVERIFY(!newView->elementHighlight(same).isValid());
    QVERIFY(!oldView->elementHighlight(findText(oldView->model(), "Первое")).isValid());
    // The removed element and the fork make two on the old side, the fork and the added element
    // two on the new one. The counts prove that nothing else is coloured, which the single checks
    // cannot.
    QCOMPARE(oldView->elementHighlightCount(), 2);
    QCOMPARE(newView->elementHighlightCount(), 2);

    // What is painted: the frames in their colours, nothing around an unchanged element.
    QTRY_VERIFY(oldView->hasElement(removed) && newView->hasElement(added));
    QVERIFY2(near(frameColour(oldView, removed), cCompareWindow::removedColour()),
             qPrintable(frameColour(oldView, removed).name()));
    QVERIFY2(near(frameColour(newView, added), cCompareWindow::addedColour()),
             qPrintable(frameColour(newView, added).name()));
    QVERIFY2(near(frameColour(newView, newFork), cCompareWindow::changedColour()),
             qPrintable(frameColour(newView, newFork).name()));
    // The same spot beside an unchanged element must show neither colour of this side, so a frame
    // drawn around everything would fail here.
    QVERIFY(!near(frameColour(newView, same), cCompareWindow::addedColour()));
    QVERIFY(!near(frameColour(newView, same), cCompareWindow::changedColour()));
}

// The test screen is 800 x 600: the window stays on it, and no label or button of it is cut.
void tst_comparewindow::fitsItsScreen()
{
    // No size is set here: it is the window's own initial size that has to fit.
    cCompareWindow window(snapshotOf(m_base), "old", snapshotOf(m_edited), "new");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    // frameGeometry() includes the frame the window system adds, so the title bar has to fit as
    // well.
    QVERIFY2(screen.contains(window.frameGeometry()), qPrintable(QString("%1x%2 on %3x%4")
             .arg(window.width()).arg(window.height()).arg(screen.width()).arg(screen.height())));
    int legend = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(qobject_cast<QLabel*>(widget) || qobject_cast<QToolButton*>(widget)))
            continue;
        auto* label = qobject_cast<QLabel*>(widget);
        // A label that wraps may be narrower than its hint, since its text continues on the next
        // line.
        if (label && label->wordWrap())
            continue;
        // The comparison adds 0 or 1. A label whose text holds the square character's entity
        // counts as a legend entry; buttons and wrapping labels do not.
        legend += label && label->text().contains("&#9632;");
        // Less width than the size hint asks for means that text or icon would be cut.
        QVERIFY2(widget->width() >= widget->sizeHint().width(),
                 qPrintable(QString("'%1' is %2 px of %3").arg(label ? label->text() : widget->objectName())
                            .arg(widget->width()).arg(widget->sizeHint().width())));
    }
    // Besides the legend itself, this proves that the loop met visible labels; with none found,
    // the width check would pass without testing anything.
    QCOMPARE(legend, 4);
}

void tst_comparewindow::changeKeys()
{
    cCompareWindow window(snapshotOf(m_base), "old", snapshotOf(m_edited), "new");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.showItem("FUNCTION__1"));
    // The fork (changed), the new action (added), the old one (removed): in the new diagram's order.
    QCOMPARE(window.changeCount(), 3);
    // Showing an item selects no change yet; -1 stands before the first, so one step forward leads
    // to 0.
    QCOMPARE(window.currentChange(), -1);
    QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(window.currentChange(), 0);
    QCOMPARE(window.newView()->currentIndex().data().toString(), QString("Условие"));
    QCOMPARE(window.oldView()->currentIndex().data().toString(), QString("Условие"));
    QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(window.newView()->currentIndex().data().toString(), QString("Новое"));
    // "Новое" has no counterpart in the old diagram, so the old view's current element is cleared
    // instead of staying on the fork.
    QVERIFY(!window.oldView()->currentIndex().isValid());
    window.nextChange();
    // The third stop exists in the old diagram only. It is reached by calling nextChange()
    // directly, which has to move on just as the key does.
    QCOMPARE(window.oldView()->currentIndex().data().toString(), QString("Второе"));
    window.nextChange();
    QCOMPARE(window.currentChange(), 0); // round again
    // Stepping back from 0 wraps round to the last of the three changes, index 2.
    QTest::keyClick(&window, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(window.currentChange(), 2);
    // Looking only: Delete on a diagram removes nothing.
    window.newView()->setFocus();
    QTest::keyClick(window.newView(), Qt::Key_Delete);
    QTest::keyClick(window.newView(), Qt::Key_Insert);
    QVERIFY(findText(window.newView()->model(), "Новое").isValid());
    QVERIFY(findText(window.oldView()->model(), "Второе").isValid());
}

void tst_comparewindow::scrollBarsFollow()
{
    cCompareWindow window(snapshotOf(m_base), "old", snapshotOf(m_edited), "new");
    // The window is made small so that both diagrams are larger than their views and the bars have
    // a range to move in.
    window.resize(700, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.showItem("FUNCTION__1"));
    QScrollBar* oldBar = window.oldView()->verticalScrollBar();
    QScrollBar* newBar = window.newView()->verticalScrollBar();
    // setValue() cuts a value to the bar's maximum, so the 20 used below needs a longer range on
    // both sides. The ranges settle only once the layout is done, hence the wait.
    QTRY_VERIFY(oldBar->maximum() > 20 && newBar->maximum() > 20);
    oldBar->setValue(20);
    QCOMPARE(newBar->value(), 20);
    // The link must work in both directions; here the new side leads.
    newBar->setValue(5);
    QCOMPARE(oldBar->value(), 5);
    window.oldView()->horizontalScrollBar()->setValue(window.oldView()->horizontalScrollBar()->maximum());
    // The diagrams may differ in width, and a bar cannot pass its own maximum: with ranges of 120
    // and 80, moving the old bar to 120 leaves the new one at 80.
    QCOMPARE(window.newView()->horizontalScrollBar()->value(),
             qMin(window.oldView()->horizontalScrollBar()->maximum(), window.newView()->horizontalScrollBar()->maximum()));
}

void tst_comparewindow::itemAddedWhole()
{
    cCompareWindow window(snapshotOf(m_base), "old", snapshotOf(m_edited), "new");
    // FUNCTION__3 exists in the edited project only, so the old side has nothing to show and its
    // model is empty.
    QVERIFY(window.showItem("FUNCTION__3"));
    QCOMPARE(window.oldView()->model()->rowCount(), 0);
    const QModelIndex branch = findText(window.newView()->model(), "Ветвь 1");
    // An element inside the added item carries the colour too, although the whole item is a single
    // stop for the change keys.
    QCOMPARE(window.newView()->elementHighlight(branch), cCompareWindow::addedColour());
    QCOMPARE(window.oldView()->elementHighlightCount(), 0);
    // One stop for the item, not one per element.
    QCOMPARE(window.changeCount(), 1);
}

// The menu's git entry: disabled with the reason outside a work tree, and against the last
// commit inside one.
void tst_comparewindow::lastCommitInGit()
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (git.isEmpty())
        QSKIP("git is not installed");
    QTemporaryDir plain;
    QTemporaryDir repo;
    // Runs git inside the temporary repository and gives its exit code, 0 for success.
    auto run = [&](const QStringList& arguments) { return runWithoutDisplay(git, arguments, {}, repo.path()).exitCode; };
    QCOMPARE(run({"init", "-q"}), 0);
    // A commit needs a name and an address. Setting them in this repository keeps the test
    // independent of the user's git settings.
    QCOMPARE(run({"config", "user.name", "Test"}), 0);
    QCOMPARE(run({"config", "user.email", "test@example.invalid"}), 0);
    const QString file = repo.filePath("project.xml");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(m_base) == m_base.size());
    // Closing writes out what QFile still buffers; git add must find the complete file.
    out.close();
    QCOMPARE(run({"add", "project.xml"}), 0);
    QCOMPARE(run({"commit", "-q", "-m", "base"}), 0);

    cProject project;
    QVERIFY(compareFixture::load(project, m_edited));
    QWidget window;
    QMenu file_menu;
    // The actions ask for the project through this function, so the file name set later is seen at
    // the next refresh().
    CompareActions actions(&window, &file_menu, [&project] { return &project; });
    QVERIFY(!actions.headAction()->isEnabled());
    QCOMPARE(actions.headAction()->toolTip(), QString("Проект ещё не сохранён в файл."));
    project.setFileName(plain.filePath("project.xml"));
    // The file really exists in the plain folder, so what disables the action is the lack of a
    // work tree, not a missing file.
    QFile::copy(file, project.fileName());
    actions.refresh();
    QVERIFY(!actions.headAction()->isEnabled());
    QCOMPARE(actions.headAction()->toolTip(), QString("Файл проекта не в рабочей копии git."));
    // Comparing with another file needs no git and stays available.
    QVERIFY(actions.fileAction()->isEnabled());

    project.setFileName(file);
    const QByteArray path = qgetenv("PATH");
    // PATH is spoilt for this one refresh() and restored before the checks, because a failing
    // QVERIFY leaves the function at once and later tests would run without git.
    qputenv("PATH", "/nonexistent");
    actions.refresh();
    qputenv("PATH", path);
    QVERIFY(!actions.headAction()->isEnabled());
    QVERIFY(actions.headAction()->toolTip().startsWith("Программа git не найдена"));
    // The state does not follow the environment by itself; another refresh() has to look for git
    // again.
    actions.refresh();
    QVERIFY(actions.headAction()->isEnabled());
    actions.headAction()->trigger();
    cCompareWindow* compare = actions.lastWindow();
    QVERIFY(compare);
    // The left side is the commit, the right the project as the editor holds it.
    QCOMPARE(compare->diff().before().items.size(), 2);
    // The file on disk still holds the base with two items. Three items here therefore show that
    // the right side comes from the project in memory.
    QCOMPARE(compare->diff().after().items.size(), 3);
    QCOMPARE(compare->shownItem(), QString("FUNCTION__1"));
    QVERIFY(findText(compare->newView()->model(), "Новое").isValid());
    compare->close();
}

QTEST_MAIN(tst_comparewindow)
#include "tst_comparewindow.moc"
