/*
 * Fills one tree in two ways that replace each other: flat top-level rows for a recorded run, or
 * heading rows with editable children for a chip's watch. In the flat form the rows are built
 * first and each step's values are then written into them by index, so both calls must use the
 * same order. The watch is rebuilt whole on each call, and a typed value leaves as a signal naming
 * its heading and row. Having a parent row is what marks a row as belonging to the watch.
 */
#include "cVariablesPanel.h"

#include "run/runUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString roleLabel(RunVariable::Role role)
{
    switch (role) {
    case RunVariable::Role::Input:
        return cVariablesPanel::tr("вход");
    case RunVariable::Role::Output:
        return cVariablesPanel::tr("выход");
    case RunVariable::Role::Global:
        return cVariablesPanel::tr("глобальная");
    // setVariables() skips Result before it asks for a label, so of these two cases only Local
    // comes from there.
    case RunVariable::Role::Result:
    case RunVariable::Role::Local:
        break;
    }
    return cVariablesPanel::tr("локальная");
}

} // namespace

cVariablesPanel::cVariablesPanel(QWidget* parent)
    : QWidget(parent)
    , m_list(new QTreeWidget(this))
    , m_caption(new QLabel(this))
    , m_buttons(new QWidget(this))
{
    setObjectName(QStringLiteral("variablesPanel"));
    m_list->setObjectName(QStringLiteral("variablesList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels({tr("Имя"), tr("Имя в C"), tr("Тип"), tr("Значение")});
    m_list->header()->setStretchLastSection(true);
    m_caption->setObjectName(QStringLiteral("variablesCaption"));
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long element text must not widen the dock.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the row: setStepActions() counts on it when it inserts
    // buttons.
    buttons->addStretch(1);
    m_caption->setContentsMargins(4, 0, 4, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_buttons);
    layout->addWidget(m_caption);
    layout->addWidget(m_list, 1);
}

void cVariablesPanel::setStepActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        auto* button = new QToolButton(m_buttons);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        auto* row = static_cast<QHBoxLayout*>(m_buttons->layout());
        // With the stretch alone count() is 1 and the first button goes to index 0, the next to 1:
        // buttons keep the order of the actions and stay left of the stretch.
        row->insertWidget(row->count() - 1, button);
    }
}

// Builds the rows with empty values; showValues() fills them by row index. Leaving out Result
// shifts nothing as long as it comes last: for a, b, Result the rows 0 and 1 take values 0 and 1,
// and a third value is not read.
void cVariablesPanel::setVariables(const QVector<RunVariable>& variables)
{
    m_list->clear();
    QList<QTreeWidgetItem*> rows;
    for (const RunVariable& v : variables) {
        if (v.role == RunVariable::Role::Result)
            continue; // last of all, and reported with the outputs when the function returns
        auto* row = new QTreeWidgetItem(QStringList{v.shownName, v.cName, v.type, QString()});
        row->setToolTip(ShownNameColumn, roleLabel(v.role));
        rows << row;
    }
    m_list->addTopLevelItems(rows);
    fitColumns();
}

// Caps each column before the value at a quarter of the viewport, but not below 60 pixels. At 400
// pixels the cap is 100, so the three take at most 300 and the value keeps 100 or more; at 200 the
// quarter would be 50, so 60 applies.
void cVariablesPanel::fitColumns()
{
    // The value is what the panel is for: the other columns never take all its width.
    const int most = qMax(60, m_list->viewport()->width() / 4);
    for (int c = ShownNameColumn; c < ValueColumn; ++c) {
        m_list->resizeColumnToContents(c);
        m_list->setColumnWidth(c, qMin(m_list->columnWidth(c), most));
    }
}

void cVariablesPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

