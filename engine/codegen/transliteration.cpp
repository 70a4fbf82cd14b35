/*
 * Rewrites text character by character through two lookup tables, one for Cyrillic letters and the
 * space, one for punctuation. toIdentifier runs the letter table first and, when asked, the
 * punctuation table after it; characters in neither table pass through unchanged. Different names
 * can end up the same, as "мел" and "мёл" both give "mel", so clashes are left to the caller.
 */
#include "transliteration.h"

#include <QHash>

namespace {

using Table = QHash<QString, QString>;

void buildLetterTable(Table& table)
{
    struct Entry { const char* letter; const char* replacement; };
    static const Entry entries[] = {
        { "А", "A" }, { "Б", "B" }, { "В", "V" }, { "Г", "G" }, { "Д", "D" }, { "Е", "E" },
        { "Ё", "E" }, { "Ж", "ZH" }, { "З", "Z" }, { "И", "I" }, { "Й", "I" }, { "К", "K" },
        { "Л", "L" }, { "М", "M" }, { "Н", "N" }, { "О", "O" }, { "П", "P" }, { "Р", "R" },
        { "С", "S" }, { "Т", "T" }, { "У", "U" }, { "Ф", "F" }, { "Х", "KH" }, { "Ц", "TS" },
        { "Ч", "CH" }, { "Ш", "SH" }, { "Щ", "SHCH" }, { "Ъ", "_" }, { "Ы", "Y" }, { "Ь", "_" },
        { "Э", "E" }, { "Ю", "YU" }, { "Я", "YA" },
        { "а", "a" }, { "б", "b" }, { "в", "v" }, { "г", "g" }, { "д", "d" }, { "е", "e" },
        { "ё", "e" }, { "ж", "zh" }, { "з", "z" }, { "и", "i" }, { "й", "i" }, { "к", "k" },
        { "л", "l" }, { "м", "m" }, { "н", "n" }, { "о", "o" }, { "п", "p" }, { "р", "r" },
        { "с", "s" }, { "т", "t" }, { "у", "u" }, { "ф", "f" }, { "х", "kh" }, { "ц", "ts" },
        { "ч", "ch" }, { "ш", "sh" }, { "щ", "shch" }, { "ъ", "_" }, { "ы", "y" }, { "ь", "_" },
        { "э", "e" }, { "ю", "yu" }, { "я", "ya" },
        { " ", "_" },
    };
    // fromUtf8 turns the two-byte letters into the one-unit keys that replaceUnits looks up, so
    // the source has to stay in UTF-8.
    for (const Entry& entry : entries)
        table.insert(QString::fromUtf8(entry.letter), QString::fromLatin1(entry.replacement));
}

void buildPunctuationTable(Table& table)
{
    // The hyphen and "$" are not listed and pass through; IdentifierScope::validForm replaces what
    // is left.
    static const char characters[] = "+*=(){}[]~`'\".,;:!?<>/\\@#%^&|";
    for (const char* c = characters; *c; ++c)
        table.insert(QString(QLatin1Char(*c)), QStringLiteral("_"));
}

QString replaceUnits(const QString& text, const Table& table)
{
    QString result;
    result.reserve(text.size());
    for (const QChar unit : text) {
        const auto found = table.constFind(QString(unit));
        if (found != table.constEnd())
            result += found.value();
        else
            result += unit;
    }
    return result;
}

// Built once, on first need, by whichever thread comes first: units are also made away from the GUI.
const Table& letterTable()
{
    static const Table table = [] {
        Table built;
        buildLetterTable(built);
        return built;
    }();
    return table;
}

const Table& punctuationTable()
{
    static const Table table = [] {
        Table built;
        buildPunctuationTable(built);
        return built;
    }();
    return table;
}

} // namespace

QString toIdentifier(const QString& text, bool punctuation)
{
    const Table& letters = letterTable();
    const Table& marks = punctuationTable();

    // The space belongs to the letter table, so it is replaced even without punctuation: "Счётчик
    // (1)" gives "Schetchik_(1)", and with punctuation "Schetchik__1_".
    QString result = replaceUnits(text, letters);
    if (punctuation)
        result = replaceUnits(result, marks);
    return result;
}
