/*
 * Checks cTypeSelector on two levels: the static lookup from a short type label to a C type, and
 * the widget that shows the same catalogue in a combo box. catalogue_data() holds the expected
 * rows once, and catalogue() holds the widget and the lookup to them together. The remaining tests
 * cover texts that are not short labels, a second selector beside the first, and the state of a
 * fresh widget.
 */
#include "properties/cTypeSelector.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

class tst_TypeSelector : public QObject
{
    Q_OBJECT

private slots:
    // Keep this slot first. Qt Test runs slots in the order they are declared, and later ones
    // construct selectors, after which the lookup would no longer show that it works without one.
    void lookupBeforeAnySelector();
    void catalogue_data();
    void catalogue();
    void lookupIsByShortLabelOnly_data();
    void lookupIsByShortLabelOnly();
    void unknownTypeKeepsSelection();
    void secondSelectorSharesCatalogue();
    void widget();
};

// Generating code must not depend on a selector having been shown first.
void tst_TypeSelector::lookupBeforeAnySelector()
{
    QCOMPARE(cTypeSelector::cTypeFor(QStringLiteral("ЦЕЛ(32)")), QStringLiteral("signed int"));
}

void tst_TypeSelector::catalogue_data()
{
    // The row is the combo box index, so inserting a type in the middle of the catalogue shifts
    // the number of all rows after it.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shortLabel");
    QTest::addColumn<QString>("cType");

    QTest::newRow("ЛОГ(2)") << 0 << "Логический двоичный" << "ЛОГ(2)" << "bool";
    // "?" is a found entry, unlike the empty string that cTypeFor gives for a text it does not
    // know.
    QTest::newRow("ЛОГ(3)") << 1 << "Логический троичный" << "ЛОГ(3)" << "?";
    QTest::newRow("НАТ(8)") << 2 << "Натуральное (8)" << "НАТ(8)" << "unsigned char";
    QTest::newRow("НАТ(16)") << 3 << "Натуральное (16)" << "НАТ(16)" << "unsigned short";
    QTest::newRow("НАТ(32)") << 4 << "Натуральное (32)" << "НАТ(32)" << "unsigned int";
    QTest::newRow("НАТ(64)") << 5 << "Натуральное (64)" << "НАТ(64)" << "unsigned long long";
    QTest::newRow("ЦЕЛ(8)") << 6 << "Целое (8)" << "ЦЕЛ(8)" << "signed char";
    QTest::newRow("ЦЕЛ(16)") << 7 << "Целое (16)" << "ЦЕЛ(16)" << "signed short";
    QTest::newRow("ЦЕЛ(32)") << 8 << "Целое (32)" << "ЦЕЛ(32)" << "signed int";
    QTest::newRow("ЦЕЛ(64)") << 9 << "Целое (64)" << "ЦЕЛ(64)" << "signed long long";
    QTest::newRow("ВЕЩ(32)") << 10 << "Вещественное (32)" << "ВЕЩ(32)" << "float";
    QTest::newRow("ВЕЩ(64)") << 11 << "Вещественное (64)" << "ВЕЩ(64)" << "double";
    QTest::newRow("СТР(1)") << 12 << "Строка" << "СТР(1)" << "?";
    QTest::newRow("СТР(2)") << 13 << "Строка юникод" << "СТР(2)" << "?";
    QTest::newRow("ВР") << 14 << "Время" << "ВР" << "?";
}

// Each row: its place, label and tool tip in the combo box, the round trip through
// setType/currentType, and its C type.
void tst_TypeSelector::catalogue()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(QString, shortLabel);
    QFETCH(QString, cType);

    cTypeSelector selector;
    auto* combo = selector.findChild<QComboBox*>();
    QVERIFY(combo);
    // Rows 0 to 14 of the table make 15. A new type needs this number changed, and the one in
    // secondSelectorSharesCatalogue() too.
    QCOMPARE(combo->count(), 15);
    QCOMPARE(combo->itemText(row), label);
    QCOMPARE(combo->itemData(row, Qt::ToolTipRole).toString(),
             QStringLiteral("Тип: %1<br/>Короткий тип: %2").arg(label, shortLabel));

    // Start from another row so that setType has something to change.
    combo->setCurrentIndex(row == 0 ? 1 : 0);
    selector.setType(shortLabel);
    QCOMPARE(combo->currentIndex(), row);
    QCOMPARE(selector.currentType(), shortLabel);
    QCOMPARE(cTypeSelector::cTypeFor(shortLabel), cType);
}

void tst_TypeSelector::lookupIsByShortLabelOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("long label") << "Целое (32)";
    QTest::newRow("C type") << "signed int";
    QTest::newRow("empty") << "";
    QTest::newRow("lower case") << "цел(32)";
}

void tst_TypeSelector::lookupIsByShortLabelOnly()
{
    QFETCH(QString, text);
    // A null and an empty QString compare equal, so either answer passes.
    QCOMPARE(cTypeSelector::cTypeFor(text), QString());
}

void tst_TypeSelector::unknownTypeKeepsSelection()
{
    cTypeSelector selector;
    selector.setType(QStringLiteral("ВЕЩ(64)"));
    // A real long label, "Вещественное (32)", is tried beside the made-up "INT": it names a
    // catalogue row, yet setType must not match it, or the selection would move off "ВЕЩ(64)".
    selector.setType(QStringLiteral("Вещественное (32)"));
    selector.setType(QStringLiteral("INT"));
    QCOMPARE(selector.currentType(), QStringLiteral("ВЕЩ(64)"));
}

void tst_TypeSelector::secondSelectorSharesCatalogue()
{
    cTypeSelector first;
    cTypeSelector second;
    auto* combo = second.findChild<QComboBox*>();
    QVERIFY(combo);
    // If constructing the second selector filled a shared catalogue again, the combo box would
    // show 30 rows here.
    QCOMPARE(combo->count(), 15);
    QCOMPARE(combo->itemText(14), QStringLiteral("Время"));
    QCOMPARE(cTypeSelector::cTypeFor(QStringLiteral("ВР")), QStringLiteral("?"));
}

void tst_TypeSelector::widget()
{
    cTypeSelector selector;
    QCOMPARE(selector.objectName(), QStringLiteral("typeSelector"));
    QCOMPARE(selector.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(selector.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);

    auto* label = selector.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Тип:"));

    auto* combo = selector.findChild<QComboBox*>();
    QVERIFY(combo);
    QVERIFY(!combo->isEditable());
    // A fresh selector stands on row 0, so currentType() has an answer before setType is called.
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(selector.currentType(), QStringLiteral("ЛОГ(2)"));

    const auto buttons = selector.findChildren<QToolButton*>();
    // The size is checked before at(), which asserts on an index out of range. The two positions
    // rely on the order in which findChildren returns the buttons.
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("..."));
    QCOMPARE(buttons.at(0)->toolTip(), QStringLiteral("Ассистент ввода"));
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("T"));
    QCOMPARE(buttons.at(1)->toolTip(), QStringLiteral("Задать таблицу"));

    // The buttons are placeholders: pressing them changes nothing.
    selector.setType(QStringLiteral("НАТ(16)"));
    for (QToolButton* button : buttons)
        button->click();
    QCOMPARE(selector.currentType(), QStringLiteral("НАТ(16)"));
}

QTEST_MAIN(tst_TypeSelector)
#include "tst_typeselector.moc"
