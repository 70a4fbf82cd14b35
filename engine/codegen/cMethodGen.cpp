/*
 * Writes the text of one C function from a diagram and its variable panel. parameterList and
 * functionBody both take their identifiers from variableIdentifiers, so signature and body agree
 * as long as the panel and the outer names do not change between the two calls. functionBody
 * merges the outer names with the panel's own, then writes the local declarations and a state
 * machine of branches, in which columnCode and elementCode call each other down through loops,
 * forks and switches. Typed code is rewritten with the merged names, and addresses rely on the
 * branch numbers gathered before the first branch is written.
 */
#include "cMethodGen.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "diagramWalks.h"
#include "typeCatalogue.h"
#include "identifierScope.h"

#include <QStandardItem>
#include <QStringList>

namespace {

using Category = vpl::cAlgItem::Category;

const QStandardItem* entryOf(const vpl::cAlgModel* model)
{
    return diagramEntry(model);
}

QString displayText(const QStandardItem* item)
{
    return item->data(Qt::DisplayRole).toString();
}

QString codeOf(const QStandardItem* item)
{
    return item->data(vpl::CodeRole).toString();
}

QString commentOf(const QStandardItem* item)
{
    return commentText(displayText(item));
}

// The variables of a panel, in column order, whose group's category is one of the two given.
template<typename Visit>
void forEachVariable(const QStandardItem* entry, Category categoryA, Category categoryB, Visit visit)
{
    // Panel order decides, not the order of the two arguments: a panel whose output group stands
    // left of its input group yields the outputs first.
    for (const PanelVariable& variable : panelVariables(entry))
        if (variable.category == categoryA || variable.category == categoryB)
            visit(variable.category, variable.item);
}

// Parameters and locals are named by the generator; class and global variables are not.
bool isNamedHere(Category category)
{
    return category == Category::Input || category == Category::Output || category == Category::Local
           || category == Category::Temporary;
}

} // namespace

cMethodGen::cMethodGen(QObject* parent)
    : QObject(parent)
{
}

// Call it before parameterList and functionBody, which both depend on the reserved words. Both
// values are replaced, so leaving out reserved clears an earlier list.
void cMethodGen::setOuterNames(const CodeNames& names, const QStringList& reserved)
{
    outerNames = names;
    outerReserved = reserved;
}

QHash<const QStandardItem*, QString> cMethodGen::variableIdentifiers(const vpl::cAlgModel* panel,
                                                                     const QHash<const QStandardItem*, QString>& renamed) const
{
    QHash<const QStandardItem*, QString> ids;
    const QStandardItem* entry = entryOf(panel);
    if (!entry)
        return ids;
    // The two lists grow in step and assign keeps their order, which is what lets the last loop
    // pair each variable with its identifier by position.
    QList<const QStandardItem*> variables;
    QStringList shown;
    for (const PanelVariable& variable : panelVariables(entry)) {
        if (isNamedHere(variable.category)) {
            variables << variable.item;
            shown << renamed.value(variable.item, variable.item->data(vpl::NameRole).toString());
        }
    }
    // Reserved words must go in before assign runs. With self reserved, a variable whose name
    // transliterates to self becomes self_2, if that is free.
    IdentifierScope scope;
    for (const QString& word : outerReserved)
        scope.reserve(word);
    const QStringList identifiers = scope.assign(shown);
    for (int i = 0; i < variables.size(); ++i)
        ids.insert(variables.at(i), identifiers.at(i));
    return ids;
}

QString cMethodGen::parameterList(const vpl::cAlgModel* panel) const
{
    const QStandardItem* entry = entryOf(panel);
    if (!entry)
        return QString();

    const QHash<const QStandardItem*, QString> ids = variableIdentifiers(panel);
    // Kept apart because the walk follows the panel: an int output x standing left of an int input
    // n still gives "int n, int* x".
    QStringList inputs;
    QStringList outputs;
    forEachVariable(entry, Category::Input, Category::Output, [&](Category category, const QStandardItem* variable) {
        const QString type = platformCType(declarableCType(variable->data(vpl::TypeRole).toString()), m_platformTypes);
        const QString name = ids.value(variable);
        // Said in the body instead, as the run leaves it out of its call too.
        if (type.isEmpty())
            return;
        if (category == Category::Input)
            inputs << QStringLiteral("%1 %2").arg(type, name);
        else
            outputs << QStringLiteral("%1* %2").arg(type, name);
    });
    return (inputs + outputs).join(QStringLiteral(", "));
}

