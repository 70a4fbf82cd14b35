#pragma once

#include "project/cProjectItem.h"

class cEditor;
class cItemDocument;
class QWidget;

// Builds the view the item's kind asks for, set up for that kind, over the item's document.
cEditor* createItemEditor(cProjectItem::Kind kind, cItemDocument* document, QWidget* parent);
