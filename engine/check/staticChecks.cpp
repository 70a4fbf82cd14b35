/*
 * Finds mistakes in a device's diagrams without running a compiler. The device-level check gathers
 * the file-scope names and the functions, has each diagram with a known owner checked by a
 * DocumentChecker, then looks for names that clash in C and finally stamps the device on every
 * problem. The diagram-level check covers one diagram and its parameter panel, and leaves the
 * device empty. Models are read through the owners passed in, so the variant that takes owners
 * needs no project.
 */
#include "staticChecks.h"

#include "vpl/cAlgItem.h"
#include "elementPlace.h"
#include "vpl/cAlgModel.h"
#include "codegen/diagramWalks.h"
#include "codegen/identifierScope.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItem>

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("staticChecks", text);
}

// Lets a visitor that returns nothing be used with visitElements, whose callback returns a bool.
template<typename Visit>
void forEachElement(const QStandardItem* item, Visit visit)
{
    visitElements(item, [&](const QStandardItem* element) {
        visit(element);
        return true;
    });
}

// Code that ends the function from inside a branch.
bool leavesFunction(const QString& code)
{
    if (code.isEmpty())
        return false;
    // Whole words match: "return x;" and "exit(1);" do, "my_exit(1);" and "returned = 1;" do not,
    // since an underscore or a letter leaves no word boundary.
    static const QRegularExpression words(QStringLiteral("\\b(return|exit|abort|goto|longjmp)\\b"));
    return words.match(code).hasMatch();
}

// One name competing for an identifier. Variables of the file scope carry no item, while those of
// a diagram's panel carry the item that owns the panel.
struct ScopeName
{
    QString name;
    QString itemId;   // empty for a variable
    QString itemName;
};

// A warning for each name whose C form another name of the same scope shares, saying which
// identifier each got.
QList<CheckProblem> clashes(const QList<ScopeName>& names, const QStringList& identifiers, bool onTitle)
{
    // The two lists run in parallel: identifiers[i] is what names[i] got. Names are first grouped
    // by their C form, then each member of a group of two or more gets its own warning, so three
    // names sharing a form give three warnings that each list the other two.
    QList<CheckProblem> problems;
    QHash<QString, QList<int>> byForm;
    for (int i = 0; i < names.size(); ++i)
        byForm[IdentifierScope::validForm(names.at(i).name)].append(i);
    for (int i = 0; i < names.size(); ++i) {
        const QList<int>& same = byForm.value(IdentifierScope::validForm(names.at(i).name));
        if (same.size() < 2)
            continue;
        QStringList others;
        for (int j : same)
            if (j != i)
                others << QStringLiteral("\"%1\" (%2)").arg(names.at(j).name, identifiers.at(j));
        CheckProblem problem;
        problem.severity = CheckProblem::Warning;
        problem.itemId = names.at(i).itemId;
        problem.itemName = names.at(i).itemName;
        // The path (0, 0) leads to the diagram's title, where a function's name stands; a variable
        // of the file scope has no item and so no path.
        if (onTitle && !problem.itemId.isEmpty())
            problem.elementPath = {qMakePair(0, 0)};
        problem.elementText = names.at(i).name;
        problem.message = tr("Имя \"%1\" в C совпадает с %2: оно получило идентификатор %3")
                              .arg(names.at(i).name, others.join(QStringLiteral(", ")), identifiers.at(i));
        problems << problem;
    }
    return problems;
}

// Checks one diagram and appends to the caller's list. It keeps a reference to the owner and a
// pointer to the list, so both must outlive it.
class DocumentChecker
{
public:
    DocumentChecker(const DiagramOwner& owner, QList<CheckProblem>* problems)
        : m_owner(owner), m_problems(problems)
    {
    }

