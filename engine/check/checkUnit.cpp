/*
 * Makes the text that is compiled for a device, together with a map from its lines and columns
 * back to diagram elements. While the generator writes, it asks a marker for each element and puts
 * the numbered mark it gets into the text. takeMarks then removes the marks and notes where they
 * stood, and placeAt and elementStarts answer from those notes. Places are numbered by their index
 * in m_places, and lines and columns in the map count from 1. Names are learnt separately, so that
 * an identifier can be led back to what the user typed.
 */
#include "checkUnit.h"

#include "vpl/cAlgItem.h"
#include "documents/deviceSources.h"
#include "elementPlace.h"
#include "vpl/cAlgModel.h"
#include "codegen/diagramWalks.h"
#include "codegen/identifierScope.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"

#include <QRegularExpression>
#include <QStandardItem>
#include <QStringList>

#include <algorithm>

namespace {

// Private-use characters around a number: nothing the generator writes contains them, and a
// unit whose text still differs from the plain one after they are taken out keeps no marks.
const QChar markOpen(0xE000);
const QChar markClose(0xE001);

void markSources(QList<FunctionSource>& sources, const std::function<QString(const QStandardItem*)>& marker)
{
    for (FunctionSource& source : sources)
        source.marker = marker;
}

bool typedIn(const QString& text)
{
    return text.contains(markOpen) || text.contains(markClose);
}

// A null model has nothing typed in it. The lambda returns false on a hit, and the visit hands
// that on as its own result; the top element is tested separately. Only the roles listed here are
// looked at, so a new role whose text reaches the generated code belongs in this list.
bool typedIn(const vpl::cAlgModel* model)
{
    if (!model)
        return false;
    const auto clean = [](const QStandardItem* item) {
        for (int role : {int(Qt::DisplayRole), int(vpl::NameRole), int(vpl::CodeRole), int(vpl::TypeRole),
                         int(vpl::ValueRole)})
            if (typedIn(item->data(role).toString()))
                return false;
        return true;
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem* top = model->item(r, 0);
        if (top && (!clean(top) || !visitElements(top, clean)))
            return true;
    }
    return false;
}

bool typedIn(const FunctionSource& function)
{
    return typedIn(function.name) || typedIn(function.returnType) || typedIn(function.diagram) || typedIn(function.panel);
}

// Must look at the source before markDevice has touched it, and stops at the first hit.
bool typedMarkCharacters(const DeviceSource& source)
{
    for (const QList<GlobalVariable>* list : {&source.platformVariables, &source.userVariables})
        for (const GlobalVariable& variable : *list)
            if (typedIn(variable.name) || typedIn(variable.typeLabel) || typedIn(variable.initialValue)
                || typedIn(variable.group))
                return true;
    for (const ClassSource& classSource : source.classes) {
        if (typedIn(classSource.own))
            return true;
        for (const FunctionSource& method : classSource.methods)
            if (typedIn(method))
                return true;
    }
    for (const QList<FunctionSource>* list : {&source.functions, &source.programs})
        for (const FunctionSource& function : *list)
            if (typedIn(function))
                return true;
    return false;
}

// The text declares the platform variables "extern"; a program that links needs them defined.
// On a chip they are its registers and its runtime's variables instead.
QString withDefinitions(const QString& deviceText, const DeviceUnit& made, const PlatformToolchain& toolchain)
{
    if (!toolchain.chip.name.isEmpty())
        return deviceText;
    // Definitions go after the device text, never before it, so the line numbers of the map hold
    // for the longer text too.
    const QString definitions = platformVariableDefinitions(made);
    if (definitions.isEmpty())
        return deviceText;
    return deviceText + QStringLiteral("\n// Platform variables defined for the check\n") + definitions;
}

// "type identifier" of each program: the file scope is settled in the order the device text
// gives its identifiers.
QStringList programEntries(const DeviceSource& source, const QStringList& identifiers)
{
    // Programs come last among the file scope's identifiers, so they are counted from the end:
    // with 10 identifiers and 2 programs, the programs take indexes 8 and 9.
    QStringList programs;
    for (int i = 0; i < source.programs.size(); ++i)
        programs << source.programs.at(i).returnType + QLatin1Char(' ')
                        + identifiers.at(identifiers.size() - source.programs.size() + i);
    return programs;
}

// "identifier=address" of each platform variable that is a register of the chip; the
// identifiers are the file scope's, platform variables first.
QStringList registerSymbolsOf(const DeviceSource& source, const QStringList& identifiers, const PlatformChip& chip)
{
    QStringList symbols;
    if (chip.name.isEmpty())
        return symbols;
    // Base 0 lets the address be written in decimal, in hexadecimal with 0x, or in octal with a
    // leading 0. An empty or unreadable address clears ok and the variable gets no symbol. An
    // address of 0x20 with a data offset of 0x100 gives "=0x120".
    for (int i = 0; i < source.platformVariables.size(); ++i) {
        bool ok = false;
        const quint64 address = source.platformVariables.at(i).address.toULongLong(&ok, 0);
        if (ok)
            symbols << identifiers.at(i) + QStringLiteral("=0x") + QString::number(address + chip.dataOffset, 16);
    }
    return symbols;
}

// Functions, programs, the classes' own diagrams and their methods all need the marker: code
// generated without it has no marks and cannot be traced to its element.
void markDevice(DeviceSource& source, const std::function<QString(const QStandardItem*)>& marker)
{
    markSources(source.functions, marker);
    markSources(source.programs, marker);
    for (ClassSource& classSource : source.classes) {
        classSource.own.marker = marker;
        markSources(classSource.methods, marker);
    }
}

} // namespace

