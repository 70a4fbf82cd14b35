#pragma once

#include "cAlgModel.h"

namespace vpl {

// Puts parts of a diagram back as cAlgModel::snapshot() wrote them, for undo and redo: the views
// hear of the rows or columns removed and inserted, as after an edit, not of a reset. Links and
// addresses are the model's to make again afterwards. Each call returns false, changing nothing,
// when the table is not as the call expects.
class DiagramRestorer
{
public:
    explicit DiagramRestorer(cAlgModel& model) : m_model(model) {}

    bool replaceLines(QStandardItem* parent, Qt::Orientation lines, int first, int count, int newCount,
                      const QVector<cAlgModel::RecordCell>& cells);
    bool replaceTable(QStandardItem* parent, int rows, int columns, const QVector<cAlgModel::RecordCell>& cells);
    bool restoreItemData(QStandardItem* item, const QByteArray& data);

private:
    cAlgModel& m_model;
};

} // namespace vpl
