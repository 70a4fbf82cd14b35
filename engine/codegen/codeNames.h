#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The variables code typed by the user may name by the names the user gave them, each with
// the C text a use stands for. Rewriting replaces every whole-word use of such a name outside
// string and character literals and comments; identifiers already written in C stay as they are.
class CodeNames
{
public:
    // A use of `shown` becomes `use`; after "." or "->" it becomes `member` (the plain identifier).
    // A later name replaces an earlier one of the same text (an inner scope hides an outer one).
    void add(const QString& shown, const QString& use, const QString& member = QString());
    bool isEmpty() const { return entries.isEmpty(); }

    QString rewrite(const QString& code) const;

private:
    struct Entry
    {
        QString use;
        QString member;
    };
    QHash<QString, Entry> entries;
    QStringList longestFirst;
};

// A text typed by the user, made fit to stand after "//" on one line: every line break and other
// control character becomes a space, a direction control is written as "<U+202E>", and a
// backslash (or its trigraph) ending the text is kept from joining the next line.
QString commentText(const QString& text);
// The invisible characters that reorder how text is shown (U+202A..U+202E, U+2066..U+2069 and
// the marks U+200E, U+200F, U+061C).
bool isBidiControl(QChar c);

// The line written instead of a declaration whose type has no C form, newline included.
QString noCTypeComment(const QString& indent, const QString& label, const QString& name);
