#ifndef EDITORFACTORY_H
#define EDITORFACTORY_H

class cEditor;
class cItemDocument;
class QWidget;

// Builds the view a document's kind asks for, set up for that kind.
cEditor* createItemEditor(cItemDocument* document, QWidget* parent);

#endif
