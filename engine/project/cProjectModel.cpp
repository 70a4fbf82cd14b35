/*
 * Holds the project tree as a QStandardItemModel, adds rows to it and answers lookups by ID, text
 * or kind. The add slots turn a persistent section index into a parent item, insert a freshly
 * numbered child and then emit itemAdded, while the append methods restore rows under saved IDs.
 * Lookups mostly run through match() on item roles, and those that want a device's sections branch
 * on m_projectType and start from m_rootItem. IDs come from the counter table in itemIdCounters,
 * which the whole process shares, so resetting it affects every model.
 */
#include "cProjectModel.h"
#include "platformCatalogue.h"

#include "itemIdCounters.h"
#include "itemNames.h"
#include "projectTree.h"

#include <QDebug>

using Kind = cProjectItem::Kind;

cProjectModel::ProjectType cProjectModel::projectTypeFromNumber(int number)
{
    // A number without a named type, such as 3 or -1, becomes None, so a bad value never travels
    // on as an unnamed enumerator.
    switch (number) {
    case int(ProjectType::Project): return ProjectType::Project;
    case int(ProjectType::Library): return ProjectType::Library;
    default: return ProjectType::None;
    }
}

cProjectModel::cProjectModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

QVariant cProjectModel::data(const QModelIndex& index, int role) const
{
    // Computed on each request instead of being stored. The walk goes up to the nearest DEVICE
    // ancestor because that item's text is the platform name the tool tip is looked up by; with no
    // such ancestor the stored tool tip is used.
    if (role == Qt::ToolTipRole) {
        const QStandardItem* item = itemFromIndex(index);
        if (item && isPlatformVariable(item)) {
            for (const QStandardItem* up = item->parent(); up; up = up->parent())
                if (cProjectItem::kindOf(up) == cProjectItem::Kind::DEVICE)
                    return platformVariableToolTip(up->text(), item->text());
        }
    }
    return QStandardItemModel::data(index, role);
}

cProjectItem* cProjectModel::appendItem(QStandardItem* parent, const QString& name, Kind kind,
                                        const QString& id)
{
    auto* item = new cProjectItem(name, kind, id);
    // Turns off in-place editing only. setData() still works on the item, which is how
    // nameChanged() renames it.
    item->setEditable(false);
    parent->insertRow(parent->rowCount(), QList<QStandardItem*>{item});
    return item;
}

cProjectItem* cProjectModel::appendSection(QStandardItem* parent, const QString& name, Kind kind,
                                           bool withAddCell)
{
    if (!withAddCell)
        return appendItem(parent, name, kind);
    auto* section = new cProjectItem(name, kind);
    section->setEditable(false);
    // The add cell takes column 1 beside its section, so it belongs to the section's row and
    // leaves with it in takeItemRow(). Lookups that read column 0 do not see it.
    auto* addCell = new cProjectItem(QString(), Kind::ADD_ITEM);
    addCell->setEditable(false);
    // Both cells go in with one call, so views learn of the row when it is already complete.
    parent->insertRow(parent->rowCount(), QList<QStandardItem*>{section, addCell});
    return section;
}

// The class row is attached before its subsections so that every row, and with it
// every add cell, is announced to the views by its own rowsInserted.
cProjectItem* cProjectModel::buildClass(QStandardItem* parent, const QString& name,
                                        const QString& id)
{
    cProjectItem* classItem = appendItem(parent, name, Kind::CLASS, id);
    appendSection(classItem, tr("Методы"), Kind::CLASS_METHODS, true);
    appendSection(classItem, tr("Вставки"), Kind::CLASS_INSERTIONS, true);
    appendSection(classItem, tr("Свойства"), Kind::CLASS_PROPERTIES, false);
    appendSection(classItem, tr("События"), Kind::CLASS_EVENTS, false);
    // Emitted last, so a listener finds the class with its four subsections in place. It fires for
    // classes restored through appendClass() too, unlike the other append methods, which emit no
    // itemAdded.
    emit itemAdded(classItem->index());
    return classItem;
}

