/*
 * Shows a search field above a list of results and leaves the searching to whoever receives its
 * signals. Enter sends out the text, and the answer comes back through setHits, which keeps a copy
 * of the hits and stores each one's index in its row. choose uses that index to turn a row back
 * into a hit, so the rows and the stored hits must always be replaced together.
 */
#include "cFindPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

cFindPanel::cFindPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("findPanel"));
    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("findField"));
    field->setPlaceholderText(tr("Искать в именах, текстах и коде"));
    field->setClearButtonEnabled(true);
    summary = new QLabel(this);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("findResults"));
    list->setColumnCount(3);
    list->setHeaderLabels({tr("Элемент проекта"), tr("Элемент"), tr("Текст")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setTextElideMode(Qt::ElideRight);
    list->header()->setStretchLastSection(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Найти:"), this));
    row->addWidget(field, 1);
    row->addWidget(summary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(row);
    layout->addWidget(list, 1);

    connect(field, &QLineEdit::returnPressed, this, [this] { emit searchRequested(field->text()); });
    connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
    // Connected besides itemActivated so that a single click is enough. A double click can then
    // report the same hit more than once, which receivers must tolerate.
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
}

QString cFindPanel::text() const
{
    return field->text();
}

void cFindPanel::setHits(const QVector<SearchHit>& hits)
{
    found = hits;
    list->clear();
    for (int i = 0; i < hits.size(); ++i) {
        auto* row = new QTreeWidgetItem(list, {hits[i].itemName, hits[i].elementLabel, hits[i].matchText});
        // currentHit and choose read the index back from column 0.
        row->setData(0, Qt::UserRole, i);
        row->setToolTip(2, hits[i].matchText);
    }
    summary->setText(hits.isEmpty() ? tr("Ничего не найдено") : tr("Найдено: %1").arg(hits.size()));
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
}

int cFindPanel::currentHit() const
{
    const QTreeWidgetItem* row = list->currentItem();
    // -1 stands for no current row, since 0 is a valid hit.
    return row ? row->data(0, Qt::UserRole).toInt() : -1;
}

void cFindPanel::step(int direction)
{
    const int count = list->topLevelItemCount();
    if (count == 0)
        return;
    const int current = currentHit();
    // Adding count keeps the left side of % from going negative. With 5 rows, -1 from row 0 gives
    // (0 - 1 + 5) % 5 = 4, and +1 from row 4 gives 10 % 5 = 0. Without a current row, next starts
    // at 0 and previous at 4.
    int next = current < 0 ? (direction > 0 ? 0 : count - 1) : (current + direction + count) % count;
    QTreeWidgetItem* row = list->topLevelItem(next);
    list->setCurrentItem(row);
    // Setting the current item emits neither a click nor an activation, so the hit is reported by
    // hand.
    choose(row);
}

void cFindPanel::focusField()
{
    field->setFocus();
    // With the old text selected, typing replaces it.
    field->selectAll();
}

void cFindPanel::choose(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const int index = row->data(0, Qt::UserRole).toInt();
    if (index >= 0 && index < found.size())
        emit hitChosen(found[index]);
}
