/*
 * Drives a cTypeEditor through its public calls and its child widgets to fix what the category
 * combo box offers and which indexes the editor accepts. Two data tables feed the checks with
 * class mode off and on, and a last test picks a category by hand and presses the button. The
 * tests share no editor, so they can run alone or in another order.
 */
#include "properties/cTypeEditor.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_TypeEditor : public QObject
{
    Q_OBJECT

private slots:
    void categories_data();
    void categories();
    void indexRules_data();
    void indexRules();
    void chosenCategoryAndCommit();
};

void tst_TypeEditor::categories_data()
{
    QTest::addColumn<bool>("classMode");
    QTest::addColumn<QStringList>("labels");

    // Order counts as much as wording: the whole list is compared, and the position is the index
    // used in indexRules_data, so 4 is "Временные", 5 "Классы" and 6 "Глобальные".
    const QStringList common{ "Вход", "Выход", "Вход-Выход", "Локальные", "Временные" };
    QTest::newRow("function") << false << common;
    QTest::newRow("class") << true << (common + QStringList{ "Классы", "Глобальные" });
}

void tst_TypeEditor::categories()
{
    QFETCH(bool, classMode);
    QFETCH(QStringList, labels);

    cTypeEditor editor(nullptr, classMode);
    auto* combo = editor.findChild<QComboBox*>();
    QVERIFY(combo);
    QVERIFY(!combo->isEditable());
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, labels);
}

void tst_TypeEditor::indexRules_data()
{
    QTest::addColumn<bool>("classMode");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    QTest::newRow("first") << false << 0 << 0;
    QTest::newRow("temporaries") << false << 4 << 4;
    QTest::newRow("class category without class mode") << false << 5 << -1;
    QTest::newRow("globals without class mode") << false << 6 << -1;
    QTest::newRow("class category in class mode") << true << 5 << 5;
    QTest::newRow("globals in class mode") << true << 6 << 6;
    QTest::newRow("past the class list") << true << 7 << -1;
    QTest::newRow("negative") << false << -3 << -1;
    QTest::newRow("none") << true << -1 << -1;
}

void tst_TypeEditor::indexRules()
{
    QFETCH(bool, classMode);
    QFETCH(int, index);
    QFETCH(int, expected);

    cTypeEditor editor(nullptr, classMode);
    // A valid category comes first so that a refused index has something to clear: an editor that
    // merely ignored index 7 would still answer 2 here instead of -1.
    editor.setValue(QStringLiteral("Группа"), 2);
    editor.setValue(TypeValue{ QStringLiteral("Параметры"), index });
    const TypeValue value = editor.value();
    QCOMPARE(value.name, QStringLiteral("Параметры"));
    QCOMPARE(value.index, expected);
}

void tst_TypeEditor::chosenCategoryAndCommit()
{
    QWidget parent;
    auto* editor = new cTypeEditor(&parent);
    parent.show();
    // Showing a parent also shows the children that were not explicitly hidden, so this holds only
    // if the editor hides itself.
    QVERIFY(editor->isHidden());
    editor->show();
    editor->setValue(QStringLiteral("Локальные"), 3);

    auto* combo = editor->findChild<QComboBox*>();
    QVERIFY(combo);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Временные")));

    QSignalSpy commits(editor, &cTypeEditor::commit);
    auto* ok = editor->findChild<QPushButton*>();
    QVERIFY(ok);
    ok->click();
    QCOMPARE(commits.count(), 1);
    QVERIFY(editor->isHidden());
    QCOMPARE(editor->value().index, 4);
    // The pick moves the index from 3 to 4 but leaves the name as given.
    QCOMPARE(editor->value().name, QStringLiteral("Локальные"));
}

QTEST_MAIN(tst_TypeEditor)
#include "tst_typeeditor.moc"
