/*
 * Writes the C source of a function, a class or a whole device from its diagrams and variable
 * panels. For a device, all file scope identifiers are settled first, then the global variables
 * are declared and recorded as known names, and then the classes, functions and programs are
 * written with those names at hand. functionText is the one place where a diagram becomes a C
 * function, for plain functions, class functions and methods alike. While the text grows, newlines
 * are counted to record where each function starts and ends, so the layout of the text and the
 * line arithmetic must change together.
 */
#include "unitText.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "cMethodGen.h"
#include "codeNames.h"
#include "diagramWalks.h"
#include "identifierScope.h"
#include "codegen/typeCatalogue.h"

#include <QStandardItem>
#include <QStringList>

namespace {

const QString separator = QStringLiteral("// ") + QString(50, QLatin1Char('-'));
const QString selfName = QStringLiteral("self");

QString heading(const QString& title)
{
    return QStringLiteral("\n\n") + separator + QStringLiteral("\n// ") + title + QLatin1Char('\n')
           + separator + QStringLiteral("\n\n");
}

// Puts exactly four newlines before the text. deviceUnit adds the same 4 when it works out line
// numbers, so a change here must be made there too.
QString piece(const QString& text)
{
    return QStringLiteral("\n\n") + separator + QStringLiteral("\n\n") + text;
}

// Builds marker text, head and body as one string. A non-empty firstParameter, such as "struct
// Motor* self", goes before the diagram's own parameters, and "self" is then passed to the
// generator along with the outer names. The result ends with the closing brace and one newline;
// callers rely on this to find the brace's line.
QString functionText(const FunctionSource& source, const QString& identifier, const QString& firstParameter,
                     const CodeNames& outer, const QHash<QString, QString>& platformTypes = {})
{
    // One generator serves both the parameter list and the body, and it is given its names, marker
    // and platform types before either is asked for.
    cMethodGen generator;
    generator.setOuterNames(outer, firstParameter.isEmpty() ? QStringList() : QStringList{ selfName });
    generator.setElementMarker(source.marker);
    generator.setPlatformTypes(platformTypes);
    // The title is the diagram's first item; without a diagram or a title the head gets no marker.
    const QStandardItem* title = source.diagram ? source.diagram->item(0, 0) : nullptr;
    const QString mark = source.marker && title ? source.marker(title) : QString();
    QString parameters = source.takesParameters ? generator.parameterList(source.panel) : QString();
    if (!firstParameter.isEmpty())
        parameters = parameters.isEmpty() ? firstParameter : firstParameter + QStringLiteral(", ") + parameters;
    // The two-argument form of arg() fills both places in one pass, so a "%2" inside the
    // parameters or the name is not taken for a place to fill.
    return mark + platformCType(source.returnType, platformTypes) + QLatin1Char(' ') + identifier
           + QStringLiteral("( %1 )  // %2\n").arg(parameters, commentText(source.name)) + QStringLiteral("{\n")
           + generator.functionBody(source.diagram, source.panel) + QStringLiteral("\n}\n");
}

// The variables of a class panel, every group, in the panel's order.
QList<const QStandardItem*> classVariables(const vpl::cAlgModel* panel)
{
    QList<const QStandardItem*> variables;
    for (const PanelVariable& variable : panelVariables(diagramEntry(panel)))
        variables << variable.item;
    return variables;
}

} // namespace

// Functions leave the work to cMethodGen. Class members get a fresh IdentifierScope of their own,
// since the code reaches them through "self->" and they cannot clash with file scope names. The
// order of the panel decides which of two clashing names gets the suffix, and a name found in
// renamed takes the place of the stored one.
QHash<const QStandardItem*, QString> panelIdentifiers(const vpl::cAlgModel* panel, bool classMembers,
                                                      const QHash<const QStandardItem*, QString>& renamed)
{
    if (!classMembers)
        return cMethodGen().variableIdentifiers(panel, renamed);
    QHash<const QStandardItem*, QString> ids;
    const QList<const QStandardItem*> variables = classVariables(panel);
    QStringList shown;
    for (const QStandardItem* variable : variables)
        shown << renamed.value(variable, variable->data(vpl::NameRole).toString());
    const QStringList members = IdentifierScope().assign(shown);
    for (int i = 0; i < variables.size(); ++i)
        ids.insert(variables.at(i), members.at(i));
    return ids;
}

