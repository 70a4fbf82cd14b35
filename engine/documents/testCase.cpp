/*
 * Turns a list of test cases into XML elements and back. writeList gives each case an element
 * whose children hold its values and expectations; readList walks the same structure and cuts what
 * it takes to the limits in TestCase. The flags checksResult and checksOutput have no attribute:
 * the presence of the "result" or "stdout" element stands for them.
 */
#include "testCase.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// Writing and reading share these names: after a change here, cases saved under the old name are
// no longer found.
const QString tests = QStringLiteral("tests");
const QString caseTag = QStringLiteral("case");
const QString nameAttr = QStringLiteral("name");
const QString valueAttr = QStringLiteral("value");

void writeValues(QDomDocument& doc, QDomElement& parent, const QString& tag, const TestCase::Values& values)
{
    for (const auto& value : values) {
        QDomElement e = doc.createElement(tag);
        e.setAttribute(nameAttr, value.first);
        e.setAttribute(valueAttr, value.second);
        parent.appendChild(e);
    }
}

TestCase::Values readValues(const QDomElement& parent, const QString& tag)
{
    TestCase::Values values;
    // The limit counts the values kept, so elements skipped for an empty name use up none of it.
    // Order and repeated names are preserved.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull() && values.size() < TestCase::maxValues;
         e = e.nextSiblingElement(tag)) {
        const QString name = e.attribute(nameAttr).left(TestCase::maxText);
        if (!name.isEmpty())
            values.append(qMakePair(name, e.attribute(valueAttr).left(TestCase::maxText)));
    }
    return values;
}

// XML 1.0 cannot hold most control characters: an output with any is kept in Base64.
bool plainText(const QString& text)
{
    // A carriage return counts as a control character here, because an XML parser turns "\r\n"
    // into "\n" and the output would come back changed.
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            return false;
    return true;
}

} // namespace

bool TestCase::operator==(const TestCase& other) const
{
    // Values compare in order, so the same inputs listed differently make unequal cases. Texts
    // left behind a cleared flag count as well.
    return name == other.name && inputs == other.inputs && outputs == other.outputs
           && checksResult == other.checksResult && result == other.result && tolerance == other.tolerance
           && checksOutput == other.checksOutput && output == other.output;
}

void TestCase::writeList(QDomDocument& doc, QDomElement& item, const QVector<TestCase>& cases)
{
    if (cases.isEmpty())
        return;
    QDomElement list = doc.createElement(tests);
    for (const TestCase& c : cases) {
        QDomElement e = doc.createElement(caseTag);
        e.setAttribute(nameAttr, c.name);
        // 17 significant digits bring a double back exactly. Zero is left out, and reading takes a
        // missing attribute as zero.
        if (c.tolerance > 0)
            e.setAttribute(QStringLiteral("tolerance"), QString::number(c.tolerance, 'g', 17));
        writeValues(doc, e, QStringLiteral("input"), c.inputs);
        writeValues(doc, e, QStringLiteral("output"), c.outputs);
        // An expected empty result still gets its element, which keeps it apart from a result that
        // is not compared.
        if (c.checksResult) {
            QDomElement result = doc.createElement(QStringLiteral("result"));
            result.setAttribute(valueAttr, c.result);
            e.appendChild(result);
        }
        if (c.checksOutput) {
            QDomElement out = doc.createElement(QStringLiteral("stdout"));
            if (plainText(c.output)) {
                out.appendChild(doc.createTextNode(c.output));
            } else {
                out.setAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
                out.appendChild(doc.createTextNode(QString::fromLatin1(c.output.toUtf8().toBase64())));
            }
            e.appendChild(out);
        }
        list.appendChild(e);
    }
    item.appendChild(list);
}

QVector<TestCase> TestCase::readList(const QDomElement& item)
{
    QVector<TestCase> cases;
    const QDomElement list = item.firstChildElement(tests);
    for (QDomElement e = list.firstChildElement(caseTag); !e.isNull() && cases.size() < maxCases;
         e = e.nextSiblingElement(caseTag)) {
        TestCase c;
        c.name = e.attribute(nameAttr).left(maxText);
        bool ok = false;
        const double tolerance = e.attribute(QStringLiteral("tolerance")).toDouble(&ok);
        c.tolerance = ok && tolerance > 0 && qIsFinite(tolerance) ? tolerance : 0;
        c.inputs = readValues(e, QStringLiteral("input"));
        c.outputs = readValues(e, QStringLiteral("output"));
        const QDomElement result = e.firstChildElement(QStringLiteral("result"));
        c.checksResult = !result.isNull();
        c.result = result.attribute(valueAttr).left(maxText);
        const QDomElement out = e.firstChildElement(QStringLiteral("stdout"));
        c.checksOutput = !out.isNull();
        // The encoded text is cut before decoding: 2097152 characters yield at most 1572864 bytes.
        if (out.attribute(QStringLiteral("encoding")) == QLatin1String("base64"))
            c.output = QString::fromUtf8(QByteArray::fromBase64(out.text().left(maxOutput * 2).toLatin1()));
        else
            c.output = out.text();
        // Counts UTF-16 units, not bytes, and bounds both forms of the output.
        c.output.truncate(maxOutput);
        cases.append(c);
    }
    return cases;
}
