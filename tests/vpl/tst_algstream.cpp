/*
 * Checks how a diagram is written to a binary stream and read back. saved() and loadBytes() pass a
 * model through QDataStream in memory, structure() lists the records of the result, and record()
 * and be32() put byte strings together by hand. Many tests load bytes into a fresh model, look at
 * its loadReport() and shape, and save again, because what was kept has to give the same bytes
 * from then on. The cases go from sound diagrams through elements of later kinds to cut, altered
 * and oversized input. The last test compares saved diagrams with seed files on disk.
 */
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "support/diagramInvariants.h"
#include "support/diagramNotation.h"

#include <QBitArray>
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QImage>
#include <QLineF>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace vpl;

namespace {

QByteArray saved(cAlgModel& model)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    model.save(out);
    return bytes;
}

void loadBytes(cAlgModel& model, const QByteArray& bytes)
{
    QDataStream in(bytes);
    model.load(in);
}

// The record structure of saved bytes: markers, and kind:serial for every item.
QString structure(const QByteArray& bytes)
{
    // Version 19 must be set before reading, because the layout of the values inside a data record
    // depends on the stream version. record() writes with the same one.
    QDataStream in(bytes);
    in.setVersion(19);
    QStringList tokens;
    while (!in.atEnd()) {
        qint8 marker;
        in >> marker;
        if (marker != ITEM_BEGIN) {
            tokens << QString::number(marker);
            continue;
        }
        qint32 kind;
        in >> kind;
        // A plain QStandardItem is enough here: read() takes exactly one data record, roles and
        // flags, from the stream, which leaves it at the next marker.
        QStandardItem data;
        data.read(in);
        tokens << QStringLiteral("%1:%2").arg(kind).arg(data.data(SerialRole).toInt());
    }
    return tokens.join(' ');
}

// Item record with an empty data record and the given kind.
QByteArray record(qint32 kind, const QByteArray& columns = QByteArray())
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(19);
    // After the kind comes what QStandardItem::read() expects: a role count, here 0, and then the
    // flags. The columns are appended as raw bytes before the end marker, so a caller can pass
    // damaged ones.
    out << qint8(ITEM_BEGIN) << kind << quint32(0) << qint32(39);
    bytes += columns;
    bytes += char(ITEM_END);
    return bytes;
}

QByteArray be32(quint32 value)
{
    // QDataStream writes big-endian unless told otherwise, so 3 becomes the bytes 00 00 00 03.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// Holds a grounded fork, a loop with an insertion and a switch with two cases. Other places depend
// on its exact content: the held item counts in laterVersionKind_data(), and the seed files made
// from it, which have to be written anew when it changes.
const QString richDiagram = QStringLiteral(
    "entry\"Вход\"(branch\"Ветвь 1\"(gap,action,gap,fork!(gap,loop(gap,insert,gap,loopend),gap*,address\"Ветвь 1\"|"
    "gap*,address\"Ветвь 2\"))|conn|branch\"Ветвь 2\"(gap,switch(case(gap*,join)|conn|case(gap,action,gap*,join)),gap*,"
    "exit\"Выход\"))");

} // namespace

class tst_algstream : public QObject
{
    Q_OBJECT
private slots:
    void newDiagramBytes();
    void roundTrip_data();
    void roundTrip();
    void skippedBytes();
    void unknownKind_data();
    void unknownKind();
    void laterVersionKind_data();
    void laterVersionKind();
    void laterVersionKindWithDamagedColumns();
    void notADiagram_data();
    void notADiagram();
    void truncated();
    void damageReported_data();
    void damageReported();
    void valueTypes_data();
    void valueTypes();
    void refusedValue();
    void hostile_data();
    void hostile();
    void deepNesting();
    void sparseTablesOfRealDiagrams();
    void streamPosition();
    void seedCorpus();
};

