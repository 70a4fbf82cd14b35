/*
 * Holds an item's two diagrams with its return type, breakpoints and test cases, and keeps their
 * edits on an undo stack as changed parts. Signals of the models lead to record(), which compares
 * what was touched with a written baseline and pushes a step; undo and redo return through
 * applyChange(), which moves the baseline along. m_silent mutes that path while the document
 * changes its own models. A loose change waits in m_pendingEdit and is committed before a model
 * step, a save or a test case edit. Breakpoints are toggled outside the history, but steps carry
 * how they moved.
 */
#include "cAlgDocument.h"

#include "diagramText.h"
#include "writtenSpans.h"

#include "codegen/typeCatalogue.h"
#include "vpl/cAlgModel.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// What the histories of all documents hold, for measuring.
QAtomicInteger<qint64> stateBytes = 0;

// One user edit: the parts of the document it changed, as they were before and after it.
class ChangeStep : public QUndoCommand
{
public:
    // m_size is read from the member m_change, not from the emptied parameter; this works because
    // m_change is declared before m_size.
    ChangeStep(cAlgDocument* document, const QString& name, cAlgDocument::Change change,
               cAlgDocument::ElementPath currentBefore, cAlgDocument::BreakpointMoves moves)
        : QUndoCommand(name)
        , m_document(document)
        , m_change(std::move(change))
        , m_currentBefore(std::move(currentBefore))
        , m_size(m_change.size())
        , m_moves(std::move(moves))
    {
        // The destructor takes off the same stored amount, so the total falls back when the stack
        // drops the step.
        stateBytes.fetchAndAddRelaxed(m_size);
    }

    ~ChangeStep() override { stateBytes.fetchAndAddRelaxed(-m_size); }

    void undo() override
    {
        // Redo comes back to where the user was when taking the edit back.
        m_currentAfter = m_document->currentElementPath();
        m_document->applyChange(m_change, false, m_currentBefore, m_moves);
    }

    void redo() override
    {
        // Pushed after the edit was made: the first redo has nothing to do.
        if (m_pushed) {
            // QUndoStack::push() calls redo() itself; applying the parts then would repeat an edit
            // the diagram already holds.
            m_pushed = false;
            return;
        }
        // A real redo comes only after an undo, so m_currentAfter is filled by now.
        m_document->applyChange(m_change, true, m_currentAfter, m_moves);
    }

private:
    cAlgDocument* m_document;
    cAlgDocument::Change m_change;
    cAlgDocument::ElementPath m_currentBefore;
    cAlgDocument::ElementPath m_currentAfter;
    qint64 m_size;
    cAlgDocument::BreakpointMoves m_moves;
    bool m_pushed = true;
};

// An edit of a list of test cases: the list before and after it; the diagram is not touched.
template <typename Case>
class TestCasesStep : public QUndoCommand
{
public:
    using Put = void (cAlgDocument::*)(const QVector<Case>&);

    // Unlike ChangeStep, this one makes the edit: the redo() that push() calls puts the new list
    // in place. The setter given must not push a step itself.
    TestCasesStep(cAlgDocument* document, Put put, const QString& name, QVector<Case> before, QVector<Case> after)
        : QUndoCommand(name)
        , m_document(document)
        , m_put(put)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }

    void undo() override { (m_document->*m_put)(m_before); }
    void redo() override { (m_document->*m_put)(m_after); }

private:
    cAlgDocument* m_document;
    Put m_put;
    QVector<Case> m_before;
    QVector<Case> m_after;
};

} // namespace

vpl::cAlgModel::Mode cAlgDocument::panelMode(Kind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added.
    switch (kind) {
    case Kind::Class:
        return vpl::cAlgModel::Mode::ClassVariables;
    case Kind::Program:
        return vpl::cAlgModel::Mode::ProgramParameters;
    case Kind::Function:
        break;
    }
    return vpl::cAlgModel::Mode::Variables;
}

