/*
 * Shows two project snapshots side by side: a tree of items with their status, and the old and new
 * diagram of the selected one. Selecting a row leads through onTreeSelection() to showItem(),
 * which loads both models, lets markChanges() colour the changed elements and collect the stops
 * for stepping, and writes the summary. The stops are indexes into the loaded models, so they hold
 * only until another item is shown. goToChange() and the scroll bar handlers share m_syncing,
 * which keeps one view's scrolling from moving the other while it is set.
 */
#include "cCompareWindow.h"

#include "cCompareDiagramView.h"

#include "documents/diagramText.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgDelegate.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds the item's ID in column 0 of its row. Device rows are created without it.
constexpr int IdRole = Qt::UserRole + 1;

// Follows a path written by the snapshot down through the model, starting from the invalid index,
// which stands for the root. An empty path or a step the model lacks gives an invalid index, which
// callers must test.
QModelIndex indexOfPath(const vpl::cAlgModel* model, const QVector<QPair<int, int>>& path)
{
    QModelIndex index;
    for (const auto& step : path) {
        index = model->index(step.first, step.second, index);
        if (!index.isValid())
            return QModelIndex();
    }
    return index;
}

QLabel* legendEntry(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2").arg(colour.name(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

// The legend, the tree and the diagram marks take their colours from these four functions, so a
// change here keeps them in agreement.
QColor cCompareWindow::addedColour() { return QColor(0x2e, 0x7d, 0x32); }
QColor cCompareWindow::removedColour() { return QColor(0xc6, 0x28, 0x28); }
QColor cCompareWindow::changedColour() { return QColor(0xef, 0x6c, 0x00); }
QColor cCompareWindow::movedColour() { return QColor(0x15, 0x65, 0xc0); }

// The order of the body matters: buildDiagramSide() creates the views before syncScrollBars()
// connects them, and the selection handler is connected before the first changed row is made
// current, because that selection is what loads the diagrams.
cCompareWindow::cCompareWindow(const ProjectSnapshot& before, const QString& beforeTitle, const ProjectSnapshot& after,
                               const QString& afterTitle, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_diff(before, after)
    , m_oldModel(new vpl::cAlgModel(vpl::cAlgModel::Mode::Algorithm, this))
    , m_newModel(new vpl::cAlgModel(vpl::cAlgModel::Mode::Algorithm, this))
    , m_oldDelegate(std::make_unique<vpl::cAlgDelegate>())
    , m_newDelegate(std::make_unique<vpl::cAlgDelegate>())
{
    setWindowTitle(tr("Сравнение: %1 и %2").arg(beforeTitle, afterTitle));
    setObjectName(QStringLiteral("compareWindow"));
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("compareTree"));
    m_tree->setHeaderLabels({tr("Элемент проекта"), tr("Изменение")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_tree->header()->setStretchLastSection(false);
    // The legend sits under the tree, whose statuses use its colours, so the diagrams' bar stays
    // short enough for a narrow screen.
    auto* treeSide = new QWidget;
    auto* treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tree);
    auto* legend = new QGridLayout;
    legend->addWidget(legendEntry(tr("добавлено"), addedColour()), 0, 0);
    legend->addWidget(legendEntry(tr("удалено"), removedColour()), 0, 1);
    legend->addWidget(legendEntry(tr("изменено"), changedColour()), 1, 0);
    legend->addWidget(legendEntry(tr("перемещено"), movedColour()), 1, 1);
    treeLayout->addLayout(legend);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(treeSide);
    splitter->addWidget(buildDiagramSide(beforeTitle, afterTitle));
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);
    // Two diagrams side by side want room, but the whole window, its legend included, must stay on
    // the screen it opens on.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    QSize size(1400, 860);
    // With 1280 by 720 available this gives 1216 by 684; on a large screen 1400 by 860 stays. The
    // tree then gets a quarter of the width, 304 of 1216.
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
    splitter->setSizes({size.width() / 4, size.width() - size.width() / 4});

    buildTree();
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &cCompareWindow::onTreeSelection);
    syncScrollBars();
    // The first changed item is shown at once.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const ItemDiff* d = m_diff.itemById((*it)->data(0, IdRole).toString());
        // If no item changed, no row is selected here and the diagrams stay empty until the user
        // picks one.
        if (d && d->status != ItemDiff::Same) {
            m_tree->setCurrentItem(*it);
            break;
        }
    }
}

// The delegates are members and die before the QWidget part deletes its child widgets, so without
// these deletes the views would outlive them. A deleted child leaves its parent's list, so nothing
// is deleted twice.
cCompareWindow::~cCompareWindow()
{
    // The views go before the models and delegates they show.
    delete m_oldView;
    delete m_newView;
}