namespace {

// The class with its identifiers settled by the unit: the struct tag and own function take the
// class's identifier, each method the class's identifier, "_" and its own name.
QString classText(const ClassSource& source, const QString& identifier, const QStringList& methodIdentifiers,
                  CodeNames names, QList<DeviceUnit::Function>* functions = nullptr,
                  const QHash<QString, QString>& platformTypes = {})
{
    const QList<const QStandardItem*> variables = classVariables(source.own.panel);
    // The same call that others use to ask for member identifiers, so the struct and those callers
    // agree on them.
    const QHash<const QStandardItem*, QString> ids = panelIdentifiers(source.own.panel, true);
    QStringList shown;
    QStringList members;
    for (const QStandardItem* variable : variables) {
        shown << variable->data(vpl::NameRole).toString();
        members << ids.value(variable);
    }

    QString text = QStringLiteral("// Класс: ") + commentText(source.own.name) + QStringLiteral("\nstruct ")
                   + identifier + QStringLiteral("\n{\n");
    int declared = 0;
    for (int i = 0; i < variables.size(); ++i) {
        const QString label = variables.at(i)->data(vpl::TypeRole).toString();
        const QString type = platformCType(declarableCType(label), platformTypes);
        text += QStringLiteral("  // Переменная: ") + commentText(shown.at(i)) + QLatin1Char('\n');
        // A variable without a C type leaves a comment in the struct and is not added to names. It
        // still holds its identifier, so the others keep theirs whether or not it can be declared.
        if (type.isEmpty()) {
            text += noCTypeComment(QStringLiteral("  "), label, shown.at(i));
            continue;
        }
        text += QStringLiteral("  %1 %2;\n").arg(type, members.at(i));
        ++declared;
        const QString use = selfName + QStringLiteral("->") + members.at(i);
        // Code may use the member by its typed name or by its identifier. Where the two differ
        // both are recorded, and both lead to the same "self->" text.
        if (members.at(i) != shown.at(i))
            names.add(members.at(i), use, members.at(i));
        names.add(shown.at(i), use, members.at(i));
    }
    // Standard C does not allow a struct without members, so one is added when no variable could
    // be declared, which includes a panel holding nothing but types without a C form.
    if (declared == 0)
        text += QStringLiteral("  char unused;  // у класса нет переменных\n");
    text += QStringLiteral("};\n");

    // The struct tag and the class's own function share one identifier. C keeps tags and functions
    // in separate name spaces, so the word "struct" is needed here.
    const QString self = QStringLiteral("struct ") + identifier + QStringLiteral("* ") + selfName;
    FunctionSource own = source.own;
    own.panel = nullptr; // its variables are the struct's
    // With this off, self is the one parameter of the class's own function.
    own.takesParameters = false;
    const auto add = [&](const QString& function, const QString& name) {
        text += QLatin1Char('\n');
        if (functions)
            functions->append(DeviceUnit::Function{name, int(text.count(QLatin1Char('\n'))),
                                                   int(text.count(QLatin1Char('\n')) + function.count(QLatin1Char('\n')) - 1)});
        text += function;
    };
    add(functionText(own, identifier, self, names, platformTypes), identifier);
    for (int i = 0; i < source.methods.size(); ++i)
        add(functionText(source.methods.at(i), methodIdentifiers.value(i), self, names, platformTypes),
            methodIdentifiers.value(i));
    return text;
}

// Gives "Motor_run" for class identifier "Motor" and method "run". The result may still clash with
// another name, so callers pass it through IdentifierScope::assign.
QString methodName(const QString& classIdentifier, const FunctionSource& method)
{
    return classIdentifier + QLatin1Char('_') + IdentifierScope::validForm(method.name);
}

// identifiers runs parallel to variables, so a variable skipped for lack of a C type still uses up
// its index. Platform variables are declared "extern volatile" and defined elsewhere; the user's
// variables are defined here. Each declared variable is added to names, which the caller then
// hands to the code that follows.
QString globalDeclarations(const QList<GlobalVariable>& variables, const QStringList& identifiers, bool platform,
                           CodeNames& names, const QHash<QString, QString>& platformTypes,
                           QStringList* declarations = nullptr)
{
    QString text;
    for (int i = 0; i < variables.size(); ++i) {
        const GlobalVariable& variable = variables.at(i);
        const QString type = platformCType(declarableCType(variable.typeLabel), platformTypes);
        const QString shown = variable.group.isEmpty() ? variable.name : variable.group + QStringLiteral(": ") + variable.name;
        if (type.isEmpty()) {
            text += noCTypeComment(QString(), variable.typeLabel, shown);
            continue;
        }
        names.add(variable.name, identifiers.at(i));
        if (platform) {
            text += QStringLiteral("extern volatile %1 %2;  // %3\n").arg(type, identifiers.at(i), commentText(shown));
            // Kept without "extern" so that platformVariableDefinitions can turn it into a
            // definition by adding a semicolon.
            if (declarations)
                *declarations << QStringLiteral("volatile %1 %2").arg(type, identifiers.at(i));
        } else {
            // With no initial value the initializer is left out, and C sets a file scope variable
            // to zero.
            const QString init = variable.initialValue.isEmpty() ? QString() : QStringLiteral(" = ") + variable.initialValue;
            text += QStringLiteral("%1 %2%3;  // %4\n").arg(type, identifiers.at(i), init, commentText(shown));
        }
    }
    return text;
}

} // namespace

