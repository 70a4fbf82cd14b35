#include "itemIdCounters.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

struct Table
{
    // 64-bit so that an accepted INT_MAX can still be followed by a fresh number.
    QHash<QString, qint64> counters;
    // Every ID handed out or accepted since the last clear, so no two items share one.
    QSet<QString> taken;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

namespace itemIdCounters {

QString next(const QString& prefix)
{
    Table& t = table();
    qint64& counter = t.counters[prefix];
    QString id;
    do
        id = QStringLiteral("%1__%2").arg(prefix).arg(++counter);
    while (t.taken.contains(id));
    t.taken.insert(id);
    return id;
}

bool accept(const QString& id)
{
    // Only the form the model writes: a plain prefix and a decimal number without leading zeros,
    // so an ID can never hold anything a terminal or a script would take for more than a name.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9]+(?:_[A-Za-z0-9]+)*)__([1-9][0-9]{0,9})$"));
    const QRegularExpressionMatch match = form.match(id);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int number = match.captured(2).toInt(&ok, 10);
    Table& t = table();
    if (!ok || t.taken.contains(id))
        return false;
    t.taken.insert(id);
    qint64& counter = t.counters[match.captured(1)];
    counter = qMax<qint64>(counter, number);
    return true;
}

void clear()
{
    table().counters.clear();
    table().taken.clear();
}

} // namespace itemIdCounters