// The return type starts as the label in the catalogue's first row, or empty when there are no
// rows. The baseline is taken last, so the two-argument-free start diagram built here is the
// starting point of the history and not an edit.
cAlgDocument::cAlgDocument(Kind kind, const QString& id, const QString& name, QObject* parent)
    : cItemDocument(id, name, parent)
    , m_kind(kind)
    , m_algorithm(new vpl::cAlgModel(vpl::cAlgModel::Mode::Algorithm, this))
    , m_parameters(new vpl::cAlgModel(panelMode(kind), this))
    , m_typeEnabled(kind != Kind::Class)
    , m_returnType(typeCatalogueRows().isEmpty() ? QString() : typeCatalogueRows().first().second)
{
    {
        const QScopedValueRollback<bool> silent(m_silent, true);
        m_algorithm->newAlgorithm(2);
        syncEntryName();
    }

    for (vpl::cAlgModel* model : {m_algorithm, m_parameters}) {
        connect(model, &vpl::cAlgModel::stepStarted, this, [this] {
            if (m_silent)
                return;
            // A loose change made earlier becomes a step of its own instead of merging into the
            // one that starts now.
            commitPendingEdit();
            m_currentBefore = currentElementPath();
        });
        connect(model, &vpl::cAlgModel::stepFinished, this, &cAlgDocument::record);
        connect(model, &vpl::cAlgModel::softReset, this, &cAlgDocument::onSoftReset);
    }
    // Removing the panel's last element clears it: the panel is gone until created again.
    connect(m_parameters, &vpl::cAlgModel::modelCleared, this, [this] {
        if (m_silent || !m_parametersCreated)
            return;
        // Only the live flag changes. m_baseParametersCreated keeps the old value, so the next
        // record() stores the loss of the panel in its step.
        m_parametersCreated = false;
        emit parametersCreatedChanged(false);
    });
    refreshBaseline();
}

cAlgDocument::~cAlgDocument()
{
    // The stack's steps point back here; they go first, without telling anyone.
    undoStack()->blockSignals(true);
    undoStack()->clear();
    // The models are children and die in the QObject destructor, after this class's own members; a
    // signal they send that late must not reach a slot here.
    m_algorithm->disconnect(this);
    m_parameters->disconnect(this);
}

void cAlgDocument::onSoftReset()
{
    // The slot serves both models and asks the sender which one changed; called directly it finds
    // no sender and does nothing.
    auto* model = qobject_cast<vpl::cAlgModel*>(sender());
    // Inside a step stepFinished does the recording, and with m_pendingEdit set a commit is
    // already queued.
    if (m_silent || !model || model->inStep() || m_pendingEdit)
        return;
    // One operation may change the diagram several times; it is one edit.
    m_pendingEdit = true;
    // A zero timer fires only after control is back in the event loop, when the whole operation is
    // over.
    QTimer::singleShot(0, this, &cAlgDocument::commitPendingEdit);
}

void cAlgDocument::commitPendingEdit()
{
    // An early commit leaves its timer running; when that fires, the cleared flag makes it do
    // nothing.
    if (!m_pendingEdit)
        return;
    m_pendingEdit = false;
    record(tr("изменение диаграммы"));
}

void cAlgDocument::setTypeEnabled(bool enabled)
{
    // The flag is not part of a Change, so undo and redo leave it as it is.
    m_typeEnabled = enabled;
}

void cAlgDocument::setReturnType(const QString& shortLabel)
{
    // A label without a C type is ignored, as is the one already set.
    if (shortLabel == m_returnType || cTypeForShortLabel(shortLabel).isEmpty())
        return;
    m_currentBefore = currentElementPath();
    // Set before record(), which finds the edit by comparing this field with m_baseReturnType.
    m_returnType = shortLabel;
    emit returnTypeChanged(shortLabel);
    record(tr("изменение типа"));
}

void cAlgDocument::createParameters()
{
    if (m_parametersCreated)
        return;
    m_currentBefore = currentElementPath();
    {
        // Muted so that building the panel makes no step of its own. The scope has to close before
        // record() below, which returns at once while m_silent is set.
        const QScopedValueRollback<bool> silent(m_silent, true);
        m_parameters->newAlgorithm(6);
    }
    m_parametersCreated = true;
    emit parametersCreatedChanged(true);
    record(tr("создание параметров"));
}