void cProjectModel::addSimpleItem(const QPersistentModelIndex& section, const QString& name, Kind kind)
{
    // A persistent index follows its section when rows move and turns invalid when the section is
    // removed; the lookup then gives null and nothing is added.
    QStandardItem* parent = itemFromIndex(section);
    if (!parent)
        return;
    cProjectItem* item = appendItem(parent, name, kind);
    // The item has a valid index only once it is in the model, so the signal has to follow the
    // insertion.
    emit itemAdded(item->index());
}

void cProjectModel::addClass(const QPersistentModelIndex& section)
{
    QStandardItem* parent = itemFromIndex(section);
    if (!parent)
        return;
    // The empty ID asks for a fresh number; appendClass() passes a saved one through the same
    // builder.
    buildClass(parent, tr("Новый класс"), QString());
}

void cProjectModel::addFunction(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая функция"), Kind::FUNCTION);
}

void cProjectModel::addGlobalVar(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая переменная"), Kind::VARIABLE);
}

void cProjectModel::addClassMethod(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новый метод"), Kind::CLASS_METHOD);
}

void cProjectModel::addClassInsertion(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая вставка"), Kind::CLASS_INSERTION);
}

void cProjectModel::addProgram(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая программа"), Kind::PROGRAM);
}

cProjectItem* cProjectModel::appendFunction(const QString& name, const QString& id,
                                            QStandardItem* parent)
{
    return parent ? appendItem(parent, name, Kind::FUNCTION, id) : nullptr;
}

cProjectItem* cProjectModel::appendClassMethod(const QString& name, const QString& id,
                                               QStandardItem* parent)
{
    return parent ? appendItem(parent, name, Kind::CLASS_METHOD, id) : nullptr;
}

cProjectItem* cProjectModel::appendProgram(const QString& name, const QString& id,
                                           QStandardItem* parent)
{
    return parent ? appendItem(parent, name, Kind::PROGRAM, id) : nullptr;
}

cProjectItem* cProjectModel::appendClass(const QString& name, const QString& id,
                                         QStandardItem* parent)
{
    // Only the class row takes the saved ID. Its four subsections are created anew with fresh IDs.
    return parent ? buildClass(parent, name, id) : nullptr;
}

cProjectItem* cProjectModel::appendNamedItem(Kind kind, const QString& name, const QString& id,
                                             QStandardItem* parent, const QVariant& variableType,
                                             const QVariant& variableValue)
{
    if (!parent)
        return nullptr;
    auto* item = new cProjectItem(name, kind, id);
    item->setEditable(false);
    // Set before the row is attached, so views receive it with its data. A valid but empty string
    // is stored as it is, whereas setVariableData() turns empty text into an invalid value.
    if (variableType.isValid())
        item->setData(variableType, VariableTypeRole);
    if (variableValue.isValid())
        item->setData(variableValue, VariableValueRole);
    parent->appendRow(item);
    return item;
}

QList<QStandardItem*> cProjectModel::takeItemRow(QStandardItem* parent, int row)
{
    // The column 0 check also covers a row out of range, for which child() returns null. The
    // removed items keep their IDs, and those stay marked as taken until the table is cleared, so
    // a row put back does not clash with items added meanwhile.
    if (!parent || !parent->child(row, 0))
        return QList<QStandardItem*>();
    return parent->takeRow(row);
}

bool cProjectModel::putItemRow(QStandardItem* parent, int row, const QList<QStandardItem*>& cells)
{
    // On false the cells still belong to the caller; after insertRow() the parent owns them.
    if (!parent || cells.isEmpty())
        return false;
    parent->insertRow(row, cells);
    return true;
}

void cProjectModel::setRootName(const QString& name)
{
    if (m_rootItem) {
        m_rootItem->setText(name);
        m_rootItem->setToolTip(name);
    }
}

bool cProjectModel::setVariableData(const QString& id, const QString& type, const QString& value)
{
    QStandardItem* item = itemFromIndex(indexById(id));
    if (!item)
        return false;
    // An invalid QVariant makes the role read as if it had never been set.
    item->setData(type.isEmpty() ? QVariant() : QVariant(type), VariableTypeRole);
    item->setData(value.isEmpty() ? QVariant() : QVariant(value), VariableValueRole);
    return true;
}

void cProjectModel::nameChanged(const QString& id, const QString& typed)
{
    const QModelIndex index = indexById(id);
    if (!index.isValid())
        return;
    // Cleaned once and written to both roles, so the shown name and the stored tool tip cannot
    // differ.
    const QString name = cleanItemName(typed);
    setData(index, name, Qt::DisplayRole);
    setData(index, name, Qt::ToolTipRole);
}

