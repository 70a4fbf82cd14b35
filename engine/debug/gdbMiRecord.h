#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A value of gdb's machine interface: a C string, a tuple of named values or a list (of values
// or of named values, which MI allows both).
struct MiValue
{
    enum class Kind { None, Text, Tuple, List };
    Kind kind = Kind::None;
    QString text;
    QList<QPair<QString, MiValue>> items; // names are empty in a list of plain values

    // The first item of that name, or a None value.
    const MiValue& operator[](const QString& name) const;
    QString field(const QString& name) const { return (*this)[name].text; }
    bool isNone() const { return kind == Kind::None; }
};

// One line gdb wrote in its machine interface.
struct MiRecord
{
    enum class Kind {
        Invalid,
        Result,  // ^done, ^running, ^connected, ^error, ^exit
        Exec,    // *stopped, *running
        Status,  // +download
        Notify,  // =breakpoint-created ...
        Console, // ~"text"
        Target,  // @"text"
        Log,     // &"text"
        Prompt   // (gdb)
    };
    Kind kind = Kind::Invalid;
    qint64 token = -1; // the number the command was sent with, -1 when none
    QString klass;     // "done", "stopped" ...
    MiValue results;   // a tuple of the results
    QString text;      // of a stream record, unescaped
};

// Parses a line without its end; Invalid for anything else. Bounded: nesting deeper than 64
// makes the line Invalid rather than the stack deep.
MiRecord parseMiRecord(const QByteArray& line);
// A C string as MI quotes it, for command arguments.
QByteArray miQuoted(const QString& text);
