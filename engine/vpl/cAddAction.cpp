/*
 * Turns one kind of element into a menu action: the constructor picks its texts, and execute()
 * calls the model's matching insert method. What happens depends on the pair of the stored kind
 * and the element the action stands on, read again at the time of the call.
 */
#include "cAddAction.h"
#include "cAlgModel.h"

namespace vpl {

cAddAction::cAddAction(cAlgModel* model, const QModelIndex& index, int kind)
    : cBasicAlgAction(model, index)
    , m_kind(kind)
{
    QString text;
    QString step;
    switch (kind) {
    case BRANCH: text = tr("Добавить ветвь алгоритма"); step = tr("добавление ветви"); break;
    // A null model is accepted here and gets the wording for algorithms.
    case ACTION:
        // In a variable panel the element is a variable.
        if (model && model->mode() != cAlgModel::Mode::Algorithm) {
            text = tr("Добавить переменную");
            step = tr("вставка переменной");
        } else {
            text = tr("Добавить действие");
            step = tr("вставка действия");
        }
        break;
    case FORK: text = tr("Добавить развилку"); step = tr("вставка развилки"); break;
    case LOOP: text = tr("Добавить цикл"); step = tr("вставка цикла"); break;
    case SWITCH: text = tr("Добавить переключатель"); step = tr("вставка переключателя"); break;
    case CASE: text = tr("Добавить ветвь переключателя"); step = tr("добавление ветви переключателя"); break;
    case INSERTION: text = tr("Добавить вставку"); step = tr("вставка вставки"); break;
    default: break;
    }
    setTexts(text);
    setStepName(step);
}

void cAddAction::execute()
{
    // No element, no change to the model.
    QStandardItem* e = element();
    if (!e)
        return;
    switch (e->type()) {
    case GAP:
        switch (m_kind) {
        case ACTION: m_model->addAction(e); break;
        case FORK: m_model->insertFork(e); break;
        case LOOP: m_model->insertLoop(e); break;
        case SWITCH: m_model->insertSwitch(e); break;
        case INSERTION: m_model->addInsertion(e); break;
        default: break;
        }
        break;
    // A connector takes a branch or a case, an existing branch only another branch. Pairs not
    // listed fall through without effect, so a new kind needs an entry here as well as its texts
    // in the constructor.
    case CONNECTOR:
        if (m_kind == BRANCH)
            m_model->addBranch(e);
        else if (m_kind == CASE)
            m_model->insertCase(e);
        break;
    case BRANCH:
        if (m_kind == BRANCH)
            m_model->addBranch(e);
        break;
    default:
        break;
    }
}

} // namespace vpl
