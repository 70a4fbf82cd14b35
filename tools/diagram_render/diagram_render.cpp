// diagram_render [--crop=X,Y,W,H] [--zoom=N] [--live] [--geometry] OUTDIR [SCENE...]: draws the
// sample diagrams (all when none is named) into OUTDIR/SCENE.png without a display; a crop and a
// pixel zoom help to check where lines meet the elements. --live shows the diagram while the scene
// is built, so every edit lays it out again (as in the editor) instead of once at the end;
// --geometry also writes OUTDIR/SCENE.txt, every element's position, size and metrics.
#include "diagramScenes.h"

#include "vpl_view/cAlgDelegate.h"
#include "vpl/cAlgItem.h"
#include "vpl/cAlgModel.h"
#include "vpl_view/cAlgView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Goes through the tree depth first, column by column, and writes each element before its own
// children. The pair in brackets is row, then column, within the parent; cells without an item are
// skipped.
void describeTree(const vpl::cAlgView& view, const QStandardItem* item, QTextStream& out)
{
    for (int c = 0; c < item->columnCount(); ++c) {
        for (int r = 0; r < item->rowCount(); ++r) {
            const QStandardItem* child = item->child(r, c);
            if (!child)
                continue;
            const QPoint pos = view.elementPos(child);
            const QSize size = view.elementSize(child);
            out << "(" << r << ", " << c << ") at " << pos.x() << ", " << pos.y() << " size "
                << size.width() << " x " << size.height() << '\n'
                << view.describeGeometry(child) << '\n';
            describeTree(view, child, out);
        }
    }
}

bool writeGeometry(const vpl::cAlgView& view, const vpl::cAlgModel& model, const QString& file)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier file as it was.
    QSaveFile text(file);
    if (!text.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&text);
    const QSize content = view.contentSize();
    out << "content " << content.width() << " x " << content.height() << '\n';
    describeTree(view, model.invisibleRootItem(), out);
    // The stream keeps text in its own buffer; without this flush the end of it could miss the
    // commit.
    out.flush();
    return text.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // This must come before QApplication, which chooses its platform plugin when it is made. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    QRect crop;
    int zoom = 1;
    bool live = false;
    bool geometry = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        // Takes all that follows the first '=' and splits it at commas, so "--crop=10,20,300,200"
        // gives four values. The list has at least one entry, even if empty, so values[0] exists.
        // A crop with another count of values is ignored, as are unknown options.
        const QStringList values = option.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (option.startsWith(QLatin1String("--crop=")) && values.size() == 4)
            crop = QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
        else if (option.startsWith(QLatin1String("--zoom=")))
            zoom = qBound(1, values[0].toInt(), 16);
        else if (option == QLatin1String("--live"))
            live = true;
        else if (option == QLatin1String("--geometry"))
            geometry = true;
    }
    if (args.isEmpty()) {
        err << "usage: diagram_render [--crop=X,Y,W,H] [--zoom=N] [--live] [--geometry] OUTDIR [SCENE...]\nscenes: " << sceneNames().join(' ') << '\n';
        return 2;
    }
    const QDir out(args.takeFirst());
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << '\n';
        return 1;
    }
    const QStringList names = args.isEmpty() ? sceneNames() : args;
    int failures = 0;
    for (const QString& name : names) {
        // The model is declared before the view and so is destroyed after it.
        vpl::cAlgModel model(sceneMode(name));
        vpl::cAlgView view;
        vpl::cAlgDelegate delegate;
        if (live) {
            view.setAlgModel(&model);
            view.setAlgDelegate(&delegate);
        }
        if (!buildScene(name, &model)) {
            err << "unknown scene " << name << '\n';
            // A scene that fails is counted and the others are still drawn; the exit code becomes
            // 1 at the end.
            ++failures;
            continue;
        }
        if (!live) {
            view.setAlgModel(&model);
            view.setAlgDelegate(&delegate);
        }
        const QSize content = view.contentSize();
        // grab() takes only what the widget shows, so the widget grows to the whole content plus
        // its frame on both sides and 40 pixels to spare.
        view.resize(content + QSize(view.frameWidth() * 2 + 40, view.frameWidth() * 2 + 40));
        const QString file = out.filePath(name + QStringLiteral(".png"));
        QImage picture = view.grab().toImage();
        // Without a crop option the rectangle is invalid and the whole picture stays. The crop
        // comes before the zoom, so its numbers are pixels of the unzoomed picture: a 100 x 50
        // crop at zoom 4 gives 400 x 200.
        if (crop.isValid())
            picture = picture.copy(crop);
        // The fast transformation repeats pixels without smoothing, so line ends stay sharp.
        if (zoom > 1)
            picture = picture.scaled(picture.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!picture.save(file)) {
            err << "cannot write " << file << '\n';
            ++failures;
        }
        const QString text = out.filePath(name + QStringLiteral(".txt"));
        if (geometry && !writeGeometry(view, model, text)) {
            err << "cannot write " << text << '\n';
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
