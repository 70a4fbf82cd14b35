#include "itemIdCounters.h"

#include <QHash>
#include <QStringList>

namespace {

// 64-bit so that an accepted INT_MAX can still be followed by a fresh number.
QHash<QString, qint64>& table()
{
    static QHash<QString, qint64> counters;
    return counters;
}

} // namespace

namespace itemIdCounters {

QString next(const QString& prefix)
{
    qint64& counter = table()[prefix];
    ++counter;
    return QStringLiteral("%1__%2").arg(prefix).arg(counter);
}

bool accept(const QString& id)
{
    const QStringList parts = id.split(QStringLiteral("__"), Qt::KeepEmptyParts);
    QString key;
    qint64 number = -1;
    if (parts.size() == 2) {
        key = parts.at(0);
        bool ok = false;
        number = parts.at(1).toInt(&ok, 10);
        if (!ok)
            number = 0;
    }
    auto& counters = table();
    const auto it = counters.constFind(key);
    const bool acceptable = it != counters.constEnd() ? number > it.value() : number > 0;
    if (acceptable)
        counters[key] = number;
    return acceptable;
}

void clear()
{
    table().clear();
}

} // namespace itemIdCounters
