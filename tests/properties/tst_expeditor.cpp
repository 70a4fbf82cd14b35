/*
 * Tests cExpEditor from the outside: values go in through setValue and come back through value,
 * and the inner widgets are reached with findChild by their type. The border of the code field
 * must agree with the free code flag, whether the flag is set by code or by a click. Pressing OK
 * must emit commit and hide the editor even when nothing was entered.
 */
#include "properties/cExpEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(ExpressionValue)

class tst_ExpEditor : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void freeCodeBorder();
    void okCommitsEvenWhenEmpty();
};

void tst_ExpEditor::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("freeCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("border");

    QTest::newRow("plain") << "Счёт" << false << "i = i + 1;" << "border: 1px solid green;";
    QTest::newRow("free code") << "" << true << "asm(\"nop\");" << "border: 1px solid orange;";
    // Line breaks, leading spaces and the final newline must all come back unchanged.
    QTest::newRow("two-line name, multi-line code")
        << "первая\nвторая" << true << "a = 1;\n  b = 2;\n" << "border: 1px solid orange;";
    QTest::newRow("empty") << "" << false << "" << "border: 1px solid green;";
}

void tst_ExpEditor::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(bool, freeCode);
    QFETCH(QString, code);
    QFETCH(QString, border);

    cExpEditor editor;
    // Start from the opposite flag so that setValue has to change the border.
    editor.setValue({ QStringLiteral("x"), !freeCode, QStringLiteral("y") });
    editor.setValue({ name, freeCode, code });

    const ExpressionValue value = editor.value();
    QCOMPARE(value.name, name);
    QCOMPARE(value.freeCode, freeCode);
    QCOMPARE(value.code, code);

    auto* codeEdit = editor.findChild<QPlainTextEdit*>();
    QVERIFY(codeEdit);
    QCOMPARE(codeEdit->styleSheet(), border);
}

// The user's own click on the check box recolours the code border at once.
void tst_ExpEditor::freeCodeBorder()
{
    cExpEditor editor;
    auto* codeEdit = editor.findChild<QPlainTextEdit*>();
    auto* box = editor.findChild<QCheckBox*>();
    QVERIFY(codeEdit);
    QVERIFY(box);
    // The editor is never shown in this test; click() works on a hidden box as long as it is
    // enabled.
    QVERIFY(editor.isHidden());
    QCOMPARE(codeEdit->styleSheet(), QStringLiteral("border: 1px solid green;"));

    box->click();
    QCOMPARE(codeEdit->styleSheet(), QStringLiteral("border: 1px solid orange;"));
    QVERIFY(editor.value().freeCode);
    box->click();
    QCOMPARE(codeEdit->styleSheet(), QStringLiteral("border: 1px solid green;"));
    QVERIFY(!editor.value().freeCode);
}

void tst_ExpEditor::okCommitsEvenWhenEmpty()
{
    QWidget parent;
    // The parent owns the editor and deletes it when the test returns.
    auto* editor = new cExpEditor(&parent);
    parent.show();
    // Shown explicitly, so that isHidden() being true later can only come from the click on OK.
    editor->show();
    QSignalSpy commits(editor, &cExpEditor::commit);

    auto* ok = editor->findChild<QPushButton*>();
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    ok->click();

    QCOMPARE(commits.count(), 1);
    QVERIFY(editor->isHidden());
    // The value can still be read after the editor has hidden itself.
    const ExpressionValue value = editor->value();
    QVERIFY(value.name.isEmpty());
    QVERIFY(!value.freeCode);
    QVERIFY(value.code.isEmpty());
}

QTEST_MAIN(tst_ExpEditor)
#include "tst_expeditor.moc"
