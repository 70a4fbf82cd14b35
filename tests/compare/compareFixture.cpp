/*
 * Builds a small project through the document and model classes, and applies one named edit at a
 * time to its saved form. Everything passes between calls as bytes: edited() loads them into a
 * project of its own, changes that and saves it again, so no edit sees the effect of another. The
 * edits find their targets by the ids, display texts and positions that baseProject() sets up, so
 * a change there has to be carried into edited() too.
 */
#include "compareFixture.h"

#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "project/projectTree.h"
#include "projectfile/projectFileReader.h"
#include "projectfile/projectFileWriter.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QDataStream>

namespace compareFixture {

namespace {

// The display text is set along with the two roles because findText(), and so element(), compares
// only that text.
void setTexts(QStandardItem* item, const QString& name, const QString& code)
{
    item->setData(name, vpl::NameRole);
    item->setData(code, vpl::CodeRole);
    item->setText(name);
}

// The gap above the end of the branch's column.
QStandardItem* lastGap(QStandardItem* column, int c = 0)
{
    QStandardItem* gap = nullptr;
    for (int r = 0; r < column->rowCount(); ++r)
        if (column->child(r, c) && column->child(r, c)->type() == vpl::GAP)
            gap = column->child(r, c);
    return gap;
}

// Counts from 0, so number 0 is "Ветвь 1". Branches stand in the even columns of the first row:
// number 1 is column 2, number 2 is column 4.
QStandardItem* branch(vpl::cAlgModel* model, int number)
{
    return model->item(0)->child(0, 2 * number);
}

QStandardItem* functionsOf(const cProject& project)
{
    return childOfKind(deviceItems(project.model()).value(0), cProjectItem::Kind::FUNCTIONS);
}

cAlgDocument* document(cProject& project, const QString& id)
{
    return qobject_cast<cAlgDocument*>(project.documentFor(id));
}

// Searches depth first, column by column, and returns the first match. QStandardItem::parent() is
// null for top-level items as well as for the invisible root, so neither is ever returned, though
// their children are searched.
QStandardItem* findText(QStandardItem* item, const QString& text)
{
    if (item->text() == text && item->parent())
        return item;
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (QStandardItem* child = item->child(r, c))
                if (QStandardItem* found = findText(child, text))
                    return found;
    return nullptr;
}

// The type goes in through the constructor and the data through a stream; children are cloned one
// by one into the same row and column. The copy has no parent, so the caller has to hand it to an
// owner.
vpl::cAlgItem* cloneTree(QStandardItem* item)
{
    auto* copy = new vpl::cAlgItem(item->type());
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        item->write(out);
    }
    QDataStream in(data);
    copy->read(in);
    // Empty cells are skipped, so the copy has gaps in the same places as the source.
    for (int c = 0; c < item->columnCount(); ++c)
        for (int r = 0; r < item->rowCount(); ++r)
            if (QStandardItem* child = item->child(r, c))
                copy->setChild(r, c, cloneTree(child));
    return copy;
}

} // namespace

bool load(cProject& project, const QByteArray& bytes)
{
    return ProjectFileReader(project).readData(bytes);
}

QByteArray saved(const cProject& project)
{
    return ProjectFileWriter(project).bytes();
}

QStandardItem* element(cProject& project, const QString& id, const QString& text)
{
    cAlgDocument* doc = document(project, id);
    return doc ? findText(doc->algorithmModel()->invisibleRootItem(), text) : nullptr;
}