cProjectItem* cProjectModel::projectItem(const QModelIndex& index) const
{
    // The cast gives null for a plain QStandardItem cell as well as for an index of another model.
    return dynamic_cast<cProjectItem*>(itemFromIndex(index));
}

QModelIndex cProjectModel::indexById(const QString& id) const
{
    // Compares exactly, depth first, and stops at the first hit. match() stays in the column of
    // its start index, so the add cells in column 1 are never found by ID.
    const QModelIndexList hits = match(index(0, 0), IdRole, id, 1,
                                       Qt::MatchRecursive | Qt::MatchWrap);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

QString cProjectModel::nameById(const QString& id) const
{
    const QModelIndex index = indexById(id);
    return index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
}

QStandardItem* cProjectModel::deviceItem(const QString& name) const
{
    // Only a project has devices directly under its root; a library's root holds sections there.
    if (m_projectType != ProjectType::Project)
        return nullptr;
    for (cProjectItem* child : childItems(m_rootItem))
        if (child->text() == name)
            return child;
    return nullptr;
}

QStandardItem* cProjectModel::findItem(int role, const QVariant& value, QStandardItem* start) const
{
    if (!start)
        start = m_rootItem;
    // An item that is detached or lives in another model has no index this model could search
    // from.
    if (!start || start->model() != this)
        return nullptr;
    // The search is not confined to the subtree of start: it covers start and its later siblings,
    // then wraps to the earlier ones, each with its descendants. With start at row 2 of 4 the
    // order is 2, 3, 0, 1.
    const QModelIndexList hits = match(start->index(), role, value, 1,
                                       Qt::MatchRecursive | Qt::MatchWrap);
    return hits.isEmpty() ? nullptr : itemFromIndex(hits.first());
}

QStandardItem* cProjectModel::findItemByText(const QString& text, QStandardItem* start) const
{
    return findItem(Qt::DisplayRole, text, start);
}

QStandardItem* cProjectModel::findItemByKind(Kind kind, QStandardItem* start) const
{
    return findItem(KindRole, int(kind), start);
}

QStandardItem* cProjectModel::findItemByKind(int kind, QStandardItem* start) const
{
    return findItem(KindRole, kind, start);
}

// The trace lines name every child looked at, as the device's sections are searched by hand.
QStandardItem* cProjectModel::sectionOfDevice(const QString& deviceName, Kind sectionKind) const
{
    // Collects every match instead of the first, since the kind check below may reject some of
    // them.
    const QList<QStandardItem*> hits = findItems(deviceName, Qt::MatchRecursive | Qt::MatchWrap, 0);
    qDebug() << "  sz " << hits.size() << deviceName;
    // Only a device counts: a project, class or function that happens to carry the
    // platform's name must not hide the device's sections.
    QStandardItem* device = nullptr;
    for (QStandardItem* hit : hits) {
        if (cProjectItem::kindOf(hit) == Kind::DEVICE) {
            device = hit;
            break;
        }
    }
    if (!device)
        return nullptr;
    qDebug() << "  - " << device->text();
    for (int row = 0; row < device->rowCount(); ++row) {
        QStandardItem* child = device->child(row, 0);
        qDebug() << "  -- " << child->text();
        if (cProjectItem::kindOf(child->index()) == sectionKind)
            return child;
    }
    return nullptr;
}

QList<cProjectItem*> cProjectModel::sectionChildren(const QString& deviceName, Kind sectionKind) const
{
    QStandardItem* section = nullptr;
    if (m_projectType == ProjectType::Project) {
        section = sectionOfDevice(deviceName, sectionKind);
    } else if (m_projectType == ProjectType::Library && m_rootItem) {
        qDebug() << m_rootItem->rowCount();
        // A library has no devices, so deviceName is ignored and the root's own sections are used.
        section = childOfKind(m_rootItem, sectionKind);
    } else {
        qCritical() << "Project type undefined";
    }
    // Callers get an empty list both for a missing section and for an undefined project type; the
    // latter logs two messages.
    if (!section) {
        qCritical() << "Project item undefined";
        return QList<cProjectItem*>();
    }
    qDebug() << section->text();
    return childItems(section);
}

QList<cProjectItem*> cProjectModel::sectionChildren(const QString& deviceName, int sectionKind) const
{
    // A number that is no kind matches no section, so it ends in the empty list.
    return sectionChildren(deviceName, Kind(sectionKind));
}

QList<cProjectItem*> cProjectModel::functionItems(const QString& deviceName) const
{
    return sectionChildren(deviceName, Kind::FUNCTIONS);
}

QList<cProjectItem*> cProjectModel::classItems(const QString& deviceName) const
{
    return sectionChildren(deviceName, Kind::CLASSES);
}

QList<cProjectItem*> cProjectModel::programItems(const QString& deviceName) const
{
    return sectionChildren(deviceName, Kind::PROGRAMS);
}

QList<cProjectItem*> cProjectModel::classMethodItems(QStandardItem* classItem) const
{
    return sectionItems(classItem, Kind::CLASS_METHODS);
}

QString cProjectModel::itemId(const QModelIndex& index)
{
    return index.isValid() ? index.data(IdRole).toString() : QString();
}

QString cProjectModel::itemId(const QStandardItem* item)
{
    return item ? item->data(IdRole).toString() : QString();
}

bool cProjectModel::isDeletable(const QModelIndex& index)
{
    // Platform variables come from the catalogue and stay; the user's own ones may go.
    return index.isValid() && (index.data(DeletableRole).toBool() || isUserVariable(index));
}

bool cProjectModel::isRenamable(const QModelIndex& index)
{
    // Keeps out the add cell, which shares the row of its section but sits in column 1.
    if (!index.isValid() || index.column() != 0)
        return false;
    switch (cProjectItem::kindOf(index)) {
    case Kind::PROJECT_ROOT:
    case Kind::LIB_ROOT:
    case Kind::CLASS:
    case Kind::CLASS_METHOD:
    case Kind::CLASS_INSERTION:
    case Kind::FUNCTION:
    case Kind::PROGRAM:
        return true;
    case Kind::VARIABLE:
        // Platform and user variables share the kind VARIABLE, so the kind alone cannot decide.
        return isUserVariable(index);
    default:
        return false;
    }
}

bool cProjectModel::isGeneratable(const QModelIndex& index)
{
    return index.isValid() && index.data(GeneratableRole).toBool();
}

QString cProjectModel::kindIdPrefix(Kind kind)
{
    return kindIdPrefix(int(kind));
}

QString cProjectModel::kindIdPrefix(int kind)
{
    // Indexed by the kind's number, so the order must follow the Kind enum: CLASS is 12 and entry
    // 12 is "CLASS". Entry 0 stands for None and repeats "ADD_ITEM". A new kind needs its entry
    // here, and the bound below must still name the last one.
    static const char* const prefixes[] = {
        "ADD_ITEM", "PROJECT_ROOT", "LIB_ROOT", "DEVICES", "DEVICE", "LIBS", "LIB",
        "GLOBAL_VARS", "GLOBAL_VARS_PLATFORM", "GLOBAL_VARS_ROM", "VARIABLE", "CLASSES",
        "CLASS", "CLASS_METHODS", "CLASS_METHOD", "CLASS_INSERTIONS", "CLASS_INSERTION",
        "CLASS_PROPERTIES", "CLASS_EVENTS", "FUNCTIONS", "FUNCTION", "PROGRAMS", "PROGRAM",
        "SCHEDULER", "ADD_ITEM"};
    if (kind < 0 || kind > int(Kind::ADD_ITEM))
        return QStringLiteral("?");
    return QString::fromLatin1(prefixes[kind]);
}

QString cProjectModel::makeItemId(Kind kind)
{
    return makeItemId(int(kind));
}

QString cProjectModel::makeItemId(int kind)
{
    // Every call uses up a number, even if the result is dropped. Once "CLASS__7" has been
    // accepted from a file, the next class gets "CLASS__8".
    return itemIdCounters::next(kindIdPrefix(kind));
}

void cProjectModel::resetItemIds()
{
    // Numbering restarts at 1 and taken IDs are forgotten, so items still alive could then share
    // an ID with new ones. Call it only when the old tree is being replaced.
    itemIdCounters::clear();
}
