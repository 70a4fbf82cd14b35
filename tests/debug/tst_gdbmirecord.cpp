/*
 * Checks parseMiRecord by giving it one line at a time and comparing the kind, token, class, text
 * or result tree that comes back. Valid lines of each kind come from a table, nested results are
 * walked by name and position, and a second table holds lines that must be refused whole. The last
 * test sends text through miQuoted and back through the parser. The tests share no state, so they
 * can run alone or in any order.
 */
#include "debug/gdbMiRecord.h"

#include <QTest>

// gdb's machine-interface lines as gdb 13 writes them, and lines no gdb should write.
class tst_gdbmirecord : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void nestedValues();
    void brokenLinesAreInvalid_data();
    void brokenLinesAreInvalid();
    void quoting();
};

void tst_gdbmirecord::records_data()
{
    // Each row streams its values in this column order and with these types, which Qt Test checks
    // at run time: hence int(...) around the enum and qint64(...) around the token.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("token");
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("text");
    QTest::newRow("result with token") << QByteArray("12^done") << int(MiRecord::Kind::Result) << qint64(12)
                                       << "done" << QString();
    // Two layers of escaping: the C++ literal leaves \"x\" in the line, and the parser must turn
    // that into "x".
    QTest::newRow("error message") << QByteArray("7^error,msg=\"No symbol \\\"x\\\" in current context.\"")
                                   << int(MiRecord::Kind::Result) << qint64(7) << "error"
                                   << "No symbol \"x\" in current context.";
    // A token of -1 means the line had none.
    QTest::newRow("exec without token") << QByteArray("*running,thread-id=\"all\"") << int(MiRecord::Kind::Exec)
                                        << qint64(-1) << "running" << QString();
    QTest::newRow("notify") << QByteArray("=thread-group-added,id=\"i1\"") << int(MiRecord::Kind::Notify)
                            << qint64(-1) << "thread-group-added" << QString();
    // Non-ASCII bytes come as octal escapes: a Cyrillic folder in a path.
    QTest::newRow("console, octal UTF-8") << QByteArray("~\"\\320\\234\\320\\232 8\\n\"")
                                          << int(MiRecord::Kind::Console) << qint64(-1) << QString()
                                          << QString::fromUtf8("МК 8\n");
    QTest::newRow("log") << QByteArray("&\"64\\tunit.c: No such file\\n\"") << int(MiRecord::Kind::Log) << qint64(-1)
                         << QString() << "64\tunit.c: No such file\n";
    // Neither the space after the prompt nor a carriage return may keep it from being recognised.
    QTest::newRow("prompt, with a CR") << QByteArray("(gdb) \r") << int(MiRecord::Kind::Prompt) << qint64(-1)
                                       << QString() << QString();
}

void tst_gdbmirecord::records()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(qint64, token);
    QFETCH(QString, klass);
    QFETCH(QString, text);
    const MiRecord record = parseMiRecord(line);
    QCOMPARE(int(record.kind), kind);
    QCOMPARE(record.token, token);
    QCOMPARE(record.klass, klass);
    // The text column serves two places: an error reply carries its message in the msg result,
    // while other records are compared by their own text, which is empty unless they are stream
    // output.
    if (record.kind == MiRecord::Kind::Result && record.klass == QLatin1String("error"))
        QCOMPARE(record.results.field("msg"), text);
    else
        QCOMPARE(record.text, text);
}

void tst_gdbmirecord::nestedValues()
{
    const MiRecord stopped = parseMiRecord(
        "*stopped,reason=\"breakpoint-hit\",bkptno=\"1\",frame={addr=\"0x000000d0\",func=\"Schet\",args=[],"
        "file=\"unit.c\",line=\"64\"},thread-id=\"1\"");
    QCOMPARE(stopped.kind, MiRecord::Kind::Exec);
    QCOMPARE(stopped.results["frame"].kind, MiValue::Kind::Tuple);
    QCOMPARE(stopped.results["frame"].field("line"), QStringLiteral("64"));
    QCOMPARE(stopped.results["frame"]["args"].kind, MiValue::Kind::List);
    // An empty list is still a List, distinct from the none value that an absent name gives below.
    QVERIFY(stopped.results["frame"]["args"].items.isEmpty());
    QVERIFY(stopped.results["nothing"].isNone());

    // A list of tuples and a list of named values, which MI both allows.
    const MiRecord variables = parseMiRecord(
        "5^done,variables=[{name=\"a\",arg=\"1\",type=\"int\",value=\"3\"},{name=\"b\",type=\"unsigned char\","
        "value=\"65 'A'\"}],stack=[frame={level=\"0\"},frame={level=\"1\",file=\"unit.c\"}]");
    const MiValue& list = variables.results["variables"];
    QCOMPARE(list.items.size(), 2);
    QCOMPARE(list.items.at(1).second.field("value"), QStringLiteral("65 'A'"));
    const MiValue& stack = variables.results["stack"];
    QCOMPARE(stack.items.size(), 2);
    // Both entries are named frame, so items must keep duplicates and their order; keyed by name,
    // the list would shrink from 2 to 1.
    QCOMPARE(stack.items.at(1).first, QStringLiteral("frame"));
    QCOMPARE(stack.items.at(1).second.field("file"), QStringLiteral("unit.c"));
}

void tst_gdbmirecord::brokenLinesAreInvalid_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Reading symbols from firmware.elf...");
    QTest::newRow("open string") << QByteArray("^done,msg=\"never closed");
    QTest::newRow("open tuple") << QByteArray("^done,frame={line=\"1\"");
    QTest::newRow("value without name") << QByteArray("^done,\"x\"");
    // The result before the junk is complete, yet the whole line is refused rather than cut short.
    QTest::newRow("garbage after") << QByteArray("^done,a=\"1\"junk");
    QTest::newRow("stream with token") << QByteArray("3~\"x\"");
    // The line ends in a lone backslash, with nothing left to escape and no closing quote.
    QTest::newRow("escape at the end") << QByteArray("~\"abc\\");
    // Nesting is bounded, not followed down the stack.
    QTest::newRow("too deep") << QByteArray("^done,a=") + QByteArray(100000, '[') + QByteArray(100000, ']');
}

void tst_gdbmirecord::brokenLinesAreInvalid()
{
    QFETCH(QByteArray, line);
    QCOMPARE(parseMiRecord(line).kind, MiRecord::Kind::Invalid);
}

void tst_gdbmirecord::quoting()
{
    // What goes out quoted comes back as it was.
    const QString text = QStringLiteral("*(volatile unsigned int*)0x40005400 \"q\" \\ \nконец");
    // Only the ~ is added here, so miQuoted must supply the enclosing quotes itself.
    const MiRecord record = parseMiRecord("~" + miQuoted(text));
    QCOMPARE(record.kind, MiRecord::Kind::Console);
    QCOMPARE(record.text, text);
}

QTEST_GUILESS_MAIN(tst_gdbmirecord)
#include "tst_gdbmirecord.moc"
