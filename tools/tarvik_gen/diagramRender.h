#pragma once

#include <QString>

class cProject;

// The picture "Экспорт изображения…" writes for the item's diagram, into the file (PNG, SVG or
// PDF by its suffix). Needs a QApplication. False with the reason when nothing was written.
bool renderItemDiagram(cProject& project, const QString& id, const QString& fileName, QString* reason);
