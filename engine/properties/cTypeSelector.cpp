#include "cTypeSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QToolButton>

namespace {

struct TypeCatalogue
{
    QList<QPair<QString, QString>> rows; // (label, short label), in catalogue order
    QHash<QString, QString> cTypes;      // short label -> C type
};

// Process-wide and filled once, on first need: by the first selector or by the first
// lookup, so that generating code never depends on a selector having been shown.
const TypeCatalogue& typeCatalogue()
{
    static TypeCatalogue catalogue;
    if (!catalogue.rows.isEmpty())
        return catalogue;

    struct Row { const char* label; const char* shortLabel; const char* cType; };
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
        const QString label = cTypeSelector::tr(row.label);
        const QString shortLabel = cTypeSelector::tr(row.shortLabel);
        catalogue.rows.append(qMakePair(label, shortLabel));
        catalogue.cTypes.insert(shortLabel, QString::fromLatin1(row.cType));
    }
    return catalogue;
}

} // namespace

cTypeSelector::cTypeSelector(QWidget* parent)
    : QWidget(parent)
    , combo(nullptr)
{
    const TypeCatalogue& catalogue = typeCatalogue();

    setObjectName(QStringLiteral("typeSelector"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* label = new QLabel(tr("Тип:"), this);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(label);
    layout->addSpacing(5);

    auto* inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    layout->addLayout(inner);
    layout->addStretch();

    combo = new QComboBox(this);
    combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    combo->setEditable(false);
    for (const auto& row : catalogue.rows) {
        combo->addItem(row.first);
        combo->setItemData(combo->count() - 1,
                           tr("Тип: %1<br/>Короткий тип: %2").arg(row.first, row.second),
                           Qt::ToolTipRole);
    }
    combo->setCurrentIndex(0);
    inner->addWidget(combo, 0, Qt::AlignVCenter);

    // Shown for the layout the users know; they do nothing yet.
    auto* assistant = new QToolButton(this);
    assistant->setText(QStringLiteral("..."));
    assistant->setToolTip(tr("Ассистент ввода"));
    inner->addWidget(assistant);

    auto* table = new QToolButton(this);
    table->setText(QStringLiteral("T"));
    table->setToolTip(tr("Задать таблицу"));
    inner->addWidget(table);
}

QString cTypeSelector::currentType() const
{
    const QString text = combo->currentText();
    for (const auto& row : typeCatalogue().rows) {
        if (row.first == text)
            return row.second;
    }
    return QString();
}

void cTypeSelector::setType(const QString& shortLabel)
{
    for (const auto& row : typeCatalogue().rows) {
        if (row.second == shortLabel) {
            const int index = combo->findText(row.first, Qt::MatchExactly);
            if (index >= 0)
                combo->setCurrentIndex(index);
            return;
        }
    }
}

QString cTypeSelector::cTypeFor(const QString& shortLabel)
{
    return typeCatalogue().cTypes.value(shortLabel);
}