void tst_algstream::newDiagramBytes()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    // The spy is made after the diagram, so the one signal counted comes from save().
    QSignalSpy close(&model, &cAlgModel::closeEverything);
    const QByteArray bytes = saved(model);
    QCOMPARE(close.count(), 1);
    // 14 and 15 enclose the model, 12 and 13 a column, and 11 ends an item. 1002:1 is an item of
    // kind 1002 with serial 1. The serials run from 1 to 8 in the order of writing, so a parent
    // comes before what it holds.
    QCOMPARE(structure(bytes), QStringLiteral("14 1002:1 12 1004:2 12 1006:3 11 1005:4 11 13 11 13 12 1007:5 11 13 "
                                              "12 1004:6 12 1006:7 11 1003:8 11 13 11 13 11 15"));
    // Saving leaves the serials on the model's own items too. The invisible root reads 0 and has
    // no record in the bytes.
    QCOMPARE(model.item(0, 0)->data(SerialRole), QVariant(1));
    QCOMPARE(model.invisibleRootItem()->data(SerialRole), QVariant(0));
}

void tst_algstream::roundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("diagram");
    QTest::newRow("new algorithm") << 1 << QString();
    QTest::newRow("new panel") << 2 << QString();
    QTest::newRow("rich diagram") << 1 << richDiagram;
}

void tst_algstream::roundTrip()
{
    QFETCH(int, mode);
    // A local variable named diagram does not get in the way of diagram::build below, because name
    // lookup before :: ignores variables.
    QFETCH(QString, diagram);
    cAlgModel model{cAlgModel::Mode(mode)};
    if (diagram.isEmpty())
        model.makeNewAlgorithm();
    else
        QVERIFY(diagram::build(model, diagram));
    // A new diagram has no action, and value(0) then gives null, so the roles are set for the rich
    // diagram alone. They mix texts, a bool and an invalid QVariant.
    if (QStandardItem* action = model.itemsOfKind(ACTION).value(0)) {
        action->setData(QStringLiteral("x = 1;"), CodeRole);
        action->setData(true, FreeCodeRole);
        action->setData(QStringLiteral("5"), ValueRole);
        action->setData(QVariant(), NameRole);
    }
    const QByteArray first = saved(model);
    cAlgModel copy{cAlgModel::Mode(mode)};
    QSignalSpy reset(&copy, &cAlgModel::softReset);
    loadBytes(copy, first);
    QVERIFY(reset.count() >= 1);
    QCOMPARE(diagram::shape(copy, true), diagram::shape(model, true));
    QCOMPARE(saved(copy), first);
    QVERIFY2(diagram::faults(copy).isEmpty(), qPrintable(diagram::faults(copy).join('\n')));

    // Every item carries the same roles and flags and, after the repair, the same number of links.
    const auto originals = model.itemsOfKind(ENTRY) + model.itemsOfKind(GAP) + model.itemsOfKind(FORK)
                           + model.itemsOfKind(ACTION) + model.itemsOfKind(ADDRESS) + model.itemsOfKind(JOIN);
    // The kinds must be joined in the same order as above, since items are compared by position.
    // The size check that follows keeps at(i) in range for both lists.
    const auto copies = copy.itemsOfKind(ENTRY) + copy.itemsOfKind(GAP) + copy.itemsOfKind(FORK)
                        + copy.itemsOfKind(ACTION) + copy.itemsOfKind(ADDRESS) + copy.itemsOfKind(JOIN);
    QCOMPARE(copies.size(), originals.size());
    for (int i = 0; i < originals.size(); ++i) {
        QCOMPARE(copies.at(i)->flags(), originals.at(i)->flags());
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), 258, 259, 260, 261, 262, 263, 264, 265, 266, 267,
                         268, 269, 270, 271})
            QCOMPARE(copies.at(i)->data(role), originals.at(i)->data(role));
        for (int p = 0; p < originals.at(i)->connPointCount(); ++p)
            QCOMPARE(copies.at(i)->connPoint(p).links.size(), originals.at(i)->connPoint(p).links.size());
    }
}