    void add(CheckProblem::Severity severity, const QStandardItem* element, const QString& message)
    {
        CheckProblem problem;
        problem.severity = severity;
        problem.itemId = m_owner.id;
        problem.itemName = m_owner.name;
        // With no element the problem still names the item, but has no path or text.
        if (element) {
            problem.elementPath = elementPath(element);
            problem.elementText = elementText(element);
        }
        problem.message = message;
        m_problems->append(problem);
    }

    void run()
    {
        const vpl::cAlgModel* model = m_owner.algorithm;
        // Without an entry nothing is checked, the panel's names included.
        const QStandardItem* entry = diagramEntry(model);
        if (!entry)
            return;
        // Gathered before the elements are visited, because an address may name a branch that
        // stands further on.
        QSet<QString> branches;
        for (const QStandardItem* branch : entryBranches(entry))
            branches.insert(branch->text());

        forEachElement(entry, [&](const QStandardItem* item) { checkElement(item, branches); });
        checkPanelNames();
        for (const QStandardItem* branch : entryBranches(entry))
            checkEndless(branch, branches);
    }

private:
    // The variables of the panel, in the order the generator names them.
    void checkPanelNames()
    {
        const QHash<const QStandardItem*, QString> ids =
            panelIdentifiers(m_owner.parameters, m_owner.kind == cAlgDocument::Kind::Class);
        // A hash gives its keys in no fixed order, and the order decides how the warnings are
        // listed. Sorting by the parent's column and then by row puts column 0, row 3 before
        // column 1, row 0.
        QList<const QStandardItem*> variables = ids.keys();
        std::sort(variables.begin(), variables.end(), [](const QStandardItem* a, const QStandardItem* b) {
            return qMakePair(a->parent()->column(), a->row()) < qMakePair(b->parent()->column(), b->row());
        });
        QList<ScopeName> names;
        QStringList identifiers;
        for (const QStandardItem* variable : variables) {
            names << ScopeName{variable->data(vpl::NameRole).toString(), m_owner.id, m_owner.name};
            identifiers << ids.value(variable);
            if (IdentifierScope::isKeyword(names.last().name)) {
                add(CheckProblem::Warning, nullptr,
                    tr("Переменная \"%1\" названа ключевым словом C: в коде это слово остаётся ключевым, "
                       "а переменная в C называется %2")
                        .arg(names.last().name, identifiers.last()));
                // The problem was added without an element, so the variable's name is filled in
                // afterwards on the entry just appended.
                m_problems->last().elementText = names.last().name;
            }
        }
        // Panel variables do carry an item id, so false is what keeps the title's path off their
        // warnings.
        m_problems->append(clashes(names, identifiers, false));
    }

    void checkElement(const QStandardItem* item, const QSet<QString>& branches)
    {
        // Code made of nothing but spaces or line breaks counts as empty.
        const bool empty = item->data(vpl::CodeRole).toString().trimmed().isEmpty();
        switch (item->type()) {
        case vpl::ADDRESS:
            // The comparison is by exact text, so a difference in case or spacing makes the target
            // missing.
            if (!branches.contains(item->text()))
                add(CheckProblem::Error, item,
                    tr("Переход к ветви \"%1\", которой нет: алгоритм здесь завершится").arg(item->text()));
            break;
        case vpl::FORK:
            if (empty)
                add(CheckProblem::Error, item, tr("Пустое условие развилки"));
            break;
        case vpl::LOOP:
            if (empty)
                add(CheckProblem::Error, item, tr("Пустое условие цикла"));
            break;
        case vpl::SWITCH:
            if (empty)
                add(CheckProblem::Error, item, tr("Пустое выражение переключателя"));
            break;
        default:
            // Made by a later version: kept in the file, but its code is not in the device.
            if (vpl::isUnknownKind(item->type()))
                add(CheckProblem::Warning, item, tr("Элемент, которого эта версия Тарвика не знает, в код не попадает"));
            break;
        }
    }

