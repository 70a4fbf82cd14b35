/*
 * Builds editors on an in-memory document and checks them from outside, through widget geometry,
 * tooltips and signals. Every test makes its own document and editor, so no state passes between
 * tests and their order does not matter. Child widgets are looked up by object name. The panel
 * tests show the editor and wait for its window before measuring, because the layout settles only
 * once events have run. Signal spies are attached after that setup, so they count only what the
 * test itself causes.
 */
#include "documents/cItemDocument.h"
#include "editors/cEditor.h"
#include "editors/cNameEditor.h"

#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The sliding property panel and the name field shared by every editor.
class tst_editor : public QObject
{
    Q_OBJECT

private:
    // Depends on the object name: findChild returns null when no child matches, so renaming the
    // widget in the editor breaks these tests.
    static QWidget* container(cEditor& e) { return e.findChild<QWidget*>(QStringLiteral("propertyContainer")); }
    static QLabel* grip(cEditor& e) { return e.findChild<QLabel*>(QStringLiteral("propertyMarker")); }
    // Sends a release with no press before it, so the grip has to react to the release alone. The
    // point (2, 2) is relative to the widget.
    static void release(QWidget* w) { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); }

private slots:
    // QTest pairs this slot with panelGeometry() by its _data suffix and runs the test once per
    // row, rather than running it as a test of its own.
    void panelGeometry_data();
    void panelGeometry();
    void gripTogglesAndTooltips();
    void okButtonCollapses();
    void noPropertyWidgetNoMovement();
    void clearedPropertyWidgetHidesPanel();
    void nameEditEmitsOnlyForUserEdits();
    void defaultOperationsOnlyWarn();
    void nameEditorShowsCentredField();
};

void tst_editor::panelGeometry_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("collapsed");
    QTest::newRow("expanded 800x600") << 800 << 600 << false;
    QTest::newRow("collapsed 800x600") << 800 << 600 << true;
    QTest::newRow("expanded 500x900") << 500 << 900 << false;
    QTest::newRow("collapsed 1200x400") << 1200 << 400 << true;
}

void tst_editor::panelGeometry()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, collapsed);

    // Declared before the editor, which is given its address: locals are destroyed in reverse
    // order, so the document outlives the editor.
    cItemDocument editorDocument(QStringLiteral("FUNCTION__1"), QStringLiteral("f"));

    cEditor editor(&editorDocument);
    // Without a property widget the panel stays hidden, and the visibility check below would fail.
    editor.setPropertyWidget(new QWidget);
    editor.setPropertyContainerCollapsed(collapsed);
    editor.resize(300, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    // The size changes again after showing, so the panel must follow a resize of a visible editor
    // and not just its first layout.
    editor.resize(w, h);
    QWidget* panel = container(editor);
    QVERIFY(panel->isVisible());
    const int m = grip(editor)->width();
    // The panel is 35 narrower and 70 shorter than the editor and starts 35 down. For 800x600
    // expanded that is (0, 35, 765, 530). Collapsed, it keeps its size and slides left until only
    // a strip as wide as the grip remains: x = m - 765.
    const QRect expected(collapsed ? m - (w - 35) : 0, 35, w - 35, h - 70);
    // Polls instead of comparing once, since the panel may reach its place only after further
    // events.
    QTRY_COMPARE(panel->geometry(), expected);
    // Once laid out the grip keeps the width the collapsed position was computed from.
    QCOMPARE(grip(editor)->width(), m);
    // QRect::right() is x + width - 1, so (m - w + 35) + (w - 35) - 1 gives m - 1.
    if (collapsed)
        QCOMPARE(panel->geometry().right(), m - 1);
}