void tst_algstream::skippedBytes()
{
    // 14, 7, an item record, 15: the stray byte is passed over.
    const QByteArray bytes = QByteArray(1, char(MODEL_BEGIN)) + char(7) + record(GAP) + char(MODEL_END);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    loadBytes(model, bytes);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(diagram::shape(model), QStringLiteral("gap"));

    // Stray bytes inside a column are passed over too; another marker inside an item ends it.
    const QByteArray column = QByteArray(1, char(COLUMN_BEGIN)) + char(99) + record(GAP) + char(3) + char(COLUMN_END);
    // Cutting off the last byte removes ITEM_END, and MODEL_END stands in its place: it closes the
    // loop instead of the model. The record after it has a kind past the last one allowed and is
    // left out, so one top item remains.
    const QByteArray item = record(LOOP, column).chopped(1) + char(MODEL_END);
    cAlgModel other(cAlgModel::Mode::Algorithm);
    loadBytes(other, QByteArray(1, char(MODEL_BEGIN)) + item + record(lastUnknownKind + 1));
    QCOMPARE(other.columnCount(), 1);
    QCOMPARE(diagram::shape(other.item(0, 0)), QStringLiteral("loop(gap)"));
}

void tst_algstream::unknownKind_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("without");
    // The return type is spelled out because, with Qt's string builder turned on, the sum would be
    // an unevaluated expression holding references to temporaries that are gone after the return.
    const auto column = [](const QByteArray& items) -> QByteArray {
        return QByteArray(1, char(COLUMN_BEGIN)) + items + char(COLUMN_END);
    };
    const auto diagramOf = [](const QByteArray& items) -> QByteArray {
        return QByteArray(1, char(MODEL_BEGIN)) + items + char(MODEL_END);
    };
    const QByteArray loopStart = record(GAP) + record(ACTION);
    const QByteArray loopEnd = record(GAP) + record(LOOP_END);
    QTest::newRow("top level") << diagramOf(record(100000) + record(GAP)) << diagramOf(record(GAP));
    QTest::newRow("between siblings") << diagramOf(record(LOOP, column(loopStart + record(0) + loopEnd)))
                                      << diagramOf(record(LOOP, column(loopStart + loopEnd)));
    // The refused item holds an action and a gap of its own. They go with it and do not move up
    // into the loop.
    QTest::newRow("holding items of its own")
        << diagramOf(record(LOOP, column(loopStart + record(-7, column(record(ACTION) + record(GAP))) + loopEnd)))
        << diagramOf(record(LOOP, column(loopStart + loopEnd)));
    // Here the column outlives its item: the fork still has three columns, the middle one empty.
    QTest::newRow("in a column of its own")
        << diagramOf(record(FORK, column(record(GAP)) + column(record(ENTRY - 1)) + column(record(GAP))))
        << diagramOf(record(FORK, column(record(GAP)) + column(QByteArray()) + column(record(GAP))));
}

// An item of a kind no version can have (below the element kinds, or past those a later version
// may add) is damage, and it is left out with all it holds, as if its record were not there:
// kept, it would be written back, and every later read of the saved diagram would call it damaged
// again.
void tst_algstream::unknownKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, without);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    loadBytes(model, bytes);
    QVERIFY(model.loadReport().damaged);
    cAlgModel clean(cAlgModel::Mode::Algorithm);
    loadBytes(clean, without);
    QVERIFY(clean.loadReport().isWhole());
    QCOMPARE(diagram::shape(model, true), diagram::shape(clean, true));
    const QByteArray again = saved(model);
    // Equal bytes show that nothing of the refused item lingers in the model, not even in a form
    // the shape text would leave out.
    QCOMPARE(again, saved(clean));
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    loadBytes(copy, again);
    QVERIFY(copy.loadReport().isWhole());
    QCOMPARE(saved(copy), again);
}

void tst_algstream::laterVersionKind_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("heldItems");
    QTest::newRow("an action") << int(ACTION) << 1500 << 0;
    // The loop in the rich diagram holds gap, insert, gap and loopend, hence 4. This kind is the
    // lower end of the range left to later versions, and the next row takes the upper end.
    QTest::newRow("the first kind after ours, holding a column") << int(LOOP) << int(INSERTION) + 1 << 4;
    // The fork's first column has a gap, the loop with its four items, a gap and an address, which
    // makes 8; the second adds a gap and an address, which makes 10.
    QTest::newRow("two columns, one with an address") << int(FORK) << int(lastUnknownKind) << 10;
}

