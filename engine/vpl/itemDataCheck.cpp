/*
 * Measures an item's data record in its stream form without building any of its values. Scanner
 * steps over one value after another, checking each length against the bytes left, and its
 * position gives the callers the spans they need. scanItemData() measures the whole record and
 * puts together a copy without image values; findRoleEntry() locates the bytes of one role. Both
 * give up at the first value whose length cannot be told, since nothing behind it can be found.
 */
#include "itemDataCheck.h"

#include <QMetaType>
#include <QVector>

#include <cstring>

namespace vpl {

namespace {

// Bounds the recursion, and so the stack. A role's own value is at depth 0; a value at depth 16 is
// still read, one at 17 makes the record unreadable.
constexpr int maxValueNesting = 16;

// Refused values can be measured and therefore left out; after an unreadable one the scan cannot
// go on.
enum class Value { Accepted, Refused, Unreadable };

// Keeps pos between 0 and size and does not own the bytes. A read that fails may leave pos in the
// middle of a value, so callers stop there.
class Scanner
{
public:
    Scanner(const char* data, qint64 size) : data(data), size(size) {}

    bool skip(qint64 n)
    {
        // Compared with what is left, not as pos + n, which could overflow for a huge n.
        if (n < 0 || size - pos < n)
            return false;
        pos += n;
        return true;
    }

    bool u32(quint32& value)
    {
        if (size - pos < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(data + pos);
        // Big-endian, as QDataStream writes by default: 00 00 01 02 gives 258.
        value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        pos += 4;
        return true;
    }

    bool u8(quint8& value)
    {
        if (size - pos < 1)
            return false;
        value = quint8(data[pos++]);
        return true;
    }

    // A count of elements each at least `minSize` bytes long must fit into what is left.
    bool count(quint32& n, qint64 minSize)
    {
        // The product is taken in 64 bits, so a huge count cannot wrap around to a small one.
        return u32(n) && qint64(n) * minSize <= size - pos;
    }

    bool string(QByteArray* utf16 = nullptr)
    {
        quint32 length;
        if (!u32(length))
            return false;
        // All ones marks a null string, which has no bytes after the length; utf16 then stays as
        // it was.
        if (length == 0xffffffffu)
            return true;
        // The length counts bytes, two for each UTF-16 unit, so an odd one is malformed.
        if ((length & 1u) != 0 || size - pos < qint64(length))
            return false;
        if (utf16)
            *utf16 = QByteArray(data + pos, int(length));
        pos += length;
        return true;
    }

    bool bytes()
    {
        quint32 length;
        if (!u32(length))
            return false;
        return length == 0xffffffffu || skip(length);
    }

    // QTimeZone: an IANA ID, or for a fixed offset its whole description.
    bool timeZone()
    {
        QByteArray id;
        if (!string(&id))
            return false;
        // The marker in the stream's own big-endian UTF-16, so that the raw bytes can be compared
        // without decoding the ID.
        static const QByteArray offsetFromUtc = [] {
            const QString name = QStringLiteral("OffsetFromUtc");
            QByteArray b;
            for (const QChar c : name)
                b.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
            return b;
        }();
        if (id != offsetFromUtc)
            return true;
        // ID, offset, name, abbreviation, country, comment.
        return string() && skip(4) && string() && string() && skip(4) && string();
    }

    // QImage, QPixmap and QBitmap: a null flag, then a PNG, measured by its chunks.
    bool image()
    {
        quint32 notNull;
        if (!u32(notNull))
            return false;
        if (notNull == 0)
            return true;
        static const char signature[] = "\x89PNG\r\n\x1a\n";
        if (size - pos < 8 || memcmp(data + pos, signature, 8) != 0)
            return false;
        pos += 8;
        for (;;) {
            quint32 length;
            if (!u32(length) || size - pos < 4)
                return false;
            // A chunk is its data length, a four-byte type, the data and a four-byte checksum. The
            // length covers the data alone, so an empty IEND chunk still takes 12 bytes. The type
            // is looked at before it is skipped.
            const bool end = memcmp(data + pos, "IEND", 4) == 0;
            if (!skip(4) || !skip(length) || !skip(4))
                return false;
            if (end)
                return true;
        }
    }

    Value variant(int depth, QString* refusedType)
    {
        if (depth > maxValueNesting)
            return Value::Unreadable;
        quint32 type;
        // The type number, then a null flag. The flag is passed over, because a null value of a
        // known type still has its bytes.
        if (!u32(type) || !skip(1))
            return Value::Unreadable;
        const auto accepted = [](bool ok) { return ok ? Value::Accepted : Value::Unreadable; };
        const int fixed = fixedLength(type);
        if (fixed >= 0)
            return accepted(skip(fixed));
        quint32 n;
        switch (type) {
        case QMetaType::UnknownType:
            return Value::Accepted;
        case QMetaType::QDateTime:
            return accepted(dateTime());
        case QMetaType::QString:
            return accepted(string());
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return accepted(bytes());
        case QMetaType::QBitArray:
            // Bits are packed into whole bytes: 10 bits take (10 + 7) / 8 = 2.
            return accepted(u32(n) && skip((qint64(n) + 7) / 8));
        case QMetaType::QRegularExpression:
            return accepted(string() && skip(4));
        case QMetaType::QStringList:
        case QMetaType::QVariantList:
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return accepted(collection(type, depth));
        case QMetaType::QImage:
        case QMetaType::QPixmap:
        case QMetaType::QBitmap:
            // Only at the top of a role: inside a list the whole list would have to go.
            if (!refusedType || !image())
                return Value::Unreadable;
            *refusedType = QString::fromLatin1(QMetaType::typeName(int(type)));
            return Value::Refused;
        default:
            return Value::Unreadable;
        }
    }

    // The length of a value of the type when it is always the same, else -1.
    static int fixedLength(quint32 type)
    {
        // These are lengths in the stream, not in memory: a float is written as a double by
        // default, a long as 64 bits, and a colour as one byte and five 16-bit numbers, 11 in all.
        switch (type) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return 1;
        case QMetaType::QChar:
        case QMetaType::Short:
        case QMetaType::UShort:
            return 2;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return 4;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::QDate:
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return 8;
        case QMetaType::QColor:
            return 11;
        case QMetaType::QSizeF:
        case QMetaType::QPointF:
        case QMetaType::QRect:
        case QMetaType::QLine:
        case QMetaType::QUuid:
            return 16;
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            return 32;
        default:
            return -1;
        }
    }

