/*
 * Castles the element through the model, but only while it exists and is a FORK; otherwise nothing
 * happens.
 */
#include "cRotateAction.h"
#include "cAlgModel.h"

namespace vpl {

cRotateAction::cRotateAction(cAlgModel* model, const QModelIndex& index)
    : cBasicAlgAction(model, index)
{
    setTexts(tr("Рокировка"));
    setStepName(tr("рокировка"));
}

void cRotateAction::execute()
{
    QStandardItem* e = element();
    if (e && e->type() == FORK)
        m_model->castle(e);
}

} // namespace vpl
