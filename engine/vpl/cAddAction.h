#pragma once

#include "cBasicAlgAction.h"

namespace vpl {

// Adds an element of `kind` at a gap, a connector or after a branch.
class cAddAction : public cBasicAlgAction
{
    Q_OBJECT
public:
    cAddAction(cAlgModel* model, const QModelIndex& index, int kind);

public slots:
    void execute() override;

private:
    int m_kind;
};

} // namespace vpl
