#pragma once

#include "check/checkProblem.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class cProject;

// A variable the run shows: a parameter, a local, or one of the device's file scope.
struct RunVariable
{
    // Result: what a function returns, last of all; the trace never reports it before the return.
    enum class Role { Input, Output, Local, Global, Result };

    QString shownName; // as the user typed it
    QString cName;     // identifier in the generated C
    QString type;      // C type text
    Role role = Role::Local;
};

// One traced element; numbers are 1-based, the run item's diagram first in diagram order, then
// the elements of the other items of the unit.
struct RunElement
{
    int number = 0;
    QString itemId;                       // the item whose diagram holds it
    QVector<QPair<int, int>> elementPath; // (row, column) from the top of that diagram
    QString text;                         // the text the user sees on it
    int line = 0;                         // 1-based line of the unit text that holds its code
    int kind = 0;                         // vpl::ElementKind
    // Of a decision (fork: yes side, no side; loop: its body; switch: each case): the number of
    // the element each way begins with, 0 for a way with nothing traced in it. A loop with an
    // empty body begins it with itself.
    QVector<int> ways;
};

// The item's unit built for the host: the device's C text with platform variables defined as
// plain variables, a marker before each element's code and a harness main that reads the
// inputs, calls the item and hands back its outputs.
class RunUnit
{
public:
    QString itemId;
    QString itemName;
    bool isFunction = false; // false for a program
    bool isMethod = false;   // a class method, called on a zeroed object of its class
    QVector<RunVariable> variables; // parameters first, in panel order
    QVector<RunElement> elements;   // index = number - 1
    QString text;                   // the C source, "unit.c"
    QVector<int> functionLines;     // 1-based line where each function's head begins, ascending

    QVector<RunVariable> inputs() const;
    QVector<RunVariable> outputs() const;

    // The number of the element at that path of that item's diagram, 0 when it is not traced.
    int elementNumber(const QString& elementItemId, const QVector<QPair<int, int>>& path) const;
    // The element whose code stands on a 1-based line of text (or above it in the same function,
    // for code over several lines), 0 when none.
    int elementAtLine(int line) const;

    // The errors of the host compiler's log, placed on the elements whose code they are in.
    QList<CheckProblem> compilerProblems(const QString& log) const;

    // Builds the item's unit for the host; on failure returns false with problems filled
    // (static-check or "no such item" problems, in the CheckProblem form).
    static bool make(const cProject& project, const QString& itemId, RunUnit* unit, QList<CheckProblem>* problems);
    // Checks an argument value against its parameter's type: empty when fine, else a Russian message.
    static QString argumentError(const RunVariable& v, const QString& value);
    // A value argumentError accepts, as the child reads it ("1"/"0", a point before decimals).
    static QString canonicalArgument(const RunVariable& v, const QString& value);
    // A value the child reported, as the user reads it.
    static QString valueText(const QString& type, const QByteArray& bytes);
    // Bytes a value of the C type takes in the child; 0 for a type the unit does not declare.
    static int valueSize(const QString& type);
};
