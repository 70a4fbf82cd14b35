/*
 * Turns one function, method or program of a project into a single C source that reports the
 * elements it passes as it runs, and leads from that source back to the diagrams. make drives the
 * work in a fixed order: identifiers are settled, variables and their addresses gathered, elements
 * numbered, markers written into the device text, the harness joined on, and lines mapped last, on
 * the finished text. Element numbers tie the steps together: markers carry them, ways refer to
 * them, and elementAtLine turns a compiler error's line into one. The value functions choose their
 * conversion by the spelling of the C type.
 */
#include "runUnit.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "documents/deviceSources.h"
#include "check/elementPlace.h"
#include "check/staticChecks.h"
#include "codegen/diagramWalks.h"
#include "codegen/cMethodGen.h"
#include "codegen/identifierScope.h"
#include "codegen/typeCatalogue.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/projectTree.h"
#include "runHarness.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardItem>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// RunUnit is no QObject and has no tr of its own; this one serves its members too, with the fixed
// context "RunUnit".
QString tr(const char* text)
{
    return QCoreApplication::translate("RunUnit", text);
}

CheckProblem itemProblem(const QString& itemId, const QString& message)
{
    CheckProblem problem;
    problem.itemId = itemId;
    problem.message = message;
    return problem;
}

// Decides which items get a number, and with it a marker and a line. Items such as ENTRY, BRANCH
// and CASE fall to the default: the walks below pass through them without counting them.
bool traced(const QStandardItem* item)
{
    switch (item->type()) {
    case vpl::ACTION:
    case vpl::FORK:
    case vpl::LOOP:
    case vpl::SWITCH:
    case vpl::ADDRESS:
        return true;
    default:
        return false;
    }
}

// The elements of a diagram in the order the user reads it: branches left to right, each from
// the top, a fork's or a switch's columns left to right after it.
void collectColumn(const QStandardItem* owner, int column, QList<const QStandardItem*>& out);

// Adds an element ahead of what it holds, so a decision has a smaller number than anything nested
// in it. A fork that comes first, with one action in each column, gives fork 1, left action 2,
// right action 3. Recurses through collectColumn.
void collectElement(const QStandardItem* item, QList<const QStandardItem*>& out)
{
    if (traced(item))
        out << item;
    switch (item->type()) {
    case vpl::FORK:
        collectColumn(item, 0, out);
        collectColumn(item, 1, out);
        break;
    case vpl::LOOP:
        collectColumn(item, 0, out);
        break;
    // Cases sit in row 0, one per column, and the elements of a case hang in the case's own column
    // 0.
    case vpl::SWITCH:
        for (int c = 0; c < item->columnCount(); ++c)
            if (const QStandardItem* caseItem = item->child(0, c); caseItem && caseItem->type() == vpl::CASE)
                collectColumn(caseItem, 0, out);
        break;
    default:
        break;
    }
}

void collectColumn(const QStandardItem* owner, int column, QList<const QStandardItem*>& out)
{
    // collectElement asks for columns 0 and 1 of a fork without looking whether they exist; a
    // missing one adds nothing.
    if (column < 0 || column >= owner->columnCount())
        return;
    for (int r = 0; r < owner->rowCount(); ++r)
        if (const QStandardItem* cell = owner->child(r, column))
            collectElement(cell, out);
}

// numberElements counts in this order, so a change to the walk renumbers the trace.
QList<const QStandardItem*> diagramElements(const vpl::cAlgModel* diagram)
{
    QList<const QStandardItem*> out;
    for (const QStandardItem* branch : entryBranches(diagramEntry(diagram)))
        collectColumn(branch, 0, out);
    return out;
}

