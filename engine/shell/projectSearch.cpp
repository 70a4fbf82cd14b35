/*
 * Finds a text in the names of a project tree and in the diagrams of the editors passed in, and
 * gives each find a label for a results list. searchProject trims the text and hands it to
 * searchTree, which goes through the tree depth first: an item's own name, then its algorithm and
 * parameter models through searchDiagram, then its children. All of them append to one vector, so
 * the hits come in tree order. elementKindLabel words the element kinds, and searchDiagram negates
 * two of them to mark variable panels.
 */
#include "projectSearch.h"

#include "editors/cAlgEditor.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "editors/cEditor.h"
#include "project/cProjectItem.h"
#include "codegen/diagramWalks.h"

#include <QCoreApplication>
#include <QStandardItemModel>

namespace {

QString tr(const char* text)
{
    // These are free functions, so the context is named by hand; the texts are looked up among
    // those of cMainWindow.
    return QCoreApplication::translate("cMainWindow", text);
}

void searchDiagram(const QStandardItem* parent, bool variables, const QString& id, const QString& itemName,
                   const QString& text, QVector<SearchHit>& hits)
{
    visitElements(parent, [&](const QStandardItem* element) {
        int kind = element->data(vpl::ElementKindRole).toInt();
        // In a variable panel actions are variables and branches their groups.
        if (variables && kind == vpl::ACTION)
            kind = -vpl::ACTION;
        else if (variables && kind == vpl::BRANCH)
            kind = -vpl::BRANCH;
        // Every text an element carries, once: the shown one is usually its name again.
        QStringList texts;
        // The order of the roles decides which text is reported when several match: the shown text
        // comes first, the note last.
        for (int role : {int(Qt::DisplayRole), int(vpl::NameRole), int(vpl::CodeRole), int(vpl::TypeRole),
                         int(vpl::ValueRole), int(vpl::VarNoteRole)}) {
            const QString value = element->data(role).toString();
            if (!value.isEmpty() && !texts.contains(value))
                texts << value;
        }
        for (const QString& value : qAsConst(texts)) {
            if (value.contains(text, Qt::CaseInsensitive)) {
                // The persistent index follows the element when rows move and turns invalid once
                // it is removed. simplified() folds the line breaks of code, so that a hit fits on
                // one line.
                hits.append(SearchHit{id, itemName, QPersistentModelIndex(element->index()),
                                      elementKindLabel(kind), value.simplified()});
                // One hit per element is enough, even if its name and its code both match.
                break;
            }
        }
        return true;
    });
}

// Sections are the template's words, not the user's.
bool isNamedByUser(cProjectItem::Kind kind)
{
    using Kind = cProjectItem::Kind;
    // A kind missing here only has its name skipped; searchTree still goes through its diagrams
    // and children.
    switch (kind) {
    case Kind::PROJECT_ROOT:
    case Kind::LIB_ROOT:
    case Kind::DEVICE:
    case Kind::CLASS:
    case Kind::CLASS_METHOD:
    case Kind::CLASS_INSERTION:
    case Kind::FUNCTION:
    case Kind::PROGRAM:
    case Kind::VARIABLE:
        return true;
    default:
        return false;
    }
}

void searchTree(const QStandardItem* parent, const QMap<QString, cEditor*>& editors, const QString& text,
                QVector<SearchHit>& hits)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* item = parent->child(row, 0);
        if (!item)
            continue;
        const QString id = item->data(IdRole).toString();
        if (isNamedByUser(cProjectItem::kindOf(item->index())) && item->text().contains(text, Qt::CaseInsensitive))
            hits.append(SearchHit{id, item->text(), QPersistentModelIndex(), tr("Имя"), item->text()});
        // An ID without an editor gives null, which the cast passes on, so only diagrams held by
        // an editor are searched.
        if (auto* alg = qobject_cast<cAlgEditor*>(editors.value(id))) {
            searchDiagram(alg->algorithmModel()->invisibleRootItem(), false, id, item->text(), text, hits);
            if (alg->parametersCreated())
                searchDiagram(alg->parametersModel()->invisibleRootItem(), true, id, item->text(), text, hits);
        }
        searchTree(item, editors, text, hits);
    }
}

} // namespace

QString elementKindLabel(int kind)
{
    switch (kind) {
    case vpl::ENTRY: return tr("Заголовок");
    case vpl::EXIT: return tr("Конец");
    case vpl::BRANCH: return tr("Ветвь");
    case vpl::ADDRESS: return tr("Адрес");
    case vpl::ACTION: return tr("Действие");
    case vpl::FORK: return tr("Развилка");
    case vpl::LOOP: return tr("Цикл");
    case vpl::SWITCH: return tr("Переключатель");
    case vpl::CASE: return tr("Ветвь переключателя");
    case vpl::INSERTION: return tr("Вставка");
    case -vpl::ACTION: return tr("Переменная");
    case -vpl::BRANCH: return tr("Группа переменных");
    default: return tr("Элемент");
    }
}

QVector<SearchHit> searchProject(const QStandardItemModel* tree, const QMap<QString, cEditor*>& editors,
                                 const QString& text)
{
    QVector<SearchHit> hits;
    // An empty text is contained in every string, so a blank search would list the whole project.
    if (!tree || text.trimmed().isEmpty())
        return hits;
    searchTree(tree->invisibleRootItem(), editors, text.trimmed(), hits);
    return hits;
}