CheckUnit CheckUnit::make(const cProject& project, const QString& device, const DeviceSource& source)
{
    // Takes the owners from the live project, unlike the overload below, which can also be given
    // the owners of copied diagrams.
    return make(diagramOwners(project), device, platformToolchain(device), source);
}

CheckUnit CheckUnit::make(const DiagramOwners& owners, const QString& device, const PlatformToolchain& toolchain,
                          const DeviceSource& source)
{
    CheckUnit unit;
    unit.device = device;
    unit.toolchain = toolchain;

    // Remembers the number an element was given, so that asking for it again yields the same mark
    // and not a second place.
    QHash<const QStandardItem*, int> placeOf;
    // Captures placeOf and unit by reference, so the marked source that carries this marker is
    // only usable inside this call.
    const auto marker = [&](const QStandardItem* item) -> QString {
        auto found = placeOf.constFind(item);
        if (found == placeOf.constEnd()) {
            const auto owner = owners.constFind(item->model());
            UnitPlace place;
            // An element whose model has no known owner still gets a place, with its path and text
            // but an empty item ID.
            if (owner != owners.constEnd()) {
                place.itemId = owner->id;
                place.itemName = owner->name;
            }
            place.elementPath = elementPath(item);
            place.elementText = elementText(item);
            // The size before the append below is the index the new place will have. m_extraLines
            // grows in step with m_places, so one number serves both.
            found = placeOf.insert(item, unit.m_places.size());
            unit.m_places.append(place);
            // The mark stands before the first line of the element's code; the others are its too.
            unit.m_extraLines.append(place.elementPath.size() > 1
                                         ? item->data(vpl::CodeRole).toString().count(QLatin1Char('\n'))
                                         : 0);
        }
        return markOpen + QString::number(found.value()) + markClose;
    };

    // Both helpers below rely on the order of this list: platform variables at its start, programs
    // at its end.
    const QStringList identifiers = IdentifierScope().assign(fileScopeNames(source));
    unit.programs = programEntries(source, identifiers);
    unit.registerSymbols = registerSymbolsOf(source, identifiers, toolchain.chip);
    unit.learnNames(source);

    DeviceSource marked = source;
    // Typed text with the marks' characters would be taken for marks: such a unit has no map
    // rather than a wrong one.
    if (typedMarkCharacters(source)) {
        // Generated from the unmarked source, so m_places and the map stay empty: placeAt then
        // gives an empty place for every line and elementStarts gives nothing.
        const DeviceUnit made = deviceUnit(source);
        unit.deviceText = made.text;
        unit.text = withDefinitions(unit.deviceText, made, toolchain);
        return unit;
    }
    markDevice(marked, marker);
    const DeviceUnit made = deviceUnit(marked);
    // The marks must be out before the definitions are added and the text reaches a compiler. This
    // call also fills the map.
    unit.deviceText = unit.takeMarks(made);
    unit.text = withDefinitions(unit.deviceText, made, toolchain);
    return unit;
}

// Records an identifier only when it differs from the name the user sees. If "a b" and "a-b" both
// became a_b, the entry is emptied, and it stays empty whatever names follow, since no name is
// better than a wrong one.
void CheckUnit::addName(const QString& identifier, const QString& shown)
{
    if (identifier.isEmpty() || identifier == shown)
        return;
    const auto known = m_shownNames.constFind(identifier);
    if (known == m_shownNames.constEnd())
        m_shownNames.insert(identifier, shown);
    else if (*known != shown)
        m_shownNames[identifier].clear(); // two names, one identifier: neither is meant for sure
}

void CheckUnit::learnNames(const DeviceSource& source)
{
    // Repeats the assignment made for the unit's text with a fresh scope, so that the identifiers
    // come out the same.
    const QStringList names = fileScopeNames(source);
    const QStringList identifiers = IdentifierScope().assign(names);
    for (int i = 0; i < names.size() && i < identifiers.size(); ++i)
        addName(identifiers.at(i), names.at(i));
    const auto addPanel = [this](const vpl::cAlgModel* panel, bool members) {
        // The hash has no fixed order, which does no harm: two different names for one identifier
        // end as an empty entry whichever comes first.
        const QHash<const QStandardItem*, QString> ids = panelIdentifiers(panel, members);
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            addName(it.value(), it.key()->data(vpl::NameRole).toString());
    };
    for (const ClassSource& classSource : source.classes) {
        addPanel(classSource.own.panel, true);
        for (const FunctionSource& method : classSource.methods)
            addPanel(method.panel, false);
    }
    for (const QList<FunctionSource>* list : {&source.functions, &source.programs})
        for (const FunctionSource& function : *list)
            addPanel(function.panel, false);
}

