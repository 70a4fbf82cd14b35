/*
 * Hands the element to the model's removeElement(); when it is gone or not a cAlgItem, nothing
 * happens.
 */
#include "cDeleteAction.h"
#include "cAlgModel.h"

namespace vpl {

cDeleteAction::cDeleteAction(cAlgModel* model, const QModelIndex& index)
    : cBasicAlgAction(model, index)
{
    setTexts(tr("Удалить"));
    setStepName(tr("удаление"));
}

void cDeleteAction::execute()
{
    if (auto* e = dynamic_cast<cAlgItem*>(element()))
        m_model->removeElement(e);
}

} // namespace vpl
