/*
 * Keeps the fixed list of data types a user can pick and finds the C type behind a short label.
 * The first lookup builds the list, translating the labels as it goes, and later lookups read that
 * one shared copy, which is not changed again. To write a declaration, a short label goes through
 * declarableCType, and the resulting C type can then pass through platformCType to get the name a
 * given platform uses.
 */
#include "typeCatalogue.h"

#include <QCoreApplication>
#include <QHash>

namespace {

struct TypeCatalogue
{
    QList<QPair<QString, QString>> rows; // (label, short label), in catalogue order
    QHash<QString, QString> cTypes;      // short label -> C type
};

TypeCatalogue buildTypeCatalogue()
{
    TypeCatalogue catalogue;

    struct Row { const char* label; const char* shortLabel; const char* cType; };
    // A "?" marks a type that is listed for the user but has no C type to declare it with. The
    // labels here are source texts for translation, so changing one also breaks its link to
    // existing translations.
    static const Row table[] = {
        { QT_TRANSLATE_NOOP("cTypeSelector", "Логический двоичный"), QT_TRANSLATE_NOOP("cTypeSelector", "ЛОГ(2)"), "bool" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Логический троичный"), QT_TRANSLATE_NOOP("cTypeSelector", "ЛОГ(3)"), "?" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Натуральное (8)"), QT_TRANSLATE_NOOP("cTypeSelector", "НАТ(8)"), "unsigned char" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Натуральное (16)"), QT_TRANSLATE_NOOP("cTypeSelector", "НАТ(16)"), "unsigned short" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Натуральное (32)"), QT_TRANSLATE_NOOP("cTypeSelector", "НАТ(32)"), "unsigned int" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Натуральное (64)"), QT_TRANSLATE_NOOP("cTypeSelector", "НАТ(64)"), "unsigned long long" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Целое (8)"), QT_TRANSLATE_NOOP("cTypeSelector", "ЦЕЛ(8)"), "signed char" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Целое (16)"), QT_TRANSLATE_NOOP("cTypeSelector", "ЦЕЛ(16)"), "signed short" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Целое (32)"), QT_TRANSLATE_NOOP("cTypeSelector", "ЦЕЛ(32)"), "signed int" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Целое (64)"), QT_TRANSLATE_NOOP("cTypeSelector", "ЦЕЛ(64)"), "signed long long" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Вещественное (32)"), QT_TRANSLATE_NOOP("cTypeSelector", "ВЕЩ(32)"), "float" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Вещественное (64)"), QT_TRANSLATE_NOOP("cTypeSelector", "ВЕЩ(64)"), "double" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Строка"), QT_TRANSLATE_NOOP("cTypeSelector", "СТР(1)"), "?" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Строка юникод"), QT_TRANSLATE_NOOP("cTypeSelector", "СТР(2)"), "?" },
        { QT_TRANSLATE_NOOP("cTypeSelector", "Время"), QT_TRANSLATE_NOOP("cTypeSelector", "ВР"), "?" },
    };
    for (const Row& row : table) {
        const QString label = QCoreApplication::translate("cTypeSelector", row.label);
        // The translated short label becomes the lookup key. Translators must therefore be
        // installed before the first lookup: the keys stay in the language active at that moment.
        const QString shortLabel = QCoreApplication::translate("cTypeSelector", row.shortLabel);
        catalogue.rows.append(qMakePair(label, shortLabel));
        catalogue.cTypes.insert(shortLabel, QString::fromLatin1(row.cType));
    }
    return catalogue;
}

// Process-wide and filled once, on first need, by whichever thread comes first.
const TypeCatalogue& typeCatalogue()
{
    static const TypeCatalogue catalogue = buildTypeCatalogue();
    return catalogue;
}

} // namespace

const QList<QPair<QString, QString>>& typeCatalogueRows()
{
    return typeCatalogue().rows;
}

QString cTypeForShortLabel(const QString& shortLabel)
{
    return typeCatalogue().cTypes.value(shortLabel);
}

// Folds two cases into one empty result: "ВР" is found but gives "?", and an unknown label gives
// nothing. An untranslated "ЦЕЛ(32)" gives "signed int".
QString declarableCType(const QString& shortLabel)
{
    const QString type = cTypeForShortLabel(shortLabel);
    return type == QLatin1String("?") ? QString() : type;
}

// A type missing from the map comes back as it is, so platformTypes needs to hold just the
// differences.
QString platformCType(const QString& cType, const QHash<QString, QString>& platformTypes)
{
    return platformTypes.value(cType, cType);
}
