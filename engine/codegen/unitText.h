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
};

struct DeviceSource
{
    QList<GlobalVariable> platformVariables;
    QList<GlobalVariable> userVariables;
    QList<ClassSource> classes;
    QList<FunctionSource> functions;
    QList<FunctionSource> programs;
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
// The whole C source of a device. Every identifier is unique in it; a device without
// platform variables, user variables and classes gives the text it always gave.
QString deviceUnitText(const DeviceSource& device);
