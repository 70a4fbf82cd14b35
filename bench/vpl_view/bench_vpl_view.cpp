// bench_vpl_view: times the diagram view's layout pass with one paint for diagrams of about
// 100, 1000 and 5000 elements, and one complete edit (an add action triggered, the model
// finishing, the layout pass, the paint) on about 1000 elements. Also the cache's memory.
// "edit N...": the complete edit, the paint and the memory per element for each size (1000,
// 5000 and 25000 without sizes); "instructions N": one edit for callgrind to count;
// "export N...": writing the whole diagram as SVG and as PDF, as "Экспорт изображения…" does.
#include "common/diagramGrower.h"
#include "documents/cAlgDocument.h"
#include "vpl/cAddAction.h"
#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"
#include "vpl_view/diagramPicture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUndoStack>

#include <algorithm>
#include <malloc.h>

using namespace vpl;

namespace {

using bench::countItems;

// About `target` items: the shared grower, counting every item.
void grow(cAlgModel& model, int target, quint32 seed)
{
    if (!model.item(0, 0))
        model.newAlgorithm(2);
    bench::growDiagram(model, target, seed, [](const QStandardItem* item) { return 1 + countItems(item); });
}

// Large blocks (a tall picture) come from mmap and are not in uordblks.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double medianOf(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void paintOnce(cAlgView& view, QImage& target)
{
    target.fill(Qt::white);
    view.viewport()->render(&target);
}

// A view as a user has it: shown at the stated size, so its viewport is what is left of
// 1280 x 900 beside the scroll bars.
void showView(cAlgView& view, cAlgModel& model, cAlgDelegate& delegate)
{
    view.resize(1280, 900);
    view.setAlgModel(&model);
    view.setAlgDelegate(&delegate);
    view.show();
    QCoreApplication::processEvents();
}

// A grown diagram of a document, in a shown view that tells the document its current element
// as the editor does; the view, declared last, goes first.
struct ShownDiagram
{
    ShownDiagram(int size, quint32 seed)
        : document(cAlgDocument::Kind::Function, QStringLiteral("FUNCTION__1"), QStringLiteral("f"))
        , model(*document.algorithmModel())
    {
        grow(model, size, seed);
        // What the user opens: a diagram with no history yet.
        document.commitPendingEdit();
        document.undoStack()->clear();
        showView(view, model, delegate);
        document.setCurrentElement(view.currentIndex());
        QObject::connect(view.selectionModel(), &QItemSelectionModel::currentChanged, &document,
                         [this](const QModelIndex& current) { document.setCurrentElement(current); });
    }
    cAlgDocument document;
    cAlgModel& model;
    cAlgDelegate delegate;
    cAlgView view;
};

// A full repaint of the viewport through its own paint event, as the window system asks for it.
void paintViewport(cAlgView& view)
{
    view.viewport()->repaint();
}

// A user's insert: the action of the hover tool bar triggered, the model finishing, the
// document recording it as an undo step, the view laying out and painting its whole viewport. Not inlined, so callgrind can count it alone
// (--toggle-collect=benchOneEdit).
void completeEdit(cAlgView& view, cAlgModel& model, cAlgItem* gap)
{
    cAddAction action(&model, gap->index(), ACTION);
    action.trigger();
    paintViewport(view);
}

extern "C" Q_NEVER_INLINE void benchOneEdit(cAlgView* view, cAlgModel* model, cAlgItem* gap)
{
    completeEdit(*view, *model, gap);
}

// Gaps spread over the whole diagram, away from its top where a viewport shows little.
QVector<cAlgItem*> editTargets(cAlgModel& model, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const QList<cAlgItem*> gaps = model.itemsOfKind(GAP);
    QVector<cAlgItem*> picked;
    for (int i = 0; i < count; ++i)
        picked << gaps.at(int(random.bounded(gaps.size())));
    return picked;
}

// "bench_vpl_view edit N...": for each size the complete edit (median), the paint of a full
// viewport and the view's memory per element.
int editFigures(const QVector<int>& sizes, QTextStream& out)
{
    const int edits = 15;
    out << "complete edit (add action triggered -> model -> undo step -> relayout -> paint of a full viewport),"
           " paint of a full viewport, view memory; medians of " << edits << " runs\n";
    for (int size : sizes) {
        ShownDiagram shown(size, 42);
        cAlgModel& model = shown.model;
        cAlgView& view = shown.view;
        const int items = countItems(model.invisibleRootItem());

        // Memory: what a second shown, laid out and painted view of the diagram holds, per element.
        size_t perElement = 0;
        {
            const size_t before = heapInUse();
            cAlgView other;
            showView(other, model, shown.delegate);
            paintViewport(other);
            perElement = (heapInUse() - before) / size_t(qMax(1, other.elementCount()));
        }

        paintViewport(view);
        QVector<double> paints, times;
        for (cAlgItem* gap : editTargets(model, edits, 7)) {
            if (!gap->index().isValid())
                continue;
            view.scrollTo(gap->index());
            paintViewport(view);
            QElapsedTimer timer;
            timer.start();
            paintViewport(view);
            paints << timer.nsecsElapsed() / 1e6;
            timer.restart();
            benchOneEdit(&view, &model, gap);
            times << timer.nsecsElapsed() / 1e6;
        }
        out << QStringLiteral("  %1 elements: complete edit %2 ms (median), paint %3 ms, memory %4"
                              " bytes per element\n")
                   .arg(items).arg(medianOf(times), 0, 'f', 2).arg(medianOf(paints), 0, 'f', 2)
                   .arg(perElement);
        // The whole diagram fitted into the window (zoom bounded below at 10 %).
        view.zoomToFit();
        QVector<double> fitted;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer timer;
            timer.start();
            paintViewport(view);
            fitted << timer.nsecsElapsed() / 1e6;
        }
        out << QStringLiteral("    fit view at %1 %: paint %2 ms (median)\n")
                   .arg(view.zoom() * 100, 0, 'f', 1).arg(medianOf(fitted), 0, 'f', 2);
        out.flush();
    }
    return 0;
}

