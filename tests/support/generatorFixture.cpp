/*
 * Builds algorithm diagrams and variable panels in a model, turns them into C text and compiles C
 * source with the system compiler. New elements enter through gaps that a column already holds:
 * appendElement finds the lowest one and passes it to the model's insert operation, and
 * appendAction and appendVariable then fill the roles of the item it returns. voidFunction joins
 * the generator's parameter list and body into a function whose text can be handed to compileC.
 * Failures come back as a null item, an empty string or false, so a caller has to check a result
 * before building on it.
 */
#include "generatorFixture.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "codegen/cMethodGen.h"
#include "codegen/transliteration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItem>
#include <QStandardPaths>

QStandardItem* branchAt(const vpl::cAlgModel& model, int position)
{
    QStandardItem* entry = model.item(0, 0);
    if (!entry)
        return nullptr;
    // The position counts down on branches alone, because the type test comes first in the
    // condition. With position 1 and cells BRANCH, other, BRANCH, the first leaves 0, the second
    // is passed over and the third is returned. Position -1 finds nothing, which appendGroup
    // relies on.
    for (int c = 0; c < entry->columnCount(); ++c) {
        QStandardItem* child = entry->child(0, c);
        if (child && child->type() == vpl::BRANCH && position-- == 0)
            return child;
    }
    return nullptr;
}

QStandardItem* caseAt(QStandardItem* switchItem, int position)
{
    for (int c = 0; c < switchItem->columnCount(); ++c) {
        QStandardItem* child = switchItem->child(0, c);
        if (child && child->type() == vpl::CASE && position-- == 0)
            return child;
    }
    return nullptr;
}

static QStandardItem* lowestGap(QStandardItem* owner, int column)
{
    // Searching from the bottom makes the new element land after those already in the column;
    // empty cells are passed over.
    for (int r = owner->rowCount() - 1; r >= 0; --r) {
        QStandardItem* cell = owner->child(r, column);
        if (cell && cell->type() == vpl::GAP)
            return cell;
    }
    return nullptr;
}

vpl::cAlgItem* appendElement(vpl::cAlgModel& model, QStandardItem* owner, int column, int kind)
{
    QStandardItem* gap = owner ? lowestGap(owner, column) : nullptr;
    if (!gap)
        return nullptr;
    switch (kind) {
    case vpl::ACTION: return model.insertAction(gap);
    case vpl::FORK: return model.insertFork(gap);
    case vpl::LOOP: return model.insertLoop(gap);
    case vpl::SWITCH: return model.insertSwitch(gap);
    case vpl::INSERTION: return model.insertInsertion(gap);
    // Only kinds the model calls unknown are wrapped in a plain item; a known kind without a case
    // above gives null and leaves the model as it was.
    default: return vpl::isUnknownKind(kind) ? model.insertElement(gap, new vpl::cAlgItem(kind)) : nullptr;
    }
}

vpl::cAlgItem* appendAction(vpl::cAlgModel& model, QStandardItem* owner, int column,
                            const QString& name, const QString& code)
{
    vpl::cAlgItem* action = appendElement(model, owner, column, vpl::ACTION);
    if (action)
        setExpression(action, name, code);
    return action;
}

void setExpression(QStandardItem* item, const QString& name, const QString& code)
{
    // With no name the code itself becomes the visible text, while NameRole still records the
    // empty name.
    item->setData(name.isEmpty() ? code : name, Qt::DisplayRole);
    item->setData(name, vpl::NameRole);
    item->setData(false, vpl::FreeCodeRole);
    item->setData(code, vpl::CodeRole);
}

QStandardItem* appendGroup(vpl::cAlgModel& panel, int category)
{
    const QStringList before = panel.branchNames();
    // The last branch sits at the count less one: three names give position 2. With no branches
    // the position is -1, branchAt returns null and no group is added.
    QStandardItem* last = branchAt(panel, before.size() - 1);
    QStandardItem* group = last ? panel.addBranch(last) : nullptr;
    if (group) {
        group->setData(category, vpl::CategoryRole);
        group->setData(vpl::categoryLabel(category), Qt::DisplayRole);
    }
    return group;
}

vpl::cAlgItem* appendVariable(vpl::cAlgModel& panel, QStandardItem* group, const QString& name,
                              const QString& type, const QVariant& initialValue)
{
    vpl::cAlgItem* variable = appendElement(panel, group, 0, vpl::ACTION);
    if (!variable)
        return nullptr;
    // Both an invalid variant, the default argument, and a null one mean no initial value; x, int
    // and 5 read "x тип int = 5".
    const QString init = initialValue.isValid() && !initialValue.isNull()
                             ? QStringLiteral(" = %1").arg(initialValue.toString())
                             : QString();
    variable->setData(QStringLiteral("%1 тип %2%3").arg(name, type, init), Qt::DisplayRole);
    variable->setData(name, vpl::NameRole);
    variable->setData(type, vpl::TypeRole);
    variable->setData(initialValue, vpl::ValueRole);
    return variable;
}

QStandardItem* branchEnd(QStandardItem* branch)
{
    for (int r = branch->rowCount() - 1; r >= 0; --r) {
        if (QStandardItem* cell = branch->child(r, 0))
            return cell;
    }
    return nullptr;
}

QString voidFunction(cMethodGen& generator, const vpl::cAlgModel& diagram, const vpl::cAlgModel& panel,
                     const QString& name)
{
    // The identifier may differ from the given name, so the name itself is kept in the trailing
    // comment.
    return QStringLiteral("void ") + toIdentifier(name, true)
           + QStringLiteral("( %1 )  // %2\n").arg(generator.parameterList(&panel), name)
           + QStringLiteral("{\n") + generator.functionBody(&diagram, &panel) + QStringLiteral("\n}\n");
}

QString findCCompiler()
{
    for (const char* name : { "cc", "gcc", "clang" }) {
        const QString compiler = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!compiler.isEmpty())
            return compiler;
    }
    return QString();
}

bool compileC(const QString& compiler, const QString& directory, const QString& source,
              const QStringList& arguments, QString* messages)
{
    const QString sourceFile = QDir(directory).filePath(QStringLiteral("generated.c"));
    QFile file(sourceFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0) {
        *messages = QStringLiteral("<cannot write source>");
        return false;
    }
    // Closing flushes the buffered text, so the compiler reads the complete source.
    file.close();
    QProcess compile;
    compile.setProcessChannelMode(QProcess::MergedChannels);
    // The extra arguments follow the source file, so a library named there is searched after the
    // code that needs it.
    compile.start(compiler, QStringList{ QStringLiteral("-std=c99"), QStringLiteral("-Wall"), sourceFile } + arguments);
    // A compiler that could not be started ends up here too, since waitForFinished is also false
    // then. Leaving the function destroys the QProcess, which kills a compiler still running.
    if (!compile.waitForFinished(60000)) {
        *messages = QStringLiteral("<compiler did not finish>");
        return false;
    }
    *messages = QString::fromUtf8(compile.readAll());
    return compile.exitStatus() == QProcess::NormalExit && compile.exitCode() == 0;
}
