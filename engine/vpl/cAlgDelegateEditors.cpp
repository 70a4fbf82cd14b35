// In-place editing of branch names and addresses.
#include "cAlgDelegate.h"

#include "cAlgItem.h"
#include "cAlgModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

namespace vpl {

namespace {

// Reads the role through the index, so it also works when the model is not a cAlgModel; an unset
// role gives 0.
int kindOf(const QModelIndex& index)
{
    return index.data(ElementKindRole).toInt();
}

} // namespace

// Gives an address a combo box of the model's branch names and leaves the other kinds to
// QItemDelegate. With a null result no editor opens, which keeps addresses fixed outside
// AlgorithmMode. setModelData casts to the widget type made here, so the two must change together.
QWidget* cAlgDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return nullptr;
    const auto* model = qobject_cast<const cAlgModel*>(index.model());
    const int kind = kindOf(index);
    if (kind == ADDRESS) {
        if (!model || model->mode() != cAlgModel::AlgorithmMode)
            return nullptr;
        auto* combo = new QComboBox(parent);
        for (const QString& name : model->branchNames()) {
            combo->addItem(name);
            // The popup cuts long names at the right (see updateEditorGeometry), so each row
            // carries its whole name as a tooltip.
            combo->setItemData(combo->count() - 1, name, Qt::ToolTipRole);
        }
        // The first addItem already made row 0 current. When the address's text matches no branch,
        // findText gives -1 and the combo box shows no choice instead of the first branch.
        combo->setCurrentIndex(
            combo->findText(index.data(Qt::DisplayRole).toString(),
                            Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->installEventFilter(const_cast<cAlgDelegate*>(this));
        return combo;
    }
    QWidget* editor = QItemDelegate::createEditor(parent, option, index);
    if (kind == BRANCH) {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setFrame(true);
    }
    return editor;
}

void cAlgDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    auto* algModel = qobject_cast<cAlgModel*>(model);
    if (!editor || !index.isValid() || !algModel)
        return;
    QStandardItem* item = dynamic_cast<cAlgItem*>(algModel->itemFromIndex(index));
    if (!item)
        return;
    // One undoable step, however many roles it writes.
    const QString stepName = item->type() == ADDRESS  ? tr("выбор адреса")
                             : item->type() == BRANCH ? tr("переименование ветви")
                                                      : tr("изменение элемента");
    cAlgModel::Step step(algModel, stepName);
    switch (item->type()) {
    case ADDRESS:
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString name = combo->currentText();
            item->setData(name, Qt::DisplayRole);
            item->setData(name, Qt::ToolTipRole);
            // The name came from the branch list, so the mark goes back to true; paint fills an
            // item red while it is false.
            setTargetValid(item, true);
        }
        break;
    case BRANCH:
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString name = line->text().trimmed();
            // Tested after trimming and before the duplicate check: "Main " typed over "Main" ends
            // here with nothing written, and the branch's own name is not held against it.
            if (name == item->text())
                return;
            // Addresses find their branch by name, so two branches may never share one, and an
            // empty name could not be chosen as an address.
            QString refusal;
            if (name.isEmpty())
                refusal = tr("Имя ветви не может быть пустым: оставлено \"%1\".").arg(item->text());
            else if (algModel->branchNames().contains(name, Qt::CaseSensitive))
                refusal = tr("Ветвь \"%1\" уже есть: имена ветвей не повторяются.").arg(name);
            if (!refusal.isEmpty()) {
                emit const_cast<cAlgDelegate*>(this)->editRefused(refusal);
                // The tip is tied to the editor's parent, which outlives the editor.
                QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), refusal, editor->parentWidget());
                return;
            }
            item->setData(name, Qt::DisplayRole);
            item->setData(name, Qt::ToolTipRole);
        }
        break;
    default:
        QItemDelegate::setModelData(editor, model, index);
        break;
    }
}

void cAlgDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!editor || !index.isValid())
        return;
    const QRect r = option.rect;
    // An address gives up e pixels at the top and a branch e pixels at the bottom, the same ends
    // contentArea cuts for painting. QRect takes inclusive corners: with r from 100 to 139 and e =
    // 8, an address editor spans 108 to 139 and a branch editor 100 to 131, 32 rows each.
    const int e = insetA(qMin(elemWidth, elemHeight), true);
    switch (kindOf(index)) {
    case ADDRESS:
        editor->setGeometry(QRect(QPoint(r.left(), r.top() + e), r.bottomRight()));
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->view()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
            combo->view()->setTextElideMode(Qt::ElideRight);
        }
        break;
    case BRANCH:
        editor->setGeometry(QRect(r.topLeft(), QPoint(r.right(), r.bottom() - e)));
        break;
    default:
        QItemDelegate::updateEditorGeometry(editor, option, index);
        break;
    }
}

} // namespace vpl
