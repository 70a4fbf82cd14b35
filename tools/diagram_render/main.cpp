// diagram_render [--crop=X,Y,W,H] [--zoom=N] OUTDIR [SCENE...]: draws the sample diagrams (all
// when none is named) into OUTDIR/SCENE.png without a display; a crop and a pixel zoom help to
// check where lines meet the elements.
#include "diagramScenes.h"

#include "vpl/cAlgDelegate.h"
#include "vpl/cAlgModel.h"
#include "vpl/cAlgView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTextStream>

// Each scene gets its own model, view and delegate. A scene that is unknown or cannot be saved is
// reported and counted, the others are still drawn, and the exit code is 1.
int main(int argc, char* argv[])
{
    // QApplication picks its platform while it is constructed, so this must come first. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    QRect crop;
    // Held within 1 to 16 below: --zoom=40 gives 16, and text that is not a number reads as 0 and
    // gives 1.
    int zoom = 1;
    // Reading stops at the first argument without "--", so options must stand before OUTDIR.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QStringList values = option.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (option.startsWith(QLatin1String("--crop=")) && values.size() == 4)
            crop = QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
        else if (option.startsWith(QLatin1String("--zoom=")))
            zoom = qBound(1, values[0].toInt(), 16);
    }
    if (args.isEmpty()) {
        err << "usage: diagram_render [--crop=X,Y,W,H] [--zoom=N] OUTDIR [SCENE...]\nscenes: " << sceneNames().join(' ') << '\n';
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
        vpl::cAlgModel model(sceneMode(name));
        if (!buildScene(name, &model)) {
            err << "unknown scene " << name << '\n';
            ++failures;
            continue;
        }
        vpl::cAlgView view;
        vpl::cAlgDelegate delegate;
        view.setAlgModel(&model);
        view.setAlgDelegate(&delegate);
        const QSize content = view.contentSize();
        // The frame takes its width on both sides: with a frame of 1, content of 300 by 200 needs
        // a view of 342 by 242.
        view.resize(content + QSize(view.frameWidth() * 2 + 40, view.frameWidth() * 2 + 40));
        const QString file = out.filePath(name + QStringLiteral(".png"));
        QImage picture = view.grab().toImage();
        // Cropping comes before the zoom, so X,Y,W,H count unzoomed pixels. Without --crop the
        // rectangle is invalid and the whole picture stays.
        if (crop.isValid())
            picture = picture.copy(crop);
        // The fast transformation repeats pixels instead of blending them, which keeps line ends
        // sharp.
        if (zoom > 1)
            picture = picture.scaled(picture.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!picture.save(file)) {
            err << "cannot write " << file << '\n';
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
