// Reading the child's binary records: whole or cut anywhere between two reads, a pause, and
// bytes the harness never writes.
#include "run/runTrace.h"

#include <QtTest>

#include <cstring>

namespace {

// Copies the value's memory as it stands, so width and byte order are the host's own. The width
// comes from T, which is why callers cast their literals: quint16(7) gives two bytes, a bare 7
// would give four.
template <typename T>
QByteArray bytesOf(T value)
{
    QByteArray bytes(int(sizeof value), '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

using Changes = QList<QPair<quint16, QByteArray>>;

// Writes a 16-bit count, then for each change a 16-bit variable index followed by the raw value.
// No value length is written, so a reader must get the width from the variable's declared type.
// One qint32 change takes 2 + 2 + 4 = 8 bytes.
QByteArray pairs(const Changes& changes)
{
    QByteArray bytes = bytesOf(quint16(changes.size()));
    for (const auto& change : changes)
        bytes += bytesOf(change.first) + change.second;
    return bytes;
}

QByteArray eventRecord(qint32 element, const Changes& changes)
{
    return 'E' + bytesOf(element) + pairs(changes);
}

QByteArray pauseRecord(qint32 element)
{
    return 'P' + bytesOf(element);
}

QByteArray returnRecord(const Changes& values)
{
    return 'R' + pairs(values);
}

// The eight stack words are 0x100, 0x200 and so on to 0x800, all different so that a lost or
// swapped word shows. The record takes 1 + 4 + 4 + 4 + 8 + 64 = 85 bytes.
QByteArray crashRecord(qint32 signal, qint32 code, qint32 element, quint64 pc)
{
    QByteArray bytes = 'C' + bytesOf(signal) + bytesOf(code) + bytesOf(element) + bytesOf(pc);
    for (quint64 word = 1; word <= 8; ++word)
        bytes += bytesOf(word * 0x100);
    return bytes;
}

// An input, an output and the result of a function.
QVector<RunVariable> variables()
{
    RunVariable in{QStringLiteral("вход"), QStringLiteral("in"), QStringLiteral("signed int"), RunVariable::Role::Input};
    RunVariable out{QStringLiteral("выход"), QStringLiteral("out"), QStringLiteral("unsigned short"),
                    RunVariable::Role::Output};
    RunVariable result{QString(), QStringLiteral("result"), QStringLiteral("double"), RunVariable::Role::Result};
    // The position in this list is the index used in the records: 0 is in, 1 is out, 2 is result.
    // Reordering it changes the meaning of the records built below.
    return {in, out, result};
}

} // namespace

class tst_RunTrace : public QObject
{
    Q_OBJECT

private slots:
    void recordsCutAnywhere();
    void readingStopsAfterAPause_data();
    void readingStopsAfterAPause();
    void bytesTheHarnessNeverWrites_data();
    void bytesTheHarnessNeverWrites();
};

// Whatever the pipe gives at a time, the trace reads the same, and keeps exactly the
// unfinished record for the next read.
void tst_RunTrace::recordsCutAnywhere()
{
    // The second event names variable 1 before variable 0, so values must be placed by index and
    // not by arrival.
    const QList<QByteArray> records{
        eventRecord(1, {{0, bytesOf(qint32(-5))}}),
        eventRecord(2, {{1, bytesOf(quint16(7))}, {0, bytesOf(qint32(6))}}),
        returnRecord({{1, bytesOf(quint16(9))}, {2, bytesOf(2.5)}}),
        crashRecord(11, 2, 2, 0x401234),
    };
    QByteArray stream;
    QList<int> ends;
    // The += yields the grown stream, so its size is the offset just past the record: 13, 30, 47
    // and 132 here.
    for (const QByteArray& record : records)
        ends << (stream += record).size();

    // Both ends are included: cut 0 makes the first read empty, and the last cut hands over
    // everything at once.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        RunTrace trace;
        trace.reset(variables(), 100);
        QByteArray pending = stream.left(cut);
        QCOMPARE(trace.take(pending), RunTrace::Record::None);
        // Finds the end of the last record that lies wholly before the cut. With cut 20 that is
        // 13, so the 7 bytes from 13 to 20 must stay pending.
        int read = 0;
        for (int end : ends)
            if (end <= cut)
                read = end;
        QCOMPARE(pending, stream.mid(read, cut - read));
        pending += stream.mid(cut);
        QCOMPARE(trace.take(pending), RunTrace::Record::None);
        QVERIFY(pending.isEmpty());

        // The two events make the two steps; the return and crash records add none.
        QCOMPARE(trace.stepCount(), 2);
        QCOMPARE(trace.eventCount(), 2);
        QCOMPARE(trace.elementAt(0), 1);
        QCOMPARE(trace.elementAt(1), 2);
        QCOMPARE(trace.lastElement(), 2);
        // A variable not yet reported reads as an empty string, here the output and the result.
        QCOMPARE(trace.valuesAt(0), (QVector<QString>{QStringLiteral("-5"), QString(), QString()}));
        QCOMPARE(trace.valuesAt(1), (QVector<QString>{QStringLiteral("6"), QStringLiteral("7"), QString()}));
        QCOMPARE(trace.changedAt(1), (QVector<bool>{true, true, false}));
        QVERIFY(trace.returned());
        // The return record carries 9 for the output while the last step still shows 7, so final
        // outputs are kept apart from the step values.
        QCOMPARE(trace.outputs(), (QList<QPair<QString, QString>>{{QStringLiteral("выход"), QStringLiteral("9")}}));
        QCOMPARE(trace.returnValue(), QStringLiteral("2.5"));
        QVERIFY(trace.crashed());
        QCOMPARE(trace.crashSignal(), 11);
        QCOMPARE(trace.crashCode(), 2);
        QCOMPARE(trace.crashElement(), 2);
        QCOMPARE(trace.crashPc(), quint64(0x401234));
        QCOMPARE(trace.crashStack(), (QVector<quint64>{0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700, 0x800}));
    }
}

void tst_RunTrace::readingStopsAfterAPause_data()
{
    QTest::addColumn<int>("recordLimit");
    // Within the kept trace the pause is the step of the event before it; past it, a step of
    // its own with every value known so far.
    QTest::newRow("kept") << 100;
    QTest::newRow("past the kept trace") << 0;
}

void tst_RunTrace::readingStopsAfterAPause()
{
    QFETCH(int, recordLimit);
    RunTrace trace;
    trace.reset(variables(), recordLimit);
    // Placed behind the pause to show that the reader leaves it untouched until the next call.
    const QByteArray after = eventRecord(4, {{0, bytesOf(qint32(2))}});
    QByteArray pending = eventRecord(3, {{0, bytesOf(qint32(1))}, {1, bytesOf(quint16(8))}}) + pauseRecord(3) + after;

    QCOMPARE(trace.take(pending), RunTrace::Record::Pause);
    QCOMPARE(pending, after);
    QCOMPARE(trace.stepCount(), 1);
    QCOMPARE(trace.elementAt(0), 3);
    QCOMPARE(trace.valuesAt(0), (QVector<QString>{QStringLiteral("1"), QStringLiteral("8"), QString()}));

    QCOMPARE(trace.take(pending), RunTrace::Record::None);
    QVERIFY(pending.isEmpty());
    QCOMPARE(trace.eventCount(), 2);
    QCOMPARE(trace.lastElement(), 4);
    // With limit 100 the event after the pause adds a second step. With limit 0 it is still
    // counted and still becomes the last element, but the pause remains the one step.
    QCOMPARE(trace.stepCount(), recordLimit ? 2 : 1);
}

void tst_RunTrace::bytesTheHarnessNeverWrites_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("unknown tag") << QByteArray("X1234567");
    // There are three variables, 0 to 2, so index 3 is the first one out of range. Its value has
    // no known width, so the start of the next record cannot be found either.
    QTest::newRow("event of a variable there is not") << eventRecord(2, {{3, bytesOf(qint32(1))}});
    QTest::newRow("return of a variable there is not") << returnRecord({{7, bytesOf(qint32(1))}});
}

// What came before is kept; the rest cannot be read, so none of it is.
void tst_RunTrace::bytesTheHarnessNeverWrites()
{
    QFETCH(QByteArray, bad);
    RunTrace trace;
    trace.reset(variables(), 100);
    // The valid event behind the bad bytes must not be picked up: the event count stays at 1.
    QByteArray pending = eventRecord(1, {{0, bytesOf(qint32(4))}}) + bad + eventRecord(2, {});

    QCOMPARE(trace.take(pending), RunTrace::Record::Broken);
    // The unreadable rest is dropped, so a later read does not start in the middle of it.
    QVERIFY(pending.isEmpty());
    QCOMPARE(trace.stepCount(), 1);
    QCOMPARE(trace.eventCount(), 1);
    QCOMPARE(trace.valuesAt(0).first(), QStringLiteral("4"));
    QVERIFY(!trace.returned());
}

QTEST_GUILESS_MAIN(tst_RunTrace)
#include "tst_runtrace.moc"
