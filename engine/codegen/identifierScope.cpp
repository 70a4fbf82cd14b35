/*
 * Turns shown names into C identifiers that are valid, distinct and clear of reserved words. A
 * scope starts with a copy of the reserved names, reserve adds the caller's own, and assign adds
 * each identifier it hands out, so a second assign on the same scope also avoids the results of
 * the first. Call reserve before assign, since identifiers already given are not revised.
 */
#include "identifierScope.h"

#include "transliteration.h"

#include <QHash>
#include <QVector>

namespace {

bool isAsciiLetter(uint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ASCII only, so letters of other scripts do not pass. The uint parameter lets callers pass either
// a UTF-16 unit or a whole code point.
bool isIdentifierUnit(uint c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

IdentifierScope::IdentifierScope()
    : taken(reservedNames())
{
}

const QSet<QString>& IdentifierScope::reservedNames()
{
    // Built on the first call and shared afterwards; each scope changes its own copy, never this
    // set.
    static const QSet<QString> names = [] {
        static const char* const words[] = {
            // C99 and C11 keywords, and what compilers commonly add.
            "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
            "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
            "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void",
            "volatile", "while", "_Bool", "_Complex", "_Imaginary", "_Alignas", "_Alignof", "_Atomic",
            "_Generic", "_Noreturn", "_Static_assert", "_Thread_local", "asm", "typeof",
            // stdbool.h
            "bool", "true", "false", "__bool_true_false_are_defined",
            // stdio.h, with the POSIX names a default build of it declares as well
            "FILE", "fpos_t", "size_t", "NULL", "_IOFBF", "_IOLBF", "_IONBF", "BUFSIZ", "EOF", "FOPEN_MAX",
            "FILENAME_MAX", "L_tmpnam", "SEEK_CUR", "SEEK_END", "SEEK_SET", "TMP_MAX", "stderr", "stdin",
            "stdout", "remove", "rename", "tmpfile", "tmpnam", "fclose", "fflush", "fopen", "freopen", "setbuf",
            "setvbuf", "fprintf", "fscanf", "printf", "scanf", "snprintf", "sprintf", "sscanf", "vfprintf",
            "vfscanf", "vprintf", "vscanf", "vsnprintf", "vsprintf", "vsscanf", "fgetc", "fgets", "fputc",
            "fputs", "getc", "getchar", "gets", "putc", "putchar", "puts", "ungetc", "fread", "fwrite",
            "fgetpos", "fseek", "fsetpos", "ftell", "rewind", "clearerr", "feof", "ferror", "perror",
            "va_list", "off_t", "ssize_t", "fdopen", "fileno", "popen", "pclose", "getline", "getdelim",
            "dprintf", "vdprintf", "ctermid", "flockfile", "ftrylockfile", "funlockfile", "getc_unlocked",
            "getchar_unlocked", "putc_unlocked", "putchar_unlocked", "fseeko", "ftello", "fmemopen",
            "open_memstream", "renameat", "tempnam", "P_tmpdir", "L_ctermid", "getw", "putw", "setbuffer",
            "setlinebuf",
            // time.h, with its POSIX names
            "clock_t", "time_t", "CLOCKS_PER_SEC", "tm", "clock", "difftime", "mktime", "time", "asctime",
            "ctime", "gmtime", "localtime", "strftime", "timespec", "timezone", "daylight", "tzname", "tzset",
            "nanosleep", "clock_gettime", "clock_settime", "clock_getres", "clock_nanosleep", "clockid_t",
            "timer_t", "timer_create", "timer_delete", "timer_settime", "timer_gettime", "timer_getoverrun",
            "itimerspec", "sigevent", "pid_t", "locale_t", "strptime", "asctime_r", "ctime_r", "gmtime_r",
            "localtime_r", "timegm", "timelocal", "getdate", "getdate_err", "CLOCK_REALTIME",
            "CLOCK_MONOTONIC", "TIMER_ABSTIME",
            // main() and the generator's own names
            "main", "__branch_switcher",
        };
        QSet<QString> set;
        for (const char* word : words)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return names;
}

// Narrower than reservedNames: library names such as printf or time are reserved there but are not
// keywords here. CodeNames::add refuses keywords alone, so a variable shown as time can still be
// rewritten to an identifier such as time_2. A keyword added to one list belongs in the other too.
bool IdentifierScope::isKeyword(const QString& word)
{
    static const QSet<QString> keywords = [] {
        static const char* const words[] = {
            "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
            "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
            "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void",
            "volatile", "while", "_Bool", "_Complex", "_Imaginary", "_Alignas", "_Alignof", "_Atomic",
            "_Generic", "_Noreturn", "_Static_assert", "_Thread_local", "asm", "typeof", "bool", "true", "false",
        };
        QSet<QString> set;
        for (const char* keyword : words)
            set.insert(QString::fromLatin1(keyword));
        return set;
    }();
    return keywords.contains(word);
}

void IdentifierScope::reserve(const QString& identifier)
{
    taken.insert(identifier);
}

bool IdentifierScope::isTaken(const QString& identifier) const
{
    return taken.contains(identifier);
}

// Checks the spelling alone: "int" passes, and it is the taken set that keeps it from being handed
// out.
bool IdentifierScope::isValidIdentifier(const QString& text)
{
    if (text.isEmpty() || (text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
        return false;
    for (const QChar c : text)
        if (!isIdentifierUnit(c.unicode()))
            return false;
    return true;
}

QString IdentifierScope::validForm(const QString& name)
{
    const QString transliterated = toIdentifier(name, true);
    if (isValidIdentifier(transliterated))
        return transliterated;
    QString result;
    result.reserve(transliterated.size() + 1);
    // Working on code points gives a character outside the 16-bit range one underscore instead of
    // two.
    const QVector<uint> points = transliterated.toUcs4();
    for (const uint c : points)
        result += isIdentifierUnit(c) ? QChar(c) : QLatin1Char('_');
    // Guarantees a non-empty result with no leading digit: "2x" becomes "_2x" and empty text
    // becomes "_". assign relies on this, as it uses an empty string to mark a name still waiting.
    if (result.isEmpty() || result.at(0).isDigit())
        result.prepend(QLatin1Char('_'));
    return result;
}

// Returns one identifier per name, in the same order, and marks them all as taken. If a, a and a_2
// transliterate to themselves and are free, a_2 is kept in the first pass; in the second the first
// a stays a, and the other finds a and a_2 taken and becomes a_3.
QStringList IdentifierScope::assign(const QStringList& names)
{
    QStringList forms;
    QHash<QString, int> uses;
    for (const QString& name : names) {
        forms << validForm(name);
        ++uses[forms.last()];
    }
    // First the names that are fine as they are, so that none of them gives way to a suffix.
    QStringList result;
    for (int i = 0; i < names.size(); ++i) {
        const QString& form = forms.at(i);
        // A name settles early if no other name shares its form, the form is free, and validForm
        // did not have to patch the transliteration. The rest wait for the second pass.
        const bool keeps = uses.value(form) == 1 && !taken.contains(form) && form == toIdentifier(names.at(i), true);
        result << (keeps ? form : QString());
        if (keeps)
            taken.insert(form);
    }
    for (int i = 0; i < names.size(); ++i) {
        if (!result.at(i).isEmpty())
            continue;
        // The plain form is tried before any suffix, so the first of several equal names can still
        // get it. Numbering starts at 2 and goes up until a free identifier turns up.
        QString candidate = forms.at(i);
        for (int n = 2; taken.contains(candidate); ++n)
            candidate = forms.at(i) + QLatin1Char('_') + QString::number(n);
        taken.insert(candidate);
        result[i] = candidate;
    }
    return result;
}