QString functionUnitText(const FunctionSource& function)
{
    return functionText(function, IdentifierScope().assignOne(function.name), QString(), CodeNames());
}

QString classUnitText(const ClassSource& source)
{
    // The class name is assigned first and so is taken before the methods are settled in the same
    // scope.
    IdentifierScope scope;
    const QString identifier = scope.assignOne(source.own.name);
    QStringList methods;
    for (const FunctionSource& method : source.methods)
        methods << methodName(identifier, method);
    return classText(source, identifier, scope.assign(methods), CodeNames());
}

QString deviceUnitText(const DeviceSource& device)
{
    return deviceUnit(device).text;
}

QString platformVariableDefinitions(const DeviceUnit& unit)
{
    QString definitions;
    for (const QString& declaration : unit.platformDeclarations)
        definitions += declaration + QStringLiteral(";\n");
    return definitions;
}

namespace {

// Every identifier of a device's file scope, settled at once in tree order.
struct FileScope
{
    QStringList platformIds;
    QStringList userIds;
    QStringList classIds;
    QStringList functionIds;
    QStringList programIds;
    QList<QStringList> methodIds;
};

FileScope settleFileScope(const DeviceSource& device)
{
    // Every name of the file scope in tree order, settled at once.
    QStringList names;
    for (const GlobalVariable& variable : device.platformVariables)
        names << variable.name;
    for (const GlobalVariable& variable : device.userVariables)
        names << variable.name;
    for (const ClassSource& source : device.classes)
        names << source.own.name;
    for (const FunctionSource& function : device.functions)
        names << function.name;
    for (const FunctionSource& program : device.programs)
        names << program.name;
    IdentifierScope scope;
    // One call for all names lets a valid, unshared name keep its spelling even when an earlier
    // name has to be changed. With separate calls, the earlier one could take it first.
    const QStringList identifiers = scope.assign(names);
    int next = 0;
    // Cuts the next count identifiers off the flat list. The calls below must follow the order in
    // which the names were collected: with 2 platform variables and 1 user variable, the first
    // call takes indexes 0 and 1 and the second takes index 2.
    const auto take = [&](int count) {
        const QStringList part = identifiers.mid(next, count);
        next += count;
        return part;
    };
    FileScope scopeOf;
    scopeOf.platformIds = take(device.platformVariables.size());
    scopeOf.userIds = take(device.userVariables.size());
    scopeOf.classIds = take(device.classes.size());
    scopeOf.functionIds = take(device.functions.size());
    scopeOf.programIds = take(device.programs.size());
    // Methods come after every other name, so that adding one never renames anything else.
    for (int i = 0; i < device.classes.size(); ++i) {
        QStringList methods;
        for (const FunctionSource& method : device.classes.at(i).methods)
            methods << methodName(scopeOf.classIds.at(i), method);
        // The same scope is used on, so if a function is already called "Motor_run", method "run"
        // of class "Motor" becomes "Motor_run_2" when that is free.
        scopeOf.methodIds << scope.assign(methods);
    }
    return scopeOf;
}

} // namespace

