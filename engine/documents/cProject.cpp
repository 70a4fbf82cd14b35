/*
 * Holds the item tree and the documents of its items together, so that a change to one is followed
 * by the other. Edits of the tree's shape, the project name and variable values are pushed as
 * commands on the tree's stack, while each document keeps a stack of its own. The commands do the
 * work in redo() and undo(), calling back into the project to take documents out, return them or
 * apply a name. Each route that can change the unsaved state ends in updateModified(), which
 * weighs one flag and all live stacks.
 */
#include "cProject.h"

#include "cAlgDocument.h"
#include "cItemDocument.h"

#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/itemNames.h"
#include "project/projectTree.h"

#include <QCoreApplication>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

using Kind = cProjectItem::Kind;

// Shared by all projects of the process; a stack reads it only when the project sets that stack
// up.
int undoLimitSteps = 200;

// One row of the tree with the documents of everything in it, either in the tree or held here.
class TreeRowStep : public QUndoCommand
{
public:
    enum class Change { Addition, Removal };

    // The place is kept as a path and a row, not as item pointers, and is looked up again on each
    // undo or redo.
    TreeRowStep(cProject* project, Change change, const QString& name, const TreePath& parentPath, int row)
        : QUndoCommand(name)
        , m_project(project)
        , m_change(change)
        , m_parentPath(parentPath)
        , m_row(row)
    {
    }

    // The lists are filled only while the row is out of the tree, after a removal or an undone
    // addition. With the row in place both are empty and nothing is deleted here.
    ~TreeRowStep() override
    {
        qDeleteAll(m_items);
        qDeleteAll(m_documents);
    }

    void undo() override { m_change == Change::Addition ? takeOut() : putBack(); }
    void redo() override
    {
        // An addition is pushed once the model has made the row.
        if (m_change == Change::Addition && m_first) {
            // QUndoStack::push() calls redo() at once. Without the flag that first call would try
            // to put back a row that already stands in the tree, with m_items still empty.
            m_first = false;
            return;
        }
        m_change == Change::Addition ? putBack() : takeOut();
    }

private:
    void takeOut()
    {
        cProjectModel* model = m_project->model();
        QStandardItem* parent = itemAtTreePath(model, m_parentPath);
        QStandardItem* item = parent ? parent->child(m_row, 0) : nullptr;
        if (!item)
            return;
        // The documents go first, while the row is still in the tree, so whoever handles
        // itemsRemoved can still look the items up. The IDs cover the whole subtree: taking out a
        // class takes its methods' documents too.
        m_project->takeDocuments(subtreeIds(item), &m_documents);
        m_items = model->takeItemRow(parent, m_row);
    }

    // The reverse order of takeOut(): the row first, then the documents, so itemsReturned is
    // emitted when the items are back. If the model refuses the row, both lists stay filled and
    // remain owned by the step.
    void putBack()
    {
        cProjectModel* model = m_project->model();
        if (!model->putItemRow(itemAtTreePath(model, m_parentPath), m_row, m_items))
            return;
        // The tree owns the items from here on; left in the list, they would be deleted a second
        // time by the destructor.
        m_items.clear();
        m_project->returnDocuments(m_documents);
        m_documents.clear();
    }

    cProject* m_project;
    Change m_change;
    TreePath m_parentPath;
    int m_row;
    bool m_first = true;
    QList<QStandardItem*> m_items;      // owned while out of the tree
    QList<cItemDocument*> m_documents; // owned while out of the tree
};

// A global variable's type and value: they live in its tree item, so the step is the tree's.
class VariableStep : public QUndoCommand
{
public:
    // The variable is named by its ID, so the step keeps no pointer to an item that another step
    // may take out and put back.
    VariableStep(cProject* project, const QString& id, const QPair<QString, QString>& before,
                 const QPair<QString, QString>& after)
        : QUndoCommand(QCoreApplication::translate("cProject", "изменение переменной"))
        , m_project(project)
        , m_id(id)
        , m_before(before)
        , m_after(after)
    {
    }

    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const QPair<QString, QString>& values)
    {
        // The signal follows only when the model accepted the values, so listeners do not show a
        // value the tree lacks.
        if (!m_project->model()->setVariableData(m_id, values.first, values.second))
            return;
        emit m_project->variableChanged(m_id, values.first, values.second);
    }

    cProject* m_project;
    QString m_id;
    QPair<QString, QString> m_before;
    QPair<QString, QString> m_after;
};

} // namespace