QWidget* cCompareWindow::buildDiagramSide(const QString& beforeTitle, const QString& afterTitle)
{
    auto* side = new QWidget;
    auto* bar = new QHBoxLayout;
    auto* previous = new QAction(tr("Предыдущее изменение"), this);
    previous->setShortcut(QKeySequence(Qt::ALT + Qt::Key_Up));
    previous->setToolTip(tr("Предыдущее изменение (Alt+Вверх)"));
    auto* next = new QAction(tr("Следующее изменение"), this);
    next->setShortcut(QKeySequence(Qt::ALT + Qt::Key_Down));
    next->setToolTip(tr("Следующее изменение (Alt+Вниз)"));
    // Arrows with the whole name in the tool tip, as diff viewers have them: two long captions
    // alone would make the window wider than a small screen.
    previous->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    for (QAction* action : {previous, next}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->addWidget(button);
    }
    connect(previous, &QAction::triggered, this, &cCompareWindow::previousChange);
    connect(next, &QAction::triggered, this, &cCompareWindow::nextChange);
    m_position = new QLabel;
    bar->addWidget(m_position);
    bar->addStretch(1);

    m_summary = new QLabel;
    m_summary->setWordWrap(true);
    auto* views = new QSplitter(Qt::Horizontal);
    // Pointers to the members let one loop build both columns and fill in m_oldView and m_newView,
    // which the lines after it use.
    const QList<QPair<cCompareDiagramView**, QString>> sides{{&m_oldView, beforeTitle}, {&m_newView, afterTitle}};
    for (const auto& s : sides) {
        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(s.second);
        caption->setStyleSheet(QStringLiteral("font-weight: bold"));
        columnLayout->addWidget(caption);
        *s.first = new cCompareDiagramView;
        columnLayout->addWidget(*s.first, 1);
        views->addWidget(column);
    }
    m_oldView->setAlgDelegate(m_oldDelegate.get());
    m_newView->setAlgDelegate(m_newDelegate.get());
    m_oldView->setAlgModel(m_oldModel);
    m_newView->setAlgModel(m_newModel);
    m_oldView->setObjectName(QStringLiteral("compareOldView"));
    m_newView->setObjectName(QStringLiteral("compareNewView"));

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_summary);
    layout->addWidget(views, 1);
    return side;
}

void cCompareWindow::buildTree()
{
    const ProjectSnapshot& after = m_diff.after();
    const ProjectSnapshot& before = m_diff.before();
    QHash<QString, QTreeWidgetItem*> owners; // device name, or a class ID
    // Finds the row to hang an item under: its class if that row exists, else the device's row,
    // created on first use. The slash keeps a device name from meeting an equal class ID in the
    // same table. A library has no device, so its top row takes the project's name.
    auto ownerFor = [&](const ItemSnapshot& s, const ProjectSnapshot& from) -> QTreeWidgetItem* {
        if (!s.classId.isEmpty() && owners.contains(s.classId))
            return owners.value(s.classId);
        const QString device = s.device >= 0 ? from.devices.value(s.device) : QString();
        if (!owners.contains(QLatin1Char('/') + device)) {
            auto* top = new QTreeWidgetItem(m_tree, {device.isEmpty() ? after.name : device});
            top->setExpanded(true);
            owners.insert(QLatin1Char('/') + device, top);
        }
        return owners.value(QLatin1Char('/') + device);
    };
    for (const ItemDiff& d : m_diff.items()) {
        // An item is taken from the newer snapshot when it is there. A removed one exists only in
        // the older, and its device index must be looked up in that same snapshot.
        const ProjectSnapshot& from = d.newItem >= 0 ? after : before;
        const ItemSnapshot& s = from.items.at(d.newItem >= 0 ? d.newItem : d.oldItem);
        QTreeWidgetItem* item = addTreeItem(ownerFor(s, from), d);
        // Registered as soon as the row exists, so methods that come later find it; a method
        // listed before its class would hang under the device.
        if (s.tag == QLatin1String("class"))
            owners.insert(s.id, item);
    }
    m_tree->expandAll();
    // The style sheet pads items beyond what the header's own sizing counts.
    int widest = m_tree->fontMetrics().horizontalAdvance(m_tree->headerItem()->text(1));
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        widest = qMax(widest, m_tree->fontMetrics().horizontalAdvance((*it)->text(1)));
    // The widest status or the header, whichever is wider, plus 24 for padding: 80 gives 104.
    m_tree->header()->resizeSection(1, widest + 24);
}