// Fills names and branchNumbers as it goes, so one generator writes one body at a time. Without a
// panel entry the declarations are left out, without a diagram entry the state machine is; both
// section headings are written regardless.
QString cMethodGen::functionBody(const vpl::cAlgModel* diagram, const vpl::cAlgModel* panel)
{
    const QHash<const QStandardItem*, QString> ids = variableIdentifiers(panel);
    // Outer names go in first because a later add wins: a local that shows the same name as a
    // global hides it.
    names = outerNames;
    if (const QStandardItem* entry = entryOf(panel)) {
        // A variable with no declaration keeps its shown name in the code, which the compiler names.
        const auto add = [&](Category, const QStandardItem* variable) {
            if (!declarableCType(variable->data(vpl::TypeRole).toString()).isEmpty())
                names.add(variable->data(vpl::NameRole).toString(), ids.value(variable));
        };
        forEachVariable(entry, Category::Input, Category::Output, add);
        // Locals follow parameters, so where both show the same name, typed code means the local.
        forEachVariable(entry, Category::Local, Category::Temporary, add);
    }

    QString body;
    if (const QStandardItem* entry = entryOf(panel))
        forEachVariable(entry, Category::Input, Category::Output, [&](Category, const QStandardItem* variable) {
            const QString label = variable->data(vpl::TypeRole).toString();
            if (declarableCType(label).isEmpty())
                body += noCTypeComment(QStringLiteral("  "), label, variable->data(vpl::NameRole).toString());
        });
    body += QStringLiteral("  // Локальные переменные\n\n");
    if (const QStandardItem* entry = entryOf(panel))
        body += localDeclarations(entry, ids);
    body += QStringLiteral("\n\n");
    body += QStringLiteral("  // Алгоритм\n");
    if (const QStandardItem* entry = entryOf(diagram))
        body += branchMachine(diagram, entry);
    names = CodeNames();
    return body;
}

// Each variable gives a comment line, a declaration or a note in its place, and an empty line. The
// initial value is written as stored, without name rewriting: an int n holding 5 gives "int n =
// 5;", and a null value gives no initialiser.
QString cMethodGen::localDeclarations(const QStandardItem* entry, const QHash<const QStandardItem*, QString>& ids) const
{
    QStringList lines;
    forEachVariable(entry, Category::Local, Category::Temporary, [&](Category, const QStandardItem* variable) {
        const QString name = variable->data(vpl::NameRole).toString();
        const QVariant initial = variable->data(vpl::ValueRole);
        const QString init = initial.isNull() ? QString() : QStringLiteral(" = %1").arg(initial.toString());
        const QString label = variable->data(vpl::TypeRole).toString();
        const QString type = platformCType(declarableCType(label), m_platformTypes);
        lines << QStringLiteral("  // Переменная: ") + commentText(name);
        // noCTypeComment ends its own line and join adds a break too, so one of them is cut off.
        if (type.isEmpty())
            lines << noCTypeComment(QStringLiteral("  "), label, name).chopped(1);
        else
            lines << QStringLiteral("  %1 %2%3;").arg(type, ids.value(variable), init);
        lines << QString();
    });
    return lines.join(QLatin1Char('\n'));
}

// The marker is added after rewriting, so names inside it stay untouched.
QString cMethodGen::code(const QStandardItem* item) const
{
    const QString text = names.rewrite(codeOf(item));
    return elementMarker ? elementMarker(item) + text : text;
}

// The generated loop starts with the case numbered 0 and runs until __branch_switcher turns
// negative. An address stores the number of the next branch and breaks out of the switch, and the
// while loop then enters that case.
QString cMethodGen::branchMachine(const vpl::cAlgModel* diagram, const QStandardItem* entry)
{
    QString text = QStringLiteral("  \n"
                                  "  int __branch_switcher = 0;\n"
                                  "  while( __branch_switcher >= 0 )\n"
                                  "  {\n"
                                  "    switch( __branch_switcher )\n"
                                  "    {\n");

    // Numbers first: an address may name a branch further right. Only branches of this diagram
    // count, so an address naming a removed branch never reaches another one.
    branchNumbers.clear();
    const QList<const QStandardItem*> branches = entryBranches(entry);
    // Branches showing the same name share one entry, which the rightmost takes; each still gets
    // its own case text.
    for (const QStandardItem* branch : branches)
        branchNumbers.insert(displayText(branch), vpl::branchNumber(branch));

    for (const QStandardItem* branch : branches) {
        text += QStringLiteral("    case ") + QString::number(vpl::branchNumber(branch)) + QStringLiteral(":") + QStringLiteral(" // ")
                + commentOf(branch) + QStringLiteral("\n");
        text += QStringLiteral("    {\n");
        text += columnCode(diagram, branch, 0);
        // Reached when no address has left the case earlier. Without the -1 the while loop would
        // run the same branch again.
        text += QStringLiteral("    }\n"
                               "    __branch_switcher = -1;\n"
                               "    break;\n");
    }

    text += QStringLiteral("    }\n"
                           "  }\n"
                           "  ");
    return text;
}