void cAlgDocument::setName(const QString& name)
{
    cItemDocument::setName(name);
    // The title was changed silently. Without a new baseline the next edit would record the rename
    // as its own part.
    if (syncEntryName())
        refreshBaseline();
}

// Returns true only when the title had to be changed, which tells callers that the baseline no
// longer matches the model. A diagram without an entry item gives false.
bool cAlgDocument::syncEntryName()
{
    QStandardItem* entry = m_algorithm->item(0, 0);
    if (!entry || (entry->text() == name() && entry->toolTip() == name()))
        return false;
    const QScopedValueRollback<bool> silent(m_silent, true);
    entry->setText(name());
    entry->setToolTip(name());
    return true;
}

qint64 cAlgDocument::liveStateBytes()
{
    return stateBytes.loadRelaxed();
}

qint64 cAlgDocument::Change::size() const
{
    // A QString holds two bytes per character: labels of 3 and 5 characters add 16.
    return algorithm.size() + parameters.size() + (typeBefore.size() + typeAfter.size()) * 2;
}

QByteArray cAlgDocument::algorithmBytes() const
{
    // Renumbering waits until the bytes are asked for, so an edit does not pay for it. One flag
    // covers both diagrams, so both are put right together.
    if (m_numbersStale) {
        writtenSpans::renumber(m_writtenAlgorithm.bytes, m_writtenAlgorithm.spans);
        writtenSpans::renumber(m_writtenParameters.bytes, m_writtenParameters.spans);
        m_numbersStale = false;
    }
    return m_writtenAlgorithm.bytes;
}

QByteArray cAlgDocument::parametersBytes() const
{
    // Called for its effect on both writings; the result is not needed.
    algorithmBytes();
    return m_writtenParameters.bytes;
}

void cAlgDocument::refreshBaseline(const QByteArray& algorithmRead, const QByteArray& parametersRead)
{
    // Bytes read may number their items otherwise than a writing does.
    m_numbersStale = !algorithmRead.isEmpty() || !parametersRead.isEmpty();
    // Empty bytes mean there is nothing to read back. Then, or when reading back fails, the
    // diagram is written out from the model.
    if (algorithmRead.isEmpty() || !cDiagramChange::readBack(m_algorithm, algorithmRead, m_writtenAlgorithm))
        m_writtenAlgorithm = cDiagramChange::write(m_algorithm);
    if (parametersRead.isEmpty() || !cDiagramChange::readBack(m_parameters, parametersRead, m_writtenParameters))
        m_writtenParameters = cDiagramChange::write(m_parameters);
    // What was touched before this moment belongs to the baseline; the next record() must see only
    // later touches.
    m_algorithm->clearTouched();
    m_parameters->clearTouched();
    m_baseParametersCreated = m_parametersCreated;
    m_baseReturnType = m_returnType;
}

void cAlgDocument::record(const QString& stepName)
{
    if (m_silent)
        return;
    // From what the edit touched: the rest of the diagram is neither written nor compared.
    Change change;
    change.algorithm = cDiagramChange::recorded(m_algorithm, m_writtenAlgorithm);
    change.parameters = cDiagramChange::recorded(m_parameters, m_writtenParameters);
    m_numbersStale = true;
    change.parametersBefore = m_baseParametersCreated;
    change.parametersAfter = m_parametersCreated;
    change.typeBefore = m_baseReturnType;
    change.typeAfter = m_returnType;
    // The base values move forward before the early return too; they are equal to the live ones
    // there, so nothing is lost.
    m_baseParametersCreated = m_parametersCreated;
    m_baseReturnType = m_returnType;
    // An edit that changed nothing must not be pushed, since a push also discards the steps
    // waiting for redo.
    if (change.algorithm.isEmpty() && change.parameters.isEmpty()
        && change.parametersBefore == change.parametersAfter && change.typeBefore == change.typeAfter)
        return;
    // The breakpoint moves are taken only for a step that is really pushed; otherwise they stay to
    // go with the next one.
    undoStack()->push(new ChangeStep(this, stepName, std::move(change), m_currentBefore, takeBreakpointMoves()));
    // A change that comes through onSoftReset() has no start signal to note the place, so the
    // element current now serves as its "before".
    m_currentBefore = currentElementPath();
}

