/*
 * Draws and edits the cells of the project tree: add cells get a button as their editor, names are
 * edited in place, and marked items get a coloured dot and a longer tooltip. The delegate changes
 * no project data for a rename or an add; it emits a signal with a persistent index and leaves the
 * work to the receiver. A button finds its section through a map shared by all delegates, filled
 * when the button is created and read when it is clicked. Marks are looked up by the item's id
 * string.
 */
#include "cProjectDelegate.h"

#include "project/cProjectItem.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QHash>
#include <QHelpEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

namespace {

// Button -> section item it adds to. Entries of destroyed buttons are never looked up
// again, and a new button at a reused address overwrites its entry.
QHash<QObject*, QPersistentModelIndex> addButtonTargets;

using Kind = cProjectItem::Kind;

Kind kindOf(const QModelIndex& index)
{
    return cProjectItem::kindOf(index);
}

} // namespace

cProjectDelegate::cProjectDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize cProjectDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize hint = QStyledItemDelegate::sizeHint(option, index);
    if (kindOf(index) == Kind::ADD_ITEM) {
        // As tall as the section's name cell: the button's fixed height decides the row's, and an
        // empty cell would leave out the spacing every other row has.
        const int side = qMax(hint.height(), QStyledItemDelegate::sizeHint(option, index.siblingAtColumn(0)).height());
        // Square, so the button fits exactly: with a hint of 16 and a name cell 22 high, the cell
        // asks for 22 x 22.
        return QSize(side, side);
    }
    return hint;
}

QWidget* cProjectDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The name cell of an item being renamed in place.
    if (index.column() == 0 && kindOf(index) != Kind::ADD_ITEM)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // Cells outside the name column that aren't add cells get no editor, so they can't be edited
    // in place.
    if (kindOf(index) != Kind::ADD_ITEM)
        return nullptr;

    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QStringLiteral(":/project/plus.ico")));
    const int side = sizeHint(option, index).height();
    // Equal minimum and maximum fix the button at the side sizeHint reports, so row height and
    // button can't drift apart.
    button->setMinimumSize(side, side);
    button->setMaximumSize(side, side);
    connect(button, &QToolButton::clicked, this, &cProjectDelegate::addBtnPressed);

    // The add cell sits in the section's row, and column 0 of that row is the section itself. The
    // index is stored as persistent because rows may be inserted or removed between the button's
    // creation and a click.
    const QModelIndex section = index.sibling(index.row(), 0);
    addButtonTargets.insert(button, QPersistentModelIndex(section));
    qDebug() << "Created [+]' btn for item" << section.data(Qt::DisplayRole).toString();
    return button;
}

void cProjectDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    // The button holds no value for the model; the default implementation would write its checked
    // property into the cell.
    if (kindOf(index) == Kind::ADD_ITEM)
        return;
    // A rename reaches the item's editor and the project too: the window applies it.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Closing the editor with the text unchanged emits nothing. The const_cast is needed
        // because this override is const while the signal isn't.
        if (line->text() != index.data(Qt::DisplayRole).toString())
            emit const_cast<cProjectDelegate*>(this)->renameRequested(QPersistentModelIndex(index), line->text());
        // Returning here keeps the base class from writing the new name straight into the model.
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Relies on sender(), so it works only as a slot called by a button's signal. The kind of the
// section picks the request; other kinds emit nothing.
void cProjectDelegate::addBtnPressed()
{
    const QPersistentModelIndex section = addButtonTargets.value(sender());
    switch (kindOf(section)) {
    case Kind::CLASSES: emit addClassRequest(section); break;
    case Kind::FUNCTIONS: emit addFunctionRequest(section); break;
    case Kind::GLOBAL_VARS_ROM: emit addGlobalVarRequest(section); break;
    case Kind::CLASS_METHODS: emit addClassMethodRequest(section); break;
    case Kind::CLASS_INSERTIONS: emit addClassInsertionRequest(section); break;
    case Kind::PROGRAMS: emit addProgramRequest(section); break;
    default: break;
    }
}

// Replaces the whole set, so an id absent from the new marks loses its dot and note. No repaint is
// requested here; the dots change when the view next paints.
void cProjectDelegate::setItemMarks(const QHash<QString, ItemMark>& marks)
{
    m_marks = marks;
}

void cProjectDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (m_marks.isEmpty() || index.column() != 0)
        return;
    const auto mark = m_marks.constFind(index.data(IdRole).toString());
    if (mark == m_marks.constEnd() || !mark->color.isValid())
        return;
    // After the name, where the text ends: never over it.
    QStyleOptionViewItem text = option;
    // The option passed in needn't carry the cell's text and icon; this fills them in from the
    // index, so the width is measured on what the base class draws.
    initStyleOption(&text, index);
    const int width = text.fontMetrics.horizontalAdvance(text.text);
    const int iconWidth = text.icon.isNull() ? 0 : text.decorationSize.width() + 4;
    // With the left edge at 20, a 16 wide icon and a name of 80, the centre is at 20 + 20 + 80 +
    // 10 = 130. If the cell ends at 100 it is held at 96, which keeps the dot's radius of 4 within
    // the cell.
    const int x = qMin(option.rect.left() + iconWidth + width + 10, option.rect.right() - 4);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark->color);
    painter->drawEllipse(QPoint(x, option.rect.center().y()), 4, 4);
    painter->restore();
}

bool cProjectDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Unlike the dot, the note needs neither a valid colour nor column 0, only a marked id and
    // some text. Other help events and unmarked items go to the base class.
    const auto mark = m_marks.constFind(index.data(IdRole).toString());
    if (event && event->type() == QEvent::ToolTip && mark != m_marks.constEnd() && !mark->note.isEmpty()) {
        QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString() + QLatin1Char('\n') + mark->note,
                           view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
