#include "cBasicAlgAction.h"
#include "cAlgModel.h"

namespace vpl {

cBasicAlgAction::cBasicAlgAction(cAlgModel* model, const QModelIndex& index)
    : model(model)
    , index(index)
{
}

void cBasicAlgAction::run()
{
    if (!model)
        return;
    cAlgModel::Step step(model, m_stepName);
    execute();
}

QStandardItem* cBasicAlgAction::element() const
{
    if (!model || !index.isValid() || index.model() != model.data())
        return nullptr;
    return model->itemFromIndex(index);
}

void cBasicAlgAction::setTexts(const QString& text)
{
    setText(text);
    setToolTip(text);
    setStatusTip(text);
}

} // namespace vpl
