/*
 * Turns a test case into the argument list for a run and, once the run is over, weighs what came
 * back against what the case expects. arguments() belongs before the call; judge() belongs after
 * it and reads the returned, outputs, returnValue and output fields, which must be filled in by
 * then. Both work through RunUnit's argument check and canonical form, so two spellings with the
 * same canonical form count as one value.
 */
#include "caseOutcome.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CaseOutcome", text);
}

// Long texts cut for one line of a table.
QString shortened(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
    // 81 characters become 79 plus the ellipsis, 80 in all.
    return text.size() > 80 ? text.left(79) + QStringLiteral("…") : text;
}

bool isReal(const QString& type)
{
    return type == QLatin1String("float") || type == QLatin1String("double");
}

} // namespace

bool CaseOutcome::sameValue(const RunVariable& variable, const QString& expected, const QString& actual, double tolerance)
{
    // An empty actual value means the run gave none, so it matches nothing, not even an empty
    // expectation.
    if (!RunUnit::argumentError(variable, expected).isEmpty() || actual.isEmpty())
        return false;
    if (isReal(variable.type)) {
        const double e = RunUnit::canonicalArgument(variable, expected).toDouble();
        const double a = actual.toDouble();
        // The exact test comes first for infinities: their difference is NaN, which no tolerance
        // accepts. Expected 2.5, got 2.75, tolerance 0.5: 0.25 passes.
        return a == e || std::fabs(a - e) <= tolerance;
    }
    return RunUnit::canonicalArgument(variable, expected) == RunUnit::canonicalArgument(variable, actual);
}

// The result is usable only if nothing was added to errors: a bad input is left out, which shifts
// the ones after it.
QStringList CaseOutcome::arguments(const RunUnit& unit, const TestCase& testCase, QStringList* errors)
{
    QStringList out;
    QSet<QString> known;
    for (const RunVariable& input : unit.inputs()) {
        known.insert(input.shownName);
        QString value;
        bool given = false;
        // The search runs to the end, so of two pairs with one name the last wins.
        for (const auto& pair : testCase.inputs)
            if (pair.first == input.shownName) {
                value = pair.second;
                given = true;
            }
        const QString error = given ? RunUnit::argumentError(input, value)
                                    : tr("Не задано значение параметра «%1»").arg(input.shownName);
        if (!error.isEmpty())
            *errors << error;
        else
            out << RunUnit::canonicalArgument(input, value);
    }
    for (const auto& pair : testCase.inputs)
        if (!known.contains(pair.first))
            *errors << tr("У «%1» нет входного параметра «%2»").arg(unit.itemName, pair.first);
    return out;
}

void CaseOutcome::judge(const RunUnit& unit, const TestCase& testCase)
{
    mismatches.clear();
    // Without a return there are no values to compare; a message set beforehand is kept as the
    // reason.
    if (!returned) {
        verdict = Verdict::Failed;
        if (message.isEmpty())
            message = tr("Функция не вернулась: программа завершилась");
        return;
    }
    // Dereferences variable, so callers rule out null first.
    const auto expect = [&](const QString& name, const RunVariable* variable, const QString& expected,
                            const QString& actual) {
        if (!sameValue(*variable, expected, actual, testCase.tolerance))
            mismatches << tr("%1: ожидалось %2, получено %3").arg(name, expected, actual.isEmpty() ? tr("ничего") : actual);
    };
    for (const auto& want : testCase.outputs) {
        const RunVariable* variable = nullptr;
        for (const RunVariable& v : unit.variables)
            if (v.role == RunVariable::Role::Output && v.shownName == want.first)
                variable = &v;
        QString actual;
        for (const auto& got : outputs)
            if (got.first == want.first)
                actual = got.second;
        if (!variable)
            mismatches << tr("Нет выходного параметра «%1»").arg(want.first);
        else
            expect(want.first, variable, want.second, actual);
    }
    if (testCase.checksResult) {
        const RunVariable* result = nullptr;
        for (const RunVariable& v : unit.variables)
            if (v.role == RunVariable::Role::Result)
                result = &v;
        if (!result)
            mismatches << tr("Функция не возвращает значения");
        else
            expect(tr("Результат"), result, testCase.result, returnValue);
    }
    // Compared exactly: one extra newline at the end is a mismatch. Only the message is shortened.
    if (testCase.checksOutput && output != testCase.output)
        mismatches << tr("Вывод: ожидалось «%1», получено «%2»").arg(shortened(testCase.output), shortened(output));
    verdict = mismatches.isEmpty() ? Verdict::Passed : Verdict::Failed;
    message = mismatches.join(QStringLiteral("; "));
}