// A panel's declared variables of the given categories (any, when none are given), in column order.
QList<const QStandardItem*> panelVariables(const vpl::cAlgModel* panel, const QList<int>& categories)
{
    // A panel holds an ENTRY at (0, 0), under it BRANCH groups in row 0 with a category each, and
    // the variables as ACTION rows of a group. A null panel or another first item gives an empty
    // list. The order inside categories has no effect.
    QList<const QStandardItem*> out;
    const QStandardItem* entry = panel ? panel->item(0, 0) : nullptr;
    if (!entry || entry->type() != vpl::ENTRY)
        return out;
    for (int c = 0; c < entry->columnCount(); ++c) {
        const QStandardItem* group = entry->child(0, c);
        if (!group || group->type() != vpl::BRANCH)
            continue;
        if (!categories.isEmpty() && !categories.contains(group->data(vpl::CategoryRole).toInt()))
            continue;
        for (int r = 0; r < group->rowCount(); ++r)
            if (const QStandardItem* variable = group->child(r, 0); variable && variable->type() == vpl::ACTION)
                out << variable;
    }
    return out;
}

// The catalogue answers "?" for a label without a C type; the empty string made of it tells
// addVariables to leave the variable out.
QString declarable(const QString& label)
{
    const QString type = cTypeForShortLabel(label);
    return type == QLatin1String("?") ? QString() : type;
}

// The item itself counts, then its parents upwards. On null, make takes the item as part of a
// library.
QStandardItem* deviceOf(QStandardItem* item)
{
    for (; item; item = item->parent())
        if (item->type() == DEVICE)
            return item;
    return nullptr;
}

// A library's root: the top of the tree the item hangs in.
QStandardItem* topOf(QStandardItem* item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// What a library gives: its classes, functions and programs, no variables of a device.
DeviceSource librarySource(const cProject& host, QStandardItem* root)
{
    // The variable lists stay empty, so in placeOf a library's identifiers begin with its classes
    // at index 0.
    DeviceSource source;
    for (cProjectItem* item : sectionItems(root, CLASSES)) {
        ClassSource classSourceOfItem;
        if (classSource(host, item, &classSourceOfItem))
            source.classes << classSourceOfItem;
    }
    // An item whose document is missing or of another kind is left out, since qobject_cast gives
    // null for it.
    const auto functions = [&](int section) {
        QList<FunctionSource> list;
        for (cProjectItem* item : sectionItems(root, section))
            if (auto* document = qobject_cast<cAlgDocument*>(host.document(cProjectModel::itemId(item))))
                list << document->functionSource();
        return list;
    };
    source.functions = functions(FUNCTIONS);
    source.programs = functions(PROGRAMS);
    return source;
}

// Types are expected with their sign spelled out, as in "signed int"; a bare "int" would count as
// neither signed nor unsigned.
bool isSigned(const QString& type)
{
    return type.startsWith(QLatin1String("signed "));
}

bool isUnsigned(const QString& type)
{
    return type.startsWith(QLatin1String("unsigned "));
}

bool isReal(const QString& type)
{
    return type == QLatin1String("float") || type == QLatin1String("double");
}

} // namespace

// Keeps the order of variables, which is panel order without the parameters that have no C type.
QVector<RunVariable> RunUnit::inputs() const
{
    QVector<RunVariable> out;
    for (const RunVariable& variable : variables)
        if (variable.role == RunVariable::Role::Input)
            out << variable;
    return out;
}

QVector<RunVariable> RunUnit::outputs() const
{
    QVector<RunVariable> out;
    for (const RunVariable& variable : variables)
        if (variable.role == RunVariable::Role::Output)
            out << variable;
    return out;
}

int RunUnit::elementNumber(const QString& elementItemId, const QVector<QPair<int, int>>& path) const
{
    // Both parts are compared, since diagrams of different items can hold the same path. Numbers
    // begin at 1, which leaves 0 free for "none".
    for (const RunElement& element : elements)
        if (element.itemId == elementItemId && element.elementPath == path)
            return element.number;
    return 0;
}

int RunUnit::elementAtLine(int line) const
{
    // The element marked on that line, else the nearest one above it: an action's code may run
    // over several lines.
    int best = 0;
    int bestLine = 0;
    // Never past the head of the function the line is in: that belongs to no element.
    for (int head : functionLines)
        if (head <= line)
            bestLine = head;
    for (const RunElement& element : elements) {
        // An exact match wins over any candidate found so far; of several elements on one line the
        // lowest number is returned.
        if (element.line == line)
            return element.number;
        if (element.line < line && element.line > bestLine) {
            best = element.number;
            bestLine = element.line;
        }
    }
    return best;
}