void cAlgDocument::applyChange(const Change& change, bool toAfter, const ElementPath& current,
                               const BreakpointMoves& moves)
{
    // A change still waiting to be recorded would be lost under the parts put back.
    m_pendingEdit = false;
    const QString type = toAfter ? change.typeAfter : change.typeBefore;
    const bool created = toAfter ? change.parametersAfter : change.parametersBefore;
    // Compared before the fields are overwritten, so that the signals at the end go out only for a
    // real change.
    const bool typeChanged = type != m_returnType;
    const bool panelChanged = created != m_parametersCreated;
    bool whole;
    bool renamed;
    // Parts put back replace their items: the breakpoints are carried over by place, as the step moved them.
    QList<ElementPath> breakpointsAfter;
    // The paths are read before the parts go in, while the marks still point at living items.
    for (const ElementPath& path : breakpointPaths()) {
        ElementPath moved = path;
        for (const auto& move : moves) {
            // A move is a pair of old and new path. If the edit shifted 0,0;2,0 to 0,0;3,0, redo
            // maps the first to the second and undo the second to the first.
            if ((toAfter ? move.first : move.second) == path) {
                moved = toAfter ? move.second : move.first;
                break;
            }
        }
        // An empty path comes from a redo that removes the element again; its breakpoint goes with
        // it.
        if (!moved.isEmpty())
            breakpointsAfter << moved;
    }
    // Undoing a removal brings back the breakpoints that went with its elements.
    if (!toAfter)
        for (const auto& move : moves)
            if (move.second.isEmpty() && !move.first.isEmpty() && !breakpointsAfter.contains(move.first))
                breakpointsAfter << move.first;
    {
        const QScopedValueRollback<bool> silent(m_silent, true);
        // The panel's part is not tried when the algorithm's did not fit; the baseline is then
        // taken anew from the models as they stand.
        whole = change.algorithm.apply(m_algorithm, toAfter) && change.parameters.apply(m_parameters, toAfter);
        if (!whole)
            qWarning("cAlgDocument: a step did not fit the diagram it was taken back on");
        m_parametersCreated = created;
        m_returnType = type;
        // A rename made through the tree is no step of this stack; the entry keeps the name.
        renamed = syncEntryName();
    }
    // The cheaper way holds only while each model equals its old writing plus the step's parts. A
    // misfit or a corrected title breaks that, and both diagrams are written whole.
    if (whole && !renamed) {
        // The records of what the parts touched written again, or the writing put together from
        // the one before and the step's parts, whichever costs less.
        if (!cDiagramChange::followed(m_algorithm, m_writtenAlgorithm))
            m_writtenAlgorithm = change.algorithm.rewritten(m_algorithm, m_writtenAlgorithm, toAfter);
        if (!cDiagramChange::followed(m_parameters, m_writtenParameters))
            m_writtenParameters = change.parameters.rewritten(m_parameters, m_writtenParameters, toAfter);
        m_algorithm->clearTouched();
        m_parameters->clearTouched();
        m_numbersStale = true;
        m_baseParametersCreated = m_parametersCreated;
        m_baseReturnType = m_returnType;
    } else {
        refreshBaseline();
    }
    m_currentBefore = current;
    // Paths are resolved against the diagram, so this has to follow the parts put back above.
    setBreakpointPaths(breakpointsAfter);

    // The signals come after the baseline and the breakpoints are settled, so a listener that
    // reads the document sees the finished state.
    if (typeChanged)
        emit returnTypeChanged(m_returnType);
    if (panelChanged)
        emit parametersCreatedChanged(m_parametersCreated);
    // An empty path, or one that leads nowhere in the restored diagram, gives an invalid index.
    emit currentElementRestored(indexOfPath(current));
}

