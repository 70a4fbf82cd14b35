/*
 * Builds a project tree node from its kind: cleaned name, ID, icon, font and the flags that are
 * read back through data roles. The constructor stores the kind both in itemKind, which type()
 * returns, and in KindRole, so it can be read from an item pointer or a model index alike. Both
 * kindOf overloads pass the number through kindFromNumber.
 */
#include "cProjectItem.h"

#include "cProjectModel.h"
#include "itemIdCounters.h"
#include "itemNames.h"

#include <QFont>
#include <QIcon>
#include <QModelIndex>

namespace {

using Kind = cProjectItem::Kind;

QString iconPath(Kind kind)
{
    switch (kind) {
    case Kind::PROJECT_ROOT: return QStringLiteral(":/project/item-project.ico");
    case Kind::LIB_ROOT: return QStringLiteral(":/project/item-library.ico");
    case Kind::DEVICES: return QStringLiteral(":/project/item-devices.ico");
    case Kind::DEVICE: return QStringLiteral(":/project/item-platform.ico");
    case Kind::LIBS: return QStringLiteral(":/project/item-libs.ico");
    case Kind::GLOBAL_VARS: return QStringLiteral(":/project/item-global_vars.ico");
    case Kind::CLASSES: return QStringLiteral(":/project/item-classes.ico");
    case Kind::FUNCTIONS: return QStringLiteral(":/project/item-function.ico");
    case Kind::PROGRAMS: return QStringLiteral(":/project/item-programs.ico");
    case Kind::SCHEDULER: return QStringLiteral(":/project/item-scheduler.ico");
    // A class's sections borrow the icons of what they hold.
    case Kind::CLASS_METHODS: return QStringLiteral(":/project/item-function.ico");
    case Kind::CLASS_INSERTIONS: return QStringLiteral(":/project/item-libs.ico");
    case Kind::CLASS_PROPERTIES: return QStringLiteral(":/project/item-global_vars.ico");
    case Kind::CLASS_EVENTS: return QStringLiteral(":/project/item-scheduler.ico");
    default: return QString();
    }
}

bool isItalicKind(Kind kind)
{
    switch (kind) {
    case Kind::LIB: case Kind::VARIABLE: case Kind::CLASS: case Kind::CLASS_METHOD:
    case Kind::CLASS_INSERTION: case Kind::FUNCTION: case Kind::PROGRAM:
        return true;
    default:
        return false;
    }
}

bool isGeneratableKind(Kind kind)
{
    return kind == Kind::DEVICE || kind == Kind::CLASS || kind == Kind::FUNCTION || kind == Kind::PROGRAM;
}

// VARIABLE is left out because it depends on the section: cProjectModel::isDeletable asks
// isUserVariable for those.
bool isDeletableKind(Kind kind)
{
    return kind == Kind::CLASS || kind == Kind::CLASS_METHOD || kind == Kind::CLASS_INSERTION
           || kind == Kind::FUNCTION || kind == Kind::PROGRAM;
}

// Checks the range before casting, so 12 gives CLASS while 0, 25 or a foreign item type gives
// None. The upper bound relies on ADD_ITEM being the last kind.
Kind kindFromNumber(int number)
{
    return number > int(Kind::None) && number <= int(Kind::ADD_ITEM) ? Kind(number) : Kind::None;
}

} // namespace

// The number is cast without a range check, so it must be one of Kind's values.
cProjectItem::cProjectItem(const QString& name, int kind, const QString& id)
    : cProjectItem(name, Kind(kind), id)
{
}

cProjectItem::cProjectItem(const QString& name, Kind kind, const QString& id)
    : QStandardItem(cleanItemName(name))
    , itemKind(kind)
{
    setData(int(kind), KindRole);

    // A saved ID that the counters refuse is silently replaced by a fresh one. Callers that need
    // the final ID must read IdRole afterwards.
    if (!id.isEmpty() && itemIdCounters::accept(id))
        setData(id, IdRole);
    else
        setData(cProjectModel::makeItemId(kind), IdRole);

    setData(text(), Qt::ToolTipRole);

    setSelectable(false);
    // Both flags start as false and are raised below by kind, so the roles hold a bool for each
    // item.
    setData(false, DeletableRole);
    setData(false, GeneratableRole);

    const QString icon = iconPath(kind);
    if (!icon.isEmpty())
        setIcon(QIcon(icon));
    if (isGeneratableKind(kind))
        setData(true, GeneratableRole);
    if (isDeletableKind(kind))
        setData(true, DeletableRole);
    if (kind == Kind::PROJECT_ROOT) {
        QFont f = font();
        f.setWeight(75);
        setFont(f);
    } else if (isItalicKind(kind)) {
        QFont f = font();
        f.setItalic(true);
        setFont(f);
    }
    if (kind == Kind::None || kind == Kind::ADD_ITEM)
        setText(QString());
}

int cProjectItem::type() const
{
    return int(itemKind);
}

cProjectItem::Kind cProjectItem::kindOf(const QStandardItem* item)
{
    return item ? kindFromNumber(item->type()) : Kind::None;
}

cProjectItem::Kind cProjectItem::kindOf(const QModelIndex& index)
{
    // A cell without KindRole data gives an invalid QVariant, whose toInt() is 0, and so reads as
    // None.
    return index.isValid() ? kindFromNumber(index.data(KindRole).toInt()) : Kind::None;
}
