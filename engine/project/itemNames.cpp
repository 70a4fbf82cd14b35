#include "itemNames.h"

namespace {

bool keeps(const QString& name, int i)
{
    const QChar c = name.at(i);
    const ushort u = c.unicode();
    if (u == '\n')
        return true;
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0xfffe || u == 0xffff)
        return false;
    if (c.isHighSurrogate())
        return i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && name.at(i - 1).isHighSurrogate();
    return true;
}

} // namespace

QString cleanItemName(const QString& name)
{
    // Unchanged names stay the same object: a null name (an add cell's) must not become an empty one.
    int first = 0;
    while (first < name.size() && keeps(name, first))
        ++first;
    if (first == name.size())
        return name;
    QString clean;
    clean.reserve(name.size());
    for (int i = 0; i < name.size(); ++i)
        if (keeps(name, i))
            clean.append(name.at(i));
    return clean;
}
