#pragma once

#include "vpl/loadReport.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The items of an opened project whose saved data could not be taken over whole.
class ReadDamage
{
    Q_DECLARE_TR_FUNCTIONS(ReadDamage)

public:
    struct Item
    {
        QString id;
        QString name;
        vpl::LoadReport report;
    };

    void add(const QString& id, const QString& name, const vpl::LoadReport& report);
    void clear() { entries.clear(); }

    bool isEmpty() const { return entries.isEmpty(); }
    const QList<Item>& items() const { return entries; }
    // IDs of the items whose diagram bytes broke the format, in the order they were read.
    QStringList damagedIds() const;
    // The message shown after opening, listing every item.
    QString message() const;

private:
    QList<Item> entries;
};
