#include "cProjectItem.h"

#include "cProjectModel.h"
#include "itemIdCounters.h"
#include "itemNames.h"

#include <QFont>
#include <QIcon>

namespace {

QString iconPath(int kind)
{
    switch (kind) {
    case PROJECT_ROOT: return QStringLiteral(":/project/item-project.ico");
    case LIB_ROOT: return QStringLiteral(":/project/item-library.ico");
    case DEVICES: return QStringLiteral(":/project/item-devices.ico");
    case DEVICE: return QStringLiteral(":/project/item-platform.ico");
    case LIBS: return QStringLiteral(":/project/item-libs.ico");
    case GLOBAL_VARS: return QStringLiteral(":/project/item-global_vars.ico");
    case CLASSES: return QStringLiteral(":/project/item-classes.ico");
    case FUNCTIONS: return QStringLiteral(":/project/item-function.ico");
    case PROGRAMS: return QStringLiteral(":/project/item-programs.ico");
    case SCHEDULER: return QStringLiteral(":/project/item-scheduler.ico");
    // A class's sections borrow the icons of what they hold.
    case CLASS_METHODS: return QStringLiteral(":/project/item-function.ico");
    case CLASS_INSERTIONS: return QStringLiteral(":/project/item-libs.ico");
    case CLASS_PROPERTIES: return QStringLiteral(":/project/item-global_vars.ico");
    case CLASS_EVENTS: return QStringLiteral(":/project/item-scheduler.ico");
    default: return QString();
    }
}

bool isItalicKind(int kind)
{
    switch (kind) {
    case LIB: case VARIABLE: case CLASS: case CLASS_METHOD:
    case CLASS_INSERTION: case FUNCTION: case PROGRAM:
        return true;
    default:
        return false;
    }
}

} // namespace

cProjectItem::cProjectItem(const QString& name, int kind, const QString& id)
    : QStandardItem(cleanItemName(name))
    , itemKind(kind)
{
    setData(kind, KindRole);

    if (!id.isEmpty() && itemIdCounters::accept(id))
        setData(id, IdRole);
    else
        setData(cProjectModel::makeItemId(kind), IdRole);

    setData(text(), Qt::ToolTipRole);

    setSelectable(false);
    setData(false, DeletableRole);
    setData(false, GeneratableRole);

    const QString icon = iconPath(kind);
    if (!icon.isEmpty())
        setIcon(QIcon(icon));
    if (kind == DEVICE || kind == CLASS || kind == FUNCTION || kind == PROGRAM)
        setData(true, GeneratableRole);
    if (kind == CLASS || kind == CLASS_METHOD || kind == CLASS_INSERTION || kind == FUNCTION || kind == PROGRAM)
        setData(true, DeletableRole);
    if (kind == PROJECT_ROOT) {
        QFont f = font();
        f.setWeight(75);
        setFont(f);
    } else if (isItalicKind(kind)) {
        QFont f = font();
        f.setItalic(true);
        setFont(f);
    }
    if (kind == 0 || kind == ADD_ITEM)
        setText(QString());
}

int cProjectItem::type() const
{
    return itemKind;
}
