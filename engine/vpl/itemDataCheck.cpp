#include "itemDataCheck.h"

#include <QMetaType>

namespace vpl {

namespace {

constexpr int maxValueNesting = 16;

class Scanner
{
public:
    Scanner(const char* data, qint64 size) : data(data), size(size) {}

    bool skip(qint64 n)
    {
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
        value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        pos += 4;
        return true;
    }

    // A count of elements each at least `minSize` bytes long must fit into what is left.
    bool count(quint32& n, qint64 minSize)
    {
        return u32(n) && qint64(n) * minSize <= size - pos;
    }

    bool string()
    {
        quint32 length;
        if (!u32(length))
            return false;
        if (length == 0xffffffffu)
            return true;
        return (length & 1u) == 0 && skip(length);
    }

    bool bytes()
    {
        quint32 length;
        if (!u32(length))
            return false;
        return length == 0xffffffffu || skip(length);
    }

    bool variant(int depth)
    {
        if (depth > maxValueNesting)
            return false;
        quint32 type;
        if (!u32(type) || !skip(1))
            return false;
        quint32 n;
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return skip(1);
        case QMetaType::QChar:
        case QMetaType::Short:
        case QMetaType::UShort:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            return skip(8);
        case QMetaType::QString:
            return string();
        case QMetaType::QByteArray:
            return bytes();
        case QMetaType::QStringList:
            if (!count(n, 4))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!string())
                    return false;
            return true;
        case QMetaType::QVariantList:
            if (!count(n, 5))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!variant(depth + 1))
                    return false;
            return true;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            if (!count(n, 9))
                return false;
            for (quint32 i = 0; i < n; ++i)
                if (!string() || !variant(depth + 1))
                    return false;
            return true;
        default:
            return false;
        }
    }

    qint64 pos = 0;

private:
    const char* data;
    qint64 size;
};

} // namespace

qint64 itemDataLength(const char* data, qint64 size)
{
    if (!data || size <= 0)
        return -1;
    Scanner scanner(data, size);
    quint32 roles;
    if (!scanner.count(roles, 4 + 5))
        return -1;
    for (quint32 i = 0; i < roles; ++i)
        if (!scanner.skip(4) || !scanner.variant(0))
            return -1;
    if (!scanner.skip(4))
        return -1;
    return scanner.pos;
}

} // namespace vpl
