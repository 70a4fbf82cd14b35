#pragma once

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class cProjectItem;
class QStandardItem;

class cProjectModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit cProjectModel(QObject* parent = nullptr);

    // Templates: replace the whole tree and restart the ID numbering.
    void createProject(const QString& name, const QStringList& platformNames);
    void createLibrary(const QString& name);

    // 1 project, 2 library, 0 before any tree was built.
    int currentProjectType() const { return projectType; }
    cProjectItem* root() const { return rootItem; }

    // Restoring operations used when a project file is read; null for a null parent.
    cProjectItem* appendFunction(const QString& name, const QString& id, QStandardItem* parent);
    cProjectItem* appendClassMethod(const QString& name, const QString& id, QStandardItem* parent);
    cProjectItem* appendProgram(const QString& name, const QString& id, QStandardItem* parent);
    cProjectItem* appendClass(const QString& name, const QString& id, QStandardItem* parent);

    // Lookups; they return null, an invalid index or an empty value when nothing matches.
    cProjectItem* projectItem(const QModelIndex& index) const;
    QModelIndex indexById(const QString& id) const;
    QString nameById(const QString& id) const;
    QStandardItem* deviceItem(const QString& name) const;
    QStandardItem* findItemByText(const QString& text, QStandardItem* start = nullptr) const;
    QStandardItem* findItemByKind(int kind, QStandardItem* start = nullptr) const;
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
    cProjectItem* appendItem(QStandardItem* parent, const QString& name, int kind,
                             const QString& id = QString());
    cProjectItem* appendSection(QStandardItem* parent, const QString& name, int kind,
                                bool withAddCell);
    cProjectItem* buildClass(QStandardItem* parent, const QString& name, const QString& id);
    void addSimpleItem(const QPersistentModelIndex& section, const QString& name, int kind);
    void addPlatformVariables(QStandardItem* globalVars, QStandardItem* platformSection,
                              const QString& platform);
    QStandardItem* findItem(int role, const QVariant& value, QStandardItem* start) const;

    int projectType;
    cProjectItem* rootItem;
};
