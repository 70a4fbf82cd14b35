/*
 * Table-driven Qt tests check how names typed by a user become distinct C identifiers, how those
 * names are replaced inside code text, and how a text is made to fit one comment line. QtTest runs
 * a test once per row of its data method, and a row gets a fresh scope or name table, so rows do
 * not affect one another.
 */
#include "codegen/codeNames.h"
#include "codegen/identifierScope.h"

#include <QtTest>

// The rules that keep generated C valid whatever the user typed: identifiers of a scope,
// names used in code, and texts written into comments.
class tst_Identifiers : public QObject
{
    Q_OBJECT

private slots:
    void assign_data();
    void assign();
    void outerNamesAreTaken();
    void rewrite_data();
    void rewrite();
    void comment_data();
    void comment();
};

void tst_Identifiers::assign_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("valid and unique names keep their transliteration")
        << QStringList{ "Ветвь 1", "x", "X", "Щука" } << QStringList{ "Vetv__1", "x", "X", "SHCHuka" };
    QTest::newRow("leading digit") << QStringList{ "2 датчика" } << QStringList{ "_2_datchika" };
    QTest::newRow("hyphen") << QStringList{ "Опрос-датчиков" } << QStringList{ "Opros_datchikov" };
    QTest::newRow("numero sign, dollar") << QStringList{ "Счётчик № 2", "a$b" } << QStringList{ "Schetchik___2", "a_b" };
    QTest::newRow("line break") << QStringList{ "Имя\n#error x" } << QStringList{ "Imya__error_x" };
    // The four-byte UTF-8 sequence is one character but two QString code units, and it must still
    // give a single underscore.
    QTest::newRow("other alphabets, one _ per character")
        << QStringList{ "Δx", QString::fromUtf8("t\xF0\x9F\x98\x80") } << QStringList{ "_x", "t_" };
    // An empty name becomes an underscore; the second one adds the suffix _2 to it, which makes
    // two underscores.
    QTest::newRow("empty") << QStringList{ "", "" } << QStringList{ "_", "__2" };
    QTest::newRow("two of one name, in order") << QStringList{ "Дубль", "Дубль", "Дубль" }
                                               << QStringList{ "Dubl_", "Dubl__2", "Dubl__3" };
    QTest::newRow("names that meet only once made valid") << QStringList{ "a-b", "a b" } << QStringList{ "a_b", "a_b_2" };
    // The suffix _2 is passed over for the second a because a later name needs a_2 for itself, so
    // assign has to know the whole list before it hands out suffixes.
    QTest::newRow("a unique name is never pushed aside by a suffix")
        << QStringList{ "a", "a", "a_2" } << QStringList{ "a", "a_3", "a_2" };
    QTest::newRow("keywords") << QStringList{ "int", "while", "bool" } << QStringList{ "int_2", "while_2", "bool_2" };
    QTest::newRow("names of the includes and main")
        << QStringList{ "main", "printf", "time", "NULL", "__branch_switcher" }
        << QStringList{ "main_2", "printf_2", "time_2", "NULL_2", "__branch_switcher_2" };
}

void tst_Identifiers::assign()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    IdentifierScope scope;
    const QStringList identifiers = scope.assign(names);
    QCOMPARE(identifiers, expected);
    for (const QString& identifier : identifiers) {
        QVERIFY2(IdentifierScope::isValidIdentifier(identifier), qPrintable(identifier));
        QVERIFY(scope.isTaken(identifier));
    }
}

// A second call, and reserved words of an outer scope, never give a taken identifier again.
void tst_Identifiers::outerNamesAreTaken()
{
    IdentifierScope scope;
    scope.reserve(QStringLiteral("self"));
    QCOMPARE(scope.assign({ "self", "Мотор" }), QStringList({ "self_2", "Motor" }));
    // The scope now holds self, self_2 and Motor, so self moves on to the next free suffix, 3.
    QCOMPARE(scope.assign({ "Мотор", "self" }), QStringList({ "Motor_2", "self_3" }));
}

