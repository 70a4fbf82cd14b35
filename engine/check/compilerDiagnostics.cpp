/*
 * Turns what a compiler printed into problems tied to diagram elements. The environment built here
 * asks GCC for Russian messages, and the line pattern accepts the English and the Russian severity
 * words alike. Matching lines have their message unescaped and then renamed to the user's names,
 * and lines about the unit's own file are placed through the unit's line map. The output and the
 * unit must belong to the same run, or line numbers and names point elsewhere.
 */
#include "compilerDiagnostics.h"

#include "checkUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace {

enum class Kind { Error, Warning, Note };

// Expects a severity word the line pattern lets through; plain and fatal errors, in both
// languages, fall to the last return.
Kind kindOf(const QString& word)
{
    if (word == QLatin1String("warning") || word == QStringLiteral("предупреждение"))
        return Kind::Warning;
    if (word == QLatin1String("note") || word == QStringLiteral("замечание"))
        return Kind::Note;
    return Kind::Error;
}

QString unescaped(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("\\\\U([0-9A-Fa-f]{8})|\\\\u([0-9A-Fa-f]{4})"));
    QString out;
    int from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const uint code = (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toUInt(nullptr, 16);
        out += text.midRef(from, match.capturedStart() - from);
        out += code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : match.captured();
        from = match.capturedEnd();
    }
    return out + text.midRef(from);
}

} // namespace

QProcessEnvironment compilerEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANGUAGE picks the catalogue; it counts only under a locale other than plain "C".
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ru"));
    return environment;
}

QString userMessage(const QString& message, const CheckUnit& unit)
{
    static const QRegularExpression quoted(QStringLiteral("(['\u2018\u00AB])([^'\u2019\u00BB\\n]*)(['\u2019\u00BB])"));
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // Unescaping comes first: otherwise the U00000440 of an escape would itself match as an
    // identifier.
    const QString text = unescaped(message);
    QString out;
    int from = 0;
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString inside = match.captured(2);
        QString named;
        int at = 0;
        for (auto word = identifier.globalMatch(inside); word.hasNext();) {
            const QRegularExpressionMatch w = word.next();
            const QString shown = unit.shownName(w.captured());
            named += inside.midRef(at, w.capturedStart() - at);
            named += shown.isEmpty() ? w.captured() : shown;
            at = w.capturedEnd();
        }
        named += inside.midRef(at);
        // Copies up to and including the opening quote; the closing one is left for the next round
        // or the tail. If x1 is shown as Speed, 'int x1' becomes 'int Speed', while an x1 outside
        // quotes stays.
        out += text.midRef(from, match.capturedStart(2) - from) + named;
        from = match.capturedEnd(2);
    }
    return out + text.midRef(from);
}

QList<CheckProblem> compilerDiagnostics(const QString& output, const CheckUnit& unit, const QString& sourceName)
{
    static const QRegularExpression line(QStringLiteral(
        "^(.+?):(\\d+):(?:(\\d+):)? (fatal error|error|warning|note|фатальная ошибка|ошибка|предупреждение|замечание): "
        "(.*)$"));
    QList<CheckProblem> problems;
    bool lastKept = false;
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return that Windows line ends leave after the split.
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch())
            continue;
        const QString file = match.captured(1);
        const int lineNumber = match.captured(2).toInt();
        const int column = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
        const Kind kind = kindOf(match.captured(4));
        const QString message = userMessage(match.captured(5), unit);
        // Directories are ignored, so it does not matter by which path the compiler names the
        // unit's file.
        const bool ownFile = QFileInfo(file).fileName() == sourceName;
        // A note joins the last problem; lastKept is false until there is one, which keeps last()
        // off an empty list.
        if (kind == Kind::Note) {
            if (lastKept)
                problems.last().message += QStringLiteral(" (") + message + QLatin1Char(')');
            continue;
        }
        CheckProblem problem;
        problem.severity = kind == Kind::Warning ? CheckProblem::Warning : CheckProblem::Error;
        problem.device = unit.device;
        if (ownFile) {
            const UnitPlace place = unit.placeAt(lineNumber, column);
            problem.itemId = place.itemId;
            problem.itemName = place.itemName;
            problem.elementPath = place.elementPath;
            problem.elementText = place.elementText;
            problem.message = message;
            // Outside every function there is no item to open, so the message itself carries the
            // line number.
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