void cAlgDocument::setCurrentElement(const QModelIndex& element)
{
    // An element of the panel or of any other model clears the current one. The persistent index
    // follows its item when rows shift.
    m_current = element.model() == m_algorithm ? QPersistentModelIndex(element)
                                               : QPersistentModelIndex();
}

cAlgDocument::ElementPath cAlgDocument::currentElementPath() const
{
    ElementPath path;
    QModelIndex index = m_current;
    // An index whose element was removed has no model, so it ends here with an empty path too.
    if (index.model() != m_algorithm)
        return path;
    for (; index.isValid(); index = index.parent())
        path.prepend(qMakePair(index.row(), index.column()));
    return path;
}

// Climbs from the element to the root and prepends each step, so the path reads from the outside
// in: row 2 under the item at 0,0 gives (0,0), (2,0). An invalid index or one of another model
// gives an empty path.
cAlgDocument::ElementPath cAlgDocument::pathOf(const QModelIndex& element) const
{
    ElementPath path;
    if (element.model() != m_algorithm)
        return path;
    for (QModelIndex index = element; index.isValid(); index = index.parent())
        path.prepend(qMakePair(index.row(), index.column()));
    return path;
}

namespace {

bool canStopAt(int kind)
{
    switch (kind) {
    case vpl::GAP:
    case vpl::CONNECTOR:
    case vpl::JOIN:
    case vpl::LOOP_END:
    case vpl::ENTRY:
        return false;
    default:
        // 0 is what toInt() returns for an item without the role, so such an item takes no
        // breakpoint.
        return kind != 0;
    }
}

const char* const pathSeparator = ";";

// The steps (0,0) and (2,1) become "0,0;2,1", which pathFromText() reads back.
QString pathText(const cAlgDocument::ElementPath& path)
{
    QStringList steps;
    for (const auto& step : path)
        steps << QStringLiteral("%1,%2").arg(step.first).arg(step.second);
    return steps.join(QLatin1String(pathSeparator));
}

// Empty for text that is no path; the depth is bounded as the diagram's own nesting is.
cAlgDocument::ElementPath pathFromText(const QString& text)
{
    cAlgDocument::ElementPath path;
    // Empty text splits into one empty step, which fails the check below, so a missing attribute
    // needs no case of its own.
    const QStringList steps = text.split(QLatin1String(pathSeparator));
    if (steps.size() > 2 * vpl::cAlgModel::maxNesting)
        return {};
    for (const QString& step : steps) {
        const QStringList parts = step.split(QLatin1Char(','));
        bool rowOk = false;
        bool columnOk = false;
        const int row = parts.value(0).toInt(&rowOk);
        const int column = parts.value(1).toInt(&columnOk);
        // One bad step rejects the whole path: a shortened one would point at an outer element
        // instead. value(1) gives an empty string when the comma is missing, and toInt() then
        // fails.
        if (parts.size() != 2 || !rowOk || !columnOk || row < 0 || column < 0)
            return {};
        path.append(qMakePair(row, column));
    }
    return path;
}

} // namespace

bool cAlgDocument::hasBreakpoint(const QModelIndex& element) const
{
    // The list may hold marks of removed elements until the next step drops them; without the
    // validity check an invalid index would match one of those.
    return element.isValid() && m_breakpoints.contains(QPersistentModelIndex(element));
}

// Returns false when the element cannot hold a breakpoint, and true when one was set or removed.
bool cAlgDocument::toggleBreakpoint(const QModelIndex& element)
{
    if (element.model() != m_algorithm || !canStopAt(element.data(vpl::ElementKindRole).toInt()))
        return false;
    const QPersistentModelIndex mark(element);
    const int at = m_breakpoints.indexOf(mark);
    if (at >= 0) {
        // m_breakpoints and m_breakpointBaseline run in parallel, index by index, so an entry
        // enters or leaves both at once.
        m_breakpoints.removeAt(at);
        m_breakpointBaseline.removeAt(at);
    } else {
        m_breakpoints.append(mark);
        // The baseline of a new mark is its present place, so the next step reports a move only if
        // the element shifts after this.
        m_breakpointBaseline.append(pathOf(element));
    }
    emit breakpointsChanged();
    emit changedOutsideHistory();
    return true;
}

