#pragma once

#include "cBasicAlgAction.h"

namespace vpl {

// Castling: swaps the two sides of a fork.
class cRotateAction : public cBasicAlgAction
{
    Q_OBJECT
public:
    cRotateAction(cAlgModel* model, const QModelIndex& index);

public slots:
    void execute() override;
};

} // namespace vpl
