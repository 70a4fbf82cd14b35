#include "properties/cVarEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class tst_VarEditor : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void typedInitialValue_data();
    void typedInitialValue();
    void unknownTypeKeepsPrevious();
    void buttons_data();
    void buttons();
    void placeholdersDoNothing();
    void enumerationFollowsTheType();
};

void tst_VarEditor::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("initialIn");
    QTest::addColumn<QVariant>("initialOut");
    QTest::addColumn<QString>("comment");

    QTest::newRow("with value") << "x" << "ЦЕЛ(16)" << QVariant(QStringLiteral("5"))
                                << QVariant(QStringLiteral("5")) << "счётчик";
    QTest::newRow("no value") << "флаг" << "ЛОГ(2)" << QVariant() << QVariant() << "";
    // The initial value passes through a text edit, so the number 7 comes back as the string "7";
    // its int type is not kept.
    QTest::newRow("number given as int") << "n" << "НАТ(8)" << QVariant(7)
                                         << QVariant(QStringLiteral("7")) << "";
    // An empty edit looks the same for an empty string and for no value at all, and both come back
    // as an invalid QVariant.
    QTest::newRow("empty string is no value") << "s" << "СТР(1)" << QVariant(QString())
                                              << QVariant() << "";
}

void tst_VarEditor::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QVariant, initialIn);
    QFETCH(QVariant, initialOut);
    QFETCH(QString, comment);

    cVarEditor editor;
    // All four fields are filled with other values first. A field that the second setValue failed
    // to write, or failed to clear for an empty input, would still show "old", "ВР" or "9".
    editor.setValue({ QStringLiteral("old"), QStringLiteral("ВР"), QStringLiteral("9"), QStringLiteral("old") });
    editor.setValue({ name, type, initialIn, comment });

    const VarValue value = editor.value();
    QCOMPARE(value.name, name);
    QCOMPARE(value.type, type);
    // Validity is compared on its own, so that the test does not rest on how QVariant's comparison
    // treats an invalid value beside an empty string.
    QCOMPARE(value.initialValue.isValid(), initialOut.isValid());
    QCOMPARE(value.initialValue, initialOut);
    QCOMPARE(value.comment, comment);
}

void tst_VarEditor::typedInitialValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("empty") << "" << QVariant();
    QTest::newRow("zero") << "0" << QVariant(QStringLiteral("0"));
    // A lone space counts as a value: the text is not trimmed before the test for emptiness.
    QTest::newRow("space") << " " << QVariant(QStringLiteral(" "));
}

// What the user types into the initial-value edit, as the owner receives it.
void tst_VarEditor::typedInitialValue()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);

    cVarEditor editor;
    // "1" marks the edit to look for. It must stay unlike the name and the comment, because the
    // loop below finds the edit by its text and keeps the last match.
    editor.setValue({ QStringLiteral("x"), QStringLiteral("ЦЕЛ(32)"), QStringLiteral("1"), QString() });
    const auto edits = editor.findChildren<QLineEdit*>();
    QLineEdit* valueEdit = nullptr;
    for (QLineEdit* edit : edits) {
        if (edit->text() == QLatin1String("1"))
            valueEdit = edit;
    }
    QVERIFY(valueEdit);
    // keyClicks adds to what is there, so the "1" is cleared first. For the empty row no key is
    // sent, and the cleared edit is itself the case under test.
    valueEdit->clear();
    QTest::keyClicks(valueEdit, typed);

    const QVariant value = editor.value().initialValue;
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value, expected);
}

void tst_VarEditor::unknownTypeKeepsPrevious()
{
    cVarEditor editor;
    editor.setValue({ QStringLiteral("a"), QStringLiteral("ВЕЩ(32)"), QVariant(), QString() });
    // "float" is the C type of "ВЕЩ(32)", not a short label, so the type stays while the other
    // fields of the same call, such as the name "b", are taken.
    editor.setValue({ QStringLiteral("b"), QStringLiteral("float"), QVariant(), QString() });
    QCOMPARE(editor.value().type, QStringLiteral("ВЕЩ(32)"));
    QCOMPARE(editor.value().name, QStringLiteral("b"));
}