void cAlgDocument::clearBreakpoints()
{
    if (m_breakpoints.isEmpty())
        return;
    m_breakpoints.clear();
    m_breakpointBaseline.clear();
    emit breakpointsChanged();
    emit changedOutsideHistory();
}

QList<QPersistentModelIndex> cAlgDocument::breakpoints() const
{
    QList<QPersistentModelIndex> list;
    // A mark whose element was removed stays in the list until dropLostBreakpoints(), so it is
    // left out here.
    for (const QPersistentModelIndex& mark : m_breakpoints)
        if (mark.isValid())
            list << mark;
    return list;
}

QList<cAlgDocument::ElementPath> cAlgDocument::breakpointPaths() const
{
    QList<ElementPath> paths;
    for (const QPersistentModelIndex& mark : m_breakpoints)
        if (mark.isValid())
            paths << pathOf(mark);
    return paths;
}

// Compares the place of each mark with the one at the last step. A row inserted above gives the
// pair (0,0;2,0 and 0,0;3,0), a removed element its old path and an empty one. The baseline moves
// along, so a second call in a row returns nothing.
cAlgDocument::BreakpointMoves cAlgDocument::takeBreakpointMoves()
{
    BreakpointMoves moves;
    for (int i = 0; i < m_breakpoints.size(); ++i) {
        const ElementPath now = m_breakpoints.at(i).isValid() ? pathOf(m_breakpoints.at(i)) : ElementPath();
        if (now != m_breakpointBaseline.at(i))
            moves.append(qMakePair(m_breakpointBaseline.at(i), now));
        m_breakpointBaseline[i] = now;
    }
    // Only after the loop: a lost mark has to be reported first, and removing it there would shift
    // the indexes.
    dropLostBreakpoints();
    return moves;
}

void cAlgDocument::dropLostBreakpoints()
{
    // From the end, so that a removal does not shift the entries still to be looked at.
    for (int i = m_breakpoints.size() - 1; i >= 0; --i)
        if (!m_breakpoints.at(i).isValid()) {
            m_breakpoints.removeAt(i);
            m_breakpointBaseline.removeAt(i);
        }
}

void cAlgDocument::setBreakpointPaths(const QList<ElementPath>& paths)
{
    const QList<QPersistentModelIndex> before = m_breakpoints;
    m_breakpoints.clear();
    m_breakpointBaseline.clear();
    for (const ElementPath& path : paths) {
        const QModelIndex index = indexOfPath(path);
        // A path that leads nowhere, to an element that takes no breakpoint or to one already
        // marked is left out without a message.
        if (index.isValid() && canStopAt(index.data(vpl::ElementKindRole).toInt())
            && !m_breakpoints.contains(QPersistentModelIndex(index))) {
            m_breakpoints.append(index);
            m_breakpointBaseline.append(path);
        }
    }
    if (m_breakpoints != before || !paths.isEmpty())
        emit breakpointsChanged();
}

// Written only when there are any, so that a file without them keeps its bytes.
void cAlgDocument::saveBreakpoints(QDomDocument& doc, QDomElement& element) const
{
    const QList<ElementPath> paths = breakpointPaths();
    if (paths.isEmpty())
        return;
    QDomElement list = doc.createElement(QStringLiteral("breakpoints"));
    for (const ElementPath& path : paths) {
        QDomElement mark = doc.createElement(QStringLiteral("breakpoint"));
        mark.setAttribute(QStringLiteral("path"), pathText(path));
        list.appendChild(mark);
    }
    element.appendChild(list);
}