// Returns the line without its marks and appends each with the column, from 1, of the character
// that followed it. Two spaces, a mark with number 7 and "x = 1;" give "  x = 1;" and a mark at
// column 3 for place 7. An opening character with no closing one ends the search, and the rest of
// the line is kept as it is.
QString CheckUnit::stripMarks(const QString& line, QVector<Mark>* marks)
{
    QString out;
    int from = 0;
    for (int open = line.indexOf(markOpen); open >= 0; open = line.indexOf(markOpen, from)) {
        const int close = line.indexOf(markClose, open);
        if (close < 0)
            break;
        out += line.midRef(from, open - from);
        marks->append(Mark{out.size() + 1, line.midRef(open + 1, close - open - 1).toInt()});
        from = close + 1;
    }
    out += line.midRef(from);
    return out;
}

QString CheckUnit::takeMarks(const DeviceUnit& made)
{
    const QStringList lines = made.text.split(QLatin1Char('\n'));
    // Marks lie inside lines, so the generator's line numbers hold for the text without them.
    QHash<int, int> closeOf;
    // headLine and closeLine count from 0, like l below; 1 is added only when something goes into
    // the map.
    for (const DeviceUnit::Function& function : made.functions)
        closeOf.insert(function.headLine, function.closeLine);
    QStringList stripped;
    stripped.reserve(lines.size());
    for (int l = 0; l < lines.size(); ++l) {
        const QString& line = lines.at(l);
        if (!line.contains(markOpen)) {
            stripped << line;
            continue;
        }
        QVector<Mark> marks;
        stripped << stripMarks(line, &marks);
        if (marks.isEmpty())
            continue;
        m_marks.insert(l + 1, marks);
        const int last = marks.last().place;
        for (int more = 1; more <= m_extraLines.at(last) && l + more < lines.size(); ++more)
            if (!lines.at(l + more).contains(markOpen))
                m_marks.insert(l + 1 + more, {Mark{1, last}});
        // A path of one step is the diagram itself, not an element inside it. A head at index 9
        // whose brace closes at index 20 gives the range 10 to 21.
        const UnitPlace& first = m_places.at(marks.first().place);
        // The diagram's title marks the head of the function: the item runs to its closing brace.
        const auto close = closeOf.constFind(l);
        if (marks.first().column == 1 && first.elementPath.size() == 1 && close != closeOf.constEnd())
            m_itemRanges.append(ItemRange{l + 1, close.value() + 1, marks.first().place});
    }
    return stripped.join(QLatin1Char('\n'));
}

// Marks are the precise answer and are tried first; the item's range is the fallback for lines
// such as braces that no element wrote.
UnitPlace CheckUnit::placeAt(int line, int column) const
{
    const auto marks = m_marks.constFind(line);
    if (marks != m_marks.constEnd()) {
        // Marks stand in rising columns, so the last one not beyond the column wins. With marks at
        // 5 and 12, column 9 gives the first and column 12 the second. A column before every mark,
        // such as 2, still gives the first.
        int chosen = marks->first().place;
        for (const Mark& mark : *marks)
            if (mark.column <= column)
                chosen = mark.place;
        return m_places.at(chosen);
    }
    for (const ItemRange& range : m_itemRanges) {
        if (line >= range.first && line <= range.last) {
            // Works on a copy and clears path and text, so the answer names the item as a whole
            // and m_places stays intact.
            UnitPlace place = m_places.at(range.place);
            place.elementPath.clear();
            place.elementText.clear();
            return place;
        }
    }
    return UnitPlace();
}

QVector<QPair<int, UnitPlace>> CheckUnit::elementStarts() const
{
    QList<int> lines = m_marks.keys();
    // Sorting matters for the result: the first line on which a place is seen is taken as its
    // start, so lines must be visited from the top down.
    std::sort(lines.begin(), lines.end());
    QVector<bool> seen(m_places.size());
    QVector<QPair<int, UnitPlace>> starts;
    for (int line : lines) {
        for (const Mark& mark : m_marks.value(line)) {
            // A place can occur on several lines, because takeMarks repeats it for the later lines
            // of its code; only the first counts.
            if (seen.at(mark.place))
                continue;
            seen[mark.place] = true;
            if (m_places.at(mark.place).elementPath.size() > 1)
                starts.append({line, m_places.at(mark.place)});
        }
    }
    return starts;
}
