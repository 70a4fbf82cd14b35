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

QString piece(const QString& text)
{
    return QStringLiteral("\n\n") + separator + QStringLiteral("\n\n") + text;
}

QString functionText(const FunctionSource& source, const QString& identifier, const QString& firstParameter,
                     const CodeNames& outer)
{
    cMethodGen generator;
    generator.setOuterNames(outer, firstParameter.isEmpty() ? QStringList() : QStringList{ selfName });
    generator.setElementMarker(source.marker);
    const QStandardItem* title = source.diagram ? source.diagram->item(0, 0) : nullptr;
    const QString mark = source.marker && title ? source.marker(title) : QString();
    QString parameters = source.takesParameters ? generator.parameterList(source.panel) : QString();
    if (!firstParameter.isEmpty())
        parameters = parameters.isEmpty() ? firstParameter : firstParameter + QStringLiteral(", ") + parameters;
    return mark + source.returnType + QLatin1Char(' ') + identifier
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
                  CodeNames names)
{
    const QList<const QStandardItem*> variables = classVariables(source.own.panel);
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
        const QString type = declarableCType(label);
        text += QStringLiteral("  // Переменная: ") + commentText(shown.at(i)) + QLatin1Char('\n');
        if (type.isEmpty()) {
            text += noCTypeComment(QStringLiteral("  "), label, shown.at(i));
            continue;
        }
        text += QStringLiteral("  %1 %2;\n").arg(type, members.at(i));
        ++declared;
        const QString use = selfName + QStringLiteral("->") + members.at(i);
        if (members.at(i) != shown.at(i))
            names.add(members.at(i), use, members.at(i));
        names.add(shown.at(i), use, members.at(i));
    }
    if (declared == 0)
        text += QStringLiteral("  char unused;  // у класса нет переменных\n");
    text += QStringLiteral("};\n");

    const QString self = QStringLiteral("struct ") + identifier + QStringLiteral("* ") + selfName;
    FunctionSource own = source.own;
    own.panel = nullptr; // its variables are the struct's
    own.takesParameters = false;
    text += QLatin1Char('\n') + functionText(own, identifier, self, names);
    for (int i = 0; i < source.methods.size(); ++i)
        text += QLatin1Char('\n') + functionText(source.methods.at(i), methodIdentifiers.value(i), self, names);
    return text;
}

QString methodName(const QString& classIdentifier, const FunctionSource& method)
{
    return classIdentifier + QLatin1Char('_') + IdentifierScope::validForm(method.name);
}

QString globalDeclarations(const QList<GlobalVariable>& variables, const QStringList& identifiers, bool platform,
                           CodeNames& names)
{
    QString text;
    for (int i = 0; i < variables.size(); ++i) {
        const GlobalVariable& variable = variables.at(i);
        const QString type = declarableCType(variable.typeLabel);
        const QString shown = variable.group.isEmpty() ? variable.name : variable.group + QStringLiteral(": ") + variable.name;
        if (type.isEmpty()) {
            text += noCTypeComment(QString(), variable.typeLabel, shown);
            continue;
        }
        names.add(variable.name, identifiers.at(i));
        if (platform) {
            text += QStringLiteral("extern volatile %1 %2;  // %3\n").arg(type, identifiers.at(i), commentText(shown));
        } else {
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
    IdentifierScope scope;
    const QString identifier = scope.assignOne(source.own.name);
    QStringList methods;
    for (const FunctionSource& method : source.methods)
        methods << methodName(identifier, method);
    return classText(source, identifier, scope.assign(methods), CodeNames());
}

QString deviceUnitText(const DeviceSource& device)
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
    const QStringList identifiers = scope.assign(names);
    int next = 0;
    const auto take = [&](int count) {
        const QStringList part = identifiers.mid(next, count);
        next += count;
        return part;
    };
    const QStringList platformIds = take(device.platformVariables.size());
    const QStringList userIds = take(device.userVariables.size());
    const QStringList classIds = take(device.classes.size());
    const QStringList functionIds = take(device.functions.size());
    const QStringList programIds = take(device.programs.size());
    // Methods come after every other name, so that adding one never renames anything else.
    QList<QStringList> methodIds;
    for (int i = 0; i < device.classes.size(); ++i) {
        QStringList methods;
        for (const FunctionSource& method : device.classes.at(i).methods)
            methods << methodName(classIds.at(i), method);
        methodIds << scope.assign(methods);
    }

    CodeNames globals;
    QString text = QStringLiteral("#include <stdio.h>\n"
                                  "#include <stdbool.h>\n"
                                  "#include <time.h>\n");
    if (!device.platformVariables.isEmpty()) {
        text += heading(QStringLiteral("Platform variables"));
        text += globalDeclarations(device.platformVariables, platformIds, true, globals);
    }
    if (!device.userVariables.isEmpty()) {
        text += heading(QStringLiteral("Global variables"));
        text += globalDeclarations(device.userVariables, userIds, false, globals);
    }
    if (!device.classes.isEmpty()) {
        text += heading(QStringLiteral("Classes"));
        for (int i = 0; i < device.classes.size(); ++i)
            text += piece(classText(device.classes.at(i), classIds.at(i), methodIds.at(i), globals));
    }
    text += heading(QStringLiteral("Functions"));
    for (int i = 0; i < device.functions.size(); ++i)
        text += piece(functionText(device.functions.at(i), functionIds.at(i), QString(), globals));
    text += heading(QStringLiteral("Programs"));
    for (int i = 0; i < device.programs.size(); ++i)
        text += piece(functionText(device.programs.at(i), programIds.at(i), QString(), globals));
    text += heading(QStringLiteral("main()"));
    text += QStringLiteral("int main()\n"
                           "{\n"
                           "  return 0;\n"
                           "}\n");
    return text;
}