void cAlgDocument::restoreBreakpoints(const QDomElement& element)
{
    // A missing list gives a null element and no marks, so the loop does not run and the old
    // breakpoints are cleared. Paths that cannot be read are skipped and do not count towards the
    // limit.
    QList<ElementPath> paths;
    const QDomElement list = element.firstChildElement(QStringLiteral("breakpoints"));
    for (QDomElement mark = list.firstChildElement(QStringLiteral("breakpoint"));
         !mark.isNull() && paths.size() < maxBreakpoints;
         mark = mark.nextSiblingElement(QStringLiteral("breakpoint"))) {
        const ElementPath path = pathFromText(mark.attribute(QStringLiteral("path")));
        if (!path.isEmpty())
            paths << path;
    }
    const bool had = !m_breakpoints.isEmpty();
    setBreakpointPaths(paths);
    if (had && paths.isEmpty())
        emit breakpointsChanged();
}

// The reverse of pathOf(): walks down from the root and gives up with an invalid index at the
// first step that does not exist. An empty path gives an invalid index as well.
QModelIndex cAlgDocument::indexOfPath(const ElementPath& path) const
{
    QModelIndex index;
    for (const auto& step : path) {
        index = m_algorithm->index(step.first, step.second, index);
        if (!index.isValid())
            return QModelIndex();
    }
    return index;
}

// The item's part of the project file, and its C function.

void cAlgDocument::save(QDomDocument& doc, QDomElement& element, SaveMode mode)
{
    // Otherwise the step for a change already in the saved text would be pushed only after the
    // save.
    commitPendingEdit();
    const bool closeOpen = mode == UserSave;
    // Written even when it stays empty: restore() takes this element without a type as the type
    // switched off, while a missing one leaves the flag as it was.
    QDomElement parameters = doc.createElement(QStringLiteral("parameters"));
    if (m_typeEnabled) {
        QDomElement type = doc.createElement(QStringLiteral("type"));
        type.setAttribute(QStringLiteral("short_type"), m_returnType);
        parameters.appendChild(type);
    }
    if (m_parametersCreated) {
        QDomElement algorithm = doc.createElement(QStringLiteral("algorithm"));
        algorithm.setAttribute(QStringLiteral("store_type"), QStringLiteral("bin"));
        algorithm.appendChild(doc.createCDATASection(diagramToText(m_parameters, closeOpen)));
        parameters.appendChild(algorithm);
    }
    element.appendChild(parameters);

    // Carries the same tag as the panel's diagram, but as a direct child of the item. restore()
    // looks only at direct children, so the nesting keeps the two apart.
    QDomElement algorithm = doc.createElement(QStringLiteral("algorithm"));
    algorithm.setAttribute(QStringLiteral("store_type"), QStringLiteral("bin"));
    algorithm.appendChild(doc.createCDATASection(diagramToText(m_algorithm, closeOpen)));
    element.appendChild(algorithm);
    saveBreakpoints(doc, element);
    TestCase::writeList(doc, element, m_testCases);
    DeviceTestCase::writeList(doc, element, m_deviceTestCases);
}