int RunUnit::valueSize(const QString& type)
{
    // The keys must match RunVariable::type letter for letter; any other text gets the hash's
    // default, 0.
    static const QHash<QString, int> sizes{
        {QStringLiteral("bool"), 1},
        {QStringLiteral("unsigned char"), 1},
        {QStringLiteral("signed char"), 1},
        {QStringLiteral("unsigned short"), 2},
        {QStringLiteral("signed short"), 2},
        {QStringLiteral("unsigned int"), 4},
        {QStringLiteral("signed int"), 4},
        {QStringLiteral("unsigned long long"), 8},
        {QStringLiteral("signed long long"), 8},
        {QStringLiteral("float"), 4},
        {QStringLiteral("double"), 8},
    };
    return sizes.value(type);
}

QString RunUnit::valueText(const QString& type, const QByteArray& bytes)
{
    // A value of the wrong length is turned away here, so the copies below can take size bytes
    // without reading past the end.
    const int size = valueSize(type);
    if (size == 0 || bytes.size() != size)
        return QString();
    const char* data = bytes.constData();
    if (type == QLatin1String("bool"))
        return data[0] ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ"); // the values ЛОГ(2) shows
    if (type == QLatin1String("float")) {
        // Copied, not cast, as the bytes need not be aligned for a float. Nine significant digits
        // tell any two floats apart: 0.1f shows as 0.100000001.
        float value;
        std::memcpy(&value, data, sizeof value);
        return QString::number(double(value), 'g', 9);
    }
    if (type == QLatin1String("double")) {
        double value;
        std::memcpy(&value, data, sizeof value);
        // The shortest text that reads back as the same double: 0.1 shows as 0.1.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    if (isUnsigned(type)) {
        // Zeroed first, so that the bytes above size stay 0: the bytes 01 02 of an unsigned short
        // give 513.
        quint64 value = 0;
        std::memcpy(&value, data, size_t(size)); // little-endian host
        return QString::number(value);
    }
    qint64 value = 0;
    std::memcpy(&value, data, size_t(size));
    // Extends the sign by moving the sign bit to the top and back. A signed char FF is copied as
    // 255; shift is 56, and the arithmetic shift right brings it back as -1. The left shift is
    // done on quint64, where bits may fall off the top. An 8-byte value needs no shift.
    const int shift = 64 - size * 8;
    if (shift > 0)
        value = qint64(quint64(value) << shift) >> shift;
    return QString::number(value);
}

QString RunUnit::argumentError(const RunVariable& v, const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return tr("Не задано значение параметра «%1»").arg(v.shownName);
    const QString type = v.type;
    if (type == QLatin1String("bool")) {
        static const QStringList words{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("true"),
                                       QStringLiteral("false"), QStringLiteral("истина"), QStringLiteral("ложь")};
        // Compared in lower case, so ИСТИНА, as valueText prints it, is accepted back.
        if (!words.contains(text.toLower()))
            return tr("Параметр «%1»: «%2» — не логическое значение (нужно true или false)").arg(v.shownName, text);
        return QString();
    }
    if (isReal(type)) {
        bool ok = false;
        const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return tr("Параметр «%1»: «%2» — не число").arg(v.shownName, text);
        return QString();
    }
    if (isSigned(type) || isUnsigned(type)) {
        // Form is checked before range so that each gets its own message: 1.5 is not an integer,
        // while 300 for an unsigned char is one, but out of range.
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        if (!integer.match(text).hasMatch())
            return tr("Параметр «%1»: «%2» — не целое число").arg(v.shownName, text);
        const QString outside = tr("Параметр «%1»: «%2» — вне пределов типа").arg(v.shownName, text);
        // 8 bits give 0 to 255 unsigned, or, with limit 128, -128 to 127 signed. A 64-bit type
        // skips the comparison: shifting an unsigned one by 64 is undefined, and the conversion
        // itself fails on overflow.
        const int bits = valueSize(type) * 8;
        bool ok = false;
        if (isUnsigned(type)) {
            const quint64 number = text.toULongLong(&ok, 10);
            // The minus sign is looked for as a character, so even -0 is out of range for an
            // unsigned type.
            if (!ok || text.startsWith(QLatin1Char('-')) || (bits < 64 && number > (quint64(1) << bits) - 1))
                return outside;
            return QString();
        }
        const qint64 number = text.toLongLong(&ok, 10);
        if (!ok)
            return outside;
        if (bits < 64) {
            const qint64 limit = qint64(1) << (bits - 1);
            if (number < -limit || number >= limit)
                return outside;
        }
        return QString();
    }
    return tr("Параметр «%1»: тип «%2» нельзя задать при запуске").arg(v.shownName, type);
}