    // A date, a time and how the time counts (local, UTC, an offset or a zone), with the offset
    // or the zone when there is one.
    bool dateTime()
    {
        quint8 timeKind;
        // Eight bytes of date and four of time come before the kind.
        if (!skip(12) || !u8(timeKind))
            return false;
        if (timeKind == Qt::OffsetFromUTC)
            return skip(4);
        if (timeKind == Qt::TimeZone)
            return timeZone();
        return timeKind <= Qt::OffsetFromUTC;
    }

    // A string list, a variant list, or a map or hash of strings to variants.
    bool collection(quint32 type, int depth)
    {
        quint32 n;
        if (type == QMetaType::QStringList) {
            if (!count(n, 4))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!string())
                    return false;
            return true;
        }
        const bool keyed = type != QMetaType::QVariantList;
        // The smallest variant is 5 bytes, type and null flag; a key adds at least its 4-byte
        // length. With 20 bytes left, a map claiming 3 entries needs 27 and is refused before the
        // loop.
        if (!count(n, keyed ? 9 : 5))
            return false;
        for (quint32 i = 0; i < n; ++i)
            if ((keyed && !string()) || variant(depth + 1, nullptr) != Value::Accepted)
                return false;
        return true;
    }

    qint64 pos = 0;

private:
    const char* data;
    qint64 size;
};

void appendU32(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

} // namespace

// The length is set only once the flags at the end have been reached. On an early return it is
// left alone, although refused may already hold names.
ItemDataScan scanItemData(const char* data, qint64 size)
{
    ItemDataScan result;
    if (!data || size <= 0)
        return result;
    Scanner scanner(data, size);
    quint32 roles;
    if (!scanner.count(roles, 4 + 5))
        return result;
    // The spans of the roles kept, so that a record without the refused ones can be put together.
    QVector<QPair<qint64, qint64>> keptSpans;
    for (quint32 i = 0; i < roles; ++i) {
        const qint64 start = scanner.pos;
        QString refusedType;
        if (!scanner.skip(4))
            return result;
        const Value value = scanner.variant(0, &refusedType);
        if (value == Value::Unreadable)
            return result;
        if (value == Value::Refused)
            result.refused.append(refusedType);
        else
            keptSpans.append({start, scanner.pos});
    }
    const qint64 flagsStart = scanner.pos;
    if (!scanner.skip(4))
        return result;
    result.length = scanner.pos;
    // The copy is made only when something was refused. Of three roles with one pixmap it gets the
    // count 2, the two kept spans byte for byte, and the flags.
    if (!result.refused.isEmpty()) {
        appendU32(result.kept, quint32(keptSpans.size()));
        for (const auto& span : qAsConst(keptSpans))
            result.kept.append(data + span.first, int(span.second - span.first));
        result.kept.append(data + flagsStart, 4);
    }
    return result;
}

// The entry runs from the role number to the end of its value. The first match ends the search, so
// a hit says nothing about the bytes behind it.
RoleEntry findRoleEntry(const char* data, qint64 size, int role)
{
    RoleEntry entry;
    if (!data || size <= 0)
        return entry;
    Scanner scanner(data, size);
    quint32 roles;
    if (!scanner.count(roles, 4 + 5))
        return entry;
    for (quint32 i = 0; i < roles; ++i) {
        const qint64 start = scanner.pos;
        quint32 number;
        QString refusedType;
        // The value is scanned before the numbers are compared, because its end is needed either
        // way; image values are measured here like others.
        if (!scanner.u32(number) || scanner.variant(0, &refusedType) == Value::Unreadable)
            return entry;
        if (int(number) == role) {
            entry.begin = start;
            entry.end = scanner.pos;
            return entry;
        }
    }
    return entry;
}

} // namespace vpl