// An element a later version added is an ordinary element without connection points: not damage,
// kept with all it holds, and written back byte for byte, so that the later version finds its
// diagram as it left it.
void tst_algstream::laterVersionKind()
{
    QFETCH(int, from);
    QFETCH(int, kind);
    QFETCH(int, heldItems);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, richDiagram));
    const QByteArray later = diagram::withLaterKind(model, from, kind);
    QVERIFY(!later.isEmpty());

    cAlgModel read(cAlgModel::Mode::Algorithm);
    loadBytes(read, later);
    // Two separate answers: nothing is damaged, yet isWhole() is false because one element is
    // unknown.
    QVERIFY(!read.loadReport().damaged);
    QCOMPARE(read.loadReport().unknownElements, 1);
    QVERIFY(!read.loadReport().isWhole());
    const QList<cAlgItem*> unknown = read.itemsOfKind(kind);
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first()->connPointCount(), 0);
    // What the element holds is not put into the tree as children. It is kept apart and counted by
    // keptItems(), so itemsOfKind() does not find it.
    QVERIFY(!unknown.first()->hasChildren());
    QCOMPARE(unknown.first()->keptItems(), heldItems);
    QCOMPARE(unknown.first()->data(ElementKindRole).toInt(), kind);
    // It stands where the element stood: the rest of its branch is around it.
    QCOMPARE(read.itemsOfKind(from).size(), model.itemsOfKind(from).size() - 1);
    QCOMPARE(unknown.first()->parent()->type(), int(model.itemsOfKind(from).first()->parent()->type()));

    QCOMPARE(saved(read), later);
    cAlgModel again(cAlgModel::Mode::Algorithm);
    loadBytes(again, saved(read));
    QCOMPARE(again.loadReport().unknownElements, 1);
    QCOMPARE(saved(again), later);
}

// Columns of such an element that do not read whole are damage and go; the element stays, and
// what is saved then reads back without damage.
void tst_algstream::laterVersionKindWithDamagedColumns()
{
    // The byte 99 between the gap and the action spoils the column. For an unknown element the
    // whole column is then given up, while skippedBytes() shows a known loop keeping the items
    // around such a byte.
    const QByteArray column = QByteArray(1, char(COLUMN_BEGIN)) + record(GAP) + char(99) + record(ACTION) + char(COLUMN_END);
    const QByteArray bytes = QByteArray(1, char(MODEL_BEGIN))
                             + record(LOOP, QByteArray(1, char(COLUMN_BEGIN)) + record(GAP) + record(1600, column)
                                                + record(GAP) + record(LOOP_END) + char(COLUMN_END))
                             + char(MODEL_END);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    loadBytes(model, bytes);
    QVERIFY(model.loadReport().damaged);
    QCOMPARE(model.itemsOfKind(1600).size(), 1);
    QVERIFY(model.itemsOfKind(1600).first()->keptColumns().isEmpty());
    // The action from the dropped column must not turn up elsewhere in the tree.
    QCOMPARE(model.itemsOfKind(ACTION).size(), 0);
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    loadBytes(copy, saved(model));
    QVERIFY(!copy.loadReport().damaged);
    QCOMPARE(copy.loadReport().unknownElements, 1);
    QCOMPARE(saved(copy), saved(model));
}

void tst_algstream::notADiagram_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("starts with an item") << record(GAP);
    QTest::newRow("starts with the end") << QByteArray(1, char(MODEL_END));
}

void tst_algstream::notADiagram()
{
    QFETCH(QByteArray, bytes);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    // The model is filled first to show that a load which finds no diagram still empties it. It
    // asks for everything to be closed once, but sends no softReset.
    model.makeNewAlgorithm();
    QSignalSpy close(&model, &cAlgModel::closeEverything);
    QSignalSpy reset(&model, &cAlgModel::softReset);
    loadBytes(model, bytes);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(close.count(), 1);
    QCOMPARE(reset.count(), 0);
}

