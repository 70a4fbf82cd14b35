#pragma once

#include "project/cProjectModel.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class cItemDocument;
class QStandardItem;
class QUndoStack;

// One open project apart from any window: the tree, its type, name, platforms and file, one
// document per item that holds what the user made, the tree's own undo stack and whether
// anything is unsaved. The main window and the command-line tools both hold one.
class cProject : public QObject
{
    Q_OBJECT

public:
    using Type = cProjectModel::ProjectType;
    static constexpr Type NoProject = Type::None;
    static constexpr Type DeviceProject = Type::Project;
    static constexpr Type Library = Type::Library;

    explicit cProject(QObject* parent = nullptr);
    ~cProject() override;

    cProjectModel* model() const { return m_model; }
    Type projectType() const { return m_type; }
    // The type as its number (0 none, 1 project, 2 library).
    int type() const { return int(m_type); }
    QString name() const { return m_name; }
    QStringList platforms() const { return m_platforms; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // A fresh tree of the type; every document and all history go. A new project is unsaved.
    void setup(Type type, const QString& name, const QStringList& platforms);

    // The document of the item ID, or null.
    cItemDocument* document(const QString& id) const;
    // Finds or creates the document of a tree item's ID (null for kinds without one).
    cItemDocument* documentFor(const QString& id);
    // The same for an item at hand: no search of the tree (a reader meets every item once).
    cItemDocument* documentFor(const QStandardItem* item);
    QList<cItemDocument*> documents() const { return m_documents.values(); }

    // Tree edits, each one step of the tree's stack.
    void addItem(cProjectItem::Kind kind, const QPersistentModelIndex& section);
    void addItem(int kind, const QPersistentModelIndex& section) { addItem(cProjectItem::Kind(kind), section); }
    // Removes a function, class (with its methods and insertions), method, program, insertion or
    // user variable; returns the
    // IDs that left the tree (empty when the item cannot be removed).
    QStringList removeItem(const QModelIndex& index);
    // The project's own name (the tree's root): one step of the tree's history.
    void renameProject(const QString& name);
    // Renames the root (the project), or an item through its document so that its editor follows;
    // false when the item's name is not the user's to change.
    bool renameItem(const QModelIndex& index, const QString& name);
    // A user global variable's type and initial value (kept in its tree item).
    void setVariable(const QString& id, const QString& type, const QString& value);

    QUndoStack* treeStack() const { return m_treeStack; }
    // Every stack that holds the project's history: the tree's and each document's.
    QList<QUndoStack*> stacks() const;

    bool isModified() const;
    // Changed without any step to take back (a new project, a restored recovery file).
    void markChanged();
    // Saved or freshly read: every stack is clean.
    void markSaved();
    // Freshly read: no history before this point.
    void clearHistory();

    // History length per document and for the tree; applies to stacks made afterwards.
    static void setUndoLimit(int steps);
    static int undoLimit();

    // Used by the tree's steps.
    void takeDocuments(const QStringList& ids, QList<cItemDocument*>* taken);
    void returnDocuments(const QList<cItemDocument*>& documents);

signals:
    // Before the documents of the old tree go: views of them must go first.
    void aboutToSetUp();
    void projectSetUp();
    void modifiedChanged(bool modified);
    void documentCreated(cItemDocument* document);
    // Items left the tree (a step or its undo): their editors must go.
    void itemsRemoved(const QStringList& ids);
    void itemsReturned(const QStringList& ids);
    void variableChanged(const QString& id, const QString& type, const QString& value);

private:
    class NameStep;
    void applyName(const QString& name);
    void adopt(cItemDocument* document);
    void updateModified();

    cProjectModel* m_model;
    QUndoStack* m_treeStack;
    Type m_type = Type::None;
    QString m_name;
    QStringList m_platforms;
    QString m_fileName;
    QHash<QString, cItemDocument*> m_documents;
    bool m_dirty = false;
    bool m_modified = false;
};
