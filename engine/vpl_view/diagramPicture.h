#pragma once

#include <QString>

namespace vpl {
class cAlgView;
}
class QPrinter;

// Writes the whole diagram the view shows as a picture, the kind following the file's suffix:
// PNG at twice the size on screen, SVG and PDF as shapes and texts. False with a message for
// the user when the file could not be written whole (an old file of that name then stays).
bool writeDiagramPicture(vpl::cAlgView* view, const QString& fileName, const QString& title,
                         QString* errorMessage = nullptr);
// SVG and PDF are made whole in memory, some 45 KB per element: larger diagrams are refused
// before anything is drawn. A PNG is refused above diagramPictureImageBytes() of image.
int diagramPictureElementLimit();
qint64 diagramPictureImageBytes();

// Prints the whole diagram at its size on screen (96 pixels to the inch), split over as many
// pages as it needs, left to right, then top to bottom. Returns the number of pages.
int printDiagram(vpl::cAlgView* view, QPrinter* printer);