QString RunUnit::canonicalArgument(const RunVariable& v, const QString& value)
{
    // Expects text that argumentError has passed and reports nothing itself: an unknown boolean
    // word would come out as "0", and so would an integer that does not parse.
    const QString text = value.trimmed();
    if (v.type == QLatin1String("bool")) {
        const QString word = text.toLower();
        return word == QLatin1String("1") || word == QLatin1String("true") || word == QStringLiteral("истина")
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    }
    if (isReal(v.type))
        return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    // Going through a number leaves one spelling for each value: +007 becomes 7.
    if (isUnsigned(v.type))
        return QString::number(text.toULongLong(nullptr, 10));
    return QString::number(text.toLongLong(nullptr, 10));
}

namespace {

// Where the run item sits in the device's sources, and the identifiers the text gives.
struct ItemPlace
{
    QStringList identifiers; // of the file scope, in the order the device text settles them
    // Stays empty when nothing in the source has the diagram; make then gives up.
    QString functionIdentifier;
    // Points into source.classes, so that list has to outlive it unchanged.
    const ClassSource* ownerClass = nullptr; // of a method
    QString classIdentifier;
};

ItemPlace placeOf(const DeviceSource& source, const vpl::cAlgModel* diagram)
{
    ItemPlace place;
    // One scope takes the file's names first, then the methods class by class. Another order could
    // settle a clash differently, and the harness would call an identifier the device text gives
    // to something else.
    IdentifierScope scope;
    place.identifiers = scope.assign(fileScopeNames(source));
    // Indexes follow the order platform variables, user variables, classes, functions, programs.
    // With 3 platform variables, 2 user variables and 1 class, classBase is 5 and functionBase 6,
    // so the second function has index 7.
    const int classBase = source.platformVariables.size() + source.userVariables.size();
    const int functionBase = classBase + source.classes.size();
    const QList<FunctionSource> functions = source.functions + source.programs;
    for (int i = 0; i < functions.size() && place.functionIdentifier.isEmpty(); ++i)
        if (functions.at(i).diagram == diagram)
            place.functionIdentifier = place.identifiers.at(functionBase + i);
    for (int i = 0; i < source.classes.size(); ++i) {
        const ClassSource& classSource = source.classes.at(i);
        QStringList methods;
        for (const FunctionSource& method : classSource.methods)
            methods << place.identifiers.at(classBase + i) + QLatin1Char('_') + IdentifierScope::validForm(method.name);
        // Done for each class, whether or not it holds the diagram: the names an earlier class
        // takes count when a later one's are settled.
        const QStringList methodIds = scope.assign(methods);
        for (int m = 0; m < classSource.methods.size(); ++m)
            if (classSource.methods.at(m).diagram == diagram && place.functionIdentifier.isEmpty()) {
                place.functionIdentifier = methodIds.at(m);
                place.ownerClass = &classSource;
                place.classIdentifier = place.identifiers.at(classBase + i);
            }
    }
    return place;
}

// The run item's variables: parameters, locals, then what its code reaches beyond them, and last
// what a function returns. Gives the address of each frame variable as the function's code
// reaches it, and of each other one at file scope.
void addVariables(RunUnit& unit, const cAlgDocument& document, const DeviceSource& source, const ItemPlace& place,
                  QStringList* frame, QStringList* globals, QString* resultType)
{
    // The addresses built below are pasted into the function's code, so these identifiers have to
    // be the ones that code uses. A method also has self among its names, hence the extra outer
    // name.
    cMethodGen generator;
    if (place.ownerClass)
        generator.setOuterNames(CodeNames(), {QStringLiteral("self")});
    const QHash<const QStandardItem*, QString> ids = generator.variableIdentifiers(document.parametersModel());
    // A variable and its address are added together or not at all: the i-th entry of frame belongs
    // to the i-th variable.
    const auto addPanel = [&](const QList<int>& categories, RunVariable::Role role) {
        for (const QStandardItem* variable : panelVariables(document.parametersModel(), categories)) {
            const QString type = declarable(variable->data(vpl::TypeRole).toString());
            if (type.isEmpty())
                continue;
            const QString id = ids.value(variable);
            // An output parameter is a pointer in the C function, so its bare identifier is
            // already the address; inputs and locals need the &.
            unit.variables << RunVariable{variable->data(vpl::NameRole).toString(), id, type, role};
            *frame << (role == RunVariable::Role::Output ? id : QLatin1Char('&') + id);
        }
    };
    if (unit.isFunction) {
        addPanel({1}, RunVariable::Role::Input);
        addPanel({2}, RunVariable::Role::Output);
    }
    addPanel({4, 5}, RunVariable::Role::Local);
    // Members are reached through self, which exists just inside the method, so they go to the
    // frame although their role is Global.
    if (place.ownerClass) {
        const QHash<const QStandardItem*, QString> members = panelIdentifiers(place.ownerClass->own.panel, true);
        for (const QStandardItem* variable : panelVariables(place.ownerClass->own.panel, {})) {
            const QString type = declarable(variable->data(vpl::TypeRole).toString());
            if (type.isEmpty() || !members.contains(variable))
                continue;
            unit.variables << RunVariable{variable->data(vpl::NameRole).toString(), members.value(variable), type,
                                          RunVariable::Role::Global};
            *frame << QStringLiteral("&self->") + members.value(variable);
        }
    }
    // base is where the list begins in identifiers. The cast is written here because
    // markedDeviceUnit adds it to frame addresses alone. These variables must follow the frame
    // ones, since the harness tells the two groups apart by a count.
    const auto addGlobals = [&](const QList<GlobalVariable>& list, int base) {
        for (int i = 0; i < list.size(); ++i) {
            const QString type = declarable(list.at(i).typeLabel);
            if (type.isEmpty())
                continue;
            const QString id = place.identifiers.at(base + i);
            unit.variables << RunVariable{list.at(i).name, id, type, RunVariable::Role::Global};
            *globals << QStringLiteral("(void*)&") + id;
        }
    };
    addGlobals(source.userVariables, source.platformVariables.size());
    addGlobals(source.platformVariables, 0);
    // What a function returns is kept where the trace can read it once the call is over.
    resultType->clear();
    // A void function, or one whose return type has no C form, leaves resultType empty: no Result
    // variable is added and make marks no falling off.
    if (unit.isFunction) {
        *resultType = declarable(document.returnType());
        if (*resultType == QLatin1String("void"))
            resultType->clear();
        if (!resultType->isEmpty()) {
            unit.variables << RunVariable{tr("Результат"), QStringLiteral("__tv_result"), *resultType,
                                          RunVariable::Role::Result};
            *globals << QStringLiteral("(void*)&__tv_result");
        }
    }
}

// The number of the first traced element down a column, 0 when it holds none.
int firstTraced(const QStandardItem* owner, int column, const QHash<const QStandardItem*, int>& numbers)
{
    if (!owner || column < 0 || column >= owner->columnCount())
        return 0;
    // Direct children are enough: a fork, loop or switch is numbered itself, ahead of its
    // contents. A null or untraced cell is not in numbers and counts as 0.
    for (int r = 0; r < owner->rowCount(); ++r)
        if (const int number = numbers.value(owner->child(r, column)))
            return number;
    return 0;
}

// Where each way of a decision begins: what tells, in the order of the trace, which way it went.
QVector<int> waysOf(const QStandardItem* element, int number, const QHash<const QStandardItem*, int>& numbers)
{
    QVector<int> ways;
    switch (element->type()) {
    case vpl::FORK: {
        const auto* model = qobject_cast<const vpl::cAlgModel*>(element->model());
        // Either column can be the yes side. When it is column 1, ways holds the first element of
        // column 1, then that of column 0. The bound keeps both indexes within the two columns.
        const int yes = model ? qBound(0, model->yesColumn(element), 1) : 0;
        ways << firstTraced(element, yes, numbers) << firstTraced(element, 1 - yes, numbers);
        break;
    }
    case vpl::LOOP: {
        const int body = firstTraced(element, 0, numbers);
        ways << (body ? body : number);
        break;
    }
    // Positions in ways count the CASE items: a column holding anything else is passed over and
    // leaves no gap.
    case vpl::SWITCH:
        for (int c = 0; c < element->columnCount(); ++c)
            if (const QStandardItem* caseItem = element->child(0, c); caseItem && caseItem->type() == vpl::CASE)
                ways << firstTraced(caseItem, 0, numbers);
        break;
    default:
        break;
    }
    return ways;
}

// Numbers: the run item's diagram first, then every other diagram of the unit.
QHash<const QStandardItem*, int> numberElements(RunUnit& unit, const cProject& project, const DeviceSource& source,
                                                const vpl::cAlgModel* diagram)
{
    QHash<const QStandardItem*, int> numbers;
    const DiagramOwners owners = diagramOwners(project);
    const auto numberDiagram = [&](const vpl::cAlgModel* model) {
        // A diagram without a known owner is numbered all the same; its elements get an empty
        // itemId.
        const auto owner = owners.constFind(model);
        for (const QStandardItem* element : diagramElements(model)) {
            // The run item's diagram turns up again among those of the source below; its elements
            // keep their first numbers.
            if (numbers.contains(element))
                continue;
            RunElement runElement;
            runElement.number = unit.elements.size() + 1;
            runElement.itemId = owner != owners.constEnd() ? owner->id : QString();
            runElement.elementPath = elementPath(element);
            runElement.text = elementText(element);
            runElement.kind = element->type();
            numbers.insert(element, runElement.number);
            unit.elements << runElement;
        }
    };
    numberDiagram(diagram);
    for (const ClassSource& classSource : source.classes) {
        numberDiagram(classSource.own.diagram);
        for (const FunctionSource& method : classSource.methods)
            numberDiagram(method.diagram);
    }
    for (const FunctionSource& function : source.functions + source.programs)
        numberDiagram(function.diagram);
    // A second pass, because a decision points to elements numbered after it. The hash has no set
    // order, which does not matter here: each result goes to its own index, number - 1.
    for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it)
        unit.elements[it.value() - 1].ways = waysOf(it.key(), it.value(), numbers);
    return numbers;
}

