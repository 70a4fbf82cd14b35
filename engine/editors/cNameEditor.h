#ifndef CNAMEEDITOR_H
#define CNAMEEDITOR_H

#include "cEditor.h"

// Editor of items that have nothing but a name: the name field, centred.
class cNameEditor : public cEditor
{
    Q_OBJECT

public:
    cNameEditor(cItemDocument* document, QWidget* parent = nullptr);
    cNameEditor(const QString& id, const QString& name, QWidget* parent = nullptr);
};

#endif // CNAMEEDITOR_H