QTreeWidgetItem* cCompareWindow::addTreeItem(QTreeWidgetItem* parent, const ItemDiff& d)
{
    const ItemSnapshot& s = d.newItem >= 0 ? m_diff.after().items.at(d.newItem) : m_diff.before().items.at(d.oldItem);
    QString status;
    QColor colour;
    switch (d.status) {
    case ItemDiff::Added: status = tr("добавлен"); colour = addedColour(); break;
    case ItemDiff::Removed: status = tr("удалён"); colour = removedColour(); break;
    case ItemDiff::Changed:
        // Called renamed only if the new name comes without changes in the diagram, the variables
        // or the return type; with one of those the item is shown as changed.
        status = d.renamed && d.diagram.isEmpty() && d.parameters.isEmpty() && !d.returnTypeChanged ? tr("переименован")
                                                                                                   : tr("изменён");
        colour = changedColour();
        break;
    case ItemDiff::Same: status = tr("без изменений"); colour = palette().color(QPalette::Disabled, QPalette::Text); break;
    }
    auto* item = new QTreeWidgetItem(parent, {s.name, status});
    item->setData(0, IdRole, s.id);
    item->setToolTip(0, s.id);
    for (int c = 0; c < 2; ++c)
        item->setForeground(c, colour);
    return item;
}

void cCompareWindow::onTreeSelection()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (!selected.isEmpty())
        showItem(selected.first()->data(0, IdRole).toString());
}

bool cCompareWindow::showItem(const QString& id)
{
    const ItemDiff* d = m_diff.itemById(id);
    if (!d)
        return false;
    m_shownId = id;
    // Both models are loaded before markChanges(), which looks the changed lines up in them. A
    // side without the item gets a null pointer and an empty diagram.
    loadSide(m_oldModel, m_oldView, d->oldItem >= 0 ? &m_diff.before().items.at(d->oldItem) : nullptr);
    loadSide(m_newModel, m_newView, d->newItem >= 0 ? &m_diff.after().items.at(d->newItem) : nullptr);
    markChanges(*d);
    m_summary->setText(summary(*d));
    return true;
}

void cCompareWindow::loadSide(vpl::cAlgModel* model, cCompareDiagramView* view, const ItemSnapshot* item)
{
    // The old highlights point at elements of the diagram about to be replaced, so they go first.
    view->setElementHighlights({});
    if (item && !item->algorithmText.isEmpty())
        diagramFromText(model, item->algorithmText);
    else
        model->clear();
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(0);
}

void cCompareWindow::markChanges(const ItemDiff& d)
{
    m_stops.clear();
    // -1 means that no stop was visited yet: next then goes to the first, previous to the last.
    m_stop = -1;
    QList<QPair<QPersistentModelIndex, QColor>> oldMarks;
    QList<QPair<QPersistentModelIndex, QColor>> newMarks;
    // A named empty list, because the references below need something that lives as long as they
    // do.
    const QVector<DiagramLine> noLines;
    const QVector<DiagramLine>& oldLines = d.oldItem >= 0 ? m_diff.before().items.at(d.oldItem).diagram : noLines;
    const QVector<DiagramLine>& newLines = d.newItem >= 0 ? m_diff.after().items.at(d.newItem).diagram : noLines;
    // An item added or removed whole: every element in its colour.
    QVector<LineChange> changes = d.diagram;
    if (d.status == ItemDiff::Added || d.status == ItemDiff::Removed) {
        const QVector<DiagramLine>& lines = d.status == ItemDiff::Added ? newLines : oldLines;
        // Only the first line is not nested, so a whole item counts as one place to step to: 3
        // lines give the flags false, true, true and one stop.
        for (int i = 0; i < lines.size(); ++i)
            changes.append(d.status == ItemDiff::Added ? LineChange{LineChange::Added, -1, i, i > 0}
                                                       : LineChange{LineChange::Removed, i, -1, i > 0});
    }
    for (const LineChange& c : qAsConst(changes)) {
        const QColor colour = c.kind == LineChange::Added     ? addedColour()
                              : c.kind == LineChange::Removed ? removedColour()
                              : c.kind == LineChange::Moved   ? movedColour()
                                                              : changedColour();
        QModelIndex oldIndex;
        QModelIndex newIndex;
        // A side heading carries its fork's path, so marking it would colour the fork itself.
        if (c.oldLine >= 0 && !oldLines.at(c.oldLine).heading)
            oldIndex = indexOfPath(m_oldModel, oldLines.at(c.oldLine).path);
        if (c.newLine >= 0 && !newLines.at(c.newLine).heading)
            newIndex = indexOfPath(m_newModel, newLines.at(c.newLine).path);
        if (oldIndex.isValid())
            oldMarks.append(qMakePair(QPersistentModelIndex(oldIndex), colour));
        if (newIndex.isValid())
            newMarks.append(qMakePair(QPersistentModelIndex(newIndex), colour));
        // One of the two indexes may be invalid in a stop: an added element, for example, has no
        // place in the old diagram.
        if (!c.nested && (oldIndex.isValid() || newIndex.isValid()))
            m_stops.append(qMakePair(QPersistentModelIndex(oldIndex), QPersistentModelIndex(newIndex)));
    }
    m_oldView->setElementHighlights(oldMarks);
    m_newView->setElementHighlights(newMarks);
    m_position->setText(m_stops.isEmpty() ? tr("Изменений в схеме нет") : tr("Изменений в схеме: %1").arg(m_stops.size()));
}

