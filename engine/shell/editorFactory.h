#pragma once

class cEditor;
class cItemDocument;
class QWidget;

// Builds the view a document's kind asks for, set up for that kind.
cEditor* createItemEditor(cItemDocument* document, QWidget* parent);
