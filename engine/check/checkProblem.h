#pragma once

#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

// One thing found wrong, on the element it belongs to. An empty path is the item as a whole (or
// the device, when the item ID is empty too).
struct CheckProblem
{
    enum Severity { Error, Warning };

    Severity severity = Error;
    QString device;
    QString itemId;
    QString itemName;
    QVector<QPair<int, int>> elementPath; // (row, column) from the top of the item's diagram
    QString elementText;
    QString message;
    bool toolchainMissing = false; // the device could not be compiled at all

    bool operator==(const CheckProblem& other) const
    {
        return severity == other.severity && device == other.device && itemId == other.itemId
               && elementPath == other.elementPath && message == other.message;
    }
};

Q_DECLARE_METATYPE(CheckProblem)
