#include "cNameEditor.h"

#include "documents/cItemDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

cNameEditor::cNameEditor(cItemDocument* document, QWidget* parent)
    : cEditor(document, parent)
{
    setObjectName(QStringLiteral("nameEditor"));

    auto* layout = new QHBoxLayout(this);
    column = new QVBoxLayout;
    column->setSpacing(15);
    layout->addStretch(1);
    layout->addLayout(column, 2);
    layout->addStretch(1);

    // The name field leaves the (never shown) panel for the page itself.
    nameRowLayout->removeWidget(nameEdit);
    column->addStretch(3);
    column->addWidget(new QLabel(tr("Имя:"), this));
    column->addWidget(nameEdit);
    column->addStretch(4);

    raisePropertyContainer();
    setAutoFillBackground(true);
    setPropertyContainerCollapsed(true);
}

void cNameEditor::addBelowName(QWidget* widget)
{
    // Below the name field and above the closing stretch.
    column->insertWidget(column->count() - 1, widget);
}