// Whatever was read completely stays; the record that is cut off is dropped.
void tst_algstream::truncated()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, richDiagram));
    const QByteArray bytes = saved(model);
    // Loads each shorter piece, from no bytes up to one byte short of the end. No length may give
    // a second top item or pass as undamaged, so even a missing end marker has to be noticed.
    for (int length = 0; length < bytes.size(); ++length) {
        cAlgModel copy(cAlgModel::Mode::Algorithm);
        loadBytes(copy, bytes.left(length));
        QVERIFY(copy.columnCount() <= 1);
        QVERIFY2(copy.loadReport().damaged, qPrintable(QString::number(length)));
    }
    cAlgModel nearlyAll(cAlgModel::Mode::Algorithm);
    loadBytes(nearlyAll, bytes.chopped(1)); // only the end marker is missing
    QCOMPARE(diagram::shape(nearlyAll, true), diagram::shape(model, true));

    // Cut inside the second branch: the title and the first branch are kept.
    const int cut = bytes.lastIndexOf(char(COLUMN_BEGIN), bytes.size() - 20);
    cAlgModel part(cAlgModel::Mode::Algorithm);
    loadBytes(part, bytes.left(cut));
    QVERIFY(part.itemsOfKind(BRANCH).size() >= 1);
    QCOMPARE(part.itemsOfKind(BRANCH).first()->text(), QStringLiteral("Ветвь 1"));
}

void tst_algstream::damageReported_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("damaged");
    cAlgModel rich(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(rich, richDiagram));
    const QByteArray whole = saved(rich);
    const QByteArray begin(1, char(MODEL_BEGIN));
    QTest::newRow("whole diagram") << whole << false;
    QTest::newRow("empty panel") << begin + char(MODEL_END) << false;
    QTest::newRow("no bytes") << QByteArray() << true;
    QTest::newRow("end marker missing") << whole.chopped(1) << true;
    QTest::newRow("stray byte between items") << begin + record(GAP) + char(7) + record(GAP) + char(MODEL_END) << true;
    QTest::newRow("stray byte in a column")
        << begin + record(LOOP, QByteArray(1, char(COLUMN_BEGIN)) + char(99) + record(GAP) + char(COLUMN_END))
               + char(MODEL_END)
        << true;
    QTest::newRow("item closed by another marker") << begin + record(GAP).chopped(1) + char(MODEL_BEGIN) + char(MODEL_END)
                                                   << true;
    QTest::newRow("kind no version has") << begin + record(lastUnknownKind + 1) + char(MODEL_END) << true;
    // A kind within the range of later versions counts under unknownElements and is not damage,
    // unlike the row before.
    QTest::newRow("kind of a later version") << begin + record(1500) + char(MODEL_END) << false;
    // The loop's body column opened by something else: the body is passed over, and that is said.
    QByteArray flipped = whole;
    const int body = flipped.indexOf(QByteArray::fromHex("0c0a000003f6")); // a column opening on a gap
    // indexOf() gives -1 when the bytes are not found, and the write that follows would then be
    // out of range.
    QVERIFY(body > 0);
    flipped[body] = char(COLUMN_END + 7);
    QTest::newRow("column marker flipped") << flipped << true;
}

void tst_algstream::damageReported()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damaged);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    loadBytes(model, bytes);
    QCOMPARE(model.loadReport().damaged, damaged);
    QVERIFY(model.loadReport().refusedTypes.isEmpty());
    // The next load starts afresh.
    cAlgModel fresh(cAlgModel::Mode::Algorithm);
    fresh.makeNewAlgorithm();
    // The same model loads a second time, so a report that still carried the earlier damage would
    // fail here.
    loadBytes(model, saved(fresh));
    QVERIFY(model.loadReport().isWhole());
}

void tst_algstream::valueTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("time") << QVariant(QTime(13, 5, 7, 250));
    QTest::newRow("date") << QVariant(QDate(2026, 12, 20));
    QTest::newRow("local date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    QTest::newRow("UTC date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    QTest::newRow("date and time with offset")
        << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, 3 * 3600));
    QTest::newRow("date and time in a zone")
        << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone(QByteArrayLiteral("UTC+03:00"))));
    QTest::newRow("colour") << QVariant(QColor(10, 20, 30, 40));
    QTest::newRow("size") << QVariant(QSize(3, 4));
    QTest::newRow("point") << QVariant(QPointF(1.5, -2.5));
    QTest::newRow("rectangle") << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("line") << QVariant(QLineF(1, 2, 3, 4));
    QTest::newRow("address") << QVariant(QUrl(QStringLiteral("https://example.com/a?b=c")));
    QTest::newRow("UUID") << QVariant(QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")));
    QTest::newRow("bits") << QVariant(QBitArray(11, true));
    QTest::newRow("pattern") << QVariant(QRegularExpression(QStringLiteral("a+b"), QRegularExpression::CaseInsensitiveOption));
    // Types inside a list have to be accepted as well, not just the type of the list.
    QTest::newRow("list with a time") << QVariant(QVariantList{QTime(1, 2), QStringLiteral("x")});
}