// Written on the line that says which variables the run item's elements report.
const QString runItemMark = QStringLiteral(" /* the run item */");

// The device text with a marker before each element's code (its number, through __TV_E or __TV_W)
// and before each function's head (its frame, through __TV_F); without the device's own main.
DeviceUnit markedDeviceUnit(const DeviceSource& source, const QHash<const QStandardItem*, int>& numbers,
                            const vpl::cAlgModel* diagram, const QStringList& frame)
{
    // Builds a compound literal such as ((void* const[]){ (void*)&a, (void*)b }). An empty frame
    // becomes a null pointer, as standard C has no array of zero elements.
    QStringList frameAddresses;
    for (const QString& address : frame)
        frameAddresses << QStringLiteral("(void*)") + address;
    const QString ownFrame = frameAddresses.isEmpty()
                                 ? QStringLiteral("((void* const*)0)")
                                 : QStringLiteral("((void* const[]){ %1 })").arg(frameAddresses.join(QStringLiteral(", ")));
    // Its result is written before the element's code. It captures locals by reference, so the
    // copies stored in marked must not be called after this function returns.
    const auto marker = [&](const QStandardItem* element) -> QString {
        // A macro has the meaning last defined above its use, so each head switches the frame for
        // the elements below it. Functions other than the run item get a null frame: they report
        // element numbers without variables.
        if (element->type() == vpl::ENTRY) {
            // Before a function's head: which variables its elements report.
            const bool own = element->model() == diagram;
            return QStringLiteral("#undef __TV_F\n#define __TV_F %1%2\n")
                .arg(own ? ownFrame : QStringLiteral("((void* const*)0)"), own ? runItemMark : QString());
        }
        const int number = numbers.value(element);
        if (number == 0)
            return QString();
        // An action is a statement, so its report ends in a semicolon: __TV_E(7, __TV_F); before
        // the code. A fork or loop takes a comma instead, which puts the report inside the
        // condition's expression, to be evaluated along with it.
        switch (element->type()) {
        case vpl::ACTION:
        case vpl::ADDRESS:
            return QStringLiteral("__TV_E(%1, __TV_F); ").arg(number);
        case vpl::SWITCH:
            // Its selector is written before each case: reported once per pass.
            return QStringLiteral("__TV_W(%1, __TV_F), ").arg(number);
        default:
            return QStringLiteral("__TV_E(%1, __TV_F), ").arg(number);
        }
    };
    // The lists copy on write, so marking this copy leaves the caller's source, and the class
    // ItemPlace points at, as they were.
    DeviceSource marked = source;
    for (FunctionSource& function : marked.functions)
        function.marker = marker;
    for (FunctionSource& program : marked.programs)
        program.marker = marker;
    for (ClassSource& classSource : marked.classes) {
        classSource.own.marker = marker;
        for (FunctionSource& method : classSource.methods)
            method.marker = marker;
    }
    DeviceUnit unit = deviceUnit(marked);
    // The harness has a main too, and one C file cannot define it twice. A negative mainAt means
    // there is nothing to cut.
    if (unit.mainAt >= 0)
        unit.text.truncate(unit.mainAt);
    return unit;
}

