#ifndef DIAGRAMPICTURE_H
#define DIAGRAMPICTURE_H

#include <QString>

namespace vpl {
class cAlgView;
}

// Writes the whole diagram the view shows as a picture, the kind following the file's suffix:
// PNG at twice the size on screen, SVG and PDF as shapes and texts. False with a message for
// the user when the file could not be written whole (an old file of that name then stays).
bool writeDiagramPicture(vpl::cAlgView* view, const QString& fileName, const QString& title,
                         QString* errorMessage = nullptr);

#endif // DIAGRAMPICTURE_H
