/*
 * Judges a run against its case, or records why it can't be judged; both ways set every field
 * anew, so nothing of an earlier outcome remains. judge looks for the expected UART lines in
 * order, then reads the expected pins from the recorded signals, and collects the differences in
 * mismatches, from which the verdict and the message follow.
 */
#include "deviceCaseOutcome.h"

#include "sim/cSignalRecorder.h"
#include "sim/cSignalStore.h"

#include <cmath>

QStringList DeviceCaseOutcome::uartLines(const QByteArray& sent)
{
    // "a\r\nb\n" splits into "a\r", "b" and "", which leaves the lines a and b.
    QStringList lines = QString::fromUtf8(sent).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The text after the last line break is a line too; nothing after it is none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString DeviceCaseOutcome::secondsText(double seconds)
{
    // Nine significant digits without trailing zeros, so 0.1 + 0.2 reads as 0.3.
    return QStringLiteral("%1 с").arg(QString::number(seconds, 'g', 9));
}

void DeviceCaseOutcome::fail(Verdict how, const QString& why, const QByteArray& sent)
{
    ran = true;
    verdict = how;
    message = why;
    mismatches.clear();
    uart = sent.left(maxUart);
    pinLevels.clear();
}

void DeviceCaseOutcome::judge(const DeviceTestCase& testCase, const QByteArray& sent, const cSignalStore& pins)
{
    ran = true;
    uart = sent.left(maxUart);
    mismatches.clear();
    pinLevels.clear();

    const QStringList lines = uartLines(uart);
    int from = 0;
    for (int i = 0; i < testCase.expectedLines.size(); ++i) {
        const QString& expected = testCase.expectedLines.at(i);
        // Whole lines must match, but others may lie between them. If B and then A were received,
        // expecting A and then B finds A at 1, sets from to 2 and misses B; as B does occur
        // earlier, the message names the line it should have followed.
        const int at = lines.indexOf(expected, from);
        if (at >= 0) {
            from = at + 1;
            continue;
        }
        mismatches << (i == 0 || lines.indexOf(expected) < 0
                           ? QStringLiteral("в выводе UART нет строки «%1»").arg(expected)
                           : QStringLiteral("в выводе UART нет строки «%1» после «%2»")
                                 .arg(expected, testCase.expectedLines.at(i - 1)));
        break; // the lines after it are looked for after it, and it is not there
    }

    for (const DeviceTestCase::PinLevel& expected : testCase.expectedPins) {
        const int signal = pins.indexOf(cSignalRecorder::signalName(expected.pin));
        quint32 value = 0;
        // A pin with no recorded signal, or with no value yet at that time, counts as 0. Rounding
        // keeps a product just below a whole nanosecond from being cut down to the one before.
        if (signal < 0 || !pins.valueAt(signal, qint64(std::llround(expected.seconds * 1e9)), &value))
            value = 0;
        const int level = value ? 1 : 0;
        // Added for a match too, so that the indexes stay those of expectedPins.
        pinLevels << level;
        if (level != expected.level)
            mismatches << QStringLiteral("%1 в %2: ожидался %3, был %4")
                              .arg(expected.pin, secondsText(expected.seconds))
                              .arg(expected.level)
                              .arg(level);
    }
    verdict = mismatches.isEmpty() ? Verdict::Passed : Verdict::Failed;
    // The first difference stands for the rest: three of them give its text and "(и ещё 2)".
    message = mismatches.isEmpty()     ? QString()
              : mismatches.size() == 1 ? mismatches.first()
                                       : QStringLiteral("%1 (и ещё %2)").arg(mismatches.first()).arg(mismatches.size() - 1);
}