// Expects the flat rows of setVariables(). Either list may be shorter than the rows: a missing
// value shows as "?", a missing flag counts as unchanged.
void cVariablesPanel::showValues(const QVector<QString>& values, const QVector<bool>& changed)
{
    const QBrush highlight(QColor(0xff, 0xec, 0xb3));
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        const QString value = i < values.size() ? values.at(i) : tr("?");
        // Every change of a row is a repaint of it: only what differs is set.
        if (row->text(ValueColumn) != value)
            row->setText(ValueColumn, value);
        // The bold font doubles as the record of whether a row is lit, so a row whose state stays
        // the same is skipped; isHighlighted() reads the same mark.
        const bool lit = changed.value(i, false);
        if (row->font(ValueColumn).bold() == lit)
            continue;
        QFont font = row->font(ValueColumn);
        font.setBold(lit);
        for (int c = ShownNameColumn; c <= ValueColumn; ++c) {
            row->setBackground(c, lit ? highlight : QBrush());
            row->setFont(c, font);
        }
    }
}

void cVariablesPanel::setCaption(const QString& text)
{
    m_caption->setText(text);
    m_caption->setToolTip(text);
}

QString cVariablesPanel::caption() const
{
    return m_caption->text();
}

void cVariablesPanel::clear()
{
    m_list->clear();
    m_caption->clear();
}

// Looks at top-level rows only, so in a watch it finds headings, not the variables under them;
// watchRow() is for those. With equal names the first row wins.
int cVariablesPanel::rowOf(const QString& shownName) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->text(ShownNameColumn) == shownName)
            return i;
    return -1;
}

QString cVariablesPanel::valueOf(const QString& shownName) const
{
    const int row = rowOf(shownName);
    return row < 0 ? QString() : m_list->topLevelItem(row)->text(ValueColumn);
}

bool cVariablesPanel::isHighlighted(const QString& shownName) const
{
    const int row = rowOf(shownName);
    return row >= 0 && m_list->topLevelItem(row)->font(ValueColumn).bold();
}

void cVariablesPanel::showWatch(const QVector<QPair<QString, QVector<WatchRow>>>& groups)
{
    const QBrush highlight(QColor(0xff, 0xec, 0xb3));
    // Filling the rows would otherwise emit itemChanged, and from the second call on that signal
    // is connected and would report each filled value as typed by the user.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const auto& group : groups) {
        auto* heading = new QTreeWidgetItem(QStringList{group.first});
        QFont bold = heading->font(ShownNameColumn);
        bold.setBold(true);
        heading->setFont(ShownNameColumn, bold);
        heading->setFlags(Qt::ItemIsEnabled);
        for (const WatchRow& watched : group.second) {
            auto* row = new QTreeWidgetItem(heading, QStringList{watched.shownName, watched.cName, watched.type, watched.value});
            // The editable flag covers the whole row, and editItem() needs it; that only the value
            // gets typed into is up to the double-click handler below.
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            row->setToolTip(ValueColumn, tr("Двойной щелчок: записать значение в микросхему"));
            if (!watched.changed)
                continue;
            for (int c = ShownNameColumn; c <= ValueColumn; ++c) {
                row->setBackground(c, highlight);
                row->setFont(c, bold);
            }
        }
        m_list->addTopLevelItem(heading);
        heading->setExpanded(true);
    }
    fitColumns();
    // Connected once, on the first watch: repeating it on each call would emit valueEdited()
    // several times for one edit.
    if (!m_watchConnected) {
        m_watchConnected = true;
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
            // Headings and the flat rows of setVariables() have no parent, so changes to them are
            // not reported.
            if (column == ValueColumn && row->parent())
                emit valueEdited(row->parent()->text(ShownNameColumn), row->text(ShownNameColumn), row->text(ValueColumn));
        });
        // Only the value is typed into; the other columns stay as the chip has them.
        connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int) {
            if (row->parent())
                m_list->editItem(row, ValueColumn);
        });
    }
}

// Goes on to later headings when the name is not under the first one with that title, so a title
// that occurs twice is searched in full.
QTreeWidgetItem* cVariablesPanel::watchRow(const QString& group, const QString& shownName) const
{
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        QTreeWidgetItem* heading = m_list->topLevelItem(g);
        if (heading->text(ShownNameColumn) != group)
            continue;
        for (int r = 0; r < heading->childCount(); ++r)
            if (heading->child(r)->text(ShownNameColumn) == shownName)
                return heading->child(r);
    }
    return nullptr;
}
