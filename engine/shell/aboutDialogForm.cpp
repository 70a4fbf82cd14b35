/*
 * Builds the widget tree of a small dialog in code and fills in its one fixed text. setupUi
 * creates the nested layouts, the two labels and the OK button, calls retranslateUi once and then
 * wires the button to the dialog. Picture and description stay empty until the caller sets them.
 */
#include "aboutDialogForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

void AboutDialogForm::setupUi(QDialog* dialog)
{
    // A name the caller has already given is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("cAboutDialog"));
    dialog->resize(369, 144);

    // Only this layout is installed on the dialog; the others have no parent until addLayout hands
    // them over.
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(15);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    imageLabel = new QLabel(dialog);
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    imageLabel->setScaledContents(true);
    verticalLayout_2->addWidget(imageLabel);
    // Takes up the spare height below the picture, which would otherwise be stretched with its
    // label because of setScaledContents.
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout_2->addLayout(verticalLayout_2);

    descriptionLabel = new QLabel(dialog);
    descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    descriptionLabel->setOpenExternalLinks(true);
    horizontalLayout_2->addWidget(descriptionLabel);

    horizontalLayout->addLayout(horizontalLayout_2);
    verticalLayout->addLayout(horizontalLayout);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Finds slots by the object names of the children, so it has to follow every setObjectName
    // above.
    QMetaObject::connectSlotsByName(dialog);
}

void AboutDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("cAboutDialog", "О программе"));
    // Setting a text also drops a label's pixmap: after a further call the picture and description
    // must be set again.
    imageLabel->setText(QString());
    descriptionLabel->setText(QString());
}