void cCompareWindow::nextChange()
{
    // Wraps round: with 3 stops the order is 0, 1, 2, 0.
    if (!m_stops.isEmpty())
        goToChange(m_stop + 1 < m_stops.size() ? m_stop + 1 : 0);
}

void cCompareWindow::previousChange()
{
    // Goes to the last stop both from the first one and when none was visited: with 3 stops, 0 and
    // -1 both lead to 2.
    if (!m_stops.isEmpty())
        goToChange(m_stop > 0 ? m_stop - 1 : m_stops.size() - 1);
}

void cCompareWindow::goToChange(int stop)
{
    m_stop = stop;
    const auto& place = m_stops.at(stop);
    // Each side goes to its own element; the scroll bars follow each other only afterwards.
    m_syncing = true;
    for (const auto& side : {qMakePair(m_oldView, place.first), qMakePair(m_newView, place.second)}) {
        if (side.second.isValid()) {
            side.first->setCurrentIndex(side.second);
            side.first->scrollTo(side.second, QAbstractItemView::PositionAtCenter);
        } else {
            // A side without the element loses its current index, so an element of an earlier stop
            // does not stay selected there.
            side.first->setCurrentIndex(QModelIndex());
        }
    }
    m_syncing = false;
    m_position->setText(tr("Изменение %1 из %2").arg(stop + 1).arg(m_stops.size()));
}

void cCompareWindow::syncScrollBars()
{
    const QList<QPair<QScrollBar*, QScrollBar*>> pairs{
        {m_oldView->verticalScrollBar(), m_newView->verticalScrollBar()},
        {m_oldView->horizontalScrollBar(), m_newView->horizontalScrollBar()}};
    for (const auto& pair : pairs) {
        for (const auto& way : {pair, qMakePair(pair.second, pair.first)}) {
            QScrollBar* to = way.second;
            connect(way.first, &QScrollBar::valueChanged, this, [this, to](int value) {
                // setValue() makes the other bar report its change, which would come back here. If
                // this bar stands at 150 and the other ends at 100, that echo would pull this one
                // back to 100.
                if (m_syncing)
                    return;
                m_syncing = true;
                to->setValue(value);
                m_syncing = false;
            });
        }
    }
}

QString cCompareWindow::summary(const ItemDiff& d) const
{
    // The diff entry must name at least one side: when the old item is null, the new one is used
    // without a test.
    const ItemSnapshot* old = d.oldItem >= 0 ? &m_diff.before().items.at(d.oldItem) : nullptr;
    const ItemSnapshot* now = d.newItem >= 0 ? &m_diff.after().items.at(d.newItem) : nullptr;
    if (!old)
        return tr("«%1» (%2) добавлен.").arg(now->name, now->id);
    if (!now)
        return tr("«%1» (%2) удалён.").arg(old->name, old->id);
    QStringList parts;
    if (d.renamed)
        parts << tr("переименован: «%1» → «%2»").arg(old->name, now->name);
    if (d.returnTypeChanged)
        parts << tr("тип результата: %1 → %2").arg(old->returnType, now->returnType);
    if (!d.parameters.isEmpty())
        parts << tr("переменные изменены: %1").arg(d.parameters.size());
    // Indexed by the kind itself, so the kinds must have the values 0 to 3; a new kind needs a
    // larger array.
    int counts[4] = {0, 0, 0, 0};
    // Nested changes are left out of the counts, as they are from the stops.
    for (const LineChange& c : d.diagram)
        if (!c.nested)
            ++counts[c.kind];
    if (counts[LineChange::Added] + counts[LineChange::Removed] + counts[LineChange::Moved] + counts[LineChange::Changed] > 0)
        parts << tr("в схеме добавлено %1, удалено %2, изменено %3, перемещено %4")
                     .arg(counts[LineChange::Added])
                     .arg(counts[LineChange::Removed])
                     .arg(counts[LineChange::Changed])
                     .arg(counts[LineChange::Moved]);
    if (d.otherData)
        parts << tr("изменены данные, которых схема не показывает (точки останова и другие)");
    if (parts.isEmpty())
        return tr("«%1» (%2) без изменений.").arg(now->name, now->id);
    return tr("«%1» (%2): %3.").arg(now->name, now->id, parts.join(QStringLiteral("; ")));
}
