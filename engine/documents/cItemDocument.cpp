/*
 * Keeps an item's name and turns the user's renames into undo steps. rename() pushes a step,
 * QUndoStack::push() runs its redo() at once, and that reaches setName(), which stores the name
 * and emits nameChanged. Undo takes the same route with the older name.
 */
#include "cItemDocument.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtDebug>

namespace {

// Typing a name letter by letter is one step.
class RenameStep : public QUndoCommand
{
public:
    RenameStep(cItemDocument* document, const QString& before, const QString& after)
        : QUndoCommand(QCoreApplication::translate("cItemDocument", "переименование"))
        , m_document(document)
        , m_before(before)
        , m_after(after)
    {
    }

    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // m_before stays that of the first step: "a" to "ab" followed by "ab" to "abc" becomes "a"
        // to "abc". The cast holds because QUndoStack offers only steps with an equal id().
        m_after = static_cast<const RenameStep*>(other)->m_after;
        return true;
    }
    void undo() override { m_document->setName(m_before); }
    void redo() override { m_document->setName(m_after); }

private:
    cItemDocument* m_document;
    QString m_before;
    QString m_after;
};

} // namespace

cItemDocument::cItemDocument(const QString& id, const QString& name, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
    , m_undoStack(new QUndoStack(this))
{
}

cItemDocument::~cItemDocument()
{
    // Whoever listens to the history must not hear it emptied by the destruction.
    m_undoStack->blockSignals(true);
}

void cItemDocument::rename(const QString& name)
{
    if (name == m_name)
        return;
    m_undoStack->push(new RenameStep(this, m_name, name));
}

void cItemDocument::setName(const QString& name)
{
    // An unchanged name emits nothing, so a listener that sets the same name back ends the round
    // here.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_id, name);
}

void cItemDocument::save(QDomDocument& doc, QDomElement& element, SaveMode mode)
{
    Q_UNUSED(doc)
    Q_UNUSED(element)
    Q_UNUSED(mode)
    qWarning() << "Default implementation of save func does nothing";
}

void cItemDocument::restore(const QDomElement& element)
{
    Q_UNUSED(element)
    qWarning() << "Default implementation of restore func does nothing";
}

QString cItemDocument::generate()
{
    qWarning() << "Default implementation of generate func does nothing";
    return QString();
}
