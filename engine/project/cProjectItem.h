#pragma once

#include <QStandardItem>
#include <QString>

// Kinds of project tree nodes; each enumerator is named after its ID prefix.
// An item's kind is also its type(), so the values stay small (not UserType based).
enum ProjectItemKind : int {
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
    // An empty id asks for a fresh one; a saved id is kept only when its number
    // lies above the running counter of its prefix.
    cProjectItem(const QString& name, int kind, const QString& id = QString());

    int type() const override;

private:
    int itemKind;
};
