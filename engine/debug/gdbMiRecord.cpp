/*
 * Parses one line of gdb's machine interface into a record and quotes text for the commands sent
 * back. parseMiRecord() reads the token and the sign itself, then a cursor parser descends by
 * recursion through strings, tuples and lists. The record's kind is set only once the whole line
 * is accepted, so a failure at any depth leaves it Invalid, whatever other fields were filled by
 * then.
 */
#include "gdbMiRecord.h"

namespace {

const int kDeepest = 64;

class MiParser
{
public:
    explicit MiParser(const QByteArray& line) : m_line(line) {}

    // Not a plain equality: skip() moves past the end when the line is empty.
    bool atEnd() const { return m_at >= m_line.size(); }
    // The '\0' at the end matches no character of the grammar, so callers compare without a bounds
    // check.
    char peek() const { return atEnd() ? '\0' : m_line.at(m_at); }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    QByteArray word()
    {
        const int from = m_at;
        while (!atEnd()) {
            const char c = peek();
            if (c == '=' || c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"')
                break;
            ++m_at;
        }
        return m_line.mid(from, m_at - from);
    }

    bool cString(QString* text)
    {
        // *text is set only at the closing quote; a string cut short fails and leaves it alone.
        if (!take('"'))
            return false;
        // Bytes are gathered first and decoded once, since one UTF-8 letter may arrive as several
        // escapes.
        QByteArray bytes;
        while (!atEnd()) {
            char c = m_line.at(m_at++);
            if (c == '"') {
                *text = QString::fromUtf8(bytes);
                return true;
            }
            if (c == '\\') {
                if (atEnd())
                    return false;
                c = m_line.at(m_at++);
                switch (c) {
                case 'n': bytes += '\n'; break;
                case 't': bytes += '\t'; break;
                case 'r': bytes += '\r'; break;
                default:
                    if (c >= '0' && c <= '7') {
                        // Octal escapes carry the bytes of non-ASCII text.
                        int value = c - '0';
                        // At most two more digits follow the first: \320 goes 3, 26, 208.
                        for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                            value = value * 8 + (m_line.at(m_at++) - '0');
                        bytes += char(value);
                    } else {
                        bytes += c;
                    }
                }
                continue;
            }
            bytes += c;
        }
        return false;
    }

    bool value(MiValue* out, int depth)
    {
        // results() starts at depth 1, so 64 nested levels pass and the 65th fails.
        if (depth > kDeepest)
            return false;
        if (peek() == '"') {
            out->kind = MiValue::Kind::Text;
            return cString(&out->text);
        }
        const char open = peek();
        if (open != '{' && open != '[')
            return false;
        const char close = open == '{' ? '}' : ']';
        out->kind = open == '{' ? MiValue::Kind::Tuple : MiValue::Kind::List;
        ++m_at;
        if (take(close))
            return true;
        do {
            QPair<QString, MiValue> item;
            // Decided for each item, so plain and named values are accepted in the same list.
            if (peek() != '"' && peek() != '{' && peek() != '[') {
                item.first = QString::fromUtf8(word());
                if (!take('='))
                    return false;
            }
            if (!value(&item.second, depth + 1))
                return false;
            out->items.append(item);
        } while (take(','));
        return take(close);
    }

    // ",name=value" pairs up to the end of the line.
    bool results(MiValue* out)
    {
        out->kind = MiValue::Kind::Tuple;
        while (take(',')) {
            QPair<QString, MiValue> item;
            item.first = QString::fromUtf8(word());
            if (item.first.isEmpty() || !take('=') || !value(&item.second, 1))
                return false;
            out->items.append(item);
        }
        // Text left over after the last pair makes the line fail.
        return atEnd();
    }

    int at() const { return m_at; }
    void skip(int n) { m_at += n; }

private:
    // A reference: the array has to outlive the parser, as the local in parseMiRecord() does.
    const QByteArray& m_line;
    int m_at = 0;
};

} // namespace

const MiValue& MiValue::operator[](const QString& name) const
{
    // Static, so the reference outlives the call and a chained lookup through a missing name ends
    // in a None value.
    static const MiValue none;
    for (const auto& item : items)
        if (item.first == name)
            return item.second;
    return none;
}

MiRecord parseMiRecord(const QByteArray& line)
{
    MiRecord record;
    QByteArray trimmed = line;
    if (trimmed.endsWith('\r'))
        trimmed.chop(1);
    if (trimmed.trimmed() == "(gdb)") {
        record.kind = MiRecord::Kind::Prompt;
        return record;
    }
    MiParser parser(trimmed);
    int digits = 0;
    // Eighteen digits fit a qint64. A nineteenth would be read as the sign and make the line
    // Invalid.
    while (digits < trimmed.size() && digits < 18 && trimmed.at(digits) >= '0' && trimmed.at(digits) <= '9')
        ++digits;
    if (digits > 0)
        record.token = trimmed.left(digits).toLongLong();
    parser.skip(digits);
    const char sign = parser.peek();
    parser.skip(1);
    MiRecord::Kind kind = MiRecord::Kind::Invalid;
    switch (sign) {
    case '^': kind = MiRecord::Kind::Result; break;
    case '*': kind = MiRecord::Kind::Exec; break;
    case '+': kind = MiRecord::Kind::Status; break;
    case '=': kind = MiRecord::Kind::Notify; break;
    case '~': kind = MiRecord::Kind::Console; break;
    case '@': kind = MiRecord::Kind::Target; break;
    case '&': kind = MiRecord::Kind::Log; break;
    default: return record;
    }
    if (kind == MiRecord::Kind::Console || kind == MiRecord::Kind::Target || kind == MiRecord::Kind::Log) {
        // A stream record carries no token and nothing after its string.
        if (digits > 0 || !parser.cString(&record.text) || !parser.atEnd())
            return record;
        record.kind = kind;
        return record;
    }
    record.klass = QString::fromUtf8(parser.word());
    // A bare "^done" passes: there are no pairs to read and the line is at its end.
    if (record.klass.isEmpty() || !parser.results(&record.results))
        return record;
    record.kind = kind;
    return record;
}

QByteArray miQuoted(const QString& text)
{
    QByteArray out = "\"";
    for (char c : text.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        // A raw line break would end the command early, so it goes out as a backslash and an n.
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + '"';
}
