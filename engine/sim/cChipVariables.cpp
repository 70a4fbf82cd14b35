#include "cChipVariables.h"

#include "codegen/typeCatalogue.h"
#include "run/runUnit.h"

#include <cstring>

namespace {

const quint16 avrMachine = 83;

// The size the chip gives a C type: an "int" and a "double" are 16 and 32 bits on the AVR.
int chipSize(const QString& cType, quint16 machine)
{
    if (cType.contains(QLatin1String("long long")))
        return 8;
    if (cType.contains(QLatin1String("long")))
        return 4;
    if (cType == QLatin1String("double"))
        return machine == avrMachine ? 4 : 8;
    if (cType.contains(QLatin1String("int")))
        return machine == avrMachine ? 2 : 4;
    if (cType.contains(QLatin1String("short")))
        return 2;
    if (cType == QLatin1String("float"))
        return 4;
    return 1; // bool, char
}

} // namespace

QVector<ChipVariable> cChipVariables::find(const QList<GlobalVariable>& variables, const QStringList& identifiers,
                                           const FirmwareElf& elf, const PlatformChip& chip,
                                           const QHash<QString, QString>& platformTypes)
{
    QVector<ChipVariable> found;
    for (int i = 0; i < variables.size() && i < identifiers.size(); ++i) {
        ChipVariable v;
        v.shownName = variables.at(i).name;
        v.cName = identifiers.at(i);
        v.cType = platformCType(cTypeForShortLabel(variables.at(i).typeLabel), platformTypes);
        const auto symbol = elf.symbols.constFind(v.cName);
        // Registers are the linker's absolute symbols, placed at the address plus the offset of
        // the chip's data space; their size is their type's.
        if (symbol != elf.symbols.constEnd() && symbol->value >= chip.dataOffset) {
            v.address = quint32(symbol->value - chip.dataOffset);
            v.size = symbol->size > 0 ? int(symbol->size) : chipSize(v.cType, elf.machine);
        }
        found << v;
    }
    return found;
}

QString cChipVariables::valueText(const ChipVariable& variable, const QByteArray& bytes)
{
    if (variable.size == 0 || bytes.size() != variable.size || variable.size > 8)
        return QString();
    const QString& type = variable.cType;
    if (type == QLatin1String("bool"))
        return RunUnit::valueText(type, bytes.left(1));
    if (type == QLatin1String("float") || type == QLatin1String("double"))
        return RunUnit::valueText(bytes.size() == 4 ? QStringLiteral("float") : QStringLiteral("double"), bytes);
    // Widened to the host's 64 bits, with the sign where the type has one.
    QByteArray wide = bytes;
    const bool negative = !type.startsWith(QLatin1String("unsigned")) && (bytes.back() & 0x80);
    wide.append(8 - bytes.size(), negative ? char(0xff) : char(0));
    return RunUnit::valueText(type.startsWith(QLatin1String("unsigned")) ? QStringLiteral("unsigned long long")
                                                                         : QStringLiteral("signed long long"),
                              wide);
}
