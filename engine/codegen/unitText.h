#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QStandardItem;

namespace vpl {
class cAlgModel;
}

// What one diagram gives to write it as a C function.
struct FunctionSource
{
    QString name;         // as typed
    QString returnType;   // C text
    bool takesParameters = true; // programs take none
    const vpl::cAlgModel* diagram = nullptr;
    const vpl::cAlgModel* panel = nullptr;
    // Optional: text written (for a checker to find and take out again) just before the code of
    // each element, and before the function's head for the diagram's title. Empty by default.
    std::function<QString(const QStandardItem*)> marker;
};

// A class: its own diagram, its methods, and its variables (the own diagram's panel).
struct ClassSource
{
    FunctionSource own;
    QList<FunctionSource> methods;
};

// A variable of the device's file scope: a platform variable (typed by the catalogue) or one of
// the user's ("ПЗУ"), with the type's short label and the initial value as typed.
struct GlobalVariable
{
    QString name;
    QString typeLabel;
    QString initialValue;
    QString group; // a platform variable's group, shown in its comment
    QString address; // the chip register a platform variable is, as the catalogue gives it; else empty
};

struct DeviceSource
{
    QList<GlobalVariable> platformVariables;
    QList<GlobalVariable> userVariables;
    QList<ClassSource> classes;
    QList<FunctionSource> functions;
    QList<FunctionSource> programs;
    // The platform compiler's own C type for a catalogue one of the same width, where they differ
    // (int has 16 bits on AVR: "unsigned int" -> "unsigned long").
    QHash<QString, QString> cTypes;
};

// The identifier of each variable of a panel that the generated C declares: a function's
// parameters and locals, or every variable of a class.
// renamed: names to take instead of the ones the variables hold (a name being typed).
QHash<const QStandardItem*, QString> panelIdentifiers(const vpl::cAlgModel* panel, bool classMembers,
                                                      const QHash<const QStandardItem*, QString>& renamed = {});

// One function alone, as "Экспортировать" shows it.
QString functionUnitText(const FunctionSource& function);
// One class alone: its struct, its own diagram and its methods.
QString classUnitText(const ClassSource& source);
// The whole C source of a device with where the generator put what a check or a run needs of it,
// so that nobody has to search the text for it.
struct DeviceUnit
{
    struct Function
    {
        QString identifier;
        int headLine = 0;  // 0-based line where its text begins: its head, or a marker's first line
        int closeLine = 0; // 0-based line of its closing brace
    };
    QString text;
    int mainAt = -1;                  // where "int main()" begins: the text before it is the device's code
    QList<Function> functions;        // functions, class functions, methods and programs, in text order
    QStringList platformDeclarations; // "volatile <type> <identifier>" of each platform variable declared
};

// The whole C source of a device. Every identifier is unique in it; a device without
// platform variables, user variables and classes gives the text it always gave.
DeviceUnit deviceUnit(const DeviceSource& device);
QString deviceUnitText(const DeviceSource& device);
// Definitions of the platform variables the unit only declares "extern": what a program built
// from the text on this computer needs besides it. Empty when the unit declares none.
QString platformVariableDefinitions(const DeviceUnit& unit);