// The project's name lives in the project and in the tree's root.
class cProject::NameStep : public QUndoCommand
{
public:
    // Nested in cProject so that it can reach the private applyName().
    NameStep(cProject* project, const QString& before, const QString& after)
        : QUndoCommand(QCoreApplication::translate("cProject", "переименование проекта"))
        , m_project(project)
        , m_before(before)
        , m_after(after)
    {
    }

    void undo() override { m_project->applyName(m_before); }
    void redo() override { m_project->applyName(m_after); }

private:
    cProject* m_project;
    QString m_before;
    QString m_after;
};

cProject::cProject(QObject* parent)
    : QObject(parent)
    , m_model(new cProjectModel(this))
    , m_treeStack(new QUndoStack(this))
{
    // QUndoStack accepts a limit only while it is empty, so this comes before any push.
    m_treeStack->setUndoLimit(undoLimitSteps);
    connect(m_treeStack, &QUndoStack::cleanChanged, this, &cProject::updateModified);
}

cProject::~cProject()
{
    // Steps hold rows and documents of this project; they go while the project is whole.
    m_treeStack->clear();
    qDeleteAll(m_documents);
    m_documents.clear();
}

// Negative values become 0, which QUndoStack takes as no limit: -5 gives an unlimited history, not
// an empty one.
void cProject::setUndoLimit(int steps)
{
    undoLimitSteps = qMax(0, steps);
}

int cProject::undoLimit()
{
    return undoLimitSteps;
}

// Replaces the whole content in a fixed order: announce, drop the steps, drop the documents, then
// rebuild the tree and announce again. The file name is emptied as well, so a caller that has one
// must set it afterwards.
void cProject::setup(Type type, const QString& typedName, const QStringList& platforms)
{
    // As the file will keep it.
    const QString name = cleanItemName(typedName);
    emit aboutToSetUp();
    // The steps refer to rows by their place in the old tree and would hit wrong rows in the new
    // one. Clearing them also frees the rows and documents they hold.
    m_treeStack->clear();
    const QList<cItemDocument*> old = m_documents.values();
    // The hash is emptied before the documents are deleted, so a slot that runs meanwhile, such as
    // updateModified(), does not walk over deleted ones.
    m_documents.clear();
    qDeleteAll(old);

    m_type = type;
    m_name = name;
    m_platforms = platforms;
    m_fileName.clear();
    if (type == Type::Project)
        m_model->createProject(name, platforms);
    else if (type == Type::Library)
        m_model->createLibrary(name);
    else
        m_model->clearTree();
    // A new project is unsaved work; no project is nothing to save.
    m_dirty = type != Type::None;
    emit projectSetUp();
    // Emits only on a change: replacing one unsaved project by another new one gives projectSetUp
    // but no modifiedChanged.
    updateModified();
}

cItemDocument* cProject::document(const QString& id) const
{
    return m_documents.value(id);
}

cItemDocument* cProject::documentFor(const QString& id)
{
    // The hash is tried first because the tree has to be searched only for an item whose document
    // is not made yet.
    if (cItemDocument* existing = m_documents.value(id))
        return existing;
    return documentFor(m_model->itemFromIndex(m_model->indexById(id)));
}

cItemDocument* cProject::documentFor(const QStandardItem* item)
{
    // An item that stands in no model, or in another project's, gets no document, since its ID
    // would be filed in the wrong project.
    if (!item || item->model() != m_model)
        return nullptr;
    const QString id = cProjectModel::itemId(item);
    if (cItemDocument* existing = m_documents.value(id))
        return existing;
    const QString name = item->text();
    cItemDocument* created = nullptr;
    switch (cProjectItem::kindOf(item)) {
    case Kind::FUNCTION:
    case Kind::CLASS_METHOD:
        created = new cAlgDocument(cAlgDocument::Kind::Function, id, name, this);
        break;
    case Kind::CLASS:
        created = new cAlgDocument(cAlgDocument::Kind::Class, id, name, this);
        break;
    case Kind::PROGRAM:
        created = new cAlgDocument(cAlgDocument::Kind::Program, id, name, this);
        break;
    case Kind::CLASS_INSERTION:
    case Kind::VARIABLE:
        // These kinds get the plain base document, so a cast to cAlgDocument yields null for them.
        created = new cItemDocument(id, name, this);
        break;
    default:
        return nullptr;
    }
    // Filed before the signal, so a slot of documentCreated already finds it through document().
    adopt(created);
    emit documentCreated(created);
    return created;
}

