/*
 * Sets up device projects for tests and runs the project check on them through to its end.
 * addFunction puts a named function or program under a device and hands back its document, and
 * checkAll collects the problems found. pathOf gives an item's position in cells, while hasErrors
 * and describe reduce a problem list to a yes or no and to text.
 */
#include "checkFixture.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "project/cProjectItem.h"
#include "project/cProjectModel.h"
#include "check/cProjectCheck.h"
#include "check/deviceChecks.h"
#include "documents/cAlgDocument.h"
#include "documents/cProject.h"
#include "generatorFixture.h"
#include "project/projectTree.h"

#include <QSignalSpy>
#include <QStandardItem>

#include <algorithm>

namespace checkFixture {

void setUp(cProject& project, const QStringList& platforms)
{
    project.setup(cProject::DeviceProject, QStringLiteral("Проверка"), platforms);
}

cAlgDocument* addFunction(cProject& project, int device, const QString& name, int kind)
{
    // Kind 0 stands for FUNCTION. PROGRAM goes to the PROGRAMS section, and any other kind lands
    // under FUNCTIONS.
    const int itemKind = kind ? kind : FUNCTION;
    QStandardItem* section = childOfKind(deviceItems(project.model()).value(device),
                                         itemKind == PROGRAM ? PROGRAMS : FUNCTIONS);
    if (!section)
        return nullptr;
    project.addItem(itemKind, QPersistentModelIndex(section->index()));
    // The new item is looked up as the last row of the section, so this relies on addItem
    // appending.
    QStandardItem* item = section->child(section->rowCount() - 1);
    if (!item)
        return nullptr;
    item->setText(name);
    auto* document = qobject_cast<cAlgDocument*>(project.documentFor(cProjectModel::itemId(item)));
    if (!document)
        return nullptr;
    document->setName(name);
    vpl::cAlgModel* diagram = document->algorithmModel();
    const QString second = branchAt(*diagram, 1)->text();
    // The end of branch 0 takes the text of branch 1 as its target, which is what leads the first
    // branch on to the second.
    branchEnd(branchAt(*diagram, 0))->setText(second);
    return document;
}

QList<CheckProblem> checkAll(const cProject& project, QList<QStringList>* commands)
{
    QList<CheckProblem> found;
    const QList<CheckUnit> units = deviceCheckUnits(project, &found);
    cProjectCheck check;
    // The spy and the command listener are both connected before start, so signals sent from then
    // on reach them.
    QSignalSpy finished(&check, &cProjectCheck::finished);
    QObject::connect(&check, &cProjectCheck::commandStarted, [commands](const QString& program, const QStringList& arguments) {
        if (commands)
            commands->append(QStringList{program} + arguments);
    });
    check.start(units, found);
    // The wait runs an event loop for at most 120000 ms, during which the check's signals are
    // delivered.
    if (!finished.wait(120000))
        return {};
    return check.problems();
}

QVector<QPair<int, int>> pathOf(const QStandardItem* item)
{
    QVector<QPair<int, int>> path;
    // Climbing to the parents and prepending puts the top-level cell first. A null item gives an
    // empty path.
    for (; item; item = item->parent())
        path.prepend(qMakePair(item->row(), item->column()));
    return path;
}

bool hasErrors(const QList<CheckProblem>& problems)
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const CheckProblem& p) { return p.severity == CheckProblem::Error; });
}

QString describe(const QList<CheckProblem>& problems)
{
    QStringList lines;
    for (const CheckProblem& p : problems) {
        QStringList steps;
        for (const auto& step : p.elementPath)
            steps << QStringLiteral("%1,%2").arg(step.first).arg(step.second);
        // The path is joined with slashes, so the steps (0,0) and (1,0) read as [0,0/1,0]. The
        // multi-argument arg fills all places in one pass, so a percent sign inside a message is
        // not taken for a place marker.
        lines << QStringLiteral("%1 %2 [%3] \"%4\" %5: %6")
                     .arg(p.device, p.itemId, steps.join(QLatin1Char('/')), p.elementText,
                          p.severity == CheckProblem::Error ? QStringLiteral("error") : QStringLiteral("warning"),
                          p.message);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace checkFixture