QByteArray baseProject()
{
    cProject project;
    project.setup(cProject::Type::Project, QStringLiteral("Пример"), {QStringLiteral("Linux")});
    QStandardItem* functions = functionsOf(project);
    project.addItem(cProjectItem::Kind::FUNCTION, functions->index());
    project.addItem(cProjectItem::Kind::FUNCTION, functions->index());
    project.renameItem(functions->child(0)->index(), QStringLiteral("Счёт"));
    project.renameItem(functions->child(1)->index(), QStringLiteral("Другая"));
    vpl::cAlgModel* model = document(project, QStringLiteral("FUNCTION__1"))->algorithmModel();
    // Has to come before the texts: the new branch takes number 1 and pushes the exit to number 2,
    // and "Второе" goes into number 1 below.
    model->addBranch(branch(model, 1));
    QStandardItem* one = branch(model, 0);
    // The gap is looked up again for every insertion, since each one changes the rows of the
    // column.
    setTexts(model->insertAction(lastGap(one)), QStringLiteral("Первое"), QStringLiteral("x = 1;"));
    QStandardItem* fork = model->insertFork(lastGap(one));
    setTexts(fork, QStringLiteral("Условие"), QStringLiteral("x > 0"));
    setTexts(model->insertAction(lastGap(fork, 0)), QStringLiteral("Да-действие"), QStringLiteral("x = 2;"));
    setTexts(model->insertAction(lastGap(branch(model, 1))), QStringLiteral("Второе"), QStringLiteral("x = 3;"));
    vpl::cAlgModel* other = document(project, QStringLiteral("FUNCTION__2"))->algorithmModel();
    setTexts(other->insertAction(lastGap(branch(other, 0))), QStringLiteral("Шаг"), QStringLiteral("y = 1;"));
    return saved(project);
}

// Returns empty bytes when the input does not load or the edit's name is unknown, which callers
// can test for. The edits count on the layout of baseProject() and do not check that their targets
// were found.
QByteArray edited(const QByteArray& bytes, const QString& edit)
{
    // Works on the saved text without opening the project. The copy is needed because replace()
    // changes the array in place.
    if (edit == QLatin1String("renameDevice"))
        return QByteArray(bytes).replace("name=\"Linux\"", "name=\"Linux-2\"");
    cProject project;
    if (!load(project, bytes))
        return QByteArray();
    vpl::cAlgModel* model = document(project, QStringLiteral("FUNCTION__1"))->algorithmModel();
    if (edit == QLatin1String("insert")) {
        setTexts(model->insertAction(lastGap(branch(model, 0))), QStringLiteral("Новое"), QStringLiteral("z = 0;"));
    } else if (edit == QLatin1String("delete")) {
        model->removeElement(element(project, QStringLiteral("FUNCTION__1"), QStringLiteral("Второе")));
    } else if (edit == QLatin1String("moveBranch")) {
        // As cut and paste do it: the branch out, its copy in after the last one.
        vpl::cAlgItem* copy = cloneTree(branch(model, 0));
        // The copy is taken before this removal. Afterwards number 0 is the former branch 2, and
        // the copy goes in behind it, so 1, 2, 3 becomes 2, 1, 3.
        model->removeElement(branch(model, 0));
        model->insertBranchCopy(branch(model, 0), copy);
    } else if (edit == QLatin1String("rename")) {
        QStandardItem* functions = functionsOf(project);
        project.renameItem(functions->child(0)->index(), QStringLiteral("Итог"));
    } else if (edit == QLatin1String("castle")) {
        model->castle(element(project, QStringLiteral("FUNCTION__1"), QStringLiteral("Условие")));
    } else if (edit == QLatin1String("ground")) {
        model->setGrounded(element(project, QStringLiteral("FUNCTION__1"), QStringLiteral("Условие")), true);
    } else if (edit == QLatin1String("type")) {
        document(project, QStringLiteral("FUNCTION__1"))->setReturnType(QStringLiteral("ВЕЩ(32)"));
    } else if (edit == QLatin1String("addItem")) {
        QStandardItem* functions = functionsOf(project);
        project.addItem(cProjectItem::Kind::FUNCTION, functions->index());
        // The base has two functions, at 0 and 1, so the one just added is child 2.
        project.documentFor(cProjectModel::itemId(functions->child(2)));
    } else if (edit == QLatin1String("addItemNamed")) {
        project.addItem(cProjectItem::Kind::FUNCTION, functionsOf(project)->index());
        project.renameItem(functionsOf(project)->child(2)->index(), QStringLiteral("Их функция"));
    } else if (edit == QLatin1String("removeItem")) {
        project.removeItem(functionsOf(project)->child(1)->index());
    } else if (edit == QLatin1String("editOther")) {
        setTexts(element(project, QStringLiteral("FUNCTION__2"), QStringLiteral("Шаг")), QStringLiteral("Шаг 2"),
                 QStringLiteral("y = 2;"));
    } else {
        return QByteArray();
    }
    return saved(project);
}

} // namespace compareFixture
