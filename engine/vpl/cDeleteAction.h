#pragma once

#include "cBasicAlgAction.h"

namespace vpl {

// Removes an element with whatever belongs to it.
class cDeleteAction : public cBasicAlgAction
{
    Q_OBJECT
public:
    cDeleteAction(cAlgModel* model, const QModelIndex& index);

public slots:
    void execute() override;
};

} // namespace vpl