DeviceUnit deviceUnit(const DeviceSource& device)
{
    const FileScope names = settleFileScope(device);
    const QStringList& platformIds = names.platformIds;
    const QStringList& userIds = names.userIds;
    const QStringList& classIds = names.classIds;
    const QStringList& functionIds = names.functionIds;
    const QStringList& programIds = names.programIds;
    const QList<QStringList>& methodIds = names.methodIds;
    // Filled by the two variable sections and read by all code after them, so those sections must
    // be written first.
    CodeNames globals;
    DeviceUnit unit;
    QString& text = unit.text;
    // A piece of code whose functions start at its line "first" (after the piece's own lines).
    const auto addPiece = [&](const QString& code, const QList<DeviceUnit::Function>& functions) {
        const int base = int(text.count(QLatin1Char('\n'))) + 4; // piece(): two blank lines, the rule, one more
        text += piece(code);
        for (DeviceUnit::Function function : functions) {
            function.headLine += base;
            function.closeLine += base;
            unit.functions << function;
        }
    };
    const auto addFunction = [&](const QString& code, const QString& identifier) {
        // The code is one function, so its head is at 0 and its brace is on the last line, one
        // less than its newline count.
        addPiece(code, {DeviceUnit::Function{identifier, 0, int(code.count(QLatin1Char('\n'))) - 1}});
    };
    text = QStringLiteral("#include <stdio.h>\n"
                                  "#include <stdbool.h>\n"
                                  "#include <time.h>\n");
    if (!device.platformVariables.isEmpty()) {
        text += heading(QStringLiteral("Platform variables"));
        text += globalDeclarations(device.platformVariables, platformIds, true, globals, device.cTypes,
                                   &unit.platformDeclarations);
    }
    if (!device.userVariables.isEmpty()) {
        text += heading(QStringLiteral("Global variables"));
        text += globalDeclarations(device.userVariables, userIds, false, globals, device.cTypes);
    }
    if (!device.classes.isEmpty()) {
        text += heading(QStringLiteral("Classes"));
        for (int i = 0; i < device.classes.size(); ++i) {
            QList<DeviceUnit::Function> functions;
            const QString code = classText(device.classes.at(i), classIds.at(i), methodIds.at(i), globals, &functions,
                                           device.cTypes);
            addPiece(code, functions);
        }
    }
    // This heading and the next are written even when there are no functions or programs, while
    // the sections above appear just when they have content.
    text += heading(QStringLiteral("Functions"));
    for (int i = 0; i < device.functions.size(); ++i)
        addFunction(functionText(device.functions.at(i), functionIds.at(i), QString(), globals, device.cTypes),
                    functionIds.at(i));
    text += heading(QStringLiteral("Programs"));
    for (int i = 0; i < device.programs.size(); ++i)
        addFunction(functionText(device.programs.at(i), programIds.at(i), QString(), globals, device.cTypes),
                    programIds.at(i));
    text += heading(QStringLiteral("main()"));
    // Taken after the heading, so it is the character offset of "int" itself, not a line number.
    unit.mainAt = text.size();
    text += QStringLiteral("int main()\n"
                           "{\n"
                           "  return 0;\n"
                           "}\n");
    return unit;
}
