#pragma once

#include <QStandardItem>
#include <QString>

class QModelIndex;

// Data roles of project items.
enum ProjectItemRole : int {
    KindRole = Qt::UserRole + 1,   // 257, int
    IdRole = Qt::UserRole + 2,     // 258, QString "PREFIX__n"
    DeletableRole = Qt::UserRole + 3,   // 259, bool: the view offers "Удалить"
    GeneratableRole = Qt::UserRole + 4, // 260, bool: the view offers "Экспортировать"
    VariableTypeRole = Qt::UserRole + 5,  // 261, QString: a user global variable's type (short label)
    VariableValueRole = Qt::UserRole + 6  // 262, QString: its initial value as typed
};

class cProjectItem : public QStandardItem
{
public:
    // Kinds of project tree nodes; each enumerator is named after its ID prefix. An item's kind
    // is also its type(), so the values stay small (not UserType based). None is what an invalid
    // index reads as.
    enum class Kind : int {
        None = 0,
        PROJECT_ROOT = 1,
        LIB_ROOT = 2,
        DEVICES = 3,
        DEVICE = 4,
        LIBS = 5,
        LIB = 6,
        GLOBAL_VARS = 7,
        GLOBAL_VARS_PLATFORM = 8,
        GLOBAL_VARS_ROM = 9,
        VARIABLE = 10,
        CLASSES = 11,
        CLASS = 12,
        CLASS_METHODS = 13,
        CLASS_METHOD = 14,
        CLASS_INSERTIONS = 15,
        CLASS_INSERTION = 16,
        CLASS_PROPERTIES = 17,
        CLASS_EVENTS = 18,
        FUNCTIONS = 19,
        FUNCTION = 20,
        PROGRAMS = 21,
        PROGRAM = 22,
        SCHEDULER = 23,
        ADD_ITEM = 24
    };

    // An empty id asks for a fresh one; a saved id is kept only when its number
    // lies above the running counter of its prefix.
    cProjectItem(const QString& name, Kind kind, const QString& id = QString());
    // The same with the kind's number, as type() and KindRole carry it.
    cProjectItem(const QString& name, int kind, const QString& id = QString());

    int type() const override;
    Kind kind() const { return itemKind; }

    // The kind of any tree cell (None for null, an invalid index or a plain cell).
    static Kind kindOf(const QStandardItem* item);
    static Kind kindOf(const QModelIndex& index);

private:
    Kind itemKind;
};

// The kinds' numbers, for code that reads type() or KindRole as plain integers.
enum ProjectItemKind : int {
    PROJECT_ROOT = int(cProjectItem::Kind::PROJECT_ROOT),
    LIB_ROOT = int(cProjectItem::Kind::LIB_ROOT),
    DEVICES = int(cProjectItem::Kind::DEVICES),
    DEVICE = int(cProjectItem::Kind::DEVICE),
    LIBS = int(cProjectItem::Kind::LIBS),
    LIB = int(cProjectItem::Kind::LIB),
    GLOBAL_VARS = int(cProjectItem::Kind::GLOBAL_VARS),
    GLOBAL_VARS_PLATFORM = int(cProjectItem::Kind::GLOBAL_VARS_PLATFORM),
    GLOBAL_VARS_ROM = int(cProjectItem::Kind::GLOBAL_VARS_ROM),
    VARIABLE = int(cProjectItem::Kind::VARIABLE),
    CLASSES = int(cProjectItem::Kind::CLASSES),
    CLASS = int(cProjectItem::Kind::CLASS),
    CLASS_METHODS = int(cProjectItem::Kind::CLASS_METHODS),
    CLASS_METHOD = int(cProjectItem::Kind::CLASS_METHOD),
    CLASS_INSERTIONS = int(cProjectItem::Kind::CLASS_INSERTIONS),
    CLASS_INSERTION = int(cProjectItem::Kind::CLASS_INSERTION),
    CLASS_PROPERTIES = int(cProjectItem::Kind::CLASS_PROPERTIES),
    CLASS_EVENTS = int(cProjectItem::Kind::CLASS_EVENTS),
    FUNCTIONS = int(cProjectItem::Kind::FUNCTIONS),
    FUNCTION = int(cProjectItem::Kind::FUNCTION),
    PROGRAMS = int(cProjectItem::Kind::PROGRAMS),
    PROGRAM = int(cProjectItem::Kind::PROGRAM),
    SCHEDULER = int(cProjectItem::Kind::SCHEDULER),
    ADD_ITEM = int(cProjectItem::Kind::ADD_ITEM)
};
