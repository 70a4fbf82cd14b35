#pragma once

#include <QDialog>

class AboutDialogForm;
class QPixmap;

// Modal "about" dialog: a picture on the left, rich-text description on the right.
class cAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit cAboutDialog(QWidget* parent = nullptr);
    ~cAboutDialog() override;

    void setImage(const QPixmap& pixmap);
    void setDescription(const QString& text);

private:
    AboutDialogForm* ui;
};
