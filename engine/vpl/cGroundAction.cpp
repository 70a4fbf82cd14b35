/*
 * Passes one flag to setGrounded(), so the same class grounds and ungrounds; the constructor picks
 * the texts and step name by that flag.
 */
#include "cGroundAction.h"
#include "cAlgModel.h"

namespace vpl {

cGroundAction::cGroundAction(cAlgModel* model, const QModelIndex& index, bool ground)
    : cBasicAlgAction(model, index)
    , m_ground(ground)
{
    setTexts(ground ? tr("Заземлить") : tr("Снять заземление"));
    setStepName(ground ? tr("заземление") : tr("снятие заземления"));
}

void cGroundAction::execute()
{
    if (QStandardItem* e = element())
        m_model->setGrounded(e, m_ground);
}

} // namespace vpl