void cAlgDocument::restore(const QDomElement& element)
{
    // Kept for the signals at the end, which go out only when the value differs from the one
    // before the reading.
    const QString typeBefore = m_returnType;
    const bool panelBefore = m_parametersCreated;
    m_lastRestore = vpl::LoadReport();
    // The bytes each diagram was read from, when it holds them whole.
    QByteArray algorithmRead;
    QByteArray parametersRead;
    const auto readDiagram = [this](vpl::cAlgModel* model, const QString& text) {
        QByteArray bytes;
        const vpl::LoadReport report = diagramFromText(model, text, &bytes);
        m_lastRestore.add(report);
        // Bytes of a diagram that was not read whole do not match what the model holds, so an
        // empty array makes refreshBaseline() write it anew.
        return report.isWhole() ? bytes : QByteArray();
    };
    {
        const QScopedValueRollback<bool> silent(m_silent, true);
        const QDomElement parameters = element.firstChildElement(QStringLiteral("parameters"));
        if (!parameters.isNull()) {
            m_typeEnabled = false;
            const QDomElement type = parameters.firstChildElement(QStringLiteral("type"));
            const QString shortType = type.attribute(QStringLiteral("short_type"));
            if (!shortType.isEmpty()) {
                // Any label that is not empty switches the type on, even one the catalogue does
                // not know.
                m_typeEnabled = true;
                // A label the catalogue does not know leaves the type as it was.
                if (!cTypeForShortLabel(shortType).isEmpty())
                    m_returnType = shortType;
            }
            const QDomElement algorithm = parameters.firstChildElement(QStringLiteral("algorithm"));
            if (!algorithm.isNull())
                parametersRead = readDiagram(m_parameters, algorithm.text());
            // The presence of the element decides, not how well its text was read.
            m_parametersCreated = !algorithm.isNull();
        }

        const QDomElement algorithm = element.firstChildElement(QStringLiteral("algorithm"));
        if (!algorithm.isNull())
            algorithmRead = readDiagram(m_algorithm, algorithm.text());
        // The title shows the item's name whatever the file holds; else the first undo would
        // rename it, and give back a diagram that was never there.
        syncEntryName();
    }
    // After the diagrams, because the stored paths are resolved in the new one.
    restoreBreakpoints(element);
    // A list that does not belong to the item's kind is emptied rather than kept from before. The
    // lists are put directly, without an undo step.
    putTestCases(m_kind == Kind::Function ? TestCase::readList(element) : QVector<TestCase>());
    putDeviceTestCases(m_kind == Kind::Program ? DeviceTestCase::readList(element) : QVector<DeviceTestCase>());
    // A diagram the repair after reading left as it was is the bytes it was read from: the
    // history's starting point needs no writing of it.
    refreshBaseline(algorithmRead, parametersRead);
    if (m_returnType != typeBefore)
        emit returnTypeChanged(m_returnType);
    if (m_parametersCreated != panelBefore)
        emit parametersCreatedChanged(m_parametersCreated);
    emit restored();
}

FunctionSource cAlgDocument::functionSource() const
{
    FunctionSource source;
    // A class and a program return void whatever m_returnType holds; a program takes no parameters
    // either.
    const bool returnsNothing = m_kind == Kind::Class || isProgram();
    source.returnType = returnsNothing ? QStringLiteral("void") : cTypeForShortLabel(m_returnType);
    source.takesParameters = !isProgram();
    source.name = name();
    // The models are handed over as pointers, not copies: the source is good only while the
    // document lives and shows later edits.
    source.diagram = m_algorithm;
    source.panel = m_parameters;
    return source;
}

QString cAlgDocument::generate()
{
    if (m_kind == Kind::Class)
        return classUnitText({functionSource(), {}});
    return functionUnitText(functionSource());
}

void cAlgDocument::setTestCases(const QVector<TestCase>& cases, const QString& stepName)
{
    if (cases == m_testCases)
        return;
    // A waiting diagram change was made before this edit, so its step has to go on the stack
    // first.
    commitPendingEdit();
    // Nothing is assigned here: push() runs the step's redo(), which calls putTestCases() with the
    // new list.
    undoStack()->push(new TestCasesStep<TestCase>(this, &cAlgDocument::putTestCases, stepName, m_testCases, cases));
}

// The way in for the steps and for restore(): it adds nothing to the history, and an equal list
// sends no signal.
void cAlgDocument::putTestCases(const QVector<TestCase>& cases)
{
    if (cases == m_testCases)
        return;
    m_testCases = cases;
    emit testCasesChanged();
}

void cAlgDocument::setDeviceTestCases(const QVector<DeviceTestCase>& cases, const QString& stepName)
{
    if (cases == m_deviceTestCases)
        return;
    // The same order as in setTestCases(): the waiting change first, then the step, whose first
    // redo() stores the list.
    commitPendingEdit();
    undoStack()->push(new TestCasesStep<DeviceTestCase>(this, &cAlgDocument::putDeviceTestCases, stepName,
                                                        m_deviceTestCases, cases));
}

void cAlgDocument::putDeviceTestCases(const QVector<DeviceTestCase>& cases)
{
    if (cases == m_deviceTestCases)
        return;
    m_deviceTestCases = cases;
    emit deviceTestCasesChanged();
}
