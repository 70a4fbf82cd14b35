/*
 * Turns test outcomes into two XML documents: a JUnit report with one suite per item and a
 * Cobertura report with one class per covered item. Both are built in memory and returned as
 * bytes, and writing them to disk is left to the caller. junitReport goes over the items twice,
 * first for the totals that the root element carries as attributes, then to write the suites
 * through writeCase. coberturaReport takes its figures from RunCoverage and uses the items just to
 * look up names. Names, messages and captured output pass through xmlText on their way to the
 * writer.
 */
#include "testReports.h"

#include <QDateTime>
#include <QXmlStreamWriter>

namespace {

// A share with four decimals: 3 of 8 gives "0.3750". An empty total counts as fully covered,
// "1.0000", which also avoids a division by zero.
QString rate(int part, int all)
{
    return QString::number(all == 0 ? 1.0 : double(part) / all, 'f', 4);
}

// XML 1.0 holds no control characters but tab and line breaks: others become a visible mark.
QString xmlText(QString text)
{
    // Works on the by-value copy and swaps characters one for one, so the length stays the same;
    // an escape character (0x1B) becomes U+FFFD.
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            c = QChar(0xFFFD);
    return text;
}

// i must be a valid index into item.cases. The outcome is read with value(), so a shorter outcomes
// list yields a default one instead of an access out of range.
void writeCase(QXmlStreamWriter& xml, const ItemTests& item, int i)
{
    const CaseOutcome& outcome = item.outcomes.value(i);
    xml.writeStartElement(QStringLiteral("testcase"));
    xml.writeAttribute(QStringLiteral("name"), xmlText(item.cases.at(i).name));
    xml.writeAttribute(QStringLiteral("classname"), item.id);
    // A build error outranks the outcome, so each case of the item carries the same error element.
    if (!item.buildError.isEmpty()) {
        xml.writeStartElement(QStringLiteral("error"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("build"));
        xml.writeAttribute(QStringLiteral("message"), xmlText(item.buildError));
        xml.writeEndElement();
    } else if (!outcome.passed()) {
        // Crashes and timeouts are errors, other misses are failures. The count lambda in
        // junitReport splits them the same way, and the two must stay in step or the totals will
        // not match the elements.
        const bool error = outcome.verdict == CaseOutcome::Verdict::Crashed
                           || outcome.verdict == CaseOutcome::Verdict::TimedOut;
        xml.writeStartElement(error ? QStringLiteral("error") : QStringLiteral("failure"));
        xml.writeAttribute(QStringLiteral("type"),
                           outcome.verdict == CaseOutcome::Verdict::Crashed    ? QStringLiteral("crash")
                           : outcome.verdict == CaseOutcome::Verdict::TimedOut ? QStringLiteral("timeout")
                                                                               : QStringLiteral("mismatch"));
        xml.writeAttribute(QStringLiteral("message"), xmlText(outcome.message));
        // Has to follow the attributes, since the writer takes attributes only right after the
        // start of an element. The mismatches go one to a line, as xmlText keeps line breaks.
        xml.writeCharacters(xmlText(outcome.mismatches.join(QLatin1Char('\n'))));
        xml.writeEndElement();
    }
    // Independent of the verdict: a passed case shows its output too.
    if (!outcome.output.isEmpty())
        xml.writeTextElement(QStringLiteral("system-out"), xmlText(outcome.output));
    xml.writeEndElement();
}

} // namespace

QByteArray junitReport(const QString& projectName, const QVector<ItemTests>& items)
{
    int tests = 0;
    int failures = 0;
    int errors = 0;
    double seconds = 0;
    // Adds to the two counters without resetting them, so it serves both for the grand totals and,
    // with fresh zeros, for one suite. An item with a build error and 3 cases adds 3 errors and no
    // failures.
    const auto count = [](const ItemTests& item, int* f, int* e) {
        for (int i = 0; i < item.cases.size(); ++i) {
            const CaseOutcome& o = item.outcomes.value(i);
            if (!item.buildError.isEmpty() || o.verdict == CaseOutcome::Verdict::Crashed
                || o.verdict == CaseOutcome::Verdict::TimedOut)
                ++*e;
            else if (!o.passed())
                ++*f;
        }
    };
    // The totals must be known before the root element is written, because its attributes cannot
    // be added once a child has begun.
    for (const ItemTests& item : items) {
        tests += item.cases.size();
        count(item, &failures, &errors);
        seconds += item.seconds;
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("name"), xmlText(projectName));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(tests));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    xml.writeAttribute(QStringLiteral("time"), QString::number(seconds, 'f', 3));
    for (const ItemTests& item : items) {
        int f = 0;
        int e = 0;
        count(item, &f, &e);
        xml.writeStartElement(QStringLiteral("testsuite"));
        xml.writeAttribute(QStringLiteral("name"), xmlText(item.id + QLatin1Char(' ') + item.name));
        xml.writeAttribute(QStringLiteral("tests"), QString::number(item.cases.size()));
        xml.writeAttribute(QStringLiteral("failures"), QString::number(f));
        xml.writeAttribute(QStringLiteral("errors"), QString::number(e));
        xml.writeAttribute(QStringLiteral("skipped"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("time"), QString::number(item.seconds, 'f', 3));
        for (int i = 0; i < item.cases.size(); ++i)
            writeCase(xml, item, i);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray coberturaReport(const QString& projectName, const QString& projectFolder, const RunCoverage& coverage,
                           const QVector<ItemTests>& items)
{
    // Maps item ID to display name; if an ID occurs twice, the later name wins.
    QHash<QString, QString> names;
    for (const ItemTests& item : items)
        names.insert(item.id, item.name);
    // Elements take the place of lines in this report, and the ways out of an element take the
    // place of branches.
    const RunCoverage::Totals all = coverage.totals();
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("coverage"));
    xml.writeAttribute(QStringLiteral("line-rate"), rate(all.reached, all.elements));
    xml.writeAttribute(QStringLiteral("branch-rate"), rate(all.waysTaken, all.ways));
    xml.writeAttribute(QStringLiteral("lines-covered"), QString::number(all.reached));
    xml.writeAttribute(QStringLiteral("lines-valid"), QString::number(all.elements));
    xml.writeAttribute(QStringLiteral("branches-covered"), QString::number(all.waysTaken));
    xml.writeAttribute(QStringLiteral("branches-valid"), QString::number(all.ways));
    xml.writeAttribute(QStringLiteral("complexity"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("tarvik_gen 1.0"));
    // Milliseconds cut down to whole seconds.
    xml.writeAttribute(QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch() / 1000));
    xml.writeStartElement(QStringLiteral("sources"));
    xml.writeTextElement(QStringLiteral("source"), xmlText(projectFolder));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("packages"));
    xml.writeStartElement(QStringLiteral("package"));
    xml.writeAttribute(QStringLiteral("name"), xmlText(projectName));
    xml.writeAttribute(QStringLiteral("line-rate"), rate(all.reached, all.elements));
    xml.writeAttribute(QStringLiteral("branch-rate"), rate(all.waysTaken, all.ways));
    xml.writeAttribute(QStringLiteral("complexity"), QStringLiteral("0"));
    xml.writeStartElement(QStringLiteral("classes"));
    for (const QString& id : coverage.itemIds()) {
        const RunCoverage::Totals totals = coverage.totalsOf(id);
        xml.writeStartElement(QStringLiteral("class"));
        // An ID with coverage but no entry in items appears under the ID itself.
        xml.writeAttribute(QStringLiteral("name"), xmlText(names.value(id, id)));
        // Holds the item's ID, not a path on disk.
        xml.writeAttribute(QStringLiteral("filename"), id);
        xml.writeAttribute(QStringLiteral("line-rate"), rate(totals.reached, totals.elements));
        xml.writeAttribute(QStringLiteral("branch-rate"), rate(totals.waysTaken, totals.ways));
        xml.writeAttribute(QStringLiteral("complexity"), QStringLiteral("0"));
        xml.writeEmptyElement(QStringLiteral("methods"));
        xml.writeStartElement(QStringLiteral("lines"));
        // Line numbers are positions in elementsOf(id), counted from 1, so they follow the order
        // of that list.
        int number = 0;
        for (const RunCoverage::Element& element : coverage.elementsOf(id)) {
            // An empty element closes itself and needs no writeEndElement, yet still accepts
            // attributes until the next element is written. That is why condition-coverage can be
            // added further down.
            xml.writeEmptyElement(QStringLiteral("line"));
            xml.writeAttribute(QStringLiteral("number"), QString::number(++number));
            xml.writeAttribute(QStringLiteral("hits"), QString::number(element.hits));
            xml.writeAttribute(QStringLiteral("branch"), element.ways.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
            // Also keeps the percentage below from dividing by zero.
            if (!element.ways.isEmpty()) {
                int taken = 0;
                // Counts the ways taken at least once, not how often. Ways of 5, 0 and 2 give
                // taken = 2, and 200 / 3 in whole numbers makes "66% (2/3)".
                for (quint64 way : element.ways)
                    taken += way > 0 ? 1 : 0;
                xml.writeAttribute(QStringLiteral("condition-coverage"),
                                   QStringLiteral("%1% (%2/%3)")
                                       .arg(taken * 100 / element.ways.size())
                                       .arg(taken)
                                       .arg(element.ways.size()));
            }
        }
        // Each call closes the innermost open element, so the trailing names hold only while these
        // calls mirror the order of the starts above.
        xml.writeEndElement(); // lines
        xml.writeEndElement(); // class
    }
    xml.writeEndElement(); // classes
    xml.writeEndElement(); // package
    xml.writeEndElement(); // packages
    xml.writeEndElement(); // coverage
    xml.writeEndDocument();
    return bytes;
}
