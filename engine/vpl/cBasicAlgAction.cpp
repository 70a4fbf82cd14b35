/*
 * Runs an action's execute() inside a model step and finds its element from a persistent index.
 */
#include "cBasicAlgAction.h"
#include "cAlgModel.h"

namespace vpl {

cBasicAlgAction::cBasicAlgAction(cAlgModel* model, const QModelIndex& index)
    : m_model(model)
    , m_index(index)
{
}

void cBasicAlgAction::run()
{
    if (!m_model)
        return;
    // The step lives until run() returns, so whatever execute() changes falls inside it.
    cAlgModel::Step step(m_model, m_stepName);
    execute();
}

QStandardItem* cBasicAlgAction::element() const
{
    if (!m_model || !m_index.isValid() || m_index.model() != m_model.data())
        return nullptr;
    return m_model->itemFromIndex(m_index);
}

void cBasicAlgAction::setTexts(const QString& text)
{
    setText(text);
    setToolTip(text);
    setStatusTip(text);
}

} // namespace vpl