// A value of any type a diagram can hold comes back, and so does everything after it.
void tst_algstream::valueTypes()
{
    QFETCH(QVariant, value);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, richDiagram));
    QStandardItem* action = model.itemsOfKind(ACTION).value(0);
    QVERIFY(action);
    // The action is followed by many more items. Should the reader take one byte too many or too
    // few for the value, those items would no longer match the shape of the original.
    action->setData(value, ValueRole);
    const QByteArray bytes = saved(model);
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    loadBytes(copy, bytes);
    QVERIFY(copy.loadReport().isWhole());
    QCOMPARE(copy.itemsOfKind(ACTION).value(0)->data(ValueRole), value);
    QCOMPARE(diagram::shape(copy, true), diagram::shape(model, true));
    QCOMPARE(saved(copy), bytes);
}

// An image is left out with its role alone: the item, its other roles and the items after it stay.
void tst_algstream::refusedValue()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(model, richDiagram));
    QStandardItem* action = model.itemsOfKind(ACTION).value(0);
    QVERIFY(action);
    action->setData(QStringLiteral("x++;"), CodeRole);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Taken before the image is set. The copy must save to exactly these bytes at the end, which
    // shows that the refused role leaves no trace, not even an empty value.
    const QByteArray withoutImage = saved(model);
    action->setData(image, ValueRole);
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    loadBytes(copy, saved(model));
    QCOMPARE(copy.loadReport().refusedTypes, QStringList{QStringLiteral("QImage")});
    QVERIFY(!copy.loadReport().damaged);
    QStandardItem* kept = copy.itemsOfKind(ACTION).value(0);
    QVERIFY(kept);
    QCOMPARE(kept->data(CodeRole).toString(), QStringLiteral("x++;"));
    QVERIFY(!kept->data(ValueRole).isValid());
    QCOMPARE(diagram::shape(copy, true), diagram::shape(model, true));
    QCOMPARE(saved(copy), withoutImage);
}

