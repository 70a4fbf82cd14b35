#pragma once

#include "cBasicAlgAction.h"

namespace vpl {

// Grounds a fork (ground true) or removes its grounding (ground false).
class cGroundAction : public cBasicAlgAction
{
    Q_OBJECT
public:
    cGroundAction(cAlgModel* model, const QModelIndex& index, bool ground);

public slots:
    void execute() override;

private:
    bool m_ground;
};

} // namespace vpl