void tst_editor::gripTogglesAndTooltips()
{
    cItemDocument editorDocument(QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cEditor editor(&editorDocument);
    editor.setPropertyWidget(new QWidget);
    editor.resize(600, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(50); // past the first-geometry timer, which re-applies the state once
    QSignalSpy visibility(&editor, &cEditor::propertyContainerVisibilityChanged);

    QCOMPARE(grip(editor)->toolTip(), QStringLiteral("Скрыть настройки"));
    release(grip(editor));
    QVERIFY(editor.isPropertyContainerCollapsed());
    QCOMPARE(grip(editor)->toolTip(), QStringLiteral("Открыть настройки"));
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(visibility.last().at(0).toBool(), false);
    QTRY_COMPARE(container(editor)->x(), grip(editor)->width() - (600 - 35));

    release(grip(editor));
    QVERIFY(!editor.isPropertyContainerCollapsed());
    QCOMPARE(grip(editor)->toolTip(), QStringLiteral("Скрыть настройки"));
    QCOMPARE(visibility.count(), 2);
    QCOMPARE(visibility.last().at(0).toBool(), true);
    QTRY_COMPARE(container(editor)->x(), 0);
}

void tst_editor::okButtonCollapses()
{
    cItemDocument editorDocument(QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cEditor editor(&editorDocument);
    editor.setPropertyWidget(new QWidget);
    editor.resize(600, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(50);
    QSignalSpy visibility(&editor, &cEditor::propertyContainerVisibilityChanged);

    // A full click, press and release, must collapse the panel and emit the signal exactly once.
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("okBtn")), Qt::LeftButton);
    QVERIFY(editor.isPropertyContainerCollapsed());
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(visibility.last().at(0).toBool(), false);
}

// With no property widget the grip still flips the state, the tooltip and the signal, but the
// panel must stay hidden and keep its geometry.
void tst_editor::noPropertyWidgetNoMovement()
{
    cItemDocument editorDocument(QStringLiteral("VARIABLE__1"), QStringLiteral("v"));
    cEditor editor(&editorDocument);
    editor.resize(600, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(50);
    QWidget* panel = container(editor);
    QVERIFY(panel->isHidden());
    const QRect before = panel->geometry();
    QSignalSpy visibility(&editor, &cEditor::propertyContainerVisibilityChanged);

    release(grip(editor));
    QCOMPARE(grip(editor)->toolTip(), QStringLiteral("Открыть настройки"));
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(visibility.last().at(0).toBool(), false);
    release(grip(editor));
    QCOMPARE(grip(editor)->toolTip(), QStringLiteral("Скрыть настройки"));
    QCOMPARE(visibility.last().at(0).toBool(), true);

    editor.resize(900, 700);
    // A change that must not happen cannot be polled for, so this gives a delayed move time to
    // show up before the comparison.
    QTest::qWait(300);
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->geometry(), before);
}

void tst_editor::clearedPropertyWidgetHidesPanel()
{
    cItemDocument editorDocument(QStringLiteral("FUNCTION__1"), QStringLiteral("f"));
    cEditor editor(&editorDocument);
    auto* first = new QWidget;
    editor.setPropertyWidget(first);
    editor.resize(600, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(container(editor)->isVisible());
    // A widget stays in the panel even when the stored pointer is cleared.
    QVERIFY(container(editor)->isAncestorOf(first));

    // Clearing the pointer does not hide the panel by itself; that happens when
    // updateWidgetGeometry() next runs.
    editor.setPropertyWidget(nullptr);
    QVERIFY(container(editor)->isVisible());
    editor.updateWidgetGeometry();
    QVERIFY(container(editor)->isHidden());
}

void tst_editor::nameEditEmitsOnlyForUserEdits()
{
    cItemDocument editorDocument(QStringLiteral("FUNCTION__7"), QStringLiteral("abc"));
    cEditor editor(&editorDocument);
    QLineEdit* edit = editor.findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    QSignalSpy names(&editor, &cEditor::nameChanged);
    QSignalSpy changes(&editor, &cEditor::contentChanged);

    // QLineEdit emits textChanged for setText() but textEdited only for user input, so a name set
    // from code must not be reported as an edit.
    edit->setText(QStringLiteral("from code"));
    QCOMPARE(names.count(), 0);
    QCOMPARE(changes.count(), 0);

    edit->setText(QStringLiteral("abc"));
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_D);
    QCOMPARE(names.count(), 1);
    // The signal carries the document's identifier first, then the whole new text, not just the
    // typed letter.
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("FUNCTION__7"));
    QCOMPARE(names.at(0).at(1).toString(), QStringLiteral("abcd"));
    QCOMPARE(changes.count(), 1);
}

void tst_editor::defaultOperationsOnlyWarn()
{
    cItemDocument editorDocument(QStringLiteral("CLASS_INSERTION__1"), QStringLiteral("ins"));
    cNameEditor editor(&editorDocument);
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("item"));
    doc.appendChild(element);

    // ignoreMessage() also asserts: the test fails if this exact warning does not arrive, so it
    // has to be registered before the call that triggers it.
    QTest::ignoreMessage(QtWarningMsg, "Default implementation of save func does nothing");
    editor.document()->save(doc, element);
    QVERIFY(!element.hasChildNodes());
    QVERIFY(!element.hasAttributes());

    QTest::ignoreMessage(QtWarningMsg, "Default implementation of restore func does nothing");
    editor.document()->restore(element);

    QTest::ignoreMessage(QtWarningMsg, "Default implementation of generate func does nothing");
    QVERIFY(editor.document()->generate().isEmpty());
}

void tst_editor::nameEditorShowsCentredField()
{
    cItemDocument editorDocument(QStringLiteral("VARIABLE__2"), QStringLiteral("Счётчик"));
    cNameEditor editor(&editorDocument);
    editor.resize(800, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::qWait(50);

    QCOMPARE(editor.objectName(), QStringLiteral("nameEditor"));
    QVERIFY(editor.isPropertyContainerCollapsed());
    QVERIFY(container(editor)->isHidden());
    QLineEdit* edit = editor.findChild<QLineEdit*>(QStringLiteral("nodeNameEdit"));
    QVERIFY(edit->isVisible());
    // The field sits directly in the editor, not in the panel, so it stays visible while the panel
    // is hidden. The cast gives both QCOMPARE arguments the same type.
    QCOMPARE(edit->parentWidget(), static_cast<QWidget*>(&editor));
    QCOMPARE(edit->text(), QStringLiteral("Счётчик"));
    // Centred: a quarter of the width on each side (stretches 1, 2, 1).
    const QRect r = edit->geometry();
    // Allows for integer rounding: a field at x = 200, 400 wide, has its centre at 399, while half
    // of 800 is 400.
    QVERIFY(qAbs(r.center().x() - editor.width() / 2) <= 2);
    // At width 800 the bounds are 266 and 533, leaving room around the nominal 400 for margins and
    // spacing.
    QVERIFY(r.width() > editor.width() / 3);
    QVERIFY(r.width() < editor.width() * 2 / 3);
}

// The class is declared in this source file, so its moc output has to be included here as well.
QTEST_MAIN(tst_editor)
#include "tst_editor.moc"
