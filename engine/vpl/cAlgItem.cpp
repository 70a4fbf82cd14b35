/*
 * Implements the diagram element and keeps its connections consistent from both ends. A link is
 * stored in a connection point of the source and recorded in the target's list of sources, so
 * whichever item is destroyed first can remove itself from the other. A run over the diagram
 * collects links with gatherLink() and applies them with commitGathered(), which leaves unchanged
 * points alone. The free functions find cells in a column and read roles with fallbacks.
 */
#include "cAlgItem.h"
#include "algTree.h"
#include "cAlgModel.h"

#include <QCoreApplication>
#include <QStandardItemModel>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace vpl {

namespace {

ConnPoint makePoint(int direction, ConnSide side)
{
    ConnPoint point;
    point.direction = direction;
    point.side = side;
    return point;
}

// The position in the list is the point number addLink() takes, so the order matters: an ENTRY has
// its way out as point 0, a FORK as point 1. An unlisted kind gets no points and so can start no
// link.
QVector<ConnPoint> pointsOfKind(int kind)
{
    const ConnPoint inTop = makePoint(DirectionIn, ConnSide::Top);
    const ConnPoint outBottom = makePoint(DirectionOut, ConnSide::Bottom);
    switch (kind) {
    case ENTRY:
        return {outBottom};
    case EXIT:
        return {inTop};
    case CONNECTOR:
        return {makePoint(DirectionIn, ConnSide::Left), makePoint(DirectionOut, ConnSide::Right)};
    case FORK:
        return {inTop, outBottom, makePoint(DirectionOut, ConnSide::Right)};
    case JOIN:
        return {inTop, outBottom, makePoint(DirectionOut, ConnSide::Left), makePoint(DirectionOut, ConnSide::Right)};
    case BRANCH:
    case ADDRESS:
    case GAP:
    case ACTION:
    case LOOP:
    case LOOP_END:
    case SWITCH:
    case CASE:
    case INSERTION:
        return {inTop, outBottom};
    default:
        return {};
    }
}

cAlgItem* scanColumn(QStandardItem* item, int column, bool fromTop)
{
    if (!item || !item->hasChildren() || column > item->columnCount())
        return nullptr;
    const int rows = item->rowCount();
    // The first filled cell decides: if it holds another item class the result is null, and the
    // search stops there.
    for (int i = 0; i < rows; ++i) {
        QStandardItem* child = item->child(fromTop ? i : rows - 1 - i, column);
        if (child)
            return typeid(*child) == typeid(cAlgItem) ? static_cast<cAlgItem*>(child) : dynamic_cast<cAlgItem*>(child);
    }
    return nullptr;
}

} // namespace

cAlgItem::cAlgItem(int kind)
    : m_kind(kind)
{
    setData(kind, ElementKindRole);
    setData(false, ResizableRole);
    setData(0, YesColumnRole);
    setData(true, TargetValidRole);
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    m_connPoints = pointsOfKind(kind);
}

ConnPoint cAlgItem::connPoint(int i) const
{
    return i >= 0 && i < m_connPoints.size() ? m_connPoints.at(i) : ConnPoint();
}

void cAlgItem::keepColumns(const QByteArray& bytes, int items)
{
    m_keptColumns = bytes;
    m_keptItems = bytes.isEmpty() ? 0 : items;
}

cAlgItem::~cAlgItem()
{
    // QStandardItem deletes the children after this body has run; by then none of them refers to
    // this item.
    for (ConnPoint& point : m_connPoints) {
        for (auto it = point.links.cbegin(); it != point.links.cend(); ++it)
            it.key()->dropSource(this);
        point.links.clear();
    }
    // A source linking here from two points is listed twice; the first forgetTarget() removes both
    // links and the second finds nothing.
    const QVector<cAlgItem*> sources = std::exchange(m_sources, {});
    for (cAlgItem* source : sources)
        source->forgetTarget(this);
}

bool cAlgItem::addLink(int i, cAlgItem* target, ConnSide targetSide)
{
    if (i < 0 || i >= m_connPoints.size() || !target || !target->model() || int(targetSide) < 0)
        return false;
    QMap<cAlgItem*, ConnSide>& links = m_connPoints[i].links;
    const auto known = links.find(target);
    // Linking a known target again only changes the side. A second source record would outlive the
    // single link.
    if (known != links.end()) {
        known.value() = targetSide;
        return true;
    }
    links.insert(target, targetSide);
    target->noteSource(this);
    return true;
}

void cAlgItem::setData(const QVariant& value, int role)
{
    // The comparison must precede the base call, which overwrites the old value. Setting an equal
    // value is not noted as a change.
    if (role != SerialRole && model() && data(role) != value)
        if (auto* owner = qobject_cast<cAlgModel*>(model()))
            owner->noteTouched(this);
    QStandardItem::setData(value, role);
}

void cAlgItem::clearLinks(int i)
{
    if (i < 0 || i >= m_connPoints.size())
        return;
    QMap<cAlgItem*, ConnSide>& links = m_connPoints[i].links;
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        it.key()->dropSource(this);
    links.clear();
}

