#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QDomDocument;
class QDomElement;

// A case kept with a program: its firmware runs on the device's simulated chip for a simulated
// time, with inputs given at simulated times, and what the chip did is compared with what the
// case expects. Pin names are the chip's own ("B0", "D8" on the board is "B0" of the chip).
struct DeviceTestCase
{
    struct PinLevel
    {
        QString pin;
        int level = 0;
        double seconds = 0; // from the start of the run
        bool operator==(const PinLevel& o) const { return pin == o.pin && level == o.level && seconds == o.seconds; }
    };
    struct UartText
    {
        double seconds = 0;
        QString text;
        bool operator==(const UartText& o) const { return seconds == o.seconds && text == o.text; }
    };

    QString name;
    double seconds = 1; // simulated time to run
    QVector<PinLevel> pinInputs;
    QVector<UartText> uartInputs;
    // Lines the UART output must hold, each whole and in this order, others free between them:
    // a program that greets and then reports runs on for as long as the case lasts, so the whole
    // output would tie a case to its exact time. Empty: the output is not compared.
    QStringList expectedLines;
    QVector<PinLevel> expectedPins;

    bool operator==(const DeviceTestCase& other) const;
    bool operator!=(const DeviceTestCase& other) const { return !(*this == other); }

    // Bounds on reading; what lies beyond them is not read.
    static constexpr int maxCases = 1000;
    static constexpr int maxEvents = 1000;      // per list of a case
    static constexpr int maxText = 4096;        // a name, a line or a UART input
    static constexpr double maxSeconds = 3600;  // simulated time of a case
    static constexpr int maxPinName = 16;

    // Whether a pin name is one a simulator could know: letters and digits, short.
    static bool isPinName(const QString& pin);

    // A "deviceTests" element appended to the item's element, only when there are cases.
    static void writeList(QDomDocument& doc, QDomElement& item, const QVector<DeviceTestCase>& cases);
    // The cases of the item's element; none when it has no "deviceTests" element. Events out of
    // bounds (a time past the case's, a level not 0 or 1, a name no pin has) are dropped.
    static QVector<DeviceTestCase> readList(const QDomElement& item);
};
