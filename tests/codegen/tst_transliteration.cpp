/*
 * Checks how Cyrillic text, spaces and punctuation become Latin identifier text, comparing exact
 * results. Table rows cover single rules and their combinations, while a separate slot runs both
 * letter cases through whole, so one altered letter mapping fails there.
 */
#include "codegen/transliteration.h"

#include <QtTest>

class tst_Transliteration : public QObject
{
    Q_OBJECT

private slots:
    void toIdentifier_data();
    void toIdentifier();
    void wholeAlphabet();
};

void tst_Transliteration::toIdentifier_data()
{
    // Values streamed into each row must follow this column order and these types.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("punctuation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("soft sign and space") << "Ветвь 1" << true << "Vetv__1";
    // One capital letter expands to four capitals even before lower case, hence SHCHuka and not
    // Shchuka.
    QTest::newRow("upper-case shch") << "Щука" << true << "SHCHuka";
    QTest::newRow("hard sign") << "Подъезд" << true << "Pod_ezd";
    QTest::newRow("yo") << "Ёлка" << true << "Elka";
    QTest::newRow("ya") << "Переменная" << true << "Peremennaya";
    QTest::newRow("full stop, punctuation on") << "x.y" << true << "x_y";
    QTest::newRow("full stop, punctuation off") << "x.y" << false << "x.y";
    QTest::newRow("hyphen, punctuation on") << "a-b" << true << "a-b";
    QTest::newRow("hyphen, punctuation off") << "a-b" << false << "a-b";
    QTest::newRow("numero sign stays") << "Счётчик № 2" << true << "Schetchik_№_2";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("already an identifier") << "abc_XYZ_019" << true << "abc_XYZ_019";
    // The space is replaced although the flag is false, so only the other marks depend on it.
    QTest::newRow("space without punctuation pass") << "а б" << false << "a_b";
    // The input holds 29 marks, each giving its own underscore; runs are not collapsed.
    QTest::newRow("every punctuation mark")
        << "+*=(){}[]~`'\".,;:!?<>/\\@#%^&|" << true << QString(29, QLatin1Char('_'));
    QTest::newRow("punctuation marks kept") << "a+b*(c)" << false << "a+b*(c)";
    QTest::newRow("not in either table")
        << QStringLiteral("$x\t\nλ-") << true << QStringLiteral("$x\t\nλ-");
    QTest::newRow("leading digit is kept") << "1й шаг" << true << "1i_shag";
    // Bracket, comma, space and bracket each give one underscore, so the comma and space together
    // leave two before b.
    QTest::newRow("mixed scripts") << "Сумма(a, b)" << true << "Summa_a__b_";
}

void tst_Transliteration::toIdentifier()
{
    QFETCH(QString, text);
    QFETCH(bool, punctuation);
    QFETCH(QString, expected);
    // The leading :: is needed because this slot's own name hides the free function.
    QCOMPARE(::toIdentifier(text, punctuation), expected);
}

// All 66 letters, so that a wrong or missing entry of the letter table shows.
void tst_Transliteration::wholeAlphabet()
{
    QCOMPARE(::toIdentifier(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"), true),
             QStringLiteral("ABVGDEEZHZIIKLMNOPRSTUFKHTSCHSHSHCH_Y_EYUYA"));
    // With the flag off, letters still convert, and the hard and soft signs still become
    // underscores.
    QCOMPARE(::toIdentifier(QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"), false),
             QStringLiteral("abvgdeezhziiklmnoprstufkhtschshshch_y_eyuya"));
}

QTEST_GUILESS_MAIN(tst_Transliteration)
#include "tst_transliteration.moc"
