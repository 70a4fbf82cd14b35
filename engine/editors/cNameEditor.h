#pragma once

#include "cEditor.h"

class QVBoxLayout;

// Editor of items that have nothing but a name: the name field, centred.
class cNameEditor : public cEditor
{
    Q_OBJECT

public:
    cNameEditor(cItemDocument* document, QWidget* parent = nullptr);

protected:
    // Inserts a widget below the name field.
    void addBelowName(QWidget* widget);

private:
    QVBoxLayout* column;
};
