#pragma once

#include "check/checkProblem.h"

#include <QList>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// The "Проблемы" list: one row per problem of the last check (severity icon, item, element text,
// message); activating a row asks for its element.
class cProblemsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit cProblemsPanel(QWidget* parent = nullptr);

    void setProblems(const QList<CheckProblem>& problems);
    QList<CheckProblem> problems() const { return m_problems; }
    QTreeWidget* list() const { return m_list; }

signals:
    void problemActivated(const CheckProblem& problem);

private:
    QTreeWidget* m_list;
    QList<CheckProblem> m_problems;
};