void tst_algstream::hostile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("topItems");
    const QByteArray begin(1, char(MODEL_BEGIN));
    QByteArray head;
    {
        QDataStream out(&head, QIODevice::WriteOnly);
        // The head breaks off after the kind, so each row can add a data record of its own. The
        // second column of the table is the number of top items that must survive.
        out << qint8(MODEL_BEGIN) << qint8(ITEM_BEGIN) << qint32(GAP);
    }
    const QByteArray variantHead = head + be32(1) + be32(0); // one role, role number 0
    QTest::newRow("role count of four billion") << head + be32(0xfffffff0u) + QByteArray(64, 'x') << 0;
    // A variant is stored as a type number, a null byte and the value. The length claims
    // 4294967280 bytes while 64 follow, so a reader that reserved the claimed size first would ask
    // for almost four gigabytes.
    QTest::newRow("string length of four billion") << variantHead + be32(QMetaType::QString) + char(0)
                                                        + be32(0xfffffff0u) + QByteArray(64, 'a') << 0;
    // A string length counts bytes, and a UTF-16 character takes two of them, so 3 cannot be a
    // whole string. The flags and the end marker after it are in order, yet the item is dropped.
    QTest::newRow("odd string length") << variantHead + be32(QMetaType::QString) + char(0) + be32(3) + "abc"
                                              + be32(39) + char(ITEM_END) << 0;
    QTest::newRow("string list count of four billion") << variantHead + be32(QMetaType::QStringList) + char(0)
                                                            + be32(0xfffffff0u) + QByteArray(64, 0) << 0;
    QTest::newRow("variant list count of four billion") << variantHead + be32(QMetaType::QVariantList) + char(0)
                                                             + be32(0xfffffff0u) + QByteArray(64, 0) << 0;
    QTest::newRow("byte array length of four billion") << variantHead + be32(QMetaType::QByteArray) + char(0)
                                                            + be32(0xfffffff0u) + QByteArray(64, 0) << 0;
    // A null pixmap carries no image data, so the reader can step over it and go on with the item.
    // The next row announces a picture that is not there, and its item is lost.
    QTest::newRow("null pixmap: value left out, item kept") << variantHead + be32(QMetaType::QPixmap) + char(0)
                                                                  + QByteArray(64, 0) << 1;
    QTest::newRow("pixmap that is no PNG") << variantHead + be32(QMetaType::QPixmap) + char(0) + be32(1)
                                                  + QByteArray(64, 0) << 0;
    QTest::newRow("user type value") << variantHead + be32(QMetaType::User) + char(0) + be32(4) + "Blob"
                                          + QByteArray(16, 0) << 0;
    // One byte of the four that make up the kind.
    QTest::newRow("data ends inside the kind") << begin + char(ITEM_BEGIN) + char(0) << 0;
    QTest::newRow("unknown kind and wrong markers") << begin + record(-7) + char(COLUMN_END) + record(0)
                                                         + char(ITEM_END) + char(MODEL_END) << 0;
    // A column of many items followed by thousands of empty columns would need rows x columns cells:
    // the reader stops at the first column that leaves the table sparse.
    QByteArray wide = begin + char(ITEM_BEGIN) + be32(BRANCH) + be32(0) + be32(39) + char(COLUMN_BEGIN);
    // Making the table full would take 3000 x 20000 cells, 60 million of them, for an input in
    // which an empty column costs two bytes. hostile() allows two columns at most for the item
    // that is kept.
    for (int i = 0; i < 3000; ++i)
        wide += record(GAP);
    wide += char(COLUMN_END);
    for (int i = 0; i < 20000; ++i)
        wide += QByteArray(1, char(COLUMN_BEGIN)) + char(COLUMN_END);
    QTest::newRow("rows times empty columns") << wide << 1;
}

// A switch with one long case and two short ones is a table far from dense; what the model builds
// and saves, it reads back whole.
void tst_algstream::sparseTablesOfRealDiagrams()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    cAlgItem* sw = model.insertSwitch(model.itemsOfKind(GAP).first());
    QVERIFY(sw);
    QStandardItem* connector = nullptr;
    // The connector is looked for in the top row across the columns, since its column number is
    // not taken for granted. The loop ends at the first one found.
    for (int c = 0; c < sw->columnCount() && !connector; ++c) {
        if (sw->child(0, c) && sw->child(0, c)->type() == CONNECTOR)
            connector = sw->child(0, c);
    }
    QVERIFY(connector);
    QVERIFY(model.insertCase(connector));
    QStandardItem* longCase = sw->child(0, 0);
    // The gaps are asked for anew in each round, because every insertion changes the column.
    // Passing longCase limits the search to that case, so all 80 actions land in one column while
    // the other cases stay short.
    for (int i = 0; i < 80; ++i)
        QVERIFY(model.insertAction(model.itemsOfKind(GAP, longCase).first()));
    const QByteArray first = saved(model);
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    loadBytes(copy, first);
    QVERIFY(!copy.loadReport().damaged);
    QCOMPARE(copy.itemsOfKind(ACTION).size(), 80);
    QCOMPARE(saved(copy), first);
}

void tst_algstream::hostile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, topItems);
    cAlgModel model(cAlgModel::Mode::Algorithm);
    loadBytes(model, bytes);
    QCOMPARE(model.columnCount(), topItems);
    // The count is tested first because item(0, 0) is null in an empty model.
    if (topItems == 1)
        QVERIFY(model.item(0, 0)->columnCount() <= 2);
    // Whatever was kept saves, reads back whole and saves to the same bytes.
    const QByteArray again = saved(model);
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    loadBytes(copy, again);
    // The first load may report damage, but the second may not: whatever damage there was must not
    // be written back.
    QVERIFY(copy.loadReport().isWhole());
    QCOMPARE(saved(copy), again);
}