void tst_VarEditor::buttons_data()
{
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<int>("commits");
    QTest::addColumn<int>("cancels");
    QTest::newRow("Готово") << "Готово" << 1 << 0;
    QTest::newRow("Отмена") << "Отмена" << 0 << 1;
}

void tst_VarEditor::buttons()
{
    QFETCH(QString, buttonText);
    QFETCH(int, commits);
    QFETCH(int, cancels);

    QWidget parent;
    auto* editor = new cVarEditor(&parent);
    parent.show();
    QVERIFY(editor->isHidden());
    editor->show();
    editor->setValue({ QStringLiteral("x"), QStringLiteral("ЦЕЛ(8)"), QStringLiteral("3"), QStringLiteral("note") });

    QSignalSpy commitSpy(editor, &cVarEditor::commit);
    QSignalSpy cancelSpy(editor, &cVarEditor::cancel);
    QPushButton* pressed = nullptr;
    int varButtons = 0;
    // Buttons are counted by object name and chosen by text in one pass, so both must carry
    // "varBtn" whichever of them is pressed.
    for (QPushButton* button : editor->findChildren<QPushButton*>()) {
        if (button->objectName() == QLatin1String("varBtn"))
            ++varButtons;
        if (button->text() == buttonText)
            pressed = button;
    }
    QCOMPARE(varButtons, 2);
    QVERIFY(pressed);
    pressed->click();

    QCOMPARE(commitSpy.count(), commits);
    QCOMPARE(cancelSpy.count(), cancels);
    QVERIFY(editor->isHidden());
    // Either way the popup itself keeps what it was given.
    QCOMPARE(editor->value().name, QStringLiteral("x"));
    QCOMPARE(editor->value().initialValue, QVariant(QStringLiteral("3")));
}

void tst_VarEditor::placeholdersDoNothing()
{
    QWidget parent;
    auto* editor = new cVarEditor(&parent);
    parent.show();
    editor->show();
    editor->setValue({ QStringLiteral("x"), QStringLiteral("ЦЕЛ(8)"), QStringLiteral("3"), QString() });
    QSignalSpy commitSpy(editor, &cVarEditor::commit);
    QSignalSpy cancelSpy(editor, &cVarEditor::cancel);

    int placeholders = 0;
    // The search is by QAbstractButton because the selector's two are tool buttons, which a search
    // for QPushButton would miss.
    for (QAbstractButton* button : editor->findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("...") || button->text() == QStringLiteral("ИСТИНА/ЛОЖЬ")
            || button->text() == QLatin1String("T")) {
            ++placeholders;
            button->click();
        }
    }
    // "..." of the value, "ИСТИНА/ЛОЖЬ", and the selector's "..." and "T".
    QCOMPARE(placeholders, 4);
    QVERIFY(editor->isVisible());
    QCOMPARE(commitSpy.count(), 0);
    QCOMPARE(cancelSpy.count(), 0);
    QCOMPARE(editor->value().type, QStringLiteral("ЦЕЛ(8)"));
    QCOMPARE(editor->value().initialValue, QVariant(QStringLiteral("3")));
}

// "Перечисление: ИСТИНА/ЛОЖЬ" belongs to a logical type; it comes and goes with the type chosen.
void tst_VarEditor::enumerationFollowsTheType()
{
    QWidget parent;
    auto* editor = new cVarEditor(&parent);
    parent.show();
    editor->show();
    QPushButton* values = nullptr;
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("ИСТИНА/ЛОЖЬ"))
            values = button;
    QVERIFY(values);
    editor->setValue({ QStringLiteral("x"), QStringLiteral("ЛОГ(2)"), QVariant(), QString() });
    QVERIFY(values->isVisible());
    editor->setValue({ QStringLiteral("x"), QStringLiteral("ЦЕЛ(16)"), QVariant(), QString() });
    QVERIFY(!values->isVisible());
    auto* types = editor->findChild<QComboBox*>();
    QVERIFY(types);
    types->setCurrentIndex(types->findText(QStringLiteral("Логический двоичный"), Qt::MatchContains));
    QCOMPARE(editor->value().type, QStringLiteral("ЛОГ(2)"));
    QVERIFY(values->isVisible());
}

QTEST_MAIN(tst_VarEditor)
#include "tst_vareditor.moc"
