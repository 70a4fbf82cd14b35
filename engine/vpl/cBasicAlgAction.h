#pragma once

#include "cBasicAction.h"

#include <QPersistentModelIndex>
#include <QPointer>

class QStandardItem;

namespace vpl {

class cAlgModel;

// An action on one element of one diagram.
class cBasicAlgAction : public cBasicAction
{
    Q_OBJECT
public:
    cBasicAlgAction(cAlgModel* model, const QModelIndex& index);

protected:
    // One undoable step, named for the history ("вставка развилки").
    void run() override;
    void setStepName(const QString& name) { m_stepName = name; }

    // The element acted on, or null when the model or the element is gone.
    QStandardItem* element() const;
    void setTexts(const QString& text);

    QPointer<cAlgModel> m_model;
    QPersistentModelIndex m_index;

private:
    QString m_stepName;
};

} // namespace vpl
