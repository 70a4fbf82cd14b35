/*
 * Wraps the form in a dialog: the constructor builds the widgets, and the setters write straight
 * into the form's two labels.
 */
#include "cAboutDialog.h"

#include "aboutDialogForm.h"

#include <QLabel>
#include <QPixmap>

cAboutDialog::cAboutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new AboutDialogForm)
{
    ui->setupUi(this);
}

cAboutDialog::~cAboutDialog()
{
    // The form is no QObject, so no parent frees it.
    delete ui;
}

void cAboutDialog::setImage(const QPixmap& pixmap)
{
    ui->imageLabel->setPixmap(pixmap);
}

void cAboutDialog::setDescription(const QString& text)
{
    ui->descriptionLabel->setText(text);
}
