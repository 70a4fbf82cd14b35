#pragma once

#include "vpl/loadReport.h"

#include <QObject>
#include <QString>

class QDomDocument;
class QDomElement;
class QUndoStack;

// What the user made for one item of the project tree, apart from any widget: its name and,
// in subclasses, its diagrams. Every user edit of it is a step of its own undo stack.
// This base serves the items that are nothing but a name (insertions, global variables).
class cItemDocument : public QObject
{
    Q_OBJECT

public:
    cItemDocument(const QString& id, const QString& name, QObject* parent = nullptr);
    ~cItemDocument() override;

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QUndoStack* undoStack() const { return m_undoStack; }

    // The user renames the item: one undo step (typing in a row merges into one).
    void rename(const QString& name);
    // Programmatic: the tree or an undo step renamed the item; no step of its own.
    virtual void setName(const QString& name);

    // A recovery copy is written while the user works: nothing open on a diagram may close for it.
    enum SaveMode { UserSave, RecoveryCopy };
    virtual void save(QDomDocument& doc, QDomElement& element, SaveMode mode = UserSave);
    // An edit made outside any named step is recorded once the change is complete, when control
    // returns to the event loop; undo and saving ask for it at once.
    virtual void commitPendingEdit() {}
    virtual void restore(const QDomElement& element);
    virtual QString generate();
    // What the last restore could not take over whole from the saved data.
    virtual vpl::LoadReport restoreReport() const { return vpl::LoadReport(); }

signals:
    void nameChanged(const QString& id, const QString& name);
    // Something saved with the item changed without being a step of its history (a breakpoint).
    void changedOutsideHistory();

private:
    QString m_id;
    QString m_name;
    QUndoStack* m_undoStack; // Owned (child).
};