    // A branch every address of which names the branch itself, with no code that leaves the
    // function, never ends; a program may mean that, so it is a warning.
    void checkEndless(const QStandardItem* branch, const QSet<QString>& branches)
    {
        // Both flags are gathered over the whole branch before deciding. Branch A whose one
        // address is A, with code "x++;", is reported; a second address B, an exit element or a
        // "return;" sets canLeave and silences the warning. A branch with no address to itself is
        // not reported either, so a cycle of A to B and back passes.
        bool jumpsToItself = false;
        bool canLeave = false;
        forEachElement(branch, [&](const QStandardItem* item) {
            if (item->type() == vpl::ADDRESS) {
                if (item->text() == branch->text())
                    jumpsToItself = true;
                else
                    canLeave = true; // another branch, or none (which ends the algorithm)
            } else if (item->type() == vpl::EXIT || leavesFunction(item->data(vpl::CodeRole).toString())) {
                canLeave = true;
            }
        });
        Q_UNUSED(branches)
        if (jumpsToItself && !canLeave)
            add(CheckProblem::Warning, branch,
                tr("Ветвь \"%1\" переходит сама на себя, и из неё нет выхода: бесконечный цикл").arg(branch->text()));
    }

    const DiagramOwner& m_owner;
    QList<CheckProblem>* m_problems;
};

} // namespace

QList<CheckProblem> diagramProblems(const DiagramOwner& owner)
{
    QList<CheckProblem> problems;
    DocumentChecker(owner, &problems).run();
    return problems;
}

QList<CheckProblem> diagramProblems(const cAlgDocument& document)
{
    return diagramProblems(diagramOwner(document));
}

QList<CheckProblem> deviceStaticProblems(const cProject& project, const QString& device, const DeviceSource& source)
{
    return deviceStaticProblems(diagramOwners(project), device, source);
}

QList<CheckProblem> deviceStaticProblems(const DiagramOwners& owners, const QString& device, const DeviceSource& source)
{
    QList<CheckProblem> problems;
    // The file scope in the order the device text settles it.
    QList<ScopeName> names;
    // The order matters: the identifiers are assigned from this list, so moving a group could
    // change which name the messages say got which identifier.
    for (const GlobalVariable& variable : source.platformVariables)
        names << ScopeName{variable.name, QString(), QString()};
    for (const GlobalVariable& variable : source.userVariables)
        names << ScopeName{variable.name, QString(), QString()};
    // These pointers lead into source, which is not changed while they are used.
    QList<const FunctionSource*> functions;
    for (const ClassSource& classSource : source.classes) {
        // Methods have their diagrams checked, but their names stay out of the list because they
        // do not compete in the file scope.
        functions << &classSource.own;
        for (const FunctionSource& method : classSource.methods)
            functions << &method;
    }
    const auto addFunctionName = [&](const FunctionSource& function) {
        // A function whose diagram has no known owner still takes part in the clash check, just
        // without an item; its diagram is skipped in the loop further down.
        const auto owner = owners.constFind(function.diagram);
        names << ScopeName{function.name, owner != owners.constEnd() ? owner->id : QString(),
                           owner != owners.constEnd() ? owner->name : QString()};
    };
    for (const ClassSource& classSource : source.classes)
        addFunctionName(classSource.own);
    for (const FunctionSource& function : source.functions) {
        addFunctionName(function);
        functions << &function;
    }
    for (const FunctionSource& program : source.programs) {
        addFunctionName(program);
        functions << &program;
    }

    for (const FunctionSource* function : functions) {
        const auto owner = owners.constFind(function->diagram);
        if (owner != owners.constEnd())
            problems << diagramProblems(*owner);
    }

    QStringList shown;
    for (const ScopeName& name : names)
        shown << name.name;
    // Assigned in one call over all names, so that the identifiers line up with them by index.
    problems << clashes(names, IdentifierScope().assign(shown), true);
    // Done last, since neither the diagram checks nor clashes() know the device.
    for (CheckProblem& problem : problems)
        problem.device = device;
    return problems;
}