// Falling off the end of the run item gives no value: the line before its closing brace says so.
bool markFallingOff(DeviceUnit* unit, const QString& identifier)
{
    for (const DeviceUnit::Function& function : qAsConst(unit->functions)) {
        if (function.identifier != identifier)
            continue;
        // Passing closeLine newlines leaves at on the first character of the line with that
        // zero-based index: for 3, the start of the fourth line. The new line goes in ahead of it.
        // A return statement leaves the function before reaching it, so the flag tells of a fall
        // through.
        int at = 0;
        for (int line = 0; line < function.closeLine && at >= 0; ++line)
            at = unit->text.indexOf(QLatin1Char('\n'), at) + 1;
        if (at <= 0)
            return false;
        unit->text.insert(at, QStringLiteral("  __tv_fell = 1;\n"));
        return true;
    }
    return false;
}

// Where each function's head begins in the unit's text, and the line of each element's code.
void mapLines(RunUnit& unit)
{
    static const QRegularExpression markAt(QStringLiteral("__TV_[EW]\\((\\d+),"));
    const QStringList lines = unit.text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        if (lines.at(l).startsWith(QLatin1String("#define __TV_F ")))
            unit.functionLines << l + 2;
        else if (lines.at(l).startsWith(QLatin1String("// Run harness:")))
            unit.functionLines << l + 1;
        for (auto it = markAt.globalMatch(lines.at(l)); it.hasNext();) {
            const int number = it.next().captured(1).toInt();
            // The first place wins: a switch's mark is repeated before each case, and its line
            // stays that of the first.
            if (number >= 1 && number <= unit.elements.size() && unit.elements[number - 1].line == 0)
                unit.elements[number - 1].line = l + 1;
        }
    }
}

} // namespace