// "bench_vpl_view instructions N": one complete edit on about N elements after a warm-up edit,
// for valgrind --tool=callgrind --collect-atstart=no --toggle-collect=benchOneEdit.
int instructionRun(int size)
{
    ShownDiagram shown(size, 42);
    cAlgModel& model = shown.model;
    cAlgView& view = shown.view;
    paintViewport(view);
    const QVector<cAlgItem*> targets = editTargets(model, 2, 7);
    view.scrollTo(targets.at(0)->index());
    paintViewport(view);
    completeEdit(view, model, targets.at(0));
    view.scrollTo(targets.at(1)->index());
    paintViewport(view);
    benchOneEdit(&view, &model, targets.at(1));
    return 0;
}

// "bench_vpl_view export N...": the picture files of the whole diagram, median of five writes each.
int exportFigures(const QVector<int>& sizes, QTextStream& out)
{
    QTemporaryDir dir;
    for (int size : sizes) {
        ShownDiagram shown(size, 42);
        const cAlgModel& model = shown.model;
        cAlgView& view = shown.view;
        paintViewport(view);
        out << QStringLiteral("  %1 elements (%2 x %3 pixels):").arg(countItems(model.invisibleRootItem()))
                   .arg(view.diagramSize().width()).arg(view.diagramSize().height());
        for (const QString& suffix : {QStringLiteral("svg"), QStringLiteral("pdf")}) {
            QVector<double> times;
            qint64 bytes = 0;
            for (int i = 0; i < 5; ++i) {
                const QString file = dir.filePath(QStringLiteral("picture.") + suffix);
                QElapsedTimer timer;
                timer.start();
                QString error;
                if (!writeDiagramPicture(&view, file, QStringLiteral("bench"), &error)) {
                    out << " " << error << "\n";
                    return 1;
                }
                times << timer.nsecsElapsed() / 1e6;
                bytes = QFileInfo(file).size();
            }
            out << QStringLiteral(" %1 %2 ms (median, %3 KB)").arg(suffix.toUpper())
                       .arg(medianOf(times), 0, 'f', 1).arg(bytes / 1024);
        }
        out << "\n";
        out.flush();
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = 7;

    const QString mode = app.arguments().value(1);
    // The sizes after the mode, or the mode's own.
    const auto sizesGiven = [&app](const QVector<int>& otherwise) {
        QVector<int> sizes;
        for (const QString& arg : app.arguments().mid(2))
            sizes << arg.toInt();
        return sizes.isEmpty() ? otherwise : sizes;
    };
    if (mode == QLatin1String("edit"))
        return editFigures(sizesGiven({1000, 5000, 25000}), out);
    if (mode == QLatin1String("export"))
        return exportFigures(sizesGiven({1000, 5000}), out);
    if (mode == QLatin1String("instructions"))
        return instructionRun(app.arguments().value(2, QStringLiteral("1000")).toInt());

    // "bench_vpl_view repeat N [SIZE [paint]]": only N layout passes (each with a paint) on about
    // SIZE (1000) elements, for a profiler.
    if (app.arguments().value(1) == QLatin1String("repeat")) {
        ShownDiagram shown(app.arguments().size() > 3 ? app.arguments().at(3).toInt() : 1000, 42);
        const cAlgModel& model = shown.model;
        cAlgView& view = shown.view;
        const bool paint = app.arguments().value(4) == QLatin1String("paint");
        QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        for (int i = app.arguments().value(2).toInt(); i > 0; --i) {
            view.reset();
            view.visualRect(model.index(0, 0));
            if (paint)
                paintOnce(view, frame);
        }
        return 0;
    }

    out << "relayout + one paint of a 1280 x 900 viewport (median of " << runs << " runs)\n";
    double previous = 0;
    int previousItems = 0;
    // "bench_vpl_view sizes N...": the layout figures for other sizes only.
    const bool sizesOnly = mode == QLatin1String("sizes");
    const QVector<int> sizes = sizesOnly ? sizesGiven({}) : QVector<int>{100, 1000, 5000};
    for (int size : qAsConst(sizes)) {
        ShownDiagram shown(size, 42);
        cAlgModel& model = shown.model;
        cAlgDelegate& delegate = shown.delegate;
        cAlgView& view = shown.view;
        const int items = countItems(model.invisibleRootItem());
        QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

        QVector<double> layout, paint;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            view.reset();
            view.visualRect(model.index(0, 0)); // the pass runs when geometry is first needed
            layout << timer.nsecsElapsed() / 1e6;
            timer.restart();
            paintOnce(view, frame);
            paint << timer.nsecsElapsed() / 1e6;
        }
        const double layoutMs = medianOf(layout);
        out << QStringLiteral("  %1 elements: relayout %2 ms, paint %3 ms, total %4 ms")
                   .arg(items, 5).arg(layoutMs, 7, 'f', 2).arg(medianOf(paint), 6, 'f', 2)
                   .arg(layoutMs + medianOf(paint), 7, 'f', 2);
        if (previous > 0)
            out << QStringLiteral("  (x%1 elements: x%2 time)")
                       .arg(double(items) / previousItems, 0, 'f', 1)
                       .arg(layoutMs / previous, 0, 'f', 1);
        out << '\n';
        previous = layoutMs;
        previousItems = items;

        if (size == 1000) {
            // The cache's memory: what a pass leaves allocated, per element.
            view.setAlgModel(nullptr);
            cAlgView fresh;
            fresh.resize(1280, 900);
            fresh.setAlgDelegate(&delegate);
            const size_t before = heapInUse();
            fresh.setAlgModel(&model);
            fresh.visualRect(model.index(0, 0));
            const size_t after = heapInUse();
            out << QStringLiteral("  element cache: %1 bytes per element (%2 elements, %3 KiB)\n")
                       .arg((after - before) / size_t(fresh.elementCount()))
                       .arg(fresh.elementCount()).arg((after - before) / 1024);
        }
    }

    if (sizesOnly)
        return 0;
    out << "complete edit on about 1000 elements: add action triggered -> model finish -> relayout"
           " -> paint\n";
    QVector<double> edits, modelOnly, paints;
    int editItems = 0;
    for (int i = 0; i < runs; ++i) {
        ShownDiagram shown(1000, 7);
        cAlgModel& model = shown.model;
        cAlgView& view = shown.view;
        QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        paintOnce(view, frame);
        editItems = countItems(model.invisibleRootItem());
        cAlgItem* gap = model.itemsOfKind(GAP).at(editItems / 7);
        cAddAction action(&model, gap->index(), ACTION);
        QElapsedTimer timer;
        timer.start();
        action.trigger();
        const qint64 triggered = timer.nsecsElapsed();
        paintOnce(view, frame);
        edits << timer.nsecsElapsed() / 1e6;
        paints << (timer.nsecsElapsed() - triggered) / 1e6;

        // The same edit on a model that no view shows: what the model itself takes.
        cAlgModel bare(cAlgModel::Mode::Algorithm);
        grow(bare, 1000, 7);
        cAddAction bareAction(&bare, bare.itemsOfKind(GAP).at(editItems / 7)->index(), ACTION);
        timer.restart();
        bareAction.trigger();
        modelOnly << timer.nsecsElapsed() / 1e6;
    }
    out << QStringLiteral("  %1 elements: %2 ms (median), best %3 ms\n")
               .arg(editItems).arg(medianOf(edits), 0, 'f', 2)
               .arg(*std::min_element(edits.cbegin(), edits.cend()), 0, 'f', 2);
    out << QStringLiteral("    of which the model alone %1 ms, the paint %2 ms (medians)\n")
               .arg(medianOf(modelOnly), 0, 'f', 2).arg(medianOf(paints), 0, 'f', 2);
    return 0;
}
