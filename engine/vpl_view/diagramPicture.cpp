/*
 * Saves or prints a whole diagram by letting the view draw itself, through renderDiagram, on
 * different paint devices. writeDiagramPicture chooses the device by the file's suffix, refuses
 * what is too large, and paints into a QSaveFile, which takes the place of the target only when it
 * is committed. printDiagram draws the same diagram once per page, each time shifted and clipped
 * to another part. The helpers for PNG, SVG and PDF only paint and report success; the message for
 * the user is put together in writeDiagramPicture.
 */
#include "diagramPicture.h"

#include "cAlgView.h"

#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVector>

namespace {

// These are free functions without a class to take a translation context from, so the context is
// named here.
QString tr(const char* text)
{
    return QCoreApplication::translate("DiagramPicture", text);
}

// What the user counts as elements: everything drawn but the gaps between them. From the
// model, so that a diagram too large is refused before even its layout is made.
int elementsOf(const vpl::cAlgModel* model)
{
    // The walk keeps its own stack, so deep nesting costs no recursion. A missing model puts a
    // null on it, which is skipped, and the count is 0. Gaps are not counted, but what they hold
    // is still visited.
    int count = 0;
    QVector<const QStandardItem*> pending{model ? model->invisibleRootItem() : nullptr};
    while (!pending.isEmpty()) {
        const QStandardItem* item = pending.takeLast();
        if (!item)
            continue;
        for (int row = 0; row < item->rowCount(); ++row)
            for (int column = 0; column < item->columnCount(); ++column)
                if (const QStandardItem* child = item->child(row, column)) {
                    count += child->type() != vpl::GAP ? 1 : 0;
                    pending << child;
                }
    }
    return count;
}

// QPainter's raster engine draws nothing beyond this many pixels a side.
constexpr int rasterLimit = 32767;

bool paintPng(vpl::cAlgView* view, QSaveFile& file, QString* error)
{
    const QSize size = view->diagramSize() * 2;
    // At double size a diagram may be 16383 pixels a side, as 16384 would make 32768. The bytes
    // are counted at 4 per pixel, in 64 bits because the product can overflow an int: an image of
    // 16384 x 16384 takes exactly the 1 << 30 allowed and passes.
    if (size.width() > rasterLimit || size.height() > rasterLimit
        || qint64(size.width()) * size.height() * 4 > diagramPictureImageBytes()) {
        *error = tr("Диаграмма слишком велика для PNG. Сохраните её в SVG или PDF.");
        return false;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation by being null, not by an exception.
    if (image.isNull()) {
        *error = tr("Не хватает памяти для изображения такого размера. Сохраните его в SVG или PDF.");
        return false;
    }
    // The pixels of a new QImage are undefined until they are filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(2, 2);
    view->renderDiagram(&painter);
    painter.end();
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

bool paintSvg(vpl::cAlgView* view, QSaveFile& file, const QString& title)
{
    const QSize size = view->diagramSize();
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    QPainter painter(&generator);
    view->renderDiagram(&painter);
    // end() returns false when the painter never began on the generator; no reason is given here,
    // so the caller falls back on the file's error.
    return painter.end();
}

bool paintPdf(vpl::cAlgView* view, QSaveFile& file, const QString& title)
{
    const QSize size = view->diagramSize();
    QPdfWriter writer(&file);
    writer.setTitle(title);
    writer.setCreator(QCoreApplication::applicationName());
    // One pixel of the diagram to one point of the page, the page as large as the diagram.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    // Without this the default margins would move the drawing's origin inwards, and a page as
    // large as the diagram could not hold it.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    view->renderDiagram(&painter);
    return painter.end();
}

} // namespace

int diagramPictureElementLimit()
{
    return 10000;
}

qint64 diagramPictureImageBytes()
{
    return qint64(1) << 30;
}

bool writeDiagramPicture(vpl::cAlgView* view, const QString& fileName, const QString& title,
                         QString* errorMessage)
{
    QString reason;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QString shownName = QDir::toNativeSeparators(fileName);
    // Returns false so that a failing check can leave in one statement. Both texts go into one
    // arg() call, which replaces the markers in a single pass: a file name containing %2 is not
    // mistaken for one.
    auto fail = [&](const QString& why) {
        if (errorMessage)
            *errorMessage = tr("Не удалось сохранить изображение в файл %1: %2").arg(shownName, why);
        return false;
    };
    if (!view)
        return fail(tr("нет открытой диаграммы."));
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") && suffix != QLatin1String("pdf"))
        return fail(tr("изображение сохраняется в файлы PNG, SVG или PDF."));
    // The checks stand before the file is opened, so a refusal touches nothing on disk. The count
    // limits SVG and PDF only; 10000 elements still pass.
    const int elements = elementsOf(view->algModel());
    if (suffix != QLatin1String("png") && elements > diagramPictureElementLimit())
        return fail(tr("в %1 сохраняются диаграммы не больше чем из %2 элементов, а в этой их %3. "
                       "Сохраните её в PNG.")
                        .arg(suffix.toUpper())
                        .arg(diagramPictureElementLimit())
                        .arg(elements));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    bool painted;
    if (suffix == QLatin1String("png"))
        painted = paintPng(view, file, &reason);
    else
        painted = suffix == QLatin1String("svg") ? paintSvg(view, file, title) : paintPdf(view, file, title);
    if (!painted) {
        // Drops the temporary file; one that already had this name keeps its contents.
        file.cancelWriting();
        return fail(reason.isEmpty() ? file.errorString() : reason);
    }
    // Errors met while writing also surface here, since a QSaveFile that failed to write refuses
    // to commit.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

int printDiagram(vpl::cAlgView* view, QPrinter* printer)
{
    if (!view || !printer)
        return 0;
    const QSize size = view->diagramSize();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // A printer of 600 dots per inch gives 6.25 dots to a diagram pixel, so a printable width of
    // 4800 dots holds 768 of them.
    const qreal scale = printer->resolution() / 96.0;
    // The part of the diagram one page holds, in diagram pixels.
    const int partWidth = qMax(1, int(page.width() / scale));
    const int partHeight = qMax(1, int(page.height() / scale));
    // Rounded up: a diagram 2000 wide on parts of 768 takes (2000 + 767) / 768 = 3 columns. An
    // empty diagram still gets one page. The parts themselves are at least 1, which keeps the
    // division from zero.
    const int columns = qMax(1, (size.width() + partWidth - 1) / partWidth);
    const int rows = qMax(1, (size.height() + partHeight - 1) / partHeight);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    int pages = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The painter begins on the first page, so a new one is asked for only before the
            // later ones. If that fails, the pages drawn so far are reported.
            if (pages > 0 && !printer->newPage())
                return pages;
            const QRect part(column * partWidth, row * partHeight, partWidth, partHeight);
            // Scale, shift and clip are undone after each page; otherwise they would add up from
            // one page to the next.
            painter.save();
            painter.scale(scale, scale);
            painter.translate(-part.topLeft());
            // Set after the transforms, so the clip is in diagram pixels. An element across the
            // edge is cut here and goes on in the neighbouring part.
            painter.setClipRect(part);
            view->renderDiagram(&painter, part);
            painter.restore();
            ++pages;
        }
    }
    painter.end();
    return pages;
}