// Serves both new documents and those that come back from a step. The latter keep their earlier
// connections, because takeDocuments() does not cut them; Qt::UniqueConnection prevents doubled
// ones.
void cProject::adopt(cItemDocument* document)
{
    document->setParent(this);
    // A returning document may have history, and QUndoStack refuses to change the limit of a stack
    // that is not empty.
    if (document->undoStack()->count() == 0)
        document->undoStack()->setUndoLimit(undoLimitSteps);
    m_documents.insert(document->id(), document);
    connect(document, &cItemDocument::nameChanged, m_model, &cProjectModel::nameChanged, Qt::UniqueConnection);
    connect(document->undoStack(), &QUndoStack::cleanChanged, this, &cProject::updateModified,
            Qt::UniqueConnection);
    connect(document, &cItemDocument::changedOutsideHistory, this, &cProject::markChanged,
            Qt::UniqueConnection);
}

// The model adds the row first and the step is pushed afterwards, unlike a removal, where pushing
// the step does the work.
void cProject::addItem(Kind kind, const QPersistentModelIndex& section)
{
    QStandardItem* parent = m_model->itemFromIndex(section);
    if (!parent)
        return;
    const int rowsBefore = parent->rowCount();
    QString stepName;
    switch (kind) {
    case Kind::FUNCTION:
        m_model->addFunction(section);
        stepName = tr("добавление функции");
        break;
    case Kind::CLASS:
        m_model->addClass(section);
        stepName = tr("добавление класса");
        break;
    case Kind::CLASS_METHOD:
        m_model->addClassMethod(section);
        stepName = tr("добавление метода");
        break;
    case Kind::PROGRAM:
        m_model->addProgram(section);
        stepName = tr("добавление программы");
        break;
    case Kind::VARIABLE:
        m_model->addGlobalVar(section);
        stepName = tr("добавление переменной");
        break;
    case Kind::CLASS_INSERTION:
        m_model->addClassInsertion(section);
        stepName = tr("добавление вставки");
        break;
    default:
        return;
    }
    // The row count tells whether the model added anything; if it did not, no step is recorded.
    if (parent->rowCount() != rowsBefore + 1)
        return;
    // The count before is the index of the new row: with 3 rows at 0 to 2, the new one is row 3.
    // This relies on the model appending at the end of the section.
    m_treeStack->push(new TreeRowStep(this, TreeRowStep::Change::Addition, stepName, treePathOf(parent), rowsBefore));
}

// An item without a parent, such as the root, is refused, as is any kind not listed in the switch.
QStringList cProject::removeItem(const QModelIndex& index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    QStandardItem* parent = item ? item->parent() : nullptr;
    if (!parent)
        return QStringList();
    QString stepName;
    switch (cProjectItem::kindOf(item)) {
    case Kind::FUNCTION:
        stepName = tr("удаление функции");
        break;
    case Kind::CLASS:
        stepName = tr("удаление класса");
        break;
    case Kind::CLASS_METHOD:
        stepName = tr("удаление метода");
        break;
    case Kind::PROGRAM:
        stepName = tr("удаление программы");
        break;
    case Kind::CLASS_INSERTION:
        stepName = tr("удаление вставки");
        break;
    case Kind::VARIABLE:
        // Only the user's own ("ПЗУ") variables; the platform's come from the catalogue.
        if (!cProjectModel::isDeletable(index))
            return QStringList();
        stepName = tr("удаление переменной");
        break;
    default:
        return QStringList();
    }
    // Read before the push, which runs the removal at once and takes the item out of the tree.
    const QStringList ids = subtreeIds(item);
    m_treeStack->push(new TreeRowStep(this, TreeRowStep::Change::Removal, stepName, treePathOf(parent), item->row()));
    return ids;
}

