/*
 * Turns the text a compiler printed into problems of the unit's device. Lines about the unit's own
 * source are placed on items and elements through CheckUnit::placeAt; those about other files
 * carry file name and line in the message instead.
 */
#include "compilerDiagnostics.h"

#include "checkUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

QList<CheckProblem> compilerDiagnostics(const QString& output, const CheckUnit& unit, const QString& sourceName)
{
    // The file part may contain colons, because it ends only where digits and another colon
    // follow: "C:/w/unit.c:12:5: error: x" gives "C:/w/unit.c", 12 and 5.
    static const QRegularExpression line(
        QStringLiteral("^(.+?):(\\d+):(?:(\\d+):)? (fatal error|error|warning|note): (.*)$"));
    QList<CheckProblem> problems;
    bool lastKept = false;
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch())
            continue;
        const QString file = match.captured(1);
        const int lineNumber = match.captured(2).toInt();
        // Without a column, 1 makes placeAt choose the line's first mark.
        const int column = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
        const QString kind = match.captured(4);
        const QString message = match.captured(5);
        // Only the name is compared, so the compiler may print any path before it.
        const bool ownFile = QFileInfo(file).fileName() == sourceName;
        if (kind == QLatin1String("note")) {
            // A note ahead of the first problem is dropped, as last() needs a non-empty list.
            if (lastKept)
                problems.last().message += QStringLiteral(" (") + message + QLatin1Char(')');
            continue;
        }
        CheckProblem problem;
        problem.severity = kind == QLatin1String("warning") ? CheckProblem::Warning : CheckProblem::Error;
        problem.device = unit.device;
        if (ownFile) {
            const UnitPlace place = unit.placeAt(lineNumber, column);
            problem.itemId = place.itemId;
            problem.itemName = place.itemName;
            problem.elementPath = place.elementPath;
            problem.elementText = place.elementText;
            problem.message = message;
            if (place.itemId.isEmpty())
                problem.message = QCoreApplication::translate("compilerDiagnostics", "строка %1 кода устройства: %2")
                                      .arg(lineNumber)
                                      .arg(message);
        } else {
            problem.message = QStringLiteral("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(lineNumber).arg(message);
        }
        problems << problem;
        lastKept = true;
    }
    return problems;
}