bool cAlgItem::hasLink(int i, cAlgItem* target, ConnSide targetSide) const
{
    if (i < 0 || i >= m_connPoints.size())
        return false;
    const auto& links = m_connPoints.at(i).links;
    const auto known = links.constFind(target);
    return known != links.cend() && known.value() == targetSide;
}

void cAlgItem::dropSource(cAlgItem* source)
{
    // Removes one record only: if points 1 and 2 of a fork both link here, clearing point 1 must
    // leave the record for point 2.
    m_sources.removeOne(source);
}

void cAlgItem::forgetTarget(cAlgItem* target)
{
    for (ConnPoint& point : m_connPoints)
        point.links.remove(target);
}

void cAlgItem::gatherLink(int i, cAlgItem* target, ConnSide targetSide)
{
    if (i < 0 || i >= m_connPoints.size() || !target || int(targetSide) < 0)
        return;
    // One entry per point and target, the last side winning; commitGathered() relies on this when
    // it compares counts. Targets are not told, so they must stay alive until the commit.
    for (GatheredLink& link : m_gathered)
        if (link.point == i && link.target == target) {
            link.side = targetSide;
            return;
        }
    m_gathered.append({i, targetSide, target});
}

void cAlgItem::dropGathered(int i)
{
    m_gathered.erase(std::remove_if(m_gathered.begin(), m_gathered.end(), [i](const GatheredLink& link) { return link.point == i; }),
                   m_gathered.end());
}

void cAlgItem::commitGathered()
{
    for (int i = 0; i < m_connPoints.size(); ++i) {
        // A target outside any model is left out; addLink refuses it too.
        int wanted = 0;
        // Equal counts with every gathered link present mean equal sets. With A and B gathered but
        // A, B and C linked, 2 differs from 3 and the point is rebuilt.
        bool same = true;
        for (const GatheredLink& link : qAsConst(m_gathered)) {
            if (link.point != i || !link.target->model())
                continue;
            ++wanted;
            same = same && hasLink(i, link.target, link.side);
        }
        if (same && wanted == m_connPoints.at(i).links.size())
            continue; // the usual case: nothing to change
        clearLinks(i);
        for (const GatheredLink& link : qAsConst(m_gathered))
            if (link.point == i)
                addLink(i, link.target, link.side);
    }
    m_gathered.clear(); // keeps the capacity for the next run
}

cAlgItem* firstChildItem(QStandardItem* item, int column)
{
    return scanColumn(item, column, true);
}

cAlgItem* lastChildItem(QStandardItem* item, int column)
{
    return scanColumn(item, column, false);
}

cAlgItem* takeLastChildItem(QStandardItem* item, int column)
{
    cAlgItem* last = lastChildItem(item, column);
    if (last)
        tree::takeCell(item, last->row(), column);
    return last;
}

QPersistentModelIndex persistentIndexOf(QStandardItem* item)
{
    return item ? QPersistentModelIndex(item->index()) : QPersistentModelIndex();
}

void setTargetValid(QStandardItem* item, bool valid)
{
    if (item)
        item->setData(valid, TargetValidRole);
}

bool isGrounded(const QModelIndex& index)
{
    if (!index.isValid() || !index.model())
        return false;
    return index.data(GroundedRole).toBool();
}

bool isGrounded(const QStandardItem* item)
{
    // An item outside a model has no valid index, so it counts as not grounded whatever its role
    // says.
    return item ? isGrounded(item->index()) : false;
}

int branchNumber(const QStandardItem* branch)
{
    // Branches and connectors alternate, so without a stored number the second branch, in column
    // 2, has number 2.
    const QVariant number = branch->data(BranchNumberRole);
    return number.isValid() ? number.toInt() : branch->column();
}

cAlgItem::Category cAlgItem::categoryOf(const QStandardItem* group)
{
    const int number = group ? group->data(CategoryRole).toInt() : 0;
    // A missing group, a missing role or a number outside 1 to 7 gives None, so a stored 9 is not
    // cast to a category.
    return number >= int(Category::Input) && number <= int(Category::Global) ? Category(number) : Category::None;
}

QString categoryLabel(cAlgItem::Category category)
{
    return categoryLabel(int(category));
}

QString categoryLabel(int category)
{
    // The cases follow the values of Category; None, being 0, falls to the question mark.
    switch (category) {
    case 1: return QCoreApplication::translate("QObject", "Вход");
    case 2: return QCoreApplication::translate("QObject", "Выход");
    case 3: return QCoreApplication::translate("QObject", "Вход-Выход");
    case 4: return QCoreApplication::translate("QObject", "Локальные");
    case 5: return QCoreApplication::translate("QObject", "Временные");
    case 6: return QCoreApplication::translate("QObject", "Класс");
    case 7: return QCoreApplication::translate("QObject", "Глобальные");
    default: return QStringLiteral("?");
    }
}

} // namespace vpl
