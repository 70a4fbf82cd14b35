#include "cProjectModel.h"

#include "cProjectItem.h"
#include "itemIdCounters.h"
#include "itemNames.h"

#include <QDebug>

cProjectModel::cProjectModel(QObject* parent)
    : QStandardItemModel(parent)
    , projectType(0)
    , rootItem(nullptr)
{
}

cProjectItem* cProjectModel::appendItem(QStandardItem* parent, const QString& name, int kind,
                                        const QString& id)
{
    auto* item = new cProjectItem(name, kind, id);
    item->setEditable(false);
    parent->insertRow(parent->rowCount(), QList<QStandardItem*>{item});
    return item;
}

cProjectItem* cProjectModel::appendSection(QStandardItem* parent, const QString& name, int kind,
                                           bool withAddCell)
{
    if (!withAddCell)
        return appendItem(parent, name, kind);
    auto* section = new cProjectItem(name, kind);
    section->setEditable(false);
    auto* addCell = new cProjectItem(QString(), ADD_ITEM);
    addCell->setEditable(false);
    parent->insertRow(parent->rowCount(), QList<QStandardItem*>{section, addCell});
    return section;
}

// The class row is attached before its subsections so that every row, and with it
// every add cell, is announced to the views by its own rowsInserted.
cProjectItem* cProjectModel::buildClass(QStandardItem* parent, const QString& name,
                                        const QString& id)
{
    cProjectItem* classItem = appendItem(parent, name, CLASS, id);
    appendSection(classItem, tr("Методы"), CLASS_METHODS, true);
    appendSection(classItem, tr("Вставки"), CLASS_INSERTIONS, true);
    appendSection(classItem, tr("Свойства"), CLASS_PROPERTIES, false);
    appendSection(classItem, tr("События"), CLASS_EVENTS, false);
    emit itemAdded(classItem->index());
    return classItem;
}

void cProjectModel::addSimpleItem(const QPersistentModelIndex& section, const QString& name,
                                  int kind)
{
    QStandardItem* parent = itemFromIndex(section);
    if (!parent)
        return;
    cProjectItem* item = appendItem(parent, name, kind);
    emit itemAdded(item->index());
}

void cProjectModel::addClass(const QPersistentModelIndex& section)
{
    QStandardItem* parent = itemFromIndex(section);
    if (!parent)
        return;
    buildClass(parent, tr("Новый класс"), QString());
}

void cProjectModel::addFunction(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая функция"), FUNCTION);
}

void cProjectModel::addGlobalVar(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая переменная"), VARIABLE);
}

void cProjectModel::addClassMethod(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новый метод"), CLASS_METHOD);
}

void cProjectModel::addClassInsertion(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая вставка"), CLASS_INSERTION);
}

void cProjectModel::addProgram(const QPersistentModelIndex& section)
{
    addSimpleItem(section, tr("Новая программа"), PROGRAM);
}

cProjectItem* cProjectModel::appendFunction(const QString& name, const QString& id,
                                            QStandardItem* parent)
{
    return parent ? appendItem(parent, name, FUNCTION, id) : nullptr;
}

cProjectItem* cProjectModel::appendClassMethod(const QString& name, const QString& id,
                                               QStandardItem* parent)
{
    return parent ? appendItem(parent, name, CLASS_METHOD, id) : nullptr;
}

cProjectItem* cProjectModel::appendProgram(const QString& name, const QString& id,
                                           QStandardItem* parent)
{
    return parent ? appendItem(parent, name, PROGRAM, id) : nullptr;
}

cProjectItem* cProjectModel::appendClass(const QString& name, const QString& id,
                                         QStandardItem* parent)
{
    return parent ? buildClass(parent, name, id) : nullptr;
}

void cProjectModel::nameChanged(const QString& id, const QString& typed)
{
    const QModelIndex index = indexById(id);
    if (!index.isValid())
        return;
    const QString name = cleanItemName(typed);
    setData(index, name, Qt::DisplayRole);
    setData(index, name, Qt::ToolTipRole);
}

cProjectItem* cProjectModel::projectItem(const QModelIndex& index) const
{
    return dynamic_cast<cProjectItem*>(itemFromIndex(index));
}

QModelIndex cProjectModel::indexById(const QString& id) const
{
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
    if (projectType != 1 || !rootItem)
        return nullptr;
    for (int row = 0; row < rootItem->rowCount(); ++row) {
        QStandardItem* child = rootItem->child(row, 0);
        if (child && child->text() == name)
            return child;
    }
    return nullptr;
}

QStandardItem* cProjectModel::findItem(int role, const QVariant& value, QStandardItem* start) const
{
    if (!start)
        start = rootItem;
    if (!start || start->model() != this)
        return nullptr;
    const QModelIndexList hits = match(start->index(), role, value, 1,
                                       Qt::MatchRecursive | Qt::MatchWrap);
    return hits.isEmpty() ? nullptr : itemFromIndex(hits.first());
}

QStandardItem* cProjectModel::findItemByText(const QString& text, QStandardItem* start) const
{
    return findItem(Qt::DisplayRole, text, start);
}

QStandardItem* cProjectModel::findItemByKind(int kind, QStandardItem* start) const
{
    return findItem(KindRole, kind, start);
}

