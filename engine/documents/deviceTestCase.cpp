/*
 * Stores the test cases of a program as XML and reads them back. Writing puts down what the case
 * holds, while reading is strict: counts, lengths, times, pin names and levels are checked, and an
 * event that fails is dropped without rejecting its case. A case's run time is read before its
 * events because it bounds their times.
 */
#include "deviceTestCase.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>

namespace {

// These names are the stored format: a list written under other tags would no longer be found by
// readList().
const QString listTag = QStringLiteral("deviceTests");
const QString caseTag = QStringLiteral("case");
const QString pinTag = QStringLiteral("pin");
const QString uartTag = QStringLiteral("uart");
const QString expectPinTag = QStringLiteral("expectPin");
const QString expectUartTag = QStringLiteral("expectUart");

QString secondsText(double seconds)
{
    // Twelve significant digits: 0.1 is written as "0.1", but a third becomes 0.333333333333 and
    // does not compare equal after reading.
    return QString::number(seconds, 'g', 12);
}

// A time within 0..limit, or -1.
double readSeconds(const QDomElement& e, const QString& attribute, double limit)
{
    bool ok = false;
    const double seconds = e.attribute(attribute).toDouble(&ok);
    return ok && qIsFinite(seconds) && seconds >= 0 && seconds <= limit ? seconds : -1;
}

// XML 1.0 cannot hold most control characters: a text with any is kept in Base64.
void writeText(QDomDocument& doc, QDomElement& e, const QString& text)
{
    // One such character sends the whole text to Base64: "a\r" is encoded, while "a\n" stays
    // readable. The attribute tells readText() which form it meets.
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) {
            e.setAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            e.appendChild(doc.createTextNode(QString::fromLatin1(text.toUtf8().toBase64())));
            return;
        }
    e.appendChild(doc.createTextNode(text));
}

QString readText(const QDomElement& e)
{
    // The raw text is cut to 8192 characters before decoding, which bounds the work on an
    // oversized element; the result is then cut to 4096.
    const QString text = e.text().left(DeviceTestCase::maxText * 2);
    if (e.attribute(QStringLiteral("encoding")) == QLatin1String("base64"))
        return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())).left(DeviceTestCase::maxText);
    return text.left(DeviceTestCase::maxText);
}

void writePins(QDomDocument& doc, QDomElement& parent, const QString& tag, const QVector<DeviceTestCase::PinLevel>& pins)
{
    for (const DeviceTestCase::PinLevel& p : pins) {
        QDomElement e = doc.createElement(tag);
        e.setAttribute(QStringLiteral("name"), p.pin);
        e.setAttribute(QStringLiteral("level"), p.level);
        e.setAttribute(QStringLiteral("at"), secondsText(p.seconds));
        parent.appendChild(e);
    }
}

QVector<DeviceTestCase::PinLevel> readPins(const QDomElement& parent, const QString& tag, double limit)
{
    QVector<DeviceTestCase::PinLevel> pins;
    // The bound counts the pins kept, so dropped elements do not use it up.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull() && pins.size() < DeviceTestCase::maxEvents;
         e = e.nextSiblingElement(tag)) {
        const QString pin = e.attribute(QStringLiteral("name"));
        const QString level = e.attribute(QStringLiteral("level"));
        const double at = readSeconds(e, QStringLiteral("at"), limit);
        // The level is compared as text, so "01" is dropped although it is a number, and toInt()
        // below can only give 0 or 1.
        if (DeviceTestCase::isPinName(pin) && (level == QLatin1String("0") || level == QLatin1String("1")) && at >= 0)
            pins.append({pin, level.toInt(), at});
    }
    return pins;
}

} // namespace

// Times are compared exactly. A field added to the struct must be added here too, or cases that
// differ in it will pass as equal.
bool DeviceTestCase::operator==(const DeviceTestCase& other) const
{
    return name == other.name && seconds == other.seconds && pinInputs == other.pinInputs
           && uartInputs == other.uartInputs && expectedLines == other.expectedLines && expectedPins == other.expectedPins;
}

// Accepts 1 to 16 characters starting with a letter, underscores allowed after it: "B0" passes,
// "0B" does not. The length is tested before the pattern is run.
bool DeviceTestCase::isPinName(const QString& pin)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return !pin.isEmpty() && pin.size() <= maxPinName && name.match(pin).hasMatch();
}

void DeviceTestCase::writeList(QDomDocument& doc, QDomElement& item, const QVector<DeviceTestCase>& cases)
{
    // An item without cases gets no empty list element.
    if (cases.isEmpty())
        return;
    QDomElement list = doc.createElement(listTag);
    for (const DeviceTestCase& c : cases) {
        QDomElement e = doc.createElement(caseTag);
        e.setAttribute(QStringLiteral("name"), c.name);
        e.setAttribute(QStringLiteral("time"), secondsText(c.seconds));
        // Inputs and expectations share one form and differ only in the tag, which is how
        // readList() tells them apart.
        writePins(doc, e, pinTag, c.pinInputs);
        for (const UartText& u : c.uartInputs) {
            QDomElement uart = doc.createElement(uartTag);
            uart.setAttribute(QStringLiteral("at"), secondsText(u.seconds));
            writeText(doc, uart, u.text);
            e.appendChild(uart);
        }
        writePins(doc, e, expectPinTag, c.expectedPins);
        for (const QString& line : c.expectedLines) {
            QDomElement expect = doc.createElement(expectUartTag);
            writeText(doc, expect, line);
            e.appendChild(expect);
        }
        list.appendChild(e);
    }
    item.appendChild(list);
}

// A missing list gives a null element, which has no children, so the loop does not run and the
// result is empty.
QVector<DeviceTestCase> DeviceTestCase::readList(const QDomElement& item)
{
    QVector<DeviceTestCase> cases;
    const QDomElement list = item.firstChildElement(listTag);
    for (QDomElement e = list.firstChildElement(caseTag); !e.isNull() && cases.size() < maxCases;
         e = e.nextSiblingElement(caseTag)) {
        DeviceTestCase c;
        c.name = e.attribute(QStringLiteral("name")).left(maxText);
        const double seconds = readSeconds(e, QStringLiteral("time"), maxSeconds);
        // A missing, zero or out-of-range time becomes 1 second, and the events are then held to
        // that: with time "4000", over the limit of 3600, a pin change at 5 is dropped.
        c.seconds = seconds > 0 ? seconds : 1;
        c.pinInputs = readPins(e, pinTag, c.seconds);
        c.expectedPins = readPins(e, expectPinTag, c.seconds);
        for (QDomElement u = e.firstChildElement(uartTag); !u.isNull() && c.uartInputs.size() < maxEvents;
             u = u.nextSiblingElement(uartTag)) {
            // Only the time decides whether the input is kept; an empty text is still an input.
            const double at = readSeconds(u, QStringLiteral("at"), c.seconds);
            if (at >= 0)
                c.uartInputs.append({at, readText(u)});
        }
        // Expected lines carry no time, so they are kept in document order, empty ones included,
        // up to the bound.
        for (QDomElement x = e.firstChildElement(expectUartTag); !x.isNull() && c.expectedLines.size() < maxEvents;
             x = x.nextSiblingElement(expectUartTag))
            c.expectedLines.append(readText(x));
        cases.append(c);
    }
    return cases;
}