void tst_algstream::deepNesting()
{
    // Thousands of nested loops; the reader keeps a bounded depth and the stack survives.
    QByteArray bytes(1, char(MODEL_BEGIN));
    const int depth = 20000;
    // Dropping ITEM_END and opening a column puts each further copy inside the one before. None of
    // the loops is ever closed, so the input is also cut short.
    QByteArray open = record(LOOP).chopped(1) + char(COLUMN_BEGIN);
    for (int i = 0; i < depth; ++i)
        bytes += open;
    cAlgModel model(cAlgModel::Mode::Algorithm);
    loadBytes(model, bytes);
    int levels = 0;
    for (QStandardItem* item = model.item(0, 0); item; item = item->child(0, 0) ? item->child(0, 0) : nullptr) {
        ++levels;
        if (item->type() != LOOP && item->type() != GAP)
            break;
    }
    QVERIFY(levels > 0);
    QVERIFY(levels <= cAlgModel::maxNesting + 1);
    // Saving has to get through the kept depth as well, not just loading.
    const QByteArray again = saved(model);
    QVERIFY(!again.isEmpty());
}

void tst_algstream::streamPosition()
{
    cAlgModel model(cAlgModel::Mode::Algorithm);
    model.makeNewAlgorithm();
    const QByteArray diagram = saved(model);
    // Four more bytes follow the diagram, as when it is part of a larger stream. load() must stop
    // right behind the end marker and not read ahead, or whatever comes next in such a stream
    // would start at the wrong place.
    QByteArray bytes = diagram + "tail";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    cAlgModel copy(cAlgModel::Mode::Algorithm);
    copy.load(in);
    QCOMPARE(buffer.pos(), qint64(diagram.size()));
    QCOMPARE(diagram::shape(copy), diagram::shape(model));
}

// The fuzzer's seeds are saved diagrams and a few broken ones; they stay what this build writes.
// TARVIK_WRITE_SEEDS=1 writes them anew.
void tst_algstream::seedCorpus()
{
    QMap<QString, QByteArray> seeds;
    cAlgModel algorithm(cAlgModel::Mode::Algorithm);
    algorithm.makeNewAlgorithm();
    seeds.insert("new_algorithm", saved(algorithm));
    cAlgModel panel(cAlgModel::Mode::Variables);
    panel.makeNewAlgorithm();
    seeds.insert("new_panel", saved(panel));
    cAlgModel rich(cAlgModel::Mode::Algorithm);
    QVERIFY(diagram::build(rich, richDiagram));
    seeds.insert("rich", saved(rich));
    // Half of the rich diagram, so the reader meets the end of the data in the middle of it.
    seeds.insert("truncated", seeds.value("rich").left(seeds.value("rich").size() / 2));
    seeds.insert("stray_bytes", QByteArray(1, char(MODEL_BEGIN)) + char(7) + record(GAP) + char(3) + char(MODEL_END));
    seeds.insert("later_version_loop", diagram::withLaterKind(rich, LOOP, 1600));

    const QDir dir(QString::fromLocal8Bit(qgetenv("TARVIK_SOURCE_DIR")) + "/tests/vpl/seeds_algload");
    // Nothing but the exact value 1 turns writing on; otherwise the files are compared.
    const bool write = qgetenv("TARVIK_WRITE_SEEDS") == "1";
    for (auto it = seeds.cbegin(); it != seeds.cend(); ++it) {
        QFile file(dir.filePath(it.key() + ".bin"));
        if (write) {
            QVERIFY(QDir().mkpath(dir.path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
            // A file just written is not compared in the same run.
            continue;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // Compared byte for byte, so a change to the saved format, to the content of a new diagram
        // or to richDiagram fails here until the seeds are written again.
        QCOMPARE(file.readAll(), it.value());
    }
}

// The class with Q_OBJECT is declared in a source file, so the output of moc is included after it;
// without that its meta-object would be missing at link time.
QTEST_MAIN(tst_algstream)
#include "tst_algstream.moc"
