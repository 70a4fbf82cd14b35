#include "cBasicAlgAction.h"
#include "cAlgModel.h"

namespace vpl {

cBasicAlgAction::cBasicAlgAction(cAlgModel* model, const QModelIndex& index)
    : model(model)
    , index(index)
{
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
