#pragma once

#include "cProjectItem.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>

class QStandardItem;

class cProjectModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // What the tree holds; None before any tree was built. The file names the type by word.
    enum class ProjectType : int { None = 0, Project = 1, Library = 2 };
    static ProjectType projectTypeFromNumber(int number);

    explicit cProjectModel(QObject* parent = nullptr);

    // A platform variable's tool tip says what it is on the device's chip.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Templates: replace the whole tree and restart the ID numbering.
    void createProject(const QString& name, const QStringList& platformNames);
    void createLibrary(const QString& name);
    // No tree at all, as before the first project: a closed project.
    void clearTree();

    ProjectType projectType() const { return m_projectType; }
    // The same as a number: 1 project, 2 library, 0 before any tree was built.
    int currentProjectType() const { return int(m_projectType); }
    cProjectItem* root() const { return m_rootItem; }

    // Restoring operations used when a project file is read; null for a null parent.
    cProjectItem* appendFunction(const QString& name, const QString& id, QStandardItem* parent);
    cProjectItem* appendClassMethod(const QString& name, const QString& id, QStandardItem* parent);
    cProjectItem* appendProgram(const QString& name, const QString& id, QStandardItem* parent);
    cProjectItem* appendClass(const QString& name, const QString& id, QStandardItem* parent);
    // A user variable or a class insertion read from a file; the variable's type and value are
    // set only when given (valid).
    cProjectItem* appendNamedItem(cProjectItem::Kind kind, const QString& name, const QString& id,
                                  QStandardItem* parent, const QVariant& variableType = QVariant(),
                                  const QVariant& variableValue = QVariant());

    // Structure changes the project's undo steps make: a row with its subtree taken out (owned by
    // the caller afterwards) and put back at the same place. Null or empty when nothing is there.
    QList<QStandardItem*> takeItemRow(QStandardItem* parent, int row);
    bool putItemRow(QStandardItem* parent, int row, const QList<QStandardItem*>& cells);
    // The root's name (the project's own), as the project renames itself.
    void setRootName(const QString& name);
    // A user global variable's type and value; empty texts clear them. False for an unknown ID.
    bool setVariableData(const QString& id, const QString& type, const QString& value);

    // Lookups; they return null, an invalid index or an empty value when nothing matches.
    cProjectItem* projectItem(const QModelIndex& index) const;
    QModelIndex indexById(const QString& id) const;
    QString nameById(const QString& id) const;
    QStandardItem* deviceItem(const QString& name) const;
    QStandardItem* findItemByText(const QString& text, QStandardItem* start = nullptr) const;
    QStandardItem* findItemByKind(cProjectItem::Kind kind, QStandardItem* start = nullptr) const;
    // The kind as its number (KindRole), for callers that hold raw numbers.
    QStandardItem* findItemByKind(int kind, QStandardItem* start = nullptr) const;
    QList<cProjectItem*> sectionChildren(const QString& deviceName, cProjectItem::Kind sectionKind) const;
    QList<cProjectItem*> sectionChildren(const QString& deviceName, int sectionKind) const;
    QList<cProjectItem*> functionItems(const QString& deviceName) const;
    QList<cProjectItem*> classItems(const QString& deviceName) const;
    QList<cProjectItem*> programItems(const QString& deviceName) const;
    QList<cProjectItem*> classMethodItems(QStandardItem* classItem) const;

    // Utilities on items and the process-wide ID counter table.
    static QString itemId(const QModelIndex& index);
    static QString itemId(const QStandardItem* item);
    static bool isDeletable(const QModelIndex& index);
    // Items whose name the user chooses: the root, classes, methods, insertions, functions,
    // programs and the variables of the "ПЗУ" section.
    static bool isRenamable(const QModelIndex& index);
    static bool isGeneratable(const QModelIndex& index);
    static QString kindIdPrefix(cProjectItem::Kind kind);
    static QString makeItemId(cProjectItem::Kind kind);
    // The same for a kind's number; a number that is no kind has the prefix "?".
    static QString kindIdPrefix(int kind);
    static QString makeItemId(int kind);
    static void resetItemIds();

signals:
    void itemAdded(QModelIndex index);

public slots:
    void nameChanged(const QString& id, const QString& name);

    void addClass(const QPersistentModelIndex& section);
    void addFunction(const QPersistentModelIndex& section);
    void addGlobalVar(const QPersistentModelIndex& section);
    void addClassMethod(const QPersistentModelIndex& section);
    void addClassInsertion(const QPersistentModelIndex& section);
    void addProgram(const QPersistentModelIndex& section);

private:
    cProjectItem* appendItem(QStandardItem* parent, const QString& name, cProjectItem::Kind kind,
                             const QString& id = QString());
    cProjectItem* appendSection(QStandardItem* parent, const QString& name, cProjectItem::Kind kind,
                                bool withAddCell);
    cProjectItem* buildClass(QStandardItem* parent, const QString& name, const QString& id);
    void addSimpleItem(const QPersistentModelIndex& section, const QString& name, cProjectItem::Kind kind);
    cProjectItem* startTree(ProjectType type, const QString& name);
    QStandardItem* sectionOfDevice(const QString& deviceName, cProjectItem::Kind sectionKind) const;
    void addPlatformVariables(QStandardItem* globalVars, QStandardItem* platformSection,
                              const QString& platform);
    QStandardItem* findItem(int role, const QVariant& value, QStandardItem* start) const;

    ProjectType m_projectType = ProjectType::None;
    cProjectItem* m_rootItem = nullptr;
};
