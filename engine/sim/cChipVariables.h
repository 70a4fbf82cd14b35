#pragma once

#include "codegen/unitText.h"
#include "firmwareElf.h"
#include "project/platformCatalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A platform variable as the running chip holds it: where it lies in the chip's data space (a
// register by its catalogue address, a runtime variable by the firmware's symbol) and how many
// bytes it has there.
struct ChipVariable
{
    QString shownName;
    QString cName;
    QString cType;
    quint32 address = 0;
    int size = 0; // 0: the firmware has no such symbol, so there is nothing to read
};

// The platform variables of a device found in its built firmware, and their values shown as
// the host run shows them, in the sizes the chip gives its types.
class cChipVariables
{
public:
    // identifiers: the unit's identifier of each variable, in the same order; platformTypes: the
    // device's own C types for catalogue ones (DeviceSource::cTypes).
    static QVector<ChipVariable> find(const QList<GlobalVariable>& variables, const QStringList& identifiers,
                                      const FirmwareElf& elf, const PlatformChip& chip,
                                      const QHash<QString, QString>& platformTypes = {});
    // The value of the chip's little-endian bytes; empty when they are not the variable's size.
    static QString valueText(const ChipVariable& variable, const QByteArray& bytes);
};
