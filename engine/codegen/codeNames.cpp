/*
 * Replaces the names users gave their variables with C text inside typed code, and makes typed
 * text fit for one-line comments. add collects the names and keeps them sorted by length; rewrite
 * then scans the code once from left to right, copying literals and comments unchanged and trying
 * the names at each remaining position. Both halves work on text alone and never parse C, so word
 * boundaries and the characters just written decide what counts as a use.
 */
#include "codeNames.h"

#include "identifierScope.h"

#include <algorithm>

namespace {

bool isWordUnit(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

// Index just past the literal, comment or line that starts at i with the given opening.
int skipQuoted(const QString& code, int i, QChar quote)
{
    // A backslash skips the character after it, so "a\"b" is passed as one literal. An unclosed
    // literal ends with its line, which keeps the names on later lines replaceable. The final qMin
    // covers a backslash as the last character, where j runs past the end.
    int j = i + 1;
    while (j < code.size() && code.at(j) != quote && code.at(j) != QLatin1Char('\n')) {
        if (code.at(j) == QLatin1Char('\\'))
            ++j;
        ++j;
    }
    return qMin(j + 1, int(code.size()));
}

int skipComment(const QString& code, int i)
{
    if (code.at(i + 1) == QLatin1Char('/')) {
        const int end = code.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? code.size() : end;
    }
    const int end = code.indexOf(QLatin1String("*/"), i + 2);
    return end < 0 ? code.size() : end + 2;
}

bool followsMemberAccess(const QString& text)
{
    int k = text.size() - 1;
    while (k >= 0 && text.at(k).isSpace())
        --k;
    if (k >= 0 && text.at(k) == QLatin1Char('.'))
        return true;
    return k >= 1 && text.at(k) == QLatin1Char('>') && text.at(k - 1) == QLatin1Char('-');
}

} // namespace

void CodeNames::add(const QString& shown, const QString& use, const QString& member)
{
    // "int" in code stays the keyword, whatever a variable is called (the check says so).
    if (shown.isEmpty() || IdentifierScope::isKeyword(shown))
        return;
    // A name added again keeps its place in the list and changes just its entry. Longest first
    // matters because names may contain spaces: "max speed" has to be tried before "max".
    if (!entries.contains(shown)) {
        longestFirst << shown;
        std::stable_sort(longestFirst.begin(), longestFirst.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }
    entries.insert(shown, { use, member.isEmpty() ? use : member });
}

QString CodeNames::rewrite(const QString& code) const
{
    if (entries.isEmpty())
        return code;
    QString out;
    out.reserve(code.size() + 16);
    int i = 0;
    while (i < code.size()) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = skipQuoted(code, i, c);
            out += code.midRef(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < code.size()
            && (code.at(i + 1) == QLatin1Char('/') || code.at(i + 1) == QLatin1Char('*'))) {
            const int end = skipComment(code, i);
            out += code.midRef(i, end - i);
            i = end;
            continue;
        }
        const bool wordBefore = i > 0 && isWordUnit(code.at(i - 1));
        bool replaced = false;
        for (const QString& shown : longestFirst) {
            // A boundary counts only where the name's own edge is a word character: speed is not
            // found in speed2, while a name ending in "%" may be followed by a letter.
            if (wordBefore && isWordUnit(shown.at(0)))
                continue;
            if (code.midRef(i, shown.size()) != shown)
                continue;
            const int end = i + shown.size();
            if (end < code.size() && isWordUnit(shown.at(shown.size() - 1)) && isWordUnit(code.at(end)))
                continue;
            // The check reads the output, which ends with whatever preceded this name. Replaced
            // text is not scanned again, so a to b and b to a can stand side by side.
            const Entry& entry = entries.value(shown);
            out += followsMemberAccess(out) ? entry.member : entry.use;
            i = end;
            replaced = true;
            break;
        }
        if (replaced)
            continue;
        if (isWordUnit(c)) {
            // A word that no name starts at is copied whole, so no name matches inside it.
            int end = i;
            while (end < code.size() && isWordUnit(code.at(end)))
                ++end;
            out += code.midRef(i, end - i);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool isBidiControl(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

QString commentText(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // A NUL or other control character is blank to the compiler: after a backslash it would join
    // the next line to the comment. Direction overrides would show the code in another order.
    for (int i = result.size() - 1; i >= 0; --i) {
        // Runs backwards because a direction control grows from one character to eight, which
        // shifts only the positions already handled.
        const QChar c = result.at(i);
        const ushort u = c.unicode();
        if (u != '\t' && (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f)) && u != '\n' && u != '\r'
            && u != '\v' && u != '\f' && u != 0x85)
            result[i] = QLatin1Char(' ');
        else if (isBidiControl(c))
            result.replace(i, 1, QStringLiteral("<U+%1>").arg(u, 4, 16, QLatin1Char('0')).toUpper());
    }
    for (const QChar breaker : { QChar(u'\n'), QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x2028), QChar(0x2029),
                                 QChar(0x85) })
        result.replace(breaker, QLatin1Char(' '));
    // Trailing blanks are looked past, as GCC, for one, joins lines even with blanks after the
    // backslash. The full stop goes at the very end: "dir\" becomes "dir\.".
    int end = result.size();
    while (end > 0 && (result.at(end - 1) == QLatin1Char(' ') || result.at(end - 1) == QLatin1Char('\t')))
        --end;
    const QStringRef tail = result.leftRef(end);
    if (tail.endsWith(QLatin1Char('\\')) || tail.endsWith(QLatin1String("?\?/")))
        result += QLatin1Char('.');
    return result;
}

QString noCTypeComment(const QString& indent, const QString& label, const QString& name)
{
    if (label.isEmpty())
        return indent + QStringLiteral("// Не задан тип: ") + commentText(name) + QLatin1Char('\n');
    return indent + QStringLiteral("// Нет типа C для \"") + commentText(label) + QStringLiteral("\": ")
           + commentText(name) + QLatin1Char('\n');
}