void cProject::renameProject(const QString& typedName)
{
    const QString name = cleanItemName(typedName);
    // The cleaned name is compared, so typing that cleans to the present name leaves no step.
    if (name != m_name)
        m_treeStack->push(new NameStep(this, m_name, name));
}

// The root goes through the tree's history. For other items the document is made if need be, and
// its nameChanged signal, connected in adopt(), carries the name to the tree; only a kind without
// a document is renamed in the model directly.
bool cProject::renameItem(const QModelIndex& index, const QString& name)
{
    if (!cProjectModel::isRenamable(index))
        return false;
    const Kind kind = cProjectItem::kindOf(index);
    if (kind == Kind::PROJECT_ROOT || kind == Kind::LIB_ROOT) {
        renameProject(name);
        return true;
    }
    const QString id = cProjectModel::itemId(index);
    // The editor's name field and diagram title follow the document, as when typed there.
    if (cItemDocument* document = documentFor(id))
        document->rename(name);
    else
        m_model->nameChanged(id, name);
    return true;
}

// Sets both copies of the name together. It runs from the undo and redo of NameStep and so pushes
// nothing itself.
void cProject::applyName(const QString& name)
{
    m_name = name;
    m_model->setRootName(name);
}

void cProject::setVariable(const QString& id, const QString& type, const QString& value)
{
    const QStandardItem* item = m_model->itemFromIndex(m_model->indexById(id));
    if (!item)
        return;
    const QPair<QString, QString> before(item->data(VariableTypeRole).toString(),
                                         item->data(VariableValueRole).toString());
    // The old values come from the tree item, and equal pairs push nothing. The item is not
    // written here: the push applies the new pair through redo().
    const QPair<QString, QString> after(type, value);
    if (before != after)
        m_treeStack->push(new VariableStep(this, id, before, after));
}

void cProject::takeDocuments(const QStringList& ids, QList<cItemDocument*>* taken)
{
    // Emitted while the documents are still filed and alive, so their editors can be closed in
    // good order.
    emit itemsRemoved(ids);
    for (const QString& id : ids) {
        // An ID without a document is normal, since documents are made on demand.
        if (cItemDocument* document = m_documents.take(id)) {
            // Without a parent the document belongs to the caller's list; otherwise the project
            // would delete it as a child.
            document->setParent(nullptr);
            taken->append(document);
        }
    }
    updateModified();
}

// All documents are adopted before the signal, so a slot can find each of them. The signal names
// only items that have documents, whereas itemsRemoved names the whole subtree.
void cProject::returnDocuments(const QList<cItemDocument*>& documents)
{
    QStringList ids;
    for (cItemDocument* document : documents) {
        adopt(document);
        ids.append(document->id());
    }
    emit itemsReturned(ids);
    updateModified();
}

// Documents held by a step are not included, so their unsaved edits do not count while they are
// out of the tree.
QList<QUndoStack*> cProject::stacks() const
{
    QList<QUndoStack*> list{m_treeStack};
    for (const cItemDocument* document : m_documents)
        list.append(document->undoStack());
    return list;
}

// Undoing back to the saved point makes the project unmodified again, unless m_dirty is set, which
// no undo can clear.
bool cProject::isModified() const
{
    if (m_dirty)
        return true;
    for (const QUndoStack* stack : stacks()) {
        if (!stack->isClean())
            return true;
    }
    return false;
}

void cProject::markChanged()
{
    m_dirty = true;
    updateModified();
}

void cProject::markSaved()
{
    // Cleared first, because each setClean() may call updateModified(), which would still see the
    // flag.
    m_dirty = false;
    for (QUndoStack* stack : stacks())
        stack->setClean();
    updateModified();
}

void cProject::clearHistory()
{
    // The list is complete before the first clear(). Clearing the tree's stack deletes the
    // documents its steps hold, but none of those are in the list.
    for (QUndoStack* stack : stacks())
        stack->clear();
    updateModified();
}

void cProject::updateModified()
{
    const bool modified = isModified();
    // m_modified is the state last announced; many stacks may change while the answer for the
    // project stays the same.
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}
