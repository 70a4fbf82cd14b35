/*
 * Keeps a load report for each item that was not read whole and turns them into one message for
 * the user. The message sorts the entries into three groups, damaged, refused types and unknown
 * elements; an item can stand in several of them.
 */
#include "readDamage.h"

namespace {

// The user sees what the value was, not Qt's class name.
QString typeText(const QString& type)
{
    // The image classes share one word, so the user sees no difference between them.
    if (type == QLatin1String("QImage") || type == QLatin1String("QPixmap") || type == QLatin1String("QBitmap"))
        return ReadDamage::tr("изображение");
    return type;
}

} // namespace

// Entries are not merged: an ID added twice is listed twice.
void ReadDamage::add(const QString& id, const QString& name, const vpl::LoadReport& report)
{
    if (!report.isWhole())
        entries.append({id, name, report});
}

QStringList ReadDamage::damagedIds() const
{
    QStringList ids;
    for (const Item& item : entries)
        if (item.report.damaged)
            ids.append(item.id);
    return ids;
}

QString ReadDamage::message() const
{
    QStringList damaged;
    QStringList refused;
    QStringList unknown;
    for (const Item& item : entries) {
        // Both texts go in with one arg() call, so a "%2" inside an ID is not taken for a
        // placeholder.
        const QString line = tr("%1 «%2»").arg(item.id, item.name);
        if (item.report.unknownElements > 0)
            unknown.append(line + QStringLiteral(": ") + QString::number(item.report.unknownElements));
        if (item.report.damaged)
            damaged.append(line);
        QStringList types;
        // Duplicates are compared by the text shown: a refused QImage and QPixmap in one item give
        // a single "изображение".
        for (const QString& type : item.report.refusedTypes)
            if (!types.contains(typeText(type)))
                types.append(typeText(type));
        if (!types.isEmpty())
            refused.append(line + QStringLiteral(": ") + types.join(QStringLiteral(", ")));
    }
    // Groups without lines leave out their heading, and the blank line goes only between groups;
    // with no entries the text stays empty.
    QString text;
    if (!damaged.isEmpty())
        text += tr("Схемы этих элементов повреждены; прочитано то, что удалось, проверьте их перед сохранением:")
                + QStringLiteral("\n") + damaged.join(QLatin1Char('\n'));
    if (!refused.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += tr("В схемах этих элементов пропущены значения неподдерживаемых типов; остальное прочитано:")
                + QStringLiteral("\n") + refused.join(QLatin1Char('\n'));
    }
    if (!unknown.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        // Made by a later version: nothing is wrong with them, and saving keeps them.
        text += tr("В схемах этих элементов есть элементы, которые эта версия Тарвика не умеет показывать "
                   "(сколько их, указано после имени). Они сохраняются без изменений, но в код не попадают:")
                + QStringLiteral("\n") + unknown.join(QLatin1Char('\n'));
    }
    return text;
}