QList<CheckProblem> RunUnit::compilerProblems(const QString& log) const
{
    QList<CheckProblem> problems;
    // Takes lines like "unit.c:12:5: error: ...", with or without the column; warnings and notes
    // do not match.
    static const QRegularExpression diagnostic(
        QStringLiteral("^unit\\.c:(\\d+):(?:\\d+:)? (?:fatal )?error: (.*)$"), QRegularExpression::MultilineOption);
    for (auto it = diagnostic.globalMatch(log); it.hasNext();) {
        const auto match = it.next();
        CheckProblem problem;
        problem.itemId = itemId;
        problem.itemName = itemName;
        // A line that belongs to no element gives 0, and the problem stays on the run item as set
        // above.
        const int number = elementAtLine(match.captured(1).toInt());
        if (number > 0) {
            const RunElement& element = elements.at(number - 1);
            problem.itemId = element.itemId;
            // The run item's name is the only one held here, so a problem in another item's
            // diagram carries its ID and an empty name.
            problem.itemName = element.itemId == itemId ? itemName : QString();
            problem.elementPath = element.elementPath;
            problem.elementText = element.text;
        }
        problem.message = match.captured(2);
        problems << problem;
    }
    // Reached when no line has the expected form, as with a linker's error. The whole log then
    // becomes one problem, so the result is never empty.
    if (problems.isEmpty()) {
        CheckProblem problem;
        problem.itemId = itemId;
        problem.itemName = itemName;
        problem.message = log.trimmed().isEmpty() ? QCoreApplication::translate("cItemRun", "Компилятор завершился с ошибкой")
                                                  : log.trimmed();
        problems << problem;
    }
    return problems;
}

