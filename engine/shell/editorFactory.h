#ifndef EDITORFACTORY_H
#define EDITORFACTORY_H

#include <QString>

class cEditor;
class QWidget;

// Builds the editor that an item ID's prefix asks for, set up for its kind;
// null for IDs without an editor (sections, devices, roots, add-button cells).
cEditor* createItemEditor(const QString& id, const QString& name, QWidget* parent);

#endif
