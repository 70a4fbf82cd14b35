/*
 * Fills a flat four-column list with the problems given to setProblems() and emits
 * problemActivated() for an activated row. Rows and problems are tied by position alone: row i
 * shows m_problems[i], so the list must keep its insertion order and turning on sorting would send
 * the wrong problem.
 */
#include "cProblemsPanel.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

cProblemsPanel::cProblemsPanel(QWidget* parent)
    : QWidget(parent), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("problemsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({tr("Устройство"), tr("Элемент проекта"), tr("Элемент"), tr("Сообщение")});
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) {
        const int index = m_list->indexOfTopLevelItem(row);
        if (index >= 0 && index < m_problems.size())
            emit problemActivated(m_problems.at(index));
    });
}

void cProblemsPanel::setProblems(const QList<CheckProblem>& problems)
{
    m_problems = problems;
    m_list->clear();
    const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QList<QTreeWidgetItem*> rows;
    for (const CheckProblem& problem : problems) {
        // Created without a parent and collected first, so that the tree takes them over in a
        // single insertion.
        auto* row = new QTreeWidgetItem(QStringList{problem.device, problem.itemName, problem.elementText, problem.message});
        row->setIcon(0, problem.severity == CheckProblem::Error ? error : warning);
        // Rich text, so that a long message wraps instead of running off the screen.
        const QString whole = QStringLiteral("<p>%1</p>").arg(problem.message.toHtmlEscaped());
        row->setToolTip(3, whole);
        row->setToolTip(2, QStringLiteral("<p>%1</p>").arg(problem.elementText.toHtmlEscaped()));
        rows << row;
    }
    m_list->addTopLevelItems(rows);
    // Only the first three columns are fitted; the message column is the last and stretches over
    // the remaining width.
    for (int c = 0; c < 3; ++c)
        m_list->resizeColumnToContents(c);
}