QList<cProjectItem*> cProjectModel::sectionChildren(const QString& deviceName,
                                                    int sectionKind) const
{
    QStandardItem* section = nullptr;
    if (projectType == 1) {
        const QList<QStandardItem*> hits =
            findItems(deviceName, Qt::MatchRecursive | Qt::MatchWrap, 0);
        qDebug() << "  sz " << hits.size() << deviceName;
        // Only a device counts: a project, class or function that happens to carry the
        // platform's name must not hide the device's sections.
        QStandardItem* device = nullptr;
        for (QStandardItem* hit : hits) {
            if (hit->type() == DEVICE) {
                device = hit;
                break;
            }
        }
        if (device) {
            qDebug() << "  - " << device->text();
            for (int row = 0; row < device->rowCount(); ++row) {
                QStandardItem* child = device->child(row, 0);
                qDebug() << "  -- " << child->text();
                if (child->data(KindRole).toInt() == sectionKind) {
                    section = child;
                    break;
                }
            }
        }
    } else if (projectType == 2 && rootItem) {
        qDebug() << rootItem->rowCount();
        for (int row = 0; row < rootItem->rowCount(); ++row) {
            QStandardItem* child = rootItem->child(row, 0);
            if (child->data(KindRole).toInt() == sectionKind) {
                section = child;
                break;
            }
        }
    } else {
        qCritical() << "Project type undefined";
    }

    QList<cProjectItem*> result;
    if (!section) {
        qCritical() << "Project item undefined";
        return result;
    }
    qDebug() << section->text();
    for (int row = 0; row < section->rowCount(); ++row) {
        if (auto* item = dynamic_cast<cProjectItem*>(section->child(row, 0)))
            result.append(item);
    }
    return result;
}

QList<cProjectItem*> cProjectModel::functionItems(const QString& deviceName) const
{
    return sectionChildren(deviceName, FUNCTIONS);
}

QList<cProjectItem*> cProjectModel::classItems(const QString& deviceName) const
{
    return sectionChildren(deviceName, CLASSES);
}

QList<cProjectItem*> cProjectModel::programItems(const QString& deviceName) const
{
    return sectionChildren(deviceName, PROGRAMS);
}

QList<cProjectItem*> cProjectModel::classMethodItems(QStandardItem* classItem) const
{
    QList<cProjectItem*> result;
    if (!classItem)
        return result;
    for (int row = 0; row < classItem->rowCount(); ++row) {
        QStandardItem* child = classItem->child(row, 0);
        if (child && child->data(KindRole).toInt() == CLASS_METHODS) {
            for (int m = 0; m < child->rowCount(); ++m) {
                if (auto* method = dynamic_cast<cProjectItem*>(child->child(m, 0)))
                    result.append(method);
            }
            break;
        }
    }
    return result;
}

QString cProjectModel::itemId(const QModelIndex& index)
{
    return index.isValid() ? index.data(IdRole).toString() : QString();
}

QString cProjectModel::itemId(const QStandardItem* item)
{
    return item ? item->data(IdRole).toString() : QString();
}

namespace {

bool isRomVariable(const QModelIndex& index)
{
    return index.data(KindRole).toInt() == VARIABLE && index.parent().data(KindRole).toInt() == GLOBAL_VARS_ROM;
}

} // namespace

bool cProjectModel::isDeletable(const QModelIndex& index)
{
    // Platform variables come from the catalogue and stay; the user's own ones may go.
    return index.isValid() && (index.data(DeletableRole).toBool() || isRomVariable(index));
}

bool cProjectModel::isRenamable(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != 0)
        return false;
    switch (index.data(KindRole).toInt()) {
    case PROJECT_ROOT:
    case LIB_ROOT:
    case CLASS:
    case CLASS_METHOD:
    case CLASS_INSERTION:
    case FUNCTION:
    case PROGRAM:
        return true;
    case VARIABLE:
        return isRomVariable(index);
    default:
        return false;
    }
}

bool cProjectModel::isGeneratable(const QModelIndex& index)
{
    return index.isValid() && index.data(GeneratableRole).toBool();
}

QString cProjectModel::kindIdPrefix(int kind)
{
    static const char* const prefixes[] = {
        "ADD_ITEM", "PROJECT_ROOT", "LIB_ROOT", "DEVICES", "DEVICE", "LIBS", "LIB",
        "GLOBAL_VARS", "GLOBAL_VARS_PLATFORM", "GLOBAL_VARS_ROM", "VARIABLE", "CLASSES",
        "CLASS", "CLASS_METHODS", "CLASS_METHOD", "CLASS_INSERTIONS", "CLASS_INSERTION",
        "CLASS_PROPERTIES", "CLASS_EVENTS", "FUNCTIONS", "FUNCTION", "PROGRAMS", "PROGRAM",
        "SCHEDULER", "ADD_ITEM"};
    if (kind < 0 || kind > ADD_ITEM)
        return QStringLiteral("?");
    return QString::fromLatin1(prefixes[kind]);
}

QString cProjectModel::makeItemId(int kind)
{
    return itemIdCounters::next(kindIdPrefix(kind));
}

void cProjectModel::resetItemIds()
{
    itemIdCounters::clear();
}