// Joins the code of one column from top to bottom. A column the item does not have gives empty
// text, so a fork or loop that holds nothing still gets its pair of braces.
QString cMethodGen::columnCode(const vpl::cAlgModel* diagram, const QStandardItem* item, int column)
{
    QString text;
    if (column < 0 || column >= item->columnCount())
        return text;
    for (int r = 0; r < item->rowCount(); ++r) {
        if (const QStandardItem* cell = item->child(r, column))
            text += elementCode(diagram, cell);
    }
    return text;
}

// Containers recurse through columnCode, so nesting in the diagram becomes nesting in C. Shown
// names pass through commentText, since a line break in one would spill the rest of it out of the
// comment into the code.
QString cMethodGen::elementCode(const vpl::cAlgModel* diagram, const QStandardItem* item)
{
    switch (item->type()) {
    case vpl::ACTION: {
        const QString name = commentText(item->data(vpl::NameRole).toString());
        return QStringLiteral("      // BEGIN ACTION: ") + name + QStringLiteral("\n")
               + QStringLiteral("      ") + code(item) + QStringLiteral("\n")
               + QStringLiteral("      // END ACTION: ") + name + QStringLiteral("\n\n");
    }
    case vpl::FORK:
        return forkCode(diagram, item);
    case vpl::LOOP:
        return QStringLiteral("    while( ") + code(item) + QStringLiteral(" )  // ") + commentOf(item)
               + QStringLiteral("\n    {\n") + columnCode(diagram, item, 0) + QStringLiteral("    }\n");
    case vpl::SWITCH:
        return switchCode(diagram, item);
    case vpl::ADDRESS:
        return addressCode(item);
    default:
        if (vpl::isUnknownKind(item->type())) {
            // A later version's element: its meaning is unknown, so it is left out in plain sight.
            const QString name = commentText(displayText(item));
            return QStringLiteral("      // Пропущен элемент вида %1: эта версия его не знает").arg(item->type())
                   + (name.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(name)) + QStringLiteral("\n\n");
        }
        // Gaps, joins, loop ends, the exit and insertions stand for no code.
        return QString();
    }
}

QString cMethodGen::forkCode(const vpl::cAlgModel* diagram, const QStandardItem* fork)
{
    // The yes column follows castling, so the text does not depend on how the fork is drawn.
    const int yes = diagram->yesColumn(fork);
    return QStringLiteral("      if( ") + code(fork) + QStringLiteral(" )\n")
           + QStringLiteral("      {\n") + columnCode(diagram, fork, yes) + QStringLiteral("      }\n")
           + QStringLiteral("      else\n")
           + QStringLiteral("      {\n") + columnCode(diagram, fork, 1 - yes) + QStringLiteral("      }\n");
}

// Builds an if/else chain, not a C switch, so the break of an address placed in a case leaves the
// switch over branches. Cases 1 and 2 on n come out as if( n == 1 ) {...} else if( n == 2 ) {...}
// else{};
QString cMethodGen::switchCode(const vpl::cAlgModel* diagram, const QStandardItem* switchItem)
{
    const QString selector = code(switchItem);
    QString text;
    for (int c = 0; c < switchItem->columnCount(); ++c) {
        const QStandardItem* caseItem = switchItem->child(0, c);
        if (!caseItem || caseItem->type() != vpl::CASE)
            continue;
        text += QStringLiteral("    if( ") + selector + QStringLiteral(" == ") + code(caseItem)
                + QStringLiteral(" )") + QStringLiteral("  // ") + commentOf(caseItem) + QStringLiteral("\n");
        text += QStringLiteral("    {\n") + columnCode(diagram, caseItem, 0) + QStringLiteral("    }\n");
        // Left open on purpose: the next if completes it, or the empty block written after the
        // last case.
        text += QStringLiteral("    else");
    }
    text += QStringLiteral("{};\n");
    return text;
}

// Finds the target by its exact shown text. For a branch numbered 3 it writes "__branch_switcher =
// 3;" and a break that skips the -1 closing the case.
QString cMethodGen::addressCode(const QStandardItem* address)
{
    const QString target = displayText(address);
    const auto found = branchNumbers.constFind(target);
    if (found == branchNumbers.constEnd()) {
        // No branch of that name: the algorithm ends here rather than jump anywhere else.
        const QString mark = elementMarker ? elementMarker(address) : QString();
        return QStringLiteral("    // Нет ветви \"") + commentText(target) + QStringLiteral("\": алгоритм завершается\n")
               + QStringLiteral("    ") + mark + QStringLiteral("__branch_switcher = -1;\n") + QStringLiteral("    break;\n");
    }
    const QString mark = elementMarker ? elementMarker(address) : QString();
    return QStringLiteral("    ") + mark + QStringLiteral("__branch_switcher = ") + QString::number(found.value()) + QStringLiteral(";\n")
           + QStringLiteral("    break;\n");
}
