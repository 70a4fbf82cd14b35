/*
 * Offers the rows of the type catalogue in a combo box and translates between the name shown there
 * and the short label used elsewhere. The constructor fills the combo from typeCatalogueRows(),
 * where first is the shown name and second the short label. currentType() and setType() search the
 * same rows in opposite directions, so the combo holds the only state.
 */
#include "cTypeSelector.h"
#include "codegen/typeCatalogue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>


cTypeSelector::cTypeSelector(QWidget* parent)
    : QWidget(parent)
    , combo(nullptr)
{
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
    for (const auto& row : typeCatalogueRows()) {
        combo->addItem(row.first);
        // The item just added is the last one, hence count() - 1. The two-argument arg() fills
        // both places in one pass, so a percent sign in a type name is not taken for a
        // placeholder.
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
    // If no row has the shown text, the result is a null string.
    for (const auto& row : typeCatalogueRows()) {
        if (row.first == text)
            return row.second;
    }
    return QString();
}

// A label that no row has leaves the current choice as it was, so a caller cannot clear the combo
// this way.
void cTypeSelector::setType(const QString& shortLabel)
{
    for (const auto& row : typeCatalogueRows()) {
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
    return cTypeForShortLabel(shortLabel);
}