void tst_Identifiers::rewrite_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("shown names become identifiers") << "порог = порог + 1;" << "porog = porog + 1;";
    QTest::newRow("identifier already used") << "porog = porog + 1;" << "porog = porog + 1;";
    QTest::newRow("whole words only") << "порог2 = мойпорог + порог_;" << "порог2 = мойпорог + порог_;";
    QTest::newRow("next to punctuation") << "(порог*2)-порог;" << "(porog*2)-porog;";
    // An escaped quote does not end its literal; if it did, the second порог would be taken for
    // code and rewritten.
    QTest::newRow("string and character literals stay")
        << "printf(\"порог \\\" порог\"); c = 'п'; d = '\\''; порог = 1;"
        << "printf(\"порог \\\" порог\"); c = 'п'; d = '\\''; porog = 1;";
    QTest::newRow("comments stay") << "порог = 1; // порог\nx = порог; /* порог */ порог++;"
                                   << "porog = 1; // порог\nx = porog; /* порог */ porog++;";
    QTest::newRow("a name with spaces and signs, longest first")
        << "Счётчик № 2 = Счётчик + 1;" << "Schetchik___2 = Schetchik + 1;";
    QTest::newRow("member of a class") << "значение = значение + 1; other.значение = 0;"
                                       << "self->znachenie = self->znachenie + 1; other.znachenie = 0;";
    QTest::newRow("member already reached") << "self->значение = 2; self->znachenie++;"
                                            << "self->znachenie = 2; self->znachenie++;";
    QTest::newRow("inner name hides the outer one") << "скрытый = 1;" << "vnutrenniy = 1;";
}

void tst_Identifiers::rewrite()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    CodeNames names;
    names.add(QStringLiteral("порог"), QStringLiteral("porog"));
    names.add(QStringLiteral("Счётчик"), QStringLiteral("Schetchik"));
    names.add(QStringLiteral("Счётчик № 2"), QStringLiteral("Schetchik___2"));
    // The third text is used after a dot or an arrow, where the object is already written:
    // other.значение must become other.znachenie, not other.self->znachenie.
    names.add(QStringLiteral("значение"), QStringLiteral("self->znachenie"), QStringLiteral("znachenie"));
    names.add(QStringLiteral("znachenie"), QStringLiteral("self->znachenie"), QStringLiteral("znachenie"));
    names.add(QStringLiteral("скрытый"), QStringLiteral("vneshniy"));
    // Same name as in the call above, so the order of the two matters: the later one wins.
    names.add(QStringLiteral("скрытый"), QStringLiteral("vnutrenniy"));
    QCOMPARE(names.rewrite(code), expected);
}

void tst_Identifiers::comment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Ветвь 1" << "Ветвь 1";
    QTest::newRow("line feed") << "Имя\n#error x" << "Имя #error x";
    QTest::newRow("carriage return and both") << "a\rb\r\nc" << "a b c";
    // The literals are split because b and c are hex digits and would otherwise be read as part of
    // the escape before them.
    QTest::newRow("unicode separators") << QString::fromUtf8("a\xE2\x80\xA8" "b\xE2\x80\xA9" "c") << "a b c";
    // A backslash at the end of a // comment would pull the next line of code into it; the added
    // dot keeps it from being last.
    QTest::newRow("trailing backslash") << "C:\\dir\\" << "C:\\dir\\.";
    QTest::newRow("backslash before the break") << "a\\\nb" << "a\\ b";
    // GCC joins lines even when spaces follow the backslash, so the dot goes after the spaces.
    QTest::newRow("trailing backslash and spaces") << "a\\  " << "a\\  .";
    // Where trigraphs are enabled, these three characters count as a backslash. The escaped
    // question mark keeps this source from holding the trigraph itself.
    QTest::newRow("trigraph backslash") << "a?\?/" << "a?\?/.";
}

void tst_Identifiers::comment()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(commentText(text), expected);
}

QTEST_GUILESS_MAIN(tst_Identifiers)
#include "tst_identifiers.moc"