bool RunUnit::make(const cProject& project, const QString& itemId, RunUnit* unit, QList<CheckProblem>* problems)
{
    QList<CheckProblem> found;
    // Adds its message to what found holds by then: nothing before the static checks, their
    // warnings afterwards. problems may be null. unit is written just before success, so a failure
    // leaves it as it was.
    const auto failWith = [&](const QString& message) {
        found << itemProblem(itemId, message);
        if (problems)
            *problems = found;
        return false;
    };
    cProjectModel* model = project.model();
    QStandardItem* item = model ? model->itemFromIndex(model->indexById(itemId)) : nullptr;
    if (!item)
        return failWith(tr("Нет элемента проекта с ID «%1»").arg(itemId));
    if (item->type() != FUNCTION && item->type() != PROGRAM && item->type() != CLASS_METHOD)
        return failWith(tr("«%1» — не функция, не метод и не программа: запускать нечего").arg(item->text()));
    auto* document = qobject_cast<cAlgDocument*>(project.document(itemId));
    if (!document)
        return failWith(tr("У «%1» нет диаграммы").arg(item->text()));

    QStandardItem* device = deviceOf(item);
    DeviceSource source = device ? deviceSource(project, device) : librarySource(project, topOf(item));
    // The run is compiled for this computer, where the catalogue's C types have their widths.
    source.cTypes.clear();
    found = deviceStaticProblems(project, device ? device->text() : QString(), source);
    // The first error stops the build, but the caller gets the full list, warnings included.
    for (const CheckProblem& problem : found)
        if (problem.severity == CheckProblem::Error) {
            if (problems)
                *problems = found;
            return false;
        }

    RunUnit result;
    result.itemId = itemId;
    result.itemName = document->name();
    result.isMethod = item->type() == CLASS_METHOD;
    result.isFunction = !document->isProgram();
    const vpl::cAlgModel* diagram = document->algorithmModel();
    const ItemPlace place = placeOf(source, diagram);
    if (place.functionIdentifier.isEmpty())
        return failWith(tr("«%1» не входит в код устройства").arg(result.itemName));

    QStringList frame;
    QStringList globals;
    QString resultType;
    // Has to come before the marking, which writes frame into the text. The first frameCount
    // variables match frame one to one and the rest match globals, in the same order.
    addVariables(result, *document, source, place, &frame, &globals, &resultType);
    const int frameCount = frame.size();
    const QHash<const QStandardItem*, int> numbers = numberElements(result, project, source, diagram);
    DeviceUnit marked = markedDeviceUnit(source, numbers, diagram, frame);
    // Inserts a line, so it must be done before mapLines counts them. With no result type there is
    // no value to miss.
    if (!resultType.isEmpty() && !markFallingOff(&marked, place.functionIdentifier))
        return failWith(tr("Не найден конец функции «%1» в её коде").arg(result.itemName));

    RunHarness harness;
    harness.variables = result.variables;
    harness.frameCount = frameCount;
    harness.globalAddresses = globals;
    harness.elementCount = result.elements.size();
    for (const RunElement& element : result.elements)
        harness.ways << element.ways;
    harness.functionIdentifier = place.functionIdentifier;
    harness.classIdentifier = place.classIdentifier;
    harness.resultType = resultType;
    harness.platformDefinitions = platformVariableDefinitions(marked);
    // Joined before mapping, because the compiler counts lines from the top of the whole text,
    // prelude included.
    result.text = RunHarness::prelude() + marked.text + harness.unitTail();
    mapLines(result);

    *unit = result;
    if (problems)
        *problems = found; // warnings only
    return true;
}
