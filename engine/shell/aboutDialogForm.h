#pragma once

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The widgets of the about dialog, built the way a designer form would build them.
class AboutDialogForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* imageLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};
